// The star measurer: centroid methods, box guard, saturation, photometry and
// the zero point.
#include "measure/MesureStars.h"
#include "StarFixtures.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

// A measurer on a band, with the settings the commands use.
struct Measurer {
    kt::Band band;
    TMesureStars m;
    explicit Measurer(kt::Band b, int method = 0, int box = 3, int background = 100) : band(std::move(b))
    {
        m.SetBand(band.pixels.data(), band.width, band.height, 1000, band.size());
        m.MesureMethod = method;
        m.BoxSize = box;
        m.Background = background;
        m.UseAperturePhotometry = 0;
    }
    int Run(int x, int y, long double& X, long double& Y, long double& I) { return m.Mesure(x, y, X, Y, I); }
};

kt::Band CentreStar()
{
    kt::Band b(30, 40, 100);
    b.at(10, 20) = 200;
    return b;
}

const char* const kMethodMessages[12] = {
    "mesuresimple ", nullptr,    "mesure ",  "mesure ",       "mesure ",          "mesure ",
    "mesure ",       "mesure1 ", "mesure2 ", "mesurespline ", "mesurethinplate ", "centroidnew ",
};

} // namespace

TEST(MesureStars, CentrePixelStarForEachPlainMethod)
{
    // 3 x 3 box around (10, 20), background 100, 200 in the middle.
    struct Row {
        int method;
        long double intensity;
    } rows[] = {{0, 100}, {2, 108}, {7, 108}, {8, 108}, {11, 100}};
    for (const Row& r : rows) {
        Measurer t(CentreStar(), r.method);
        long double X = -1, Y = -1, I = -1;
        ASSERT_EQ(t.Run(10, 20, X, Y, I), 1) << "method " << r.method;
        EXPECT_EQ(X, 10) << "method " << r.method;
        EXPECT_EQ(Y, 1020) << "method " << r.method;
        EXPECT_EQ(I, r.intensity) << "method " << r.method;
    }
}

TEST(MesureStars, EveryMethodFindsSubPixelCentreOfGaussian)
{
    // Noise-free star, w = 1.8 (FWHM 3 px), on a flat background of 100.
    kt::Band b(60, 60, 100);
    b.AddGaussian(30.3, 27.6, 5000, 1.8);
    for (int method = 0; method <= 11; ++method) {
        Measurer t(b, method, 9, 100);
        long double X, Y, I;
        ASSERT_EQ(t.Run(30, 28, X, Y, I), 1) << "method " << method;
        // Box methods pull toward the box centre a little; 0.15 px holds for all.
        EXPECT_NEAR(X, 30.3, 0.15) << "method " << method;
        EXPECT_NEAR(Y, 1027.6, 0.15) << "method " << method;
        EXPECT_GT(I, 1) << "method " << method;
    }
    // The fit itself is exact up to the rounding of the pixels.
    Measurer psf(b, 1, 9, 100);
    long double X, Y, I;
    ASSERT_EQ(psf.Run(30, 28, X, Y, I), 1);
    EXPECT_NEAR(X, 30.3, 2e-3);
    EXPECT_NEAR(Y, 1027.6, 2e-3);
    EXPECT_NEAR(I, 500000, 500);
}

TEST(MesureStars, BoxGuardAtItsBoundary)
{
    // Box 3 at (10, 20): left 9, top 19; the guard asks for (3 + 19) * 30 + 3 + 9 + 5 = 677 pixels.
    for (int method : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
        kp::ScopedScriptedDialogs dlg;
        Measurer t(CentreStar(), method);
        t.m.GroeseTeilRohBildPix = 677;
        long double X, Y, I;
        if (method < 5 || method > 6) { // methods 5 and 6 also start beside the centre
            EXPECT_EQ(t.Run(10, 20, X, Y, I), 1) << "method " << method;
        }
        EXPECT_TRUE(dlg.calls.empty()) << "method " << method;
        t.m.GroeseTeilRohBildPix = 676;
        EXPECT_EQ(t.Run(10, 20, X, Y, I), 0) << "method " << method;
        ASSERT_FALSE(dlg.Messages().empty()) << "method " << method;
        EXPECT_EQ(dlg.Messages().back(),
                  std::string("Error in mesureU1 >GroeseTeilRohBildPix, ") + kMethodMessages[method]);
        EXPECT_EQ(X, 0);
        EXPECT_EQ(Y, 0);
    }
}

