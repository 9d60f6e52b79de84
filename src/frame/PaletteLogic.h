// The display palette: indices 0..249 a grey scale from black to white, 250..255
// the colours of marks drawn on a picture. bin/grau_mark.bmp carries it as an
// 8-bit bitmap of 256 x 8 pixels whose column x holds index x; tools/make_palette
// writes that file from here. Header-only so that tools and benchmarks use it
// without the GUI library.
#pragma once
#include <array>
#include <cstdint>
#include <string>

using TPalette = std::array<uint32_t, 256>; // 0xFFRRGGBB

constexpr int GreyLevels = 250; // indices 0..249

// The colours of indices 250..255.
constexpr uint32_t MarkColours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};

inline TPalette DefaultPalette()
{
    TPalette p{};
    for (int i = 0; i < GreyLevels; ++i) {
        const uint32_t g = static_cast<uint32_t>((i * 255 + 124) / 249);
        p[static_cast<size_t>(i)] = 0xFF000000u | (g << 16) | (g << 8) | g;
    }
    for (int i = 0; i < 6; ++i)
        p[static_cast<size_t>(GreyLevels + i)] = MarkColours[i];
    return p;
}

// The bytes of bin/grau_mark.bmp: BITMAPFILEHEADER, BITMAPINFOHEADER, 256
// palette entries (B, G, R, 0), then the rows bottom-up.
inline std::string PaletteBmpBytes()
{
    constexpr int w = 256, h = 8;
    constexpr uint32_t paletteBytes = 256 * 4, offset = 14 + 40 + paletteBytes, imageBytes = w * h;
    std::string b;
    auto u16 = [&b](uint32_t v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>((v >> 8) & 0xFF);
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    b += "BM";
    u32(offset + imageBytes);
    u32(0);
    u32(offset);
    u32(40);
    u32(w);
    u32(h);
    u16(1);
    u16(8);
    u32(0); // no compression
    u32(imageBytes);
    u32(2835); // 72 dpi
    u32(2835);
    u32(256);
    u32(0);
    for (uint32_t c : DefaultPalette()) {
        b += static_cast<char>(c & 0xFF);
        b += static_cast<char>((c >> 8) & 0xFF);
        b += static_cast<char>((c >> 16) & 0xFF);
        b += '\0';
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b += static_cast<char>(x);
    return b;
}
