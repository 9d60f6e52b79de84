// Marks on an 8-bit palette picture: crosses and boxes of one palette index,
// drawn as lines that cover their start and the pixels up to their end, the
// end itself left out (the marks' sizes count so), and cut to the picture.
// Header-only and free of Qt so that the pixel sets are tested on a plain buffer.
#pragma once
#include <cmath>
#include <cstdint>

// A pen on an index buffer. Only horizontal and vertical lines are drawn;
// every mark is made of them.
struct TIndexCanvas {
    uint8_t* Bits = nullptr;
    int64_t Stride = 0; // bytes per row
    int Width = 0;
    int Height = 0;
    uint8_t Pen = 0;
    int PenX = 0;
    int PenY = 0;

    void MoveTo(int x, int y)
    {
        PenX = x;
        PenY = y;
    }
    void LineTo(int x, int y)
    {
        const int dx = x > PenX ? 1 : (x < PenX ? -1 : 0);
        const int dy = y > PenY ? 1 : (y < PenY ? -1 : 0);
        if (dx == 0 || dy == 0) {
            for (int px = PenX, py = PenY; px != x || py != y; px += dx, py += dy)
                if (px >= 0 && px < Width && py >= 0 && py < Height)
                    Bits[py * Stride + px] = Pen;
        }
        MoveTo(x, y);
    }
};

// The mark entry (250..255) of palette nearest to a colour 0x00BBGGRR; the
// palette entries are 0xAARRGGBB. Only the mark entries are candidates: the
// grey scale would swallow a dark colour such as green 0x8000.
inline uint8_t MarkIndex(uint32_t colour, const uint32_t* palette)
{
    const int r = static_cast<int>(colour & 0xFF), g = static_cast<int>((colour >> 8) & 0xFF),
              b = static_cast<int>((colour >> 16) & 0xFF);
    int best = 250;
    long bestD = -1;
    for (int i = 250; i < 256; ++i) {
        const uint32_t p = palette[i];
        const int pr = static_cast<int>((p >> 16) & 0xFF) - r, pg = static_cast<int>((p >> 8) & 0xFF) - g,
                  pb = static_cast<int>(p & 0xFF) - b;
        const long d = static_cast<long>(pr) * pr + static_cast<long>(pg) * pg + static_cast<long>(pb) * pb;
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

// A cross about (x, r) whose four arms cover the pixels 2 .. size from the
// centre: the centre and its four neighbours on the axes stay free.
inline void DrawCrossOn(TIndexCanvas& c, int x, int r, int size)
{
    const int e = size + 1;
    c.MoveTo(x + 2, r);
    c.LineTo(x + e, r);
    c.MoveTo(x - 2, r);
    c.LineTo(x - e, r);
    c.MoveTo(x, r + 2);
    c.LineTo(x, r + e);
    c.MoveTo(x, r - 2);
    c.LineTo(x, r - e);
}

// The outline of the square with corners (x +- s, r +- s) but the middle
// pixel of each side.
inline void DrawBoxOn(TIndexCanvas& c, int x, int r, int s)
{
    c.MoveTo(x - s, r - s);
    c.LineTo(x, r - s);
    c.MoveTo(x + 1, r - s);
    c.LineTo(x + s, r - s);
    c.LineTo(x + s, r);
    c.MoveTo(x + s, r + 1);
    c.LineTo(x + s, r + s);
    c.LineTo(x, r + s);
    c.MoveTo(x - 1, r + s);
    c.LineTo(x - s, r + s);
    c.LineTo(x - s, r);
    c.MoveTo(x - s, r - 1);
    c.LineTo(x - s, r - s);
}

// The size of a mark for a magnitude: trunc(24 - mag), at least 4; a
// magnitude that is no number gives 4, and the size stays at most 100 so a
// wild magnitude cannot overflow.
inline int MarkSize(long double mag)
{
    const long double v = std::trunc(24 - mag);
    if (!(v >= 4))
        return 4;
    return v > 100 ? 100 : static_cast<int>(v);
}
