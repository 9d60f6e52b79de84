// The arithmetic of the image window's printed pages and picture exports, and
// the writers of the exported pictures (8-bit palette BMP; baseline colour
// JPEG through libjpeg). No Qt.
//
// Pictures are 8-bit palette indices, row-major, row 0 at the top, no padding.
// Image coordinates: columns and lines from 0 at the file's first row.
#pragma once
#include "files/BildN.h"
#include "files/Palette.h"
#include "platform/File.h"

#include <cstdint>
#include <string>
#include <vector>

// The rectangle (printer pixels) a band bw x bh is drawn into on a page pw x ph:
// 20-pixel margins, the full width unless that makes the picture too high.
TRect PageRect(int pw, int ph, int bw, int bh);

// The first lines of the bands "Print (all)" puts on its pages: bands from..to-1
// of height bandHeight, each placed as the scroll places it (the last one ends
// at the image's last line); the plan stops at the first band that starts
// past the image.
std::vector<int> PrintBandPlan(int from, int to, int bandHeight, int imageHeight);

// The export's grey mapping: divisor max(range, 30) / 249 as a double.
class TExportLut {
public:
    TExportLut(int background, int range, bool positive);
    uint8_t operator[](uint16_t v) const { return index_[v]; }

private:
    std::vector<uint8_t> index_;
};
uint8_t ExportGreyIndex(int v, int background, int range, bool positive);

// Largest side libjpeg writes; a BMP holds at most 2^31 bytes of rows here.
constexpr int MaxJpegSide = 65500;
constexpr int64_t MaxBmpBytes = 2147483647;

// Why a picture of w x h (after the turn) cannot be written, or "".
enum class TPictureKind { Bmp, Jpeg };
std::string ExportRefusal(TPictureKind kind, int w, int h);

// Results of ReadExportPicture.
enum class TExportRead { Ok, NoFile, ShortRow };
// The part of the image file, row by row straight from the file, mapped
// through lut into picture (part.Width() x part.Height()). The part must lie
// inside the image. A file the TBildN holds open is used and left open.
TExportRead ReadExportPicture(TBildN& bild, const TRect& part, const TExportLut& lut, std::vector<uint8_t>& picture);

// The picture w x h turned by 90 degrees clockwise (h wide, w high): pixel
// (row i, column j) goes to (row j, column h - 1 - i).
std::vector<uint8_t> RotateClockwise(const std::vector<uint8_t>& picture, int w, int h);

// BMP bytes: file header, info header, 256 palette entries, rows bottom-up
// padded to 4 bytes.
std::string BmpBytes(const uint8_t* pixels, int w, int h, int stride, const TPalette& palette);
// Written through kp::TAtomicFile; not ok when anything failed.
kp::TWriteResult WriteBmp8(const std::string& path, const uint8_t* pixels, int w, int h, int stride,
                           const TPalette& palette);
// Baseline colour JPEG of the picture converted to RGB through palette; quality
// 0..100, 0 taken as 1. Not ok when libjpeg (error set) or the file failed.
kp::TWriteResult WriteJpeg(const std::string& path, const std::vector<uint8_t>& picture, int w, int h,
                           const TPalette& palette, int quality, std::string& error);
