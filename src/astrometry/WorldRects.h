// Common sub-frames of several drift scans of the same strip of sky.
//
// The sky areas of the images (through each image's TOneStar) are intersected
// into one rectangle in right ascension and declination (degrees); its length
// in RA is cut, after the ramp at its start, into sub-frames of a chosen
// height and overlap (lines); PixelRect gives the pixel rectangle of one
// sub-frame in one image. Heights, overlap and ramp are in image lines.
//
// Right ascension is compared modulo 360: an image whose model gives RA near
// 0 joins one whose model gives RA near 360, and a sub-frame is placed in each
// image at the turn of RA that image uses.
#pragma once
#include <vector>

class TOneStar;
class TEquatorOfDate;

struct TWorldRect {
    long double RaStart, RaEnd;  // degrees; reset -2000 and 1e9
    long double DecHigh, DecLow; // degrees of the first (left, top) and the opposite corner; reset 1e9 and -2000
    long double RaExtent, DecExtent;
    long double Lines, Columns; // RaExtent / RaPerLine, DecExtent / DegPerPixel

    TWorldRect() { Init(); }
    // The sentinels of a new intersection: RaStart and DecLow only grow, RaEnd
    // and DecHigh only shrink.
    void Init();
    void Assign(const TWorldRect& r) { *this = r; }
};

struct TPixelRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TWorldRects {
public:
    TWorldRect Common;
    std::vector<TWorldRect> Rects; // Capacity elements, the first Count in use
    long double DegPerPixel = 0;   // from the last image added
    long double RaPerLine = 0;     // from the last image added
    long double MaxHeight = 600;
    long double Ramping = 510;
    int Valid = 0;
    long double Count = 0;
    long double Capacity = 10;
    long double SubHeight = 0;
    long double OverLap = 0;

    TWorldRects() : Rects(10) {}

    void SetRamping(int n) { Ramping = n; }
    void SetMaxHeight(int n);
    void SetOverLap(int n);

    // Narrows Common to the sky area of one image, in J2000 through the equator
    // of its scan; 1 while Common is still a
    // proper rectangle, 0 when the images have no common area or this image
    // has no usable model.
    int RectFromOneStar(int left, int top, int right, int bottom, const TOneStar& star, const TEquatorOfDate& date);
    // 1 done (possibly with no sub-frame), -1 the ramp is longer than Common,
    // -2 no memory. Count is 0 after a failure.
    int SliceEqual();
    int SliceMaxHeight();
    int GetCount() const { return static_cast<int>(Count); }
    // 1, or -1 with r untouched when index is not a sub-frame of the last
    // division or the image's model cannot place it.
    int PixelRect(int index, TPixelRect& r, const TOneStar& star, const TEquatorOfDate& date) const;

    int Resize(int n);
    void MakeSubFrame(TWorldRect& dest, long double start, long double height) const;

private:
    int Slice(bool equal);
};
