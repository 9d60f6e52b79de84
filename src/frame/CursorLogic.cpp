/*
 * Does the image window's mouse arithmetic on plain values, without drawing. Tmark and
 * TCurZoomPlace keep state between mouse events; the other functions work on their arguments
 * alone. ZoomPatch, TablePatch and ChartPatch share one scheme: move a click near the top or left
 * edge inwards, compare the pixels needed with Usable, and copy them out, with false meaning that
 * the result must not be used.
 */
#include "frame/CursorLogic.h"

#include "files/RightAscension.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Pixels the band holds values for.
int64_t Usable(const std::vector<uint16_t>& pixels, int64_t bandPixels)
{
    // Both limits count: the buffer may be larger than the last read, and the count must not lead
    // past the buffer.
    return std::min<int64_t>(bandPixels, static_cast<int64_t>(pixels.size()));
}

} // namespace

// Current and Previous are kept, so the first move of a new drag still returns the old outline for
// erasing.
void Tmark::MouseDown(bool leftButton, int x, int y)
{
    if (!leftButton)
        return;
    OriginX = x;
    OriginY = y;
    Active = 1;
}

bool Tmark::MouseMove(bool leftHeld, int x, int y, TRect& erase, TRect& draw)
{
    if (Active != 1 || !leftHeld)
        return false;
    SetCurrentRect(x, y);
    if (IsUnchanged())
        return false;
    // Previous is handed out before it is overwritten; in the other order the old outline would
    // stay on the display.
    erase = Previous;
    draw = Current;
    Previous = Current;
    return true;
}

// Both sides must be below the limit: with a limit of 5, a drag of 100 x 2 is not too small. abs
// is needed because a drag up or left gives negative sides.
bool Tmark::IsTooSmall(int limit) const
{
    return std::abs(Current.Right - Current.Left) < limit && std::abs(Current.Bottom - Current.Top) < limit;
}

bool TCurZoomPlace::Show(int x, int y, int w, int h)
{
    X = x;
    Y = y;
    if (w < 160 || h < 160)
        return false;
    // Keeps the centre within 5 .. w - 10 and 5 .. h - 30; X and Y keep the position as given.
    x = std::max(x, 5);
    y = std::max(y, 5);
    if (w - x < 10)
        x = w - 10;
    if (h - y < 30)
        y = h - 30;
    AreaRect = TRect(x - 15, y - 15, x + 15, y + 15);
    // The magnifier changes sides only near an edge and stays until the other
    // edge comes near.
    if (x < 140 && OffsetX == -60)
        OffsetX = 60;
    if (w - x < 140 && OffsetX == 60)
        OffsetX = -60;
    if (y < 140 && OffsetY == -60)
        OffsetY = 60;
    if (h - y < 140 && OffsetY == 60)
        OffsetY = -60;
    DestRect = TRect(x + OffsetX - 46, y + OffsetY - 46, x + OffsetX + 46, y + OffsetY + 46);
    Shown = 1;
    return true;
}

// Returns the state before the call, so a second Hide in a row gives false.
bool TCurZoomPlace::Hide()
{
    const bool was = Shown == 1;
    Shown = 0;
    return was;
}

// The cross leaves 44 .. 48 open in both directions. The middle source pixel, 15 of 0 .. 30,
// covers 45 .. 47 at three times its size and so stays visible.
const std::vector<TRect>& MagnifierLines()
{
    static const std::vector<TRect> lines{
        {46, 0, 46, 44}, {46, 49, 46, 92}, {0, 46, 44, 46}, {49, 46, 92, 46},
        {0, 0, 0, 91},   {0, 0, 91, 0},    {91, 91, 91, 0}, {91, 91, 0, 91},
    };
    return lines;
}

TReadOut ReadOutPixel(const std::vector<uint16_t>& pixels, int64_t capacity, int64_t bandPixels, int W, int x, int y,
                      uint16_t& value)
{
    if (x < 0 || y < 0 || x >= W)
        return TReadOut::NoValue;
    const int64_t i = static_cast<int64_t>(y) * W + x;
    // Tested before bandPixels, so a position past both limits counts as BeyondBuffer. With W =
    // 1000, (5, 2) is index 2005: for 2000 band pixels in a buffer of 4000 that gives NoValue.
    // value is written only for Value.
    if (i >= capacity || i >= static_cast<int64_t>(pixels.size()))
        return TReadOut::BeyondBuffer;
    if (i >= bandPixels)
        return TReadOut::NoValue;
    value = pixels[static_cast<size_t>(i)];
    return TReadOut::Value;
}

std::string RaText(long double ra)
{
    return kp::FloatToStrF(FoldRa(ra), kp::TFloatFormat::ffFixed, 9, 5);
}

std::string DecText(long double dec)
{
    return kp::FloatToStrF(dec, kp::TFloatFormat::ffFixed, 7, 4);
}

// Brightness units per colour index, at least 1 because ZoomIndex divides by it: a range of 100
// gives 1, a range of 1000 gives 3.
int ZoomStep(int range)
{
    const int r = std::max(range, 256);
    return std::max(r / 256, 1);
}

