// The image window's band geometry and grey mapping. Header-only so that the
// scroll benchmark runs exactly this code without the GUI library.
//
// Pixels are addressed as in the band buffer: column c of band row r at
// index r * W + c, W the image width; rows from 0 at the band's first line.
#pragma once
#include "frame/PaletteLogic.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

constexpr int MaxDisplayWidth = 16000;
constexpr int64_t MaxDisplayPixels = 3600000;

struct TBandGeometry {
    int Width = 1;  // display width: the image width within 1..16000
    int Height = 1; // display height in lines
};

// Screens of 610 lines or more show their height less 150, smaller ones 500;
// the band holds at most 3,600,000 pixels.
inline TBandGeometry BandGeometry(int imageWidth, int screenHeight)
{
    TBandGeometry g;
    g.Width = std::clamp(imageWidth, 1, MaxDisplayWidth);
    int h = screenHeight >= 610 ? screenHeight - 150 : 500;
    if (static_cast<int64_t>(g.Width) * h > MaxDisplayPixels)
        h = static_cast<int>(MaxDisplayPixels / g.Width);
    g.Height = std::max(h, 1);
    return g;
}

// Rows of the rendered picture: the display height, or fewer for a short image.
inline int RenderedRows(int displayHeight, int imageHeight)
{
    return std::max(0, std::min(displayHeight, imageHeight));
}

// The divisor of the grey mapping: range (at least 30) / 249, held as a float.
inline float GreyDivisor(int range)
{
    float r = static_cast<float>(range);
    if (r < 30)
        r = 30;
    return static_cast<float>(r * 0.00401606425702811245);
}

// Palette index of one value: (v - bg) / divisor truncated, within 0..249,
// turned over for a negative display. The quotient is taken in double: a
// float quotient rounds 30 / divisor(30) up to 249 where the rule gives 248.
inline uint8_t GreyIndex(int v, int background, float divisor, bool positive)
{
    const double q = static_cast<double>(static_cast<int64_t>(v) - background) / static_cast<double>(divisor);
    int g = q <= 0 ? 0 : (q >= 249 ? 249 : static_cast<int>(q));
    if (!positive)
        g = 249 - g;
    return static_cast<uint8_t>(g);
}

// The mapping of every 16-bit value to its palette index, rebuilt only when
// background, range or polarity change.
class TGreyLut {
public:
    TGreyLut() : index_(65536) {}

    void Update(int background, int range, bool positive)
    {
        if (valid_ && background == bg_ && range == range_ && positive == positive_)
            return;
        bg_ = background;
        range_ = range;
        positive_ = positive;
        valid_ = true;
        const float divisor = GreyDivisor(range);
        for (int v = 0; v < 65536; ++v)
            index_[static_cast<size_t>(v)] = GreyIndex(v, background, divisor, positive);
    }
    const uint8_t* Index() const { return index_.data(); }

private:
    std::vector<uint8_t> index_;
    int bg_ = 0, range_ = 0;
    bool positive_ = true;
    bool valid_ = false;
};

