// The plate solution of one image window.
//
// Plate offsets (XMm, YMm) are mm from the image centre, the pixel
// (Width div 2, Height div 2). With drift-scan axes (DriftScan 1) the first
// axis follows the image line (a smaller line gives a larger offset) and the
// second the column; otherwise the first follows the column and the second
// the line upward. The plate polynomials give the standard coordinates xi, eta
// (radians, StandardCoordinates.h) about the tangent point (RA0, Dec0), in
// degrees. Every solution moves the tangent point to the computed position of
// the object named exactly "Center".
#pragma once
#include "astrometry/LsqFit.h"
#include "astrometry/Stars.h"
#include "platform/StringList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMesureStars;
class TFileInfo;
class TOneStar;

// The window's pixel-to-sky model as the row-wise correction uses it: the
// pixel (column, image line) of a sky position in degrees and the reverse;
// each false when the model has no reference.
struct TSkyPixelMap {
    std::function<bool(long double ra, long double dec, long double& x, long double& y)> SkyToPixel;
    std::function<bool(long double x, long double y, long double& ra, long double& dec)> PixelToSky;
};

class TFoto {
public:
    TFoto();
    ~TFoto();
    TFoto(const TFoto&) = delete;
    TFoto& operator=(const TFoto&) = delete;

    void ClearAll();
    void DeleteReferenceStars();
    // Pixel sizes in mm; RA0, Dec0 in degrees; width and height are truncated.
    void SetPlateParameters(long double pixelSizeX, long double pixelSizeY, long double reserve, int driftFlag,
                            long double ra0, long double dec0, long double width, long double height);
    // xp: pixel column, yp: image line. 1 added; -1 when the list is full,
    // and then nothing is added.
    int AddStar(int kind, const std::string& name, long double xp, long double yp, long double ra, long double dec,
                int year, int month, long double day, long double intens, long double magGSC, int magBand);
    int AddCenter();
    // The built-in test plates (FotoTestCases.cpp): a photographic plate of
    // nine stars and an object in mm offsets, which only fills the star
    // list; a drift scan of seven stars and an object in pixels, which
    // replaces everything and sets its own plate parameters and "Center".
    void CalculateTestValues();
    void CalculateTestValuesCCD();
    // The plate offsets of a pixel, by DriftScan.
    void PixelToMm(long double xp, long double yp, long double& xMm, long double& yMm) const;

    // The order-1 fit into a .. f, FocalLength and Scale: 1, or 0 after a message.
    int CalculateLinearPlateConstants();
    // The solution at FitOrder: 1, or 0 after a message (no output entries then).
    int CalculatePositions();
    // Moves every star of the star list by the residual of the last solution
    // smoothed over CCDLines div 2 image lines (of ImageLines) about its line.
    // Only XP, YP, XMm and YMm change; "Center" stays at the plate centre.
    void CorrectAtmosphere(const TSkyPixelMap& model);
    // The same through the window's model OneStar; nothing without one.
    void CorrectAtmosphere();

    int ImageLines = 0;
    int CCDLines = 510;
    TOneStar* OneStar = nullptr; // not owned
    std::unique_ptr<TStars> Stars;
    TLsqFit Fit;
    kp::TStringList Results;
    long double RA0 = 0;
    long double Dec0 = 0;
    int DriftScan = 1;
    long double PixelSizeX = 0;
    long double PixelSizeY = 0;
    long double PlateReserve = 0;
    int Width = 0;
    int Height = 0;
    long double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    long double FocalLength = 0; // mm
    long double Scale = 0;       // arc seconds per mm
    long double MeanError = 0;
    long double Residuals = 0;
    long double ResidualsRA = 0;
    long double ResidualsDec = 0;
    long double CentreRA = 0;
    long double CentreDec = 0;
    int FitOrder = 1;
    int NumberOfRefStars = 0;
    TMesureStars* MesureStars = nullptr; // not owned
    TFileInfo* FileInfo = nullptr;       // not owned
    int MidExByRa = 0;

private:
    bool Project(long double ra, long double dec, long double& xi, long double& eta) const;
    void Unproject(long double xi, long double eta, long double& ra, long double& dec) const;
    // Adds the equations of the reference stars: their number, or -1 after a
    // message when one of them cannot be projected.
    int AddReferenceEquations(bool photometry);
    // Project of the k-th reference star, kept for the next solution about the same centre.
    bool ProjectReference(size_t k, long double ra, long double dec, long double& xi, long double& eta);

    struct Projected {
        long double ra0, dec0, ra, dec, xi, eta;
        int driftScan;
        bool ok;
    };
    std::vector<Projected> projected_;
};
