/*
 * Sums the background-corrected pixels of a box and their first moments, then turns the box
 * coordinates into column and image line. The outputs are written only after every check has
 * passed.
 */
#include "measure/CentroidBox.h"

#include <cmath>

int CentroidBox(int x, int y, int n, int firstLine, int background, int rowLength, const uint16_t* pixels,
                int64_t pixelCount, long double& X, long double& Y, long double& S)
{
    if (n < 1 || rowLength < 1 || !pixels)
        return 0;
    const int h = n / 2;
    const int cx = x < h ? h - 1 : x;
    const int cy = y < h ? h - 1 : y;
    // For n = 5 half is 2: x = 10 covers columns 8 to 12, x = 1 covers 0 to 4.
    const int64_t left = cx - h < 0 ? 0 : cx - h;
    const int64_t top = cy - h < 0 ? 0 : cy - h;
    // The box is not clipped: one that reaches past the row or the band is refused.
    if (left + n > rowLength || (top + n - 1) * rowLength + left + n > pixelCount)
        return 0;
    long double s = 0, sx = 0, sy = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const long double d =
                static_cast<int>(pixels[(top + j) * rowLength + left + i]) - static_cast<long double>(background);
            s += d;
            sx += d * i;
            sy += d * j;
        }
    // A negative sum passes; only zero or a non-finite one is refused.
    if (s == 0 || !std::isfinite(s))
        return 0;
    X = sx / s + left;
    Y = sy / s + top + firstLine;
    S = s;
    return 1;
}