TEST(MesureStars, BoxIsShiftedInsideAtLeftTopAndRight)
{
    // Method 8 weighs the background pixels 1 and the bright pixel 200.
    kt::Band b(30, 40, 100);
    b.at(0, 0) = 300;
    b.at(29, 5) = 300;
    Measurer t(b, 8, 5);
    long double X, Y, I;
    // Start at the corner: the box covers columns 0..4 and lines 0..4.
    ASSERT_EQ(t.Run(0, 0, X, Y, I), 1);
    EXPECT_NEAR(X, 50.0L / 224, 1e-12);
    EXPECT_NEAR(Y, 1000 + 50.0L / 224, 1e-12);
    // Near the end of a line the box ends at the last column: columns 25..29, lines 3..7.
    ASSERT_EQ(t.Run(29, 5, X, Y, I), 1);
    EXPECT_NEAR(X, 25 + 846.0L / 224, 1e-12);
    EXPECT_NEAR(Y, 1005, 1e-12);
}

TEST(MesureStars, SaturatedStar)
{
    kt::Band b(40, 40, 100);
    b.AddGaussian(20, 20, 30000, 1.5);
    for (int method = 0; method <= 11; ++method) {
        kp::ScopedScriptedDialogs dlg;
        Measurer t(b, method, 7);
        t.m.Saturation = 20000;
        long double X, Y, I = 5;
        const int ok = t.Run(20, 20, X, Y, I);
        if (method == 1 || method == 7 || method == 8)
            EXPECT_EQ(ok, 1) << "method " << method;
        else
            EXPECT_EQ(ok, 0) << "method " << method;
        EXPECT_TRUE(dlg.calls.empty()) << "method " << method;
        t.m.Saturation = 1000000;
        EXPECT_EQ(t.Run(20, 20, X, Y, I), 1) << "method " << method;
    }
}

TEST(MesureStars, PsfFailureFallsBackToCentroidTimesEighteen)
{
    kt::Band b = CentreStar();
    b.at(11, 20) = 50000; // spoils the PSF window
    Measurer t(b, 1, 3);
    long double X, Y, I;
    ASSERT_EQ(t.Run(10, 20, X, Y, I), 1);
    EXPECT_EQ(t.m.PhotometryFlag, 1);
    Measurer c(b, 11, 3);
    long double Xc, Yc, Ic;
    ASSERT_EQ(c.Run(10, 20, Xc, Yc, Ic), 1);
    EXPECT_EQ(X, Xc);
    EXPECT_EQ(Y, Yc);
    EXPECT_EQ(I, 18 * Ic);

    // With the measurer's own saturation below the peak the fallback fails too.
    t.m.Saturation = 40000;
    EXPECT_EQ(t.Run(10, 20, X, Y, I), 0);
}

TEST(MesureStars, LargeBoxesFallBackToMethodZero)
{
    kt::Band b(120, 120, 100);
    b.AddGaussian(60.4, 59.2, 4000, 2.0);
    for (int box : {30, 41}) {
        Measurer simple(b, 0, box);
        long double X0, Y0, I0;
        ASSERT_EQ(simple.Run(60, 59, X0, Y0, I0), 1);
        for (int method : {9, 10, 11}) {
            Measurer t(b, method, box);
            long double X, Y, I;
            ASSERT_EQ(t.Run(60, 59, X, Y, I), 1) << method << " box " << box;
            EXPECT_EQ(X, X0);
            EXPECT_EQ(Y, Y0);
            EXPECT_EQ(I, I0);
        }
    }
}