// Runs fn(r0, r1) over row ranges that cover 0..rows, on a few threads when
// the picture is large enough to be worth it; every range is written by one
// thread only, and all have finished on return.
template <class F> void ForRowRanges(int rows, int64_t pixelsPerRow, F fn)
{
    constexpr int64_t MinPixelsPerThread = 1 << 18;
    const int64_t total = static_cast<int64_t>(rows) * pixelsPerRow;
    int n = static_cast<int>(std::min<int64_t>(total / MinPixelsPerThread, 4));
    n = std::min(n, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    if (n <= 1 || rows < n) {
        fn(0, rows);
        return;
    }
    const int step = (rows + n - 1) / n;
    std::vector<std::thread> workers;
    // Every worker is joined on every way out, so no thread outlives the band.
    struct JoinAll {
        std::vector<std::thread>& w;
        ~JoinAll()
        {
            for (auto& t : w)
                if (t.joinable())
                    t.join();
        }
    } joinAll{workers};
    int next = step; // first row not yet handed out
    try {
        for (; next < rows; next += step) {
            const int a = next, b = std::min(rows, next + step);
            workers.emplace_back([=] { fn(a, b); });
        }
    } catch (const std::system_error&) {
        // No thread to be had: the caller's thread does the rest.
        for (; next < rows; next += step)
            fn(next, std::min(rows, next + step));
    }
    fn(0, std::min(rows, step));
}

// Rows r0..r1 of RenderBand. Eight pixels a step on
// little-endian machines: two 8-byte loads and one 8-byte store instead of
// sixteen small ones.
inline void RenderRows(const uint16_t* band, int64_t W, int cols, int r0, int r1, const TGreyLut& lut,
                       uint8_t* indices, int64_t indexStride)
{
    const uint8_t* __restrict t = lut.Index();
    for (int r = r0; r < r1; ++r) {
        const uint16_t* __restrict src = band + r * W;
        uint8_t* __restrict dst = indices + r * indexStride;
        int c = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        for (; c + 8 <= cols; c += 8) {
            uint64_t a, b;
            std::memcpy(&a, src + c, 8);
            std::memcpy(&b, src + c + 4, 8);
            const uint64_t o = uint64_t(t[a & 0xFFFF]) | uint64_t(t[(a >> 16) & 0xFFFF]) << 8 |
                               uint64_t(t[(a >> 32) & 0xFFFF]) << 16 | uint64_t(t[a >> 48]) << 24 |
                               uint64_t(t[b & 0xFFFF]) << 32 | uint64_t(t[(b >> 16) & 0xFFFF]) << 40 |
                               uint64_t(t[(b >> 32) & 0xFFFF]) << 48 | uint64_t(t[b >> 48]) << 56;
            std::memcpy(dst + c, &o, 8);
        }
#endif
        for (; c < cols; ++c)
            dst[c] = t[src[c]];
    }
}

// Rows r0..r1 of IndicesToScreen.
inline void ScreenRows(const uint8_t* indices, int64_t indexStride, int x0, int y0, int w, int r0, int r1,
                       const TPalette& palette, uint32_t* out, int64_t outStride)
{
    const uint32_t* __restrict pal = palette.data();
    for (int r = r0; r < r1; ++r) {
        const uint8_t* __restrict src = indices + (y0 + r) * indexStride + x0;
        uint32_t* __restrict dst = out + r * outStride;
        int c = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        for (; c + 8 <= w; c += 8) {
            uint64_t a;
            std::memcpy(&a, src + c, 8);
            uint64_t p[4];
            for (int k = 0; k < 4; ++k)
                p[k] = uint64_t(pal[(a >> (16 * k)) & 0xFF]) | uint64_t(pal[(a >> (16 * k + 8)) & 0xFF]) << 32;
            std::memcpy(dst + c, p, 32);
        }
#endif
        for (; c < w; ++c)
            dst[c] = pal[src[c]];
    }
}

// Renders rows x cols of the band (row stride W pixels) into the 8-bit picture
// (palette indices, row stride indexStride bytes).
inline void RenderBand(const uint16_t* band, int64_t W, int cols, int rows, const TGreyLut& lut, uint8_t* indices,
                       int64_t indexStride)
{
    ForRowRanges(rows, cols, [&](int r0, int r1) { RenderRows(band, W, cols, r0, r1, lut, indices, indexStride); });
}

// The screen colours of a w x h part of the 8-bit picture from (x0, y0), as the
// display area paints what is exposed; out has a row stride of outStride pixels.
inline void IndicesToScreen(const uint8_t* indices, int64_t indexStride, int x0, int y0, int w, int h,
                            const TPalette& palette, uint32_t* out, int64_t outStride)
{
    ForRowRanges(h, w, [&](int r0, int r1) { ScreenRows(indices, indexStride, x0, y0, w, r0, r1, palette, out, outStride); });
}
