// The display palette: indices 0..249 a grey scale from black to white, 250..255
// the colours of marks drawn on a picture. bin/grau_mark.bmp carries it as an
// 8-bit bitmap of 256 x 8 pixels whose column x holds index x; tools/make_palette
// writes that file from here. Header-only and without Qt: the display, the
// picture exports and the tools share it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

// An 8-bit palette BMP: BITMAPFILEHEADER, BITMAPINFOHEADER, 256 palette
// entries (B, G, R, 0), then the rows bottom-up, each padded to 4 bytes.
inline std::string Bmp8Bytes(const uint8_t* pixels, int w, int h, int stride, const TPalette& palette)
{
    const uint32_t rowBytes = (static_cast<uint32_t>(w) + 3) / 4 * 4;
    const uint32_t offset = 14 + 40 + 256 * 4;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(h);
    std::string b;
    b.reserve(offset + imageBytes);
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
    u32(static_cast<uint32_t>(w));
    u32(static_cast<uint32_t>(h));
    u16(1);
    u16(8);
    u32(0); // BI_RGB
    u32(imageBytes);
    u32(2835); // 72 dpi
    u32(2835);
    u32(256);
    u32(0);
    for (uint32_t c : palette) {
        b += static_cast<char>(c & 0xFF);
        b += static_cast<char>((c >> 8) & 0xFF);
        b += static_cast<char>((c >> 16) & 0xFF);
        b += '\0';
    }
    const std::string pad(rowBytes - static_cast<uint32_t>(w), '\0');
    for (int y = h - 1; y >= 0; --y) {
        b.append(reinterpret_cast<const char*>(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride)),
                 static_cast<size_t>(w));
        b += pad;
    }
    return b;
}

// The bytes of bin/grau_mark.bmp: every palette index once per row, eight rows.
inline std::string PaletteBmpBytes()
{
    constexpr int w = 256, h = 8;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i % w);
    return Bmp8Bytes(pixels.data(), w, h, w, DefaultPalette());
}
