// Fit of a circular Gaussian on a constant background to a square window of a
// band of pixels, by Gauss-Newton iteration:
//   value(c, r) = B + A exp(-((c - X)^2 + (r - Y)^2) / w^2)
// Pixel (c, r) is column c, band line r, element r*Width + c of the band; its
// centre has the coordinates (c, r).
#pragma once
#include <cstdint>

struct PsfImagePart {
    int Saturation = 50000; // pixels with this value or more spoil the fit
    int MaxBackground = 0;  // largest fitted background accepted; 0 accepts any
    int Width = 0;          // pixels per line of the band
    int Height = 0;         // lines of the band
    const uint16_t* Pixels = nullptr;
    int GroeseTeilRohBildPix = 0; // pixels in the band
};

struct PsfStarPos {
    double X = 0.0;    // column: start in, fit out
    double Y = 0.0;    // band line: start in, fit out
    int Amplitude = 0; // 100 x fitted amplitude, truncated; -1 until the fit succeeds
};

// 0 on success, -1 on failure (Amplitude -1; X and Y may hold an intermediate
// iteration). A window that does not lie inside the band shows a message.
int PsfFit(const PsfImagePart* part, PsfStarPos* pos, int box);
