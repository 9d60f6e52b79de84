// What the image window computes around the mouse: the rubber-band selection,
// the magnifier's placement, the read-out of one pixel, and the patches of band
// pixels that the zoom, value-table and chart windows show around the last
// right click.
//
// Band pixels are addressed as in TBildN: column c of band row r at r * W + c.
// A patch is taken only when every pixel it reads lies within the pixels the
// last band read delivered (bandPixels); pixels past them hold no value.
#pragma once
#include "files/BildN.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The rubber-band selection. The corners stay as dragged.
class Tmark {
public:
    int OriginX = 0;
    int OriginY = 0;
    uint8_t Active = 0;
    TRect Current;
    TRect Previous;

    void MouseDown(bool leftButton, int x, int y);
    // With the left button held on an active selection: the rectangle follows
    // (x, y). True when the outline changed: erase (the old outline) and draw
    // (the new one) are then to be drawn, and Previous is the new one.
    bool MouseMove(bool leftHeld, int x, int y, TRect& erase, TRect& draw);
    void SetCurrentRect(int x, int y) { Current = TRect(OriginX, OriginY, x, y); }
    bool IsUnchanged() const { return Current == Previous; }
    bool IsTooSmall(int limit) const;
    TRect GetRect() const { return Current; }
};

// The placement of the 3x cursor magnifier (its pictures live with the window).
struct TCurZoomPlace {
    int X = 0;
    int Y = 0;
    int Shown = 0;
    TRect SourceRect{0, 0, 31, 31};
    TRect MagRect{0, 0, 93, 93};
    TRect AreaRect;
    TRect DestRect;
    int OffsetX = 60;
    int OffsetY = 60;

    // False (nothing drawn, nothing restored) for a display area below 160
    // pixels in either direction; otherwise AreaRect and DestRect are set and
    // Shown is 1.
    bool Show(int x, int y, int w, int h);
    // True when the magnifier was shown.
    bool Hide();
};

// Lines of the magnifier's red cross and frame on its 93 x 93 picture, each
// (x1, y1, x2, y2) with the end point left out.
const std::vector<TRect>& MagnifierLines();

enum class TReadOut { Value, NoValue, BeyondBuffer };
// The read-out of display position (x, y): Value with the pixel in value;
// NoValue left of or above the band, or where the band read delivered nothing;
// BeyondBuffer past the band buffer.
TReadOut ReadOutPixel(const std::vector<uint16_t>& pixels, int64_t capacity, int64_t bandPixels, int W, int x, int y,
                      uint16_t& value);
// The sky read-out texts: RA with 5 decimals, Dec with 4.
std::string RaText(long double ra);
std::string DecText(long double dec);

// --- Zoom: 60 x 60 pixels, each drawn as a 6 x 6 block ---
constexpr int ZoomSide = 60;
int ZoomStep(int range);
uint8_t ZoomIndex(int v, int background, int step);
struct TZoomPatch {
    int Left = 0;                                     // first column
    int Top = 0;                                      // first band row
    std::array<uint8_t, ZoomSide * ZoomSide> Index{}; // row j, column i at j * 60 + i
};
// False when the patch reaches past the band.
bool ZoomPatch(const std::vector<uint16_t>& pixels, int64_t bandPixels, int W, int clickX, int clickY, int background,
               int range, TZoomPatch& patch);

// --- Value table: 19 x 19 cells of a 20 x 20 grid ---
constexpr int TableCells = 19;
constexpr int TableGrid = 20;
using TTableCells = std::array<std::array<std::string, TableCells>, TableCells>; // [row][column]
// Row 0 the columns, column 0 the image lines, the pixel values between.
bool TablePatch(const std::vector<uint16_t>& pixels, int64_t bandPixels, int W, int firstLine, int clickX, int clickY,
                TTableCells& cells);
// The saved text: one line per grid row, each field preceded by ";".
std::vector<std::string> TableLines(const std::vector<std::vector<std::string>>& grid);

// --- Chart: n x n pixels, one series per band row ---
struct TChartPatch {
    int N = 0;
    std::vector<std::vector<uint16_t>> Values; // [series][bar]
    std::vector<std::string> Titles;           // "y " + image line
    std::vector<std::string> Labels;           // columns of the bars
    uint16_t Min = 0;
    uint16_t Max = 0;
};
bool ChartPatch(const std::vector<uint16_t>& pixels, int64_t bandPixels, int W, int firstLine, int clickX, int clickY,
                int n, TChartPatch& patch);