TEST(MesureStars, ThinPlateRefusesBoxesFrom20To29)
{
    kt::Band b(80, 80, 100);
    b.AddGaussian(40, 40, 4000, 2.0);
    kp::ScopedScriptedDialogs dlg;
    Measurer t(b, 10, 20);
    long double X, Y, I;
    EXPECT_EQ(t.Run(40, 40, X, Y, I), 0);
    EXPECT_EQ(dlg.Messages(), std::vector<std::string>{"Error in ThinPlateU , array > 19*19"});
    // One- and two-pixel boxes give a singular surface: a clean failure.
    for (int box : {1, 2}) {
        Measurer s(b, 10, box);
        EXPECT_EQ(s.Run(40, 40, X, Y, I), 0) << box;
    }
}

TEST(MesureStars, UnknownMethodNumbersMeasureWithMethodZero)
{
    for (int method : {-1, 12}) {
        Measurer t(CentreStar(), method);
        long double X, Y, I;
        ASSERT_EQ(t.Run(10, 20, X, Y, I), 1);
        EXPECT_EQ(I, 100);
    }
}

TEST(MesureStars, MoveTest)
{
    // A lone star 9 columns right of the start in a 21-pixel box; the sky lies
    // where each method gives it no weight.
    struct Row {
        int method;
        int sky;
    } rows[] = {{0, 100}, {2, 90}, {7, 90}, {11, 100}};
    for (const Row& r : rows) {
        kt::Band b(60, 60, r.sky);
        b.at(29, 30) = 1100;
        Measurer t(b, r.method, 21);
        long double X, Y, I;
        EXPECT_EQ(t.Run(20, 30, X, Y, I), 0) << r.method;
        ASSERT_EQ(t.Run(21, 30, X, Y, I), 1) << r.method; // 8 columns: still accepted
        EXPECT_EQ(X, 29) << r.method;
    }
    // Methods 0 and 11 hand back the start for the coordinate that moved.
    kt::Band b(60, 60, 100);
    b.at(29, 30) = 1100;
    Measurer simple(b, 0, 21);
    long double X, Y, I;
    ASSERT_EQ(simple.Run(20, 30, X, Y, I), 0);
    EXPECT_EQ(X, 20);
    EXPECT_EQ(Y, 1030);
    EXPECT_EQ(I, 1000);
    Measurer cn(b, 11, 21);
    ASSERT_EQ(cn.Run(20, 30, X, Y, I), 0);
    EXPECT_EQ(X, 20);
    EXPECT_EQ(Y, 0);
}

TEST(MesureStars, NineStartMeansAndFailingNeighbour)
{
    kt::Band b(60, 60, 100);
    b.AddGaussian(30.3, 27.6, 5000, 1.8);
    for (int method : {5, 6}) {
        Measurer t(b, method, 7);
        long double X, Y, I;
        ASSERT_EQ(t.Run(30, 28, X, Y, I), 1);
        EXPECT_NEAR(X, 30.3, 0.15);
        EXPECT_NEAR(Y, 1027.6, 0.15);
        // A guard one pixel below the centre's box refuses the neighbour start at y0 + 1.
        Measurer f(b, method, 7);
        f.m.GroeseTeilRohBildPix = (7 + 25) * 60 + 7 + 27 + 5;
        kp::ScopedScriptedDialogs dlg;
        EXPECT_EQ(f.Run(30, 28, X, Y, I), 0);
        EXPECT_EQ(dlg.Messages(), std::vector<std::string>{"Error in mesureU1 >GroeseTeilRohBildPix, mesure "});
    }
}

TEST(MesureStars, PreCentreFailureStopsAndBoxSizeStays)
{
    kp::ScopedScriptedDialogs dlg;
    Measurer t(CentreStar(), 2, 3);
    t.m.PreCentre = 1;
    // Box 5 of the pre-centring pass does not fit; box 3 would.
    t.m.GroeseTeilRohBildPix = 677;
    long double X, Y, I;
    EXPECT_EQ(t.Run(10, 20, X, Y, I), 0);
    EXPECT_EQ(dlg.Messages(), std::vector<std::string>{"Error in mesureU1 >GroeseTeilRohBildPix, mesuresimple "});
    EXPECT_EQ(t.m.BoxSize, 3);
}

