// The star measurer of one image window: sub-pixel position and intensity of a
// star in a band of 16-bit pixels by one of twelve centroid methods, square-
// aperture photometry, background statistics and the photometric zero point.
//
// Coordinates: the band is Width pixels a line, band line 0 being image line
// YOffset; pixel (column c, band line r) is Pixels[r*Width + c] and its centre
// has the coordinates (c, r). Mesure takes a band column and band line and
// returns X (column) and Y (image line = band line + YOffset).
//
// Magnitudes use the factor 2.51189 in both directions: the flux of magnitude m
// is 10^(-m/2.51189), the magnitude of an intensity ratio q is 2.51189 log10 q.
#pragma once
#include "measure/Psf.h"

#include <cstdint>
#include <memory>
#include <vector>

class TSpline1;
class TThinPlate;

class TMesureStars {
public:
    TMesureStars();
    ~TMesureStars();
    TMesureStars(const TMesureStars&) = delete;
    TMesureStars& operator=(const TMesureStars&) = delete;

    // The band to measure in: pixelCount is the number of pixels actually held
    // (lines read times width), which the box guard tests against.
    void SetBand(const uint16_t* pixels, int width, int height, int firstLine, int pixelCount);

    // 1 on success, 0 on failure. x is the band column, y the band line. Each
    // pass starts at the pixel nearest to the one before. Whatever the method, a
    // result whose box holds no light significant against the noise of the sky
    // around it (5 sigma of the sum over the box's core) fails: an empty box is
    // no star.
    int Mesure(int x, int y, long double& X, long double& Y, long double& I);

    // The twelve methods, numbered 0 to 11 in this order.
    int mesuresimple(int x, int y, long double& X, long double& Y, long double& I);
    int MesurePsf(int x, int y, long double& X, long double& Y, long double& I);
    int mesure(int x, int y, long double& X, long double& Y, long double& I);
    int MesureMethod3(int x, int y, long double& X, long double& Y, long double& I);
    int MesureThreePasses(int x, int y, long double& X, long double& Y, long double& I);
    int MesureNineMean(int x, int y, long double& X, long double& Y, long double& I);
    int MesureNineWeighted(int x, int y, long double& X, long double& Y, long double& I);
    int mesure1(int x, int y, long double& X, long double& Y, long double& I);
    int mesure2(int x, int y, long double& X, long double& Y, long double& I);
    int mesurespline(int x, int y, long double& X, long double& Y, long double& I);
    int mesurethinplate(int x, int y, long double& X, long double& Y, long double& I);
    int centroidnew(int x, int y, long double& X, long double& Y, long double& I);

    // Square aperture less the mean of the ring around it. 1 when I is usable.
    int mesuremagaperture1(int x, int y, long double& I);
    // Mean and standard deviation of the box; sets Background and BackgroundSigma.
    int MesureBackground(int x, int y, long double& mean, long double& sigma, long double& mag);
    // Catalogue magnitude of one reference star; magnitudes outside -98..98 are ignored.
    void AddRefStarMag(long double m);
    // One reference star with both its catalogue magnitude and its measured
    // intensity: both enter the zero point, or neither (no magnitude, or an
    // intensity below 1 or flagged as unusable).
    void AddRefStar(long double m, long double intensity, bool usable = true);
    void Clear();
    void CalculateZeroPoint();
    long double CalculateMagOfObject(long double bright);

    int BoxSize = 5;
    int YOffset = 0;
    int Width = 765;
    int Height = 0;
    int Background = 500;
    int PreBoxGrow = 2;
    int Aperture = 7;
    int Annulus = 4;
    int UseAperturePhotometry = 1;
    long double BackgroundSigma = 0;
    int PreCentre = 0;
    int GroeseTeilRohBildPix = 0;
    const uint16_t* Pixels = nullptr;
    int MesureMethod = 0;
    int PeakValue = 0;
    int PeakCol = 0;
    int PeakRow = 0;
    int Saturation = 50000;
    int PsfSaturation = 50000;
    long double RefIntensitySum = 0;
    int BatchCount = 0;
    int CountBatch = 0;
    int RefCount = 0;
    int IsReference = 0;
    long double RefFluxSum = 0;
    int RefFluxCount = 0; // magnitudes in RefFluxSum
    int ZeroPointValid = 0;
    long double MeanRefFlux = 1;
    long double I0 = 1;
    long double ZeroPoint = 1;
    static constexpr int WorkBufferSize = 910;
    std::unique_ptr<long double[]> WorkBuffer;
    std::unique_ptr<TSpline1> Spline;
    std::unique_ptr<TThinPlate> ThinPlate;
    int PhotometryFlag = 0;
    int I0WarningShown = 0;
    PsfImagePart PsfInput;
    PsfStarPos PsfPos;

private:
    struct Box {
        int left = 0, top = 0, side = 0;
        int At(const uint16_t* p, int width, int i, int j) const
        {
            return p[static_cast<long long>(top + j) * width + left + i];
        }
    };
    bool PlaceBox(int x, int y, int side, Box& box) const;
    void FindPeak(const Box& b, int side, int offset, bool atLeastOne);
    bool LightAboveSky(int x, int y) const;
    int Accept(long double rx, long double ry, int x, int y, long double intensity, long double& X, long double& Y,
               long double& I) const;
    int Pix(const Box& b, int i, int j) const { return b.At(Pixels, Width, i, j); }
    int SimpleBox(int x, int y, int side, long double& X, long double& Y, long double& I);
    int mesureCalls(int x, int y, long double& X, long double& Y, long double& I, int passes);
    int NineStarts(int x, int y, long double& X, long double& Y, long double& I, bool weighted);
    long double RefFlux(long double m);

    struct FluxOfMag {
        long double mag = 0, flux = 0;
        bool set = false;
    };
    std::vector<FluxOfMag> fluxOfMag_; // RefFlux's values, by hundredths of a magnitude
};
