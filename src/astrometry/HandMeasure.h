// The computing behind the image window's measuring commands: handing a band
// to the star measurer, the three-pass box centroid, checking typed sky
// positions, the star report of identify and delete, the mid-exposure and
// image-centre reports, and one plate solution run as the window's command
// runs it.
//
// Pixels: x a column, y an image line (lines from 0 at the file's first row);
// a band row r is image line FirstLine + r. Angles in degrees, RA also.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

class TAStar;
class TFileInfo;
class TFoto;
class TMesureStars;
class TOneStar;
class TStars;
struct TSettAstromVar;

// The band the window shows: Width pixels a row, Rows rows of the display
// area starting at image line FirstLine, LoadedPixels of them read from the file.
struct TShownBand {
    const uint16_t* Pixels = nullptr;
    int Width = 0;
    int Rows = 0;
    int FirstLine = 0;
    int64_t LoadedPixels = 0;
    long double Background = 0; // the image's display background
};

// The measurer's band and settings from the settings record; PreCentre,
// IsReference and CountBatch stay as they are. The measurer's box guard is
// given the pixels actually read, so it never measures a stale band.
void PrepareMeasurer(TMesureStars& m, const TSettAstromVar& s, const TShownBand& band);

// True when the band column x and band row y lie on a pixel read from the image.
bool ClickOnImage(const TShownBand& band, int x, int y);

// The quick centroid at band column x, row y: a 9-pixel box, again about its
// result, then a 7-pixel box. X column, Y image line. 0 (X, Y unchanged) when
// a box reaches past the band or holds only background.
int CentroidThreePasses(const TShownBand& band, int x, int y, long double& X, long double& Y);
// The same with the given box sides, each box about the previous result.
int CentroidPasses(const TShownBand& band, int x, int y, std::initializer_list<int> boxes, long double& X,
                   long double& Y);

// A typed right ascension (0 <= RA < 360) or declination (-90..90): the text
// as a number (throws the conversion error when it is none); false when out of range.
bool TypedRA(const std::string& text, long double& ra);
bool TypedDec(const std::string& text, long double& dec);

// Within 5 pixels of the click in column and line, edges included.
bool NearClick(long double xp, long double yp, int clickX, int clickLine);

// The report of one star: forDelete selects the star-list variant (calculated
// position from RACalc/DECCalc, the deletion hint), otherwise the output
// variant (calculated position RA/Dec).
std::string StarReport(const std::string& name, const TAStar& s, bool forDelete);

// Solar seconds between the drift of line 0 and of line, at column, from the model.
long double SecondsFromRA(const TOneStar& model, long double line, long double column);
// The "Mid Exposure Time" report of one image line at a column.
std::string MidExposureReport(const TFileInfo& info, const TOneStar& model, int line, int column);
// The "Center" report: exact from an output entry "Center", else approximate
// from the model, then the mid-exposure of the centre line.
std::string CentreReport(const TFileInfo& info, const TStars& stars, const TOneStar& model);

// One plate solution as the "Calculate Positions" command runs it: settings
// into the plate, a centre entry unless a name holds "Center", the fits, the
// listing. Solved when both fits succeeded and the solution holds "Center";
// ListFull, after the message and with nothing changed, when the list has no
// place left for the centre entry.
enum class TPlateRun { Solved, Failed, ListFull };
TPlateRun RunPlateSolution(TFoto& foto, const TSettAstromVar& s, TFileInfo& info, TMesureStars& m);
// The header takes the computed centre only from a good plate (mean error below 2").
bool CentreForHeader(const TFoto& foto, bool solved);
