// What the image window's list commands compute on the star lists of its
// plate: the comparison of the reference stars two images share, measuring
// the entered stars again, and the texts these commands show.
//
// Angles in degrees, differences in arc seconds, pixels in the image's own
// grid (x the column, y the image line).
#pragma once
#include <functional>
#include <string>

class TFoto;
class TStars;

// True when a and b differ by less than 3e-12 (in either direction).
bool NearlyEqual(long double a, long double b);

// Root mean squares of the differences of the computed positions and
// magnitudes of the reference stars two plates share: a star counts in both
// when its catalogue position (RA, Dec) is nearly equal and its RA not 0.
// RA and Dec in arc seconds (the RA difference not multiplied by cos Dec),
// Dist their quadratic sum, Mag in magnitudes; all 0 when Count is 0.
struct TPositionComparison {
    long double RA = 0;
    long double Dec = 0;
    long double Dist = 0;
    long double Mag = 0;
    int Count = 0;
};
TPositionComparison ComparePositions(const TStars& a, const TStars& b);
// The message for images j < k of the image list (0-based), the later first.
std::string ComparePositionsMessage(int j, int k, const TPositionComparison& c);

// Measures one star again near (x, y), x the column and y the image line:
// true with the new column X, image line Y and intensity I.
using TMeasureAt = std::function<bool(int x, int y, long double& X, long double& Y, long double& I)>;

// Measures every entry of the plate's star list again at its pixel truncated
// to integers, except "Center", and replaces the list by the entries
// measured, in their former order; an entry that cannot be measured drops
// out. The entries keep their kind, name, catalogue position, date and
// catalogue magnitude. Measuring runs in the order of the image lines, so a
// caller that reads bands reads each part of the image once. Returns the
// number of entries in the new list. No entry is lost to the list's limit:
// the new list never holds more entries than the old one.
int MeasureStarListAgain(TFoto& foto, const TMeasureAt& measure);
// Whether the list measured again leaves "Center" a place within the list's
// limit, whichever of its stars are found again.
bool CentreFitsAfterMeasuringAgain(const TStars& stars);

// The message after deleting reference stars by an error limit.
std::string DeletedByErrorMessage(int count, long double limit);
// The message after measuring again and solving.
std::string RemeasuredMessage(const TFoto& foto);
