// The first line of an image window's band for each way of scrolling, and the
// step of synchronised scrolling. Lines from 0 at the first row of the file;
// H the image height, dispH the display height.
#pragma once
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

// A window's pixel-to-sky model, as synchronised scrolling uses it:
// 1 converted, -1 no model (nothing written).
class TSkyModel {
public:
    virtual ~TSkyModel() = default;
    virtual int PixelToSky(long double x, long double y, long double& ra, long double& dec) = 0;
    virtual int SkyToPixel(long double& x, long double& y, long double ra, long double dec) = 0;
};

// The pixel in `to` of column 0 of `line` in `from`. False when either model
// fails or the position is not a usable pixel (not finite, beyond +-1e9):
// that window is left where it is.
bool SyncTarget(TSkyModel* from, TSkyModel* to, int line, long double& x, long double& y);