// Values below the background end at 0, bright ones at 249. With background 1000 and step 3, 1600
// gives 200 and 1750 gives 250, cut to 249.
uint8_t ZoomIndex(int v, int background, int step)
{
    const int g = (v - background) / step;
    return static_cast<uint8_t>(std::clamp(g, 0, 249));
}

bool ZoomPatch(const std::vector<uint16_t>& pixels, int64_t bandPixels, int W, int clickX, int clickY, int background,
               int range, TZoomPatch& patch)
{
    const int step = ZoomStep(range);
    const int cx = clickX < 30 ? 31 : clickX;
    const int cy = clickY < 30 ? 31 : clickY;
    // The last pixel the patch reads.
    const int64_t last = static_cast<int64_t>(W) * (cy + 29) + cx + 30;
    if (W <= 0 || last >= Usable(pixels, bandPixels))
        return false;
    patch.Left = cx - 29;
    patch.Top = cy - 30;
    for (int j = 0; j < ZoomSide; ++j)
        for (int i = 0; i < ZoomSide; ++i) {
            const int64_t k = static_cast<int64_t>(W) * (j + cy - 30) + (i + cx - 30) + 1;
            patch.Index[static_cast<size_t>(j * ZoomSide + i)] =
                ZoomIndex(pixels[static_cast<size_t>(k)], background, step);
        }
    return true;
}

bool TablePatch(const std::vector<uint16_t>& pixels, int64_t bandPixels, int W, int firstLine, int clickX, int clickY,
                TTableCells& cells)
{
    const int cx = clickX < 9 ? 8 : clickX;
    const int cy = clickY < 9 ? 8 : clickY;
    const int64_t last = static_cast<int64_t>(W) * (cy + 9) + cx + 9;
    if (W <= 0 || last >= Usable(pixels, bandPixels))
        return false;
    for (int j = 0; j < TableCells; ++j)
        for (int i = 0; i < TableCells; ++i) {
            // Column 0 and row 0 of the table hold headings, so pixels start at index 1 and the
            // clicked one lands at 9. With cx = 8, index 0 would be column -1; the limit keeps
            // that read valid before the heading replaces it.
            const int c = std::max(i + cx - 9, 0);
            const int r = std::max(j + cy - 9, 0);
            int64_t v = pixels[static_cast<size_t>(static_cast<int64_t>(W) * r + c)];
            if (i == 0)
                v = static_cast<int64_t>(firstLine) + r;
            if (j == 0)
                v = c;
            cells[static_cast<size_t>(j)][static_cast<size_t>(i)] = kp::IntToStr(v);
        }
    return true;
}

std::vector<std::string> TableLines(const std::vector<std::vector<std::string>>& grid)
{
    std::vector<std::string> lines;
    lines.reserve(grid.size());
    for (const auto& row : grid) {
        std::string line;
        for (const std::string& cell : row)
            line += ";" + cell;
        lines.push_back(std::move(line));
    }
    return lines;
}

bool ChartPatch(const std::vector<uint16_t>& pixels, int64_t bandPixels, int W, int firstLine, int clickX, int clickY,
                int n, TChartPatch& patch)
{
    // n must be at least 1, since Min and Max come from the pixels read.
    const int h = n / 2;
    // One less than the click, made up for by the + 1 in the index below. For clickX = 100 and n =
    // 9 the bars are columns 96 .. 104, with the clicked one in the middle.
    int cx = clickX - 1;
    if (cx < h)
        cx = h + 1;
    int cy = clickY;
    if (cy < h)
        cy = h + 1;
    const int64_t usable = Usable(pixels, bandPixels);
    patch = TChartPatch{};
    patch.N = n;
    patch.Values.assign(static_cast<size_t>(n), std::vector<uint16_t>(static_cast<size_t>(n)));
    // Starts above the highest 16-bit value, 65535, so the first pixel sets both limits.
    uint32_t lo = 1000000, hi = 0;
    for (int l = 0; l < n; ++l) {
        const int r = std::max(l + cy - h, 0);
        patch.Titles.push_back("y " + kp::IntToStr(static_cast<int64_t>(firstLine) + r));
        for (int k = 0; k < n; ++k) {
            const int c = std::max(k + cx - h, 0);
            // The pixel read is the one after (r, c).
            const int64_t i = static_cast<int64_t>(W) * r + c + 1;
            // Checked pixel by pixel, so a failure can leave patch partly filled, with Min and Max
            // still 0.
            if (W <= 0 || i >= usable)
                return false;
            const uint16_t v = pixels[static_cast<size_t>(i)];
            patch.Values[static_cast<size_t>(l)][static_cast<size_t>(k)] = v;
            lo = std::min<uint32_t>(lo, v);
            hi = std::max<uint32_t>(hi, v);
            // The columns are the same for each row, so the first row supplies the labels.
            if (l == 0)
                patch.Labels.push_back(kp::IntToStr(c + 1));
        }
    }
    patch.Min = static_cast<uint16_t>(lo);
    patch.Max = static_cast<uint16_t>(hi);
    return true;
}
