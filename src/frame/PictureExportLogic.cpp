/*
 * Works out where bands go on printed pages and turns part of a 16-bit image file into an 8-bit
 * BMP or a colour JPEG. ExportRefusal judges the final size, ReadExportPicture maps file rows
 * through a TExportLut into palette indices, RotateClockwise can turn the result, and WriteBmp8 or
 * WriteJpeg stores it. Both writers build the complete file in memory before they open the output,
 * and report success only when opening, writing and committing all succeed.
 */
#include "frame/PictureExportLogic.h"

#include "platform/File.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

TRect PageRect(int pw, int ph, int bw, int bh)
{
    if (bw <= 0 || bh <= 0)
        return TRect(20, 20, 20, 20);
    // The product before the division, as the page arithmetic has it; 64-bit
    // so that a large printer cannot overflow it.
    TRect r(20, 20, pw - 20, static_cast<int>(static_cast<int64_t>(bh) * (pw - 40) / bw + 20));
    // A 200 x 100 band on a 1000 x 400 page would end at 100 * 960 / 200 + 20 = 500, below the
    // limit of 380. The height then decides: the right edge becomes 200 * 360 / 100 + 20 = 740.
    if (ph - 20 < r.Bottom)
        r = TRect(20, 20, static_cast<int>(static_cast<int64_t>(bw) * (ph - 40) / bh + 20), ph - 20);
    return r;
}

std::vector<int> PrintBandPlan(int from, int to, int bandHeight, int imageHeight)
{
    std::vector<int> lines;
    if (bandHeight <= 0)
        return lines;
    // A negative from starts at band 0. The 64-bit index keeps bandHeight * i from overflowing.
    for (int64_t i = std::max(from, 0); i < to; ++i) {
        const int64_t line = static_cast<int64_t>(bandHeight) * i;
        // Tested before scrolling: the window never moves to a band it does not print.
        if (line >= imageHeight)
            break;
        const int64_t last = static_cast<int64_t>(imageHeight) - bandHeight;
        // With bands of 100 lines and an image of 250, the plan is 0, 100, 150: the third band
        // moves up from 200 to end at the last line. An image shorter than one band makes last
        // negative, and the outer max gives 0.
        lines.push_back(static_cast<int>(std::max<int64_t>(0, std::min(line, last))));
    }
    return lines;
}

uint8_t ExportGreyIndex(int v, int background, int range, bool positive)
{
    // The floor of 30 also keeps the divisor above zero for a zero or negative range. With
    // background 100 and range 498 the divisor is about 2, so v = 349 gives 124, or 125 when not
    // positive. Results stay within 0..249.
    const double divisor = std::max(range, 30) * 0.00401606425702811245;
    const double q = static_cast<double>(static_cast<int64_t>(v) - background) / divisor;
    int g = q <= 0 ? 0 : (q >= 249 ? 249 : static_cast<int>(q));
    if (!positive)
        g = 249 - g;
    return static_cast<uint8_t>(g);
}

TExportLut::TExportLut(int background, int range, bool positive) : index_(65536)
{
    // One entry for each uint16_t value, so operator[] needs no range check.
    for (int v = 0; v < 65536; ++v)
        index_[static_cast<size_t>(v)] = ExportGreyIndex(v, background, range, positive);
}

std::string ExportRefusal(TPictureKind kind, int w, int h)
{
    if (w <= 0 || h <= 0)
        return " The part is empty, nothing is saved ";
    if (kind == TPictureKind::Jpeg && (w > MaxJpegSide || h > MaxJpegSide))
        return " A JPG picture can not be wider or higher than 65500 pixels, save a smaler part, without rotation or "
               "as .bmp file ";
    // BMP rows are padded to 4 bytes: a width of 5 takes 8 bytes.
    const int64_t rowBytes = (static_cast<int64_t>(w) + 3) / 4 * 4;
    // The 2048 bytes held back leave room for the headers and the palette in front of the rows.
    if (kind == TPictureKind::Bmp && rowBytes * h > MaxBmpBytes - 2048)
        return " The picture is too large for a BMP file, save a smaler part of the image ";
    return "";
}

