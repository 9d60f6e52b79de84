// The pixel-to-sky model of one image window.
//
// Pixel positions are in the image's own grid: x the column, y the image line
// counted from the file's first line (not from the band in memory), both
// long double. Right ascension and declination cross the interface in decimal
// degrees; only RefRaSeconds holds seconds of time. Right ascension comes out
// in [0, 360) and goes in as any value, compared the shorter way round with the
// model's own, so a strip across 0 h maps like any other.
//
// Two modes:
//  - 0, the one-star drift model: RA follows the line number at the sidereal
//    rate (1.002738963 sidereal seconds per mean solar second), Dec the column
//    through the pixel scale, both relative to one reference star.
//  - 1, the plate model: offsets in mm from the centre (Width*0.5, Height*0.5),
//    six linear plate constants, then the standard coordinates about
//    (RA0, Dec0), drift-scan or gnomonic after DriftAxes.
//
// A header whose world coordinates are another program's (another projection
// or matrix) is read by its own reader, Standard, which stands for the
// one-star model until a plate solution is set.
//
// Conversions answer 1, or -1 with the outputs untouched when there is no
// model (RefValid 0) or the model cannot give a finite answer (a zero line
// rate, pixel scale or pixel size, a singular plate, a point the projection
// does not reach).
#pragma once
#include <memory>

class TFileInfo;
class TFitsWcs;

class TOneStar {
public:
    long double RefX = 0;           // pixel column of the reference star
    long double RefY = 0;           // image line of the reference star
    long double RefRaSeconds = 0;   // RA of the reference star, seconds of time (degrees * 240)
    long double RefDec = 0;         // degrees
    long double SecondsPerLine = 0; // mean solar time
    long double FocalLength = 0;    // mm
    long double PixelWidth = 0;     // mm, along a line (x)
    long double PixelHeight = 0;    // mm, across lines (y)
    long double PixelScale = 0;     // degrees per pixel along a line
    long double RaPerLine = 0;      // degrees of RA per line
    long double RaAtOrigin = 0;     // sky position of pixel (0, 0)
    long double RaAtFarCorner = 0;  // sky position of pixel (Width, Height)
    long double DecAtOrigin = 0;
    long double DecAtFarCorner = 0;
    long double Width = 0;
    long double Height = 0;
    int RefValid = 0;                                     // 1 once a reference star or a plate solution is set
    long double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0; // xi = aX + bY + c, eta = dX + eY + f
    long double RA0 = 0, Dec0 = 0;                        // tangent point, degrees
    int DriftAxes = 1;                        // 1: drift-scan axes and projection; 0: ordinary axes, gnomonic
    int PlateMode = 0;                        // 0: one-star drift model; 1: plate model
    std::shared_ptr<const TFitsWcs> Standard; // the header's own world coordinates, when not the drift form

    void Init();
    // Focal length in inches; when it gives 0.1 mm or less the user is asked for
    // it in mm. Keeps the reference star and the corners as they are.
    void SetCameraValues(long double secondsPerLine, long double focalLengthInches, long double pixelWidth,
                         long double pixelHeight, long double width, long double height);
    void SetRefStar(long double x, long double y, long double ra, long double dec);
    // Stores the ten values only; the caller sets RefValid and calls UpdateCorners.
    void SetPlateSolution(long double a, long double b, long double c, long double d, long double e, long double f,
                          long double ra0, long double dec0, int driftAxes, int plateMode);
    void UpdateCorners();

    int PixelToSky(long double x, long double y, long double& ra, long double& dec) const;
    int SkyToPixel(long double& x, long double& y, long double ra, long double dec) const;
    int PlatePixelToSky(long double x, long double y, long double& ra, long double& dec) const;
    int PlateSkyToPixel(long double& x, long double& y, long double ra, long double dec) const;

    int GetPlate() const { return PlateMode; }
    void ClearPlate() { PlateMode = 0; }

    // Pixel (x, y) to mm offsets (X, Y) from the centre, in place, and back.
    void PixelToMm(long double& x, long double& y) const;
    void MmToPixel(long double& x, long double& y) const;
};

// The Julian date of the middle of the scan: the mid-exposure of its middle
// line. 0 when the header's date gives none.
long double ScanMidJulianDate(const TFileInfo& info);

// The rotation of J2000 positions to the true equator and equinox of a date
// (IAU 2006 precession, 2000A nutation and the frame bias), formed once.
class TEquatorOfDate {
public:
    TEquatorOfDate() = default; // no date: positions stay as they are
    explicit TEquatorOfDate(long double jd);
    bool HasDate() const { return valid_; }
    // Degrees, in place; the right ascension stays within 180 degrees of the
    // one given, so positions past 360 keep their side.
    void FromJ2000(long double& ra, long double& dec) const;
    // The way back, by the transpose of the same rotation.
    void ToJ2000(long double& ra, long double& dec) const;

private:
    double m_[3][3] = {};
    bool valid_ = false;
};

// The equator of the scan's middle; none when the header's date gives none.
TEquatorOfDate ScanEquator(const TFileInfo& info);

// Where a catalogue star (J2000) lies in the image. The lines of a fixed
// telescope follow the parallels of the date of the scan, so the one-star
// model, whose reference is J2000 like the catalogues, maps the reference and
// the star both carried to that date. A plate model, solved in J2000, maps the
// position as it is; so do the header's own world coordinates and an equator
// without a date.
int CatalogueSkyToPixel(const TOneStar& model, const TEquatorOfDate& date, long double ra, long double dec,
                        long double& x, long double& y);
// Its exact inverse: the J2000 position of a pixel, for everything that reads a
// position off the image (cursor, Guide, scrolling, centres, sub-frames).
int CataloguePixelToSky(const TOneStar& model, const TEquatorOfDate& date, long double x, long double y,
                        long double& ra, long double& dec);

// What a new image window does with its model: Init, the camera values of the
// header and, when the header knows its centre position (RA and Dec below
// 600), that centre as the reference star at (width * 0.5, height * 0.5).
// A header with another program's world coordinates gets them as Standard
// instead, or, where they cannot be read, no model and a message saying why.
void InitOneStarFromHeader(TOneStar& star, const TFileInfo& info);
