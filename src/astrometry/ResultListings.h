// The text listings of a plate solution and of the entered stars, and the
// column routines that line them up in a fixed-pitch font.
//
// Every listing is written with '.' as the decimal separator whatever the
// locale; angles are decimal degrees, errors and residuals arc seconds,
// offsets mm from the plate centre, pixels in the image's own grid.
#pragma once
#include <string>

class TFoto;

// v rounded to at most p significant digits (2..18) and at most d decimals
// (0..18), halves away from zero, exactly d decimals; the general form when
// the integer part needs more than p digits.
std::string ListingFixed(long double v, int p, int d);
// A column value: one sign place, a integer places, the point and b decimals,
// at least one trailing blank; a field of a + b + 3 characters for every
// value that fits, wider (never cut) for one that does not.
std::string FormatFloatAligned(long double v, int a, int b);
// A column header: blanks in front of s until it is at least a + b + 3 long.
std::string PadText(const std::string& s, int a, int b);
// Blanks in front of s until it is at least n + 1 long.
std::string PadTextTo(const std::string& s, int n);
// v to n decimals: a fraction above one half rounds up, exactly one half and
// less down; a negative value is cut toward zero.
long double RoundToDecimals(long double v, int n);

// The results listing into foto.Results: the summary lines, two header rows,
// one row per output entry, four blanks, the plate constants. Stores
// MeanError, Residuals, ResidualsRA, ResidualsDec, CentreRA and CentreDec;
// the "Center" entry gets the magnitudes 0. An empty output list shows
// " error in FotoU AssignResultsToStringListResults() e=0 " and stops after
// the first six summary lines. Without a reference star the mean values are
// left at 0 (nothing to divide by).
void AssignResultsToStringListResults(TFoto& foto);
// The plate-constant lines of the fit, appended to foto.Results.
void ListPlateConstants(TFoto& foto);
// The entered stars and objects into foto.Results.
void AssignRefStarsToStringList(TFoto& foto);

int NumberOfStars(const TFoto& foto);
// The name of output entry i; empty when there is none.
std::string OutputName(const TFoto& foto, int i);
// a + b/60 + c/3600, with no special case for a negative a.
long double DegFromDMS(long double a, long double b, long double c);
