// Small image files for the pixel-image tests, made at test time: SBIG files
// through the header writer plus little-endian rows, FITS files byte by byte
// from the format (one header block, big-endian value - 32768 rows).
#pragma once
#include "files/BildN.h"
#include "files/FileInfo.h"
#include "files/FitsFileInfo.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fixture {

// A pattern that differs in every row and column and reaches both ends of
// the 16-bit range.
inline uint16_t PatternValue(int r, int c)
{
    return static_cast<uint16_t>(r * 977u + c * 131u + static_cast<unsigned>(r * c) % 7919u);
}

inline std::vector<uint16_t> Pattern(int width, int height)
{
    std::vector<uint16_t> p(static_cast<size_t>(width) * height);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            p[static_cast<size_t>(r) * width + c] = PatternValue(r, c);
    return p;
}

inline std::string LittleEndian(const std::vector<uint16_t>& px)
{
    std::string b;
    b.reserve(px.size() * 2);
    for (uint16_t v : px) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>(v >> 8);
    }
    return b;
}

inline std::vector<uint16_t> FromLittleEndian(const std::string& b, size_t offset = 0)
{
    std::vector<uint16_t> px;
    for (size_t i = offset; i + 1 < b.size(); i += 2)
        px.push_back(
            static_cast<uint16_t>(static_cast<unsigned char>(b[i]) | static_cast<unsigned char>(b[i + 1]) << 8));
    return px;
}

// An SBIG file with the default header, the size given and whatever edit sets.
inline void WriteSbig(const std::string& path, int width, int height, const std::vector<uint16_t>& px,
                      const std::function<void(TFileInfo&)>& edit = {})
{
    TFileInfo fi;
    fi.SetWidth(width);
    fi.SetHeight(height);
    fi.SetExposure(1000);
    if (edit)
        edit(fi);
    ASSERT_EQ(fi.WriteFileInfo(path, 1), 0);
    const std::string rows = LittleEndian(px);
    kp::TFile f;
    ASSERT_TRUE(f.Open(path, kp::TFile::Mode::ReadWrite));
    ASSERT_TRUE(f.WriteExactAt(TFileInfo::SbigHeaderSize, rows.data(), rows.size()));
}

inline std::string Card(const std::string& text)
{
    std::string c = text;
    c.resize(80, ' ');
    return c;
}

// A FITS file of one header block; BZERO 32768.
inline void WriteFits(const std::string& path, int width, int height, const std::vector<uint16_t>& px)
{
    std::string h;
    h += Card("SIMPLE  =                    T");
    h += Card("BITPIX  =                   16");
    h += Card("NAXIS   =                    2");
    h += Card("NAXIS1  = " + std::string(20 - std::to_string(width).size(), ' ') + std::to_string(width));
    h += Card("NAXIS2  = " + std::string(20 - std::to_string(height).size(), ' ') + std::to_string(height));
    h += Card("BZERO   =                32768");
    h += Card("BSCALE  =                    1");
    h += Card("END");
    h.resize(2880, ' ');
    for (uint16_t v : px) {
        const uint16_t s = static_cast<uint16_t>(v - 32768);
        h += static_cast<char>(s >> 8);
        h += static_cast<char>(s & 0xFF);
    }
    h.resize((h.size() + 2879) / 2880 * 2880, '\0');
    kp::TFile f;
    ASSERT_TRUE(f.Open(path, kp::TFile::Mode::Create));
    ASSERT_TRUE(f.WriteExact(h.data(), h.size()));
}

// Forty cards more, so that the header no longer fits into one block.
inline void GrowFitsHeader(TFileInfo& fi)
{
    for (int i = 1; i <= 40; ++i)
        fi.FitsHeader->KeyValues.Add("HISTORY" + std::to_string(i) + "=grown");
}

// Header read, no band yet.
inline void Open(TBildN& image, const std::string& path)
{
    ASSERT_EQ(image.FileInfo.ReadFileInfo(path), 0);
}

// Every pixel of an image file, read through a fresh TBildN.
inline std::vector<uint16_t> AllPixels(const std::string& path, int* width = nullptr, int* height = nullptr)
{
    TBildN b;
    EXPECT_EQ(b.FileInfo.ReadFileInfo(path), 0);
    const int w = b.FileInfo.GetWidth(), h = b.FileInfo.GetHeight();
    if (width)
        *width = w;
    if (height)
        *height = h;
    const int64_t n = int64_t(w) * h;
    EXPECT_EQ(b.ReadPixels(0, n), TBildN::ReadOk);
    return std::vector<uint16_t>(b.Pixels.begin(), b.Pixels.begin() + n);
}

// The names in a folder, sorted (to see leftover temporary files).
inline std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every writer of a derived file, with the answers its questions need, for an
// image of 4 x 3 pixels whose lines are 4 wide.
struct DerivedWriter {
    const char* name;
    const char* ext;
    std::vector<std::string> answers;
    std::function<int(TBildN&, TCalibrationLines&, const std::string&)> write;
};

inline std::vector<DerivedWriter> DerivedWriters()
{
    return {
        {"part",
         ".st7",
         {},
         [](TBildN& b, TCalibrationLines&, const std::string& t) { return b.WritePartOfImage(1, 2, t); }},
        {"part as FITS",
         ".fit",
         {},
         [](TBildN& b, TCalibrationLines&, const std::string& t) { return b.WritePartOfImage(0, 3, t); }},
        {"rectangle",
         ".st7",
         {},
         [](TBildN& b, TCalibrationLines&, const std::string& t) {
             return b.WritePartOfImageRect(TRect(1, 0, 3, 2), t);
         }},
        {"text table",
         ".txt",
         {"tab"},
         [](TBildN& b, TCalibrationLines&, const std::string& t) {
             return b.WritePartOfImageRect(TRect(1, 0, 3, 2), t);
         }},
        {"dark line",
         ".st7",
         {"0"},
         [](TBildN& b, TCalibrationLines& l, const std::string& t) { return b.CreateDarkLine(t, l); }},
        {"corrected copy",
         ".st7",
         {},
         [](TBildN& b, TCalibrationLines& l, const std::string& t) { return b.DarkLineCorrect(t, l, 0); }},
        {"enlargement",
         ".st7",
         {},
         [](TBildN& b, TCalibrationLines&, const std::string& t) { return b.Enlarge3times(t); }},
    };
}

inline std::vector<uint16_t> Sub(const std::vector<uint16_t>& px, int width, int left, int top, int right, int bottom)
{
    std::vector<uint16_t> s;
    for (int r = top; r < bottom; ++r)
        for (int c = left; c < right; ++c)
            s.push_back(px[static_cast<size_t>(r) * width + c]);
    return s;
}

} // namespace fixture