TEST(MesureStars, EmptySkyAndStarsBelowTheNoiseFailEveryMethod)
{
    // Sky 1000; box 7, its core of 5 x 5 and a ring of 4 (176 pixels): with
    // noise 10 the core's sum has a noise of 10 * sqrt(25 + 25 * 25 / 176) = 53
    // counts, and the core holds 86 % of a star's light.
    kt::Band flat(60, 60, 1000);
    kt::Band noisy = flat;
    noisy.AddNoise(10, 7);
    kt::Band faint = flat;
    faint.AddGaussian(30.3, 29.6, 150 / (M_PI * 1.8 * 1.8), 1.8); // 150 counts, 2.4 sigma
    faint.AddNoise(10, 8);
    kt::Band star = flat;
    star.AddGaussian(30.3, 29.6, 1500 / (M_PI * 1.8 * 1.8), 1.8); // 24 sigma
    star.AddNoise(10, 9);
    const struct {
        const char* what;
        const kt::Band* band;
        int ok;
    } rows[] = {{"flat sky", &flat, 0}, {"noisy sky", &noisy, 0}, {"faint star", &faint, 0}, {"star", &star, 1}};
    for (const auto& row : rows)
        for (int method = 0; method <= 11; ++method) {
            Measurer t(*row.band, method, 7, 1000);
            t.m.Annulus = 4;
            t.m.IsReference = 1;
            t.m.CountBatch = 1;
            long double X, Y, I;
            EXPECT_EQ(t.Run(30, 30, X, Y, I), row.ok) << row.what << ", method " << method;
            EXPECT_EQ(t.m.BatchCount, row.ok) << row.what << ", method " << method;
            if (row.ok) {
                EXPECT_NEAR(X, 30.3, 0.5) << "method " << method;
                EXPECT_NEAR(Y, 1029.6, 0.5) << "method " << method;
            }
        }
}

// The largest box and ring the settings allow, on a sky near the top of the
// range: the ring's sums pass 64 bits when they are multiplied in integers.
TEST(MesureStars, TheLargestBoxOnABrightSkyStillTellsStarFromSky)
{
    kt::Band sky(700, 700, 60000);
    sky.AddNoise(10, 12);
    kt::Band star = sky;
    star.AddGaussian(350.3, 349.6, 3000 / (M_PI * 1.8 * 1.8), 1.8);
    for (const auto& [what, band, ok] : {std::tuple{"sky", &sky, 0}, std::tuple{"star", &star, 1}}) {
        Measurer t(*band, 0, 555, 60000);
        t.m.Annulus = 65;
        t.m.Saturation = 65535;
        long double X, Y, I;
        EXPECT_EQ(t.Run(350, 350, X, Y, I), ok) << what;
    }
}

TEST(MesureStars, PreCentredBoxesAreUnbiasedOnFaintStars)
{
    // 225 stars of S/N about 20 at sub-pixel places spread over the pixel, each
    // started from the pixel nearest its place; boxes of 11 as shipped. A box
    // placed at the truncated pre-centre sits half a pixel below and left on
    // average and pulls the result that way by a tenth of a pixel or more.
    kt::Band b(15 * 40, 15 * 40, 1000);
    std::vector<std::pair<double, double>> truth;
    for (int k = 0; k < 225; ++k) {
        const double x = 20 + 40 * (k % 15) + (k % 15) / 15.0, y = 20 + 40 * (k / 15) + (k / 15) / 15.0;
        truth.emplace_back(x, y);
        for (int r = static_cast<int>(y) - 10; r <= static_cast<int>(y) + 10; ++r)
            for (int c = static_cast<int>(x) - 10; c <= static_cast<int>(x) + 10; ++c)
                b.at(c, r) = static_cast<uint16_t>(
                    b.at(c, r) + std::lround(120 * std::exp(-((c - x) * (c - x) + (r - y) * (r - y)) / (1.8 * 1.8))));
    }
    b.AddNoise(10, 11);
    for (int method : {0, 2, 4, 11}) {
        Measurer t(b, method, 11, 1000);
        t.m.PreCentre = 1;
        double sx = 0, sy = 0;
        int n = 0;
        for (auto [x, y] : truth) {
            long double X, Y, I;
            ASSERT_EQ(t.Run(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), X, Y, I), 1) << method;
            sx += static_cast<double>(X) - x;
            sy += static_cast<double>(Y - 1000) - y;
            ++n;
        }
        EXPECT_LT(std::fabs(sx / n), 0.03) << "method " << method;
        EXPECT_LT(std::fabs(sy / n), 0.03) << "method " << method;
    }
}