TExportRead ReadExportPicture(TBildN& bild, const TRect& part, const TExportLut& lut, std::vector<uint8_t>& picture)
{
    const int W0 = bild.FileInfo.GetWidth();
    const int w = part.Width(), h = part.Height();
    // Right and Bottom are exclusive, so they may equal the image's width and height. A bad part
    // is turned away before picture is touched.
    if (part.Left < 0 || part.Top < 0 || w <= 0 || h <= 0 || part.Right > W0 || part.Bottom > bild.FileInfo.GetHeight())
        return TExportRead::ShortRow;
    // Declared outside the branch because file may point to it until the last row is read.
    kp::TFile own;
    const kp::TFile* file = &bild.FileHandle;
    if (!bild.FileIsOpen || !bild.FileHandle.IsOpen()) {
        if (!own.Open(bild.FileInfo.GetFileName(), kp::TFile::Mode::Read))
            return TExportRead::NoFile;
        file = &own;
    }
    // Has to come before HeaderSize is used in the row offsets.
    if (!bild.FileInfo.RefreshDataOffset(*file))
        return TExportRead::NoFile;
    picture.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    std::vector<uint16_t> row(static_cast<size_t>(W0));
    const int64_t rowBytes = 2 * static_cast<int64_t>(W0);
    for (int i = 0; i < h; ++i) {
        const int64_t offset = bild.FileInfo.HeaderSize + rowBytes * (static_cast<int64_t>(part.Top) + i);
        // Rows already mapped stay in picture after a failure, so callers must go by the result.
        if (!file->ReadExactAt(offset, row.data(), static_cast<size_t>(rowBytes)))
            return TExportRead::ShortRow;
        // Must precede the lookup, as lut is indexed by pixel values in the host's byte order.
        bild.FileInfo.FitsHeader->FitsToHost(row.data(), rowBytes);
        uint8_t* out = picture.data() + static_cast<size_t>(i) * static_cast<size_t>(w);
        const uint16_t* in = row.data() + part.Left;
        for (int j = 0; j < w; ++j)
            out[j] = lut[in[j]];
    }
    return TExportRead::Ok;
}

std::vector<uint8_t> RotateClockwise(const std::vector<uint8_t>& picture, int w, int h)
{
    std::vector<uint8_t> turned(picture.size());
    // For w = 3 and h = 2, the top left pixel (index 0) goes to index 1, the end of the new first
    // row. The picture must hold w * h pixels.
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            turned[static_cast<size_t>(j) * h + (h - 1 - i)] = picture[static_cast<size_t>(i) * w + j];
    return turned;
}

std::string BmpBytes(const uint8_t* pixels, int w, int h, int stride, const TPalette& palette)
{
    return Bmp8Bytes(pixels, w, h, stride, palette);
}

kp::TWriteResult WriteBmp8(const std::string& path, const uint8_t* pixels, int w, int h, int stride,
                           const TPalette& palette)
{
    if (w <= 0 || h <= 0)
        return {};
    const std::string bytes = BmpBytes(pixels, w, h, stride, palette);
    kp::TAtomicFile out(path);
    if (out.IsOpen() && out.File().WriteExact(bytes.data(), bytes.size()) && out.Commit(false))
        return {true, {}};
    return {false, out.FailureText({})};
}

namespace {

struct JpegError {
    // Must stay the first member: JpegErrorExit casts the pointer to mgr back to the whole
    // JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->text);
    // libjpeg does not allow error_exit to return, so control goes back to the setjmp in Compress.
    std::longjmp(err->jump, 1);
}

void JpegSilent(j_common_ptr) {}

// Compresses into memory; only plain data lives across setjmp.
bool Compress(const uint8_t* rgb, int w, int h, int quality, unsigned char** out, unsigned long* outSize,
              char* errorText)
{
    jpeg_compress_struct cinfo;
    JpegError err;
    // With cinfo zeroed, jpeg_destroy_compress is harmless even if creation itself fails.
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.output_message = JpegSilent;
    err.text[0] = '\0';
    // Reached a second time, with a nonzero value, through JpegErrorExit. It has to stand before
    // the first libjpeg call that can fail.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::memcpy(errorText, err.text, JMSG_LENGTH_MAX);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality < 1 ? 1 : (quality > 100 ? 100 : quality), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(cinfo.next_scanline) * 3 * w);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

kp::TWriteResult WriteJpeg(const std::string& path, const std::vector<uint8_t>& picture, int w, int h,
                           const TPalette& palette, int quality, std::string& error)
{
    if (w <= 0 || h <= 0 || w > MaxJpegSide || h > MaxJpegSide ||
        picture.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) {
        error = "no picture";
        return {};
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i) {
        // Palette entries hold red in bits 16..23, green in 8..15 and blue in 0..7: 0x112233
        // becomes the bytes 0x11, 0x22, 0x33.
        const uint32_t c = palette[picture[i]];
        rgb[3 * i] = static_cast<uint8_t>((c >> 16) & 0xFF);
        rgb[3 * i + 1] = static_cast<uint8_t>((c >> 8) & 0xFF);
        rgb[3 * i + 2] = static_cast<uint8_t>(c & 0xFF);
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    char text[JMSG_LENGTH_MAX] = {};
    const bool ok = Compress(rgb.data(), w, h, quality, &buffer, &size, text);
    if (!ok) {
        std::free(buffer);
        error = text;
        return {};
    }
    kp::TAtomicFile out(path);
    const bool written = out.IsOpen() && out.File().WriteExact(buffer, size) && out.Commit(false);
    std::free(buffer);
    if (written)
        return {true, {}};
    error = "can not write " + path;
    return {false, out.FailureText({})};
}
