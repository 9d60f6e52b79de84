// The world coordinates of a FITS header that are not the drift-scan form
// this program writes, read by wcslib as the FITS standard defines them.
//
// Pixel positions are the program's: x the column and y the line, both from 0
// at the centre of the file's first pixel (FITS counts from 1). Sky positions
// are right ascension and declination of J2000 in decimal degrees, the right
// ascension in 0..360.
#pragma once
#include "platform/StringList.h"

#include <memory>
#include <string>

struct wcsprm;

// The text cards of the world coordinates (CTYPEn, CUNITn, RADESYS).
bool WcsTextKey(const std::string& key);
// A value no card carries: one with control bytes (damaged: written with '?'
// it would read as another value, a number as none), or a world-coordinate
// text card's value outside printable ASCII. The header writer leaves such a
// card out, and the world coordinates take such a text as none, so that a
// derived file keeps its source's sky. key in upper case.
bool UncarriedValue(const std::string& key, const std::string& value);
// The PC cards are the exchange of the axes this program writes.
bool OwnAxesMatrix(const kp::TStringList& keyValues);
// Cards of another program's plate solution: CD cards, a projection other than
// the plate carree, a PC matrix other than the program's own, or a plate
// carree without a matrix that is not the earlier drift form (CROTA1 and
// CROTA2 both given, and a positive line time).
bool ForeignWcsCards(const kp::TStringList& keyValues);

// Another program's reference pixels follow a part that starts at column
// left and line top of the image.
void ShiftForeignWcs(kp::TStringList& keyValues, long double left, long double top);
// Removes another program's world coordinates from pixels they no longer
// describe (reversed or resampled).
void DropForeignWcs(kp::TStringList& keyValues);

class TFitsWcs {
public:
    // Reads the primary world coordinates of a header's KEY=value lines.
    TFitsWcs(const kp::TStringList& keyValues, int width, int height);
    ~TFitsWcs();
    TFitsWcs(const TFitsWcs&) = delete;
    TFitsWcs& operator=(const TFitsWcs&) = delete;

    bool Valid() const { return Error.empty(); }
    // Why the cards give no sky position; empty when they do.
    std::string Error;

    // false, outputs untouched, where the projection has no answer.
    bool PixelToSky(long double x, long double y, long double& ra, long double& dec) const;
    bool SkyToPixel(long double& x, long double& y, long double ra, long double dec) const;

private:
    struct Free {
        void operator()(wcsprm* p) const;
    };
    std::unique_ptr<wcsprm, Free> wcs_;
};

// The message shown once for a file whose world coordinates give no position.
std::string NoSkyPositionText(const std::string& reason);