TEST(MesureStars, ReferenceSumsSkipUnusableIntensities)
{
    kt::Band b = CentreStar();
    Measurer t(b, 0, 3);
    t.m.IsReference = 1;
    t.m.CountBatch = 1;
    long double X, Y, I;
    ASSERT_EQ(t.Run(10, 20, X, Y, I), 1);
    EXPECT_EQ(t.m.RefCount, 1);
    EXPECT_EQ(t.m.RefIntensitySum, 100);

    // Annulus 0: no ring, so the aperture intensity is 1 and flagged.
    t.m.UseAperturePhotometry = 1;
    t.m.Aperture = 3;
    t.m.Annulus = 0;
    ASSERT_EQ(t.Run(10, 20, X, Y, I), 1);
    EXPECT_EQ(I, 1);
    EXPECT_EQ(t.m.PhotometryFlag, 1);
    EXPECT_EQ(t.m.RefCount, 1);
    EXPECT_EQ(t.m.BatchCount, 2);
}

TEST(Photometry, SquareAperture)
{
    // 1000 counts within the 3 x 3 aperture on a flat 100: S1 = 1900, S2 = 3500, b = 100.
    kt::Band b(30, 30, 100);
    const int light[9] = {50, 100, 50, 100, 400, 100, 50, 100, 50};
    for (int k = 0; k < 9; ++k)
        b.at(14 + k % 3, 14 + k / 3) += light[k];
    Measurer t(b);
    t.m.Aperture = 3;
    t.m.Annulus = 1;
    long double I = 0;
    ASSERT_EQ(t.m.mesuremagaperture1(15, 15, I), 1);
    EXPECT_EQ(I, 1000);

    // Aperture 7, annulus 4: 49 inner, 225 outer, a ring of 176.
    kt::Band ramp(40, 40, 0);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c)
            ramp.at(c, r) = static_cast<uint16_t>(std::abs(c - 20) <= 3 && std::abs(r - 20) <= 3 ? 276 : 100);
    Measurer t7(ramp);
    t7.m.Aperture = 7;
    t7.m.Annulus = 4;
    ASSERT_EQ(t7.m.mesuremagaperture1(20, 20, I), 1);
    EXPECT_EQ(I, 49 * 176);

    kp::ScopedScriptedDialogs dlg;
    t7.m.Annulus = 30;
    I = 5;
    EXPECT_EQ(t7.m.mesuremagaperture1(20, 20, I), 0);
    EXPECT_EQ(I, 5);
    EXPECT_EQ(dlg.Messages(),
              std::vector<std::string>{"Error in mesureU1 >GroeseTeilRohBildPix, mesuremagaperture1  2."});
}

TEST(Photometry, BackgroundBox)
{
    kt::Band b(30, 30, 250);
    Measurer t(b, 0, 5);
    long double mean, sigma, mag;
    ASSERT_EQ(t.m.MesureBackground(15, 15, mean, sigma, mag), 1);
    EXPECT_EQ(mean, 250);
    EXPECT_EQ(sigma, 0);
    EXPECT_EQ(mag, 99.9L);
    EXPECT_EQ(t.m.Background, 250);

    // Values 0..24 in a 5 x 5 box: mean 12, sample sigma sqrt(325/6) (hand computation).
    for (int k = 0; k < 25; ++k)
        b.at(13 + k % 5, 13 + k / 5) = static_cast<uint16_t>(k);
    Measurer s(b, 0, 5);
    ASSERT_EQ(s.m.MesureBackground(15, 15, mean, sigma, mag), 1);
    EXPECT_EQ(mean, 12);
    EXPECT_NEAR(sigma, std::sqrt(1300.0L / 24), 1e-12);
    EXPECT_EQ(s.m.Background, 12);
}

