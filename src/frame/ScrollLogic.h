// The first line of an image window's band for each way of scrolling, and the
// step of synchronised scrolling. Lines from 0 at the first row of the file;
// H the image height, dispH the display height.
#pragma once
#include "astrometry/OneStar.h"

#include <cstdint>

// GotoLine and LoadBand: within 0 .. H - dispH; 0 when the image is not
// taller than the display.
int ClampFirstLine(int line, int H, int dispH);
// The update keeps the band inside the image.
int UpdateFirstLine(int firstLine, int H, int dispH);
// The up-down control: its position in hundreds of lines.
int UpDownFirstLine(int position, int H, int dispH);

// One window of a synchronised scroll asked to show line `line`.
struct TSyncStep {
    int First = 0;             // the line shown
    long double ShiftY = 0;    // how far it stays behind the request
    bool StoppedAtEnd = false; // it had to stop at its end: not synchronised
};
TSyncStep SyncStep(int line, int H, int dispH);

// The pixel in `to` of column 0 of `line` in `from`, through the two windows'
// pixel-to-sky models and J2000, each model with the equator of its own scan.
// A pixel within round-off of a whole one comes back whole, so that an
// identical image lands on the same line and column.
// False when either model has no position or the answer
// is not a usable pixel (not finite, beyond +-1e9): that window is left where
// it is.
bool SyncTarget(const TOneStar* from, const TEquatorOfDate& fromDate, const TOneStar* to, const TEquatorOfDate& toDate,
                int line, long double& x, long double& y);