TEST(Photometry, ZeroPointAndMagnitudes)
{
    TMesureStars m;
    m.Clear();
    // Two reference stars of magnitudes 10 and 12, intensities 1000 and 200.
    m.AddRefStarMag(10);
    m.AddRefStarMag(12);
    m.RefCount = 2;
    m.RefIntensitySum = 1200;
    m.CalculateZeroPoint();
    ASSERT_EQ(m.ZeroPointValid, 1);
    const long double f = (std::pow(10.0L, -10 / 2.51189L) + std::pow(10.0L, -12 / 2.51189L)) / 2;
    EXPECT_NEAR(m.MeanRefFlux, f, 1e-18);
    EXPECT_NEAR(m.ZeroPoint, -2.51189L * std::log10(f), 1e-12);
    EXPECT_EQ(m.I0, 600);
    EXPECT_NEAR(m.CalculateMagOfObject(600), m.ZeroPoint, 1e-12);
    EXPECT_NEAR(m.CalculateMagOfObject(6000), m.ZeroPoint - 2.51189L, 1e-12);
    EXPECT_EQ(m.CalculateMagOfObject(0), m.CalculateMagOfObject(1.000000000001L));
}

// Each magnitude's flux is that of a measurer that never saw another one, also
// for magnitudes that come back after others in between, near or far.
TEST(Photometry, EachMagnitudeAddsItsOwnFlux)
{
    const long double mags[] = {10.5L, 20.74L, 10.5L, 10.51L, -0.0L, 0.0L, 20.74L, 10.505L, 10.5L, -3.26L};
    TMesureStars m;
    m.Clear();
    long double sum = 0;
    for (long double mag : mags) {
        m.AddRefStarMag(mag);
        TMesureStars alone;
        alone.Clear();
        alone.AddRefStarMag(mag);
        sum += alone.RefFluxSum;
        EXPECT_EQ(m.RefFluxSum, sum) << static_cast<double>(mag);
    }
    EXPECT_EQ(m.RefFluxCount, 10);
}

TEST(Photometry, StarsWithoutMagnitudeDoNotDiluteTheZeroPoint)
{
    // The plate solution counts every reference star; only those with a
    // magnitude form the mean flux.
    TMesureStars m;
    m.Clear();
    for (long double mag : {11.0L, 99.9L}) {
        m.AddRefStarMag(mag);
        m.RefCount += 1;
        m.RefIntensitySum += 500;
    }
    m.CalculateZeroPoint();
    EXPECT_NEAR(m.ZeroPoint, 11, 1e-12);
    EXPECT_NEAR(m.CalculateMagOfObject(500), 11, 1e-12);

    // No magnitude at all: no zero point.
    TMesureStars n;
    n.Clear();
    n.AddRefStarMag(99.9L);
    n.RefCount = 1;
    n.RefIntensitySum = 500;
    n.CalculateZeroPoint();
    EXPECT_EQ(n.ZeroPointValid, 0);
}

TEST(Photometry, PairedReferenceStarsEnterTogether)
{
    TMesureStars m;
    m.Clear();
    m.AddRefStar(10, 1000);
    m.AddRefStar(99.9L, 50000); // no magnitude
    m.AddRefStar(8, 1, false);  // intensity not usable
    m.CalculateZeroPoint();
    EXPECT_EQ(m.RefCount, 1);
    EXPECT_EQ(m.I0, 1000);
    EXPECT_NEAR(m.ZeroPoint, 10, 1e-12);
}

TEST(Photometry, ZeroMeanIntensityWarnsOnce)
{
    kp::ScopedScriptedDialogs dlg;
    TMesureStars m;
    m.Clear();
    m.AddRefStarMag(10);
    m.RefCount = 1;
    m.RefIntensitySum = 0;
    m.CalculateZeroPoint();
    EXPECT_EQ(m.CalculateMagOfObject(100), 99.9L);
    EXPECT_NEAR(m.CalculateMagOfObject(100), 10 - 2 * 2.51189L, 1e-12);
    EXPECT_EQ(dlg.Messages(),
              std::vector<std::string>{" Error in TMesureStars::CalculateMagOfObject(long double bright), I0=0 "});
}
