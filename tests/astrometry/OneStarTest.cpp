// The pixel-to-sky model: both modes, the focal-length question, the guards
// that refuse positions the model cannot give, and the start from a header.
#include "astrometry/OneStar.h"
#include "astrometry/StandardCoordinates.h"
#include "files/FileInfo.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// An ST-7-like drift scan: 0.5 s a line, 30 inches, 9 micron pixels, 765 x 4000.
TOneStar DriftScan(long double ra = 100, long double dec = 20)
{
    TOneStar s;
    s.Init();
    s.SetCameraValues(0.5L, 30, 0.009L, 0.009L, 765, 4000);
    s.SetRefStar(382.5L, 1000, ra, dec);
    return s;
}

TOneStar Plate(int driftAxes, long double a, long double b, long double c, long double d, long double e, long double f)
{
    TOneStar s = DriftScan();
    s.SetPlateSolution(a, b, c, d, e, f, 100.25L, 20.5L, driftAxes, 1);
    s.RefValid = 1;
    s.UpdateCorners();
    return s;
}

} // namespace

TEST(OneStar, NoModelAnswersMinusOneAndLeavesTheOutputs)
{
    TOneStar s;
    s.Init();
    s.SetCameraValues(0.5L, 30, 0.009L, 0.009L, 765, 4000);
    long double u = 7, v = 8;
    EXPECT_EQ(s.PixelToSky(10, 10, u, v), -1);
    EXPECT_EQ(s.SkyToPixel(u, v, 100, 20), -1);
    EXPECT_EQ(u, 7);
    EXPECT_EQ(v, 8);
    s.UpdateCorners();
    EXPECT_EQ(s.RaAtOrigin, 0);
    EXPECT_EQ(s.DriftAxes, 1);
    EXPECT_EQ(s.GetPlate(), 0);
}

TEST(OneStar, CameraValuesAndTheFocalLengthQuestion)
{
    kp::ScopedScriptedDialogs dlg;
    TOneStar s;
    s.Init();
    s.SetCameraValues(0.5L, 30, 0.009L, 0.0095L, 765, 4000);
    EXPECT_TRUE(dlg.calls.empty());
    EXPECT_NEAR(static_cast<double>(s.FocalLength), 762.0, 1e-12);
    // Hand computation: atan(0.009 / 762) in degrees; 0.5 * 1.002738963 * 360 / 86400.
    EXPECT_NEAR(static_cast<double>(s.PixelScale), 6.7672180524e-4, 1e-14);
    EXPECT_NEAR(static_cast<double>(s.RaPerLine), 0.00208903950625, 1e-16);
    EXPECT_EQ(s.Width, 765);
    EXPECT_EQ(s.PixelHeight, 0.0095L);

    // An unset header focal length (-1 inch) asks; the default is taken in mm.
    s.SetCameraValues(0.5L, -1, 0.009L, 0.009L, 765, 4000);
    ASSERT_EQ(dlg.calls.size(), 1u);
    EXPECT_EQ(dlg.calls[0].kind, kp::DialogCall::Input);
    EXPECT_EQ(dlg.calls[0].caption, "Fill in the focal length of the telescope in mm");
    EXPECT_EQ(dlg.calls[0].text, "Focal length");
    EXPECT_EQ(dlg.calls[0].def, "750.0");
    EXPECT_EQ(s.FocalLength, 750);

    // Text that is no number, or no positive length, is asked again.
    dlg.Reset();
    dlg.inputAnswers = {"abc", "0", "-300", "1200.5"};
    s.SetCameraValues(0.5L, 0.003L, 0.009L, 0.009L, 765, 4000);
    EXPECT_EQ(dlg.calls.size(), 4u);
    EXPECT_EQ(s.FocalLength, 1200.5L);
    EXPECT_TRUE(std::isfinite(s.PixelScale) && s.PixelScale > 0);
}

TEST(OneStar, DriftModelAgainstHandValues)
{
    const TOneStar s = DriftScan();
    long double ra = 0, dec = 0;
    ASSERT_EQ(s.PixelToSky(0, 8200, ra, dec), 1);
    // Hand computation: 7200 lines * 0.5 s * 1.002738963 = 3609.8602668 s of RA
    // = 15.041084445 degrees; dec = 20 + atan(382.5 * 0.009 / 762) in degrees.
    EXPECT_NEAR(static_cast<double>(ra), 115.041084445, 1e-9);
    EXPECT_NEAR(static_cast<double>(dec), 20.0 + std::atan(382.5 * 0.009 / 762) * 180 / M_PI, 1e-12);
    // Declination falls as the column grows; RA grows with the line.
    long double ra2 = 0, dec2 = 0;
    ASSERT_EQ(s.PixelToSky(700, 8201, ra2, dec2), 1);
    EXPECT_LT(dec2, 20);
    EXPECT_GT(ra2, ra);
    // The corners are the model's positions of (0, 0) and (Width, Height).
    s.PixelToSky(0, 0, ra, dec);
    EXPECT_EQ(s.RaAtOrigin, ra);
    EXPECT_EQ(s.DecAtOrigin, dec);
    s.PixelToSky(765, 4000, ra, dec);
    EXPECT_EQ(s.RaAtFarCorner, ra);
    EXPECT_EQ(s.DecAtFarCorner, dec);
}

TEST(OneStar, DriftModelRoundTripsAcross0hWithRaIn0To360)
{
    // 2000 lines past the reference at 359.9 lie past 0 h; 80000 lines are
    // 11 hours, still within half a turn of the reference.
    const TOneStar s = DriftScan(359.9L, -35);
    for (long double x : {0.0L, 1.25L, 382.5L, 764.75L})
        for (long double y : {-100.0L, 0.0L, 999.5L, 3999.0L, 80000.0L}) {
            long double ra = 0, dec = 0, bx = 0, by = 0;
            ASSERT_EQ(s.PixelToSky(x, y, ra, dec), 1);
            EXPECT_GE(ra, 0) << x << "," << y;
            EXPECT_LT(ra, 360) << x << "," << y;
            ASSERT_EQ(s.SkyToPixel(bx, by, ra, dec), 1);
            EXPECT_NEAR(static_cast<double>(bx), static_cast<double>(x), 1e-9) << x << "," << y;
            EXPECT_NEAR(static_cast<double>(by), static_cast<double>(y), 1e-8) << x << "," << y;
        }
    // 0.5 s a line: 2000 lines are 0.5 * 1.002738963 * 2000 / 240 degrees past 359.9 (hand computation).
    long double ra = 0, dec = 0;
    s.PixelToSky(382.5L, 3000, ra, dec);
    EXPECT_NEAR(static_cast<double>(ra), 359.9 + 0.5 * 1.002738963 * 2000 / 240 - 360, 1e-9);
    // The corners are folded too: a strip across 0 h starts at a higher RA than it ends.
    EXPECT_NEAR(static_cast<double>(s.RaAtOrigin), 359.9 - 0.5 * 1.002738963 * 1000 / 240, 1e-9);
    EXPECT_NEAR(static_cast<double>(s.RaAtFarCorner), 359.9 + 0.5 * 1.002738963 * 3000 / 240 - 360, 1e-9);
}

// The same star written on either side of 0 h or a turn away lands on one pixel,
// in the drift model and through a plate, in either axes.
TEST(OneStar, EveryWritingOfAStarBeside0hLandsOnOnePixel)
{
    std::vector<std::pair<std::string, TOneStar>> models;
    models.emplace_back("drift, reference before 0 h", DriftScan(359.9L, 20));
    models.emplace_back("drift, reference after 0 h", DriftScan(0.3L, 20));
    models.emplace_back("drift, reference given as -0.1", DriftScan(-0.1L, 20));
    for (int axes : {0, 1}) {
        TOneStar p = DriftScan();
        p.SetPlateSolution(0.0001L, 0, 0, 0, 0.0001L, 0, 359.95L, 20.5L, axes, 1);
        p.RefValid = 1;
        p.UpdateCorners();
        models.emplace_back(axes ? "plate, drift-scan axes" : "plate, ordinary axes", p);
    }
    for (const auto& [name, m] : models) {
        long double x0 = 0, y0 = 0;
        ASSERT_EQ(m.SkyToPixel(x0, y0, 359.98L, 20.4L), 1) << name;
        for (long double ra : {-0.02L, 719.98L, -360.02L}) {
            long double x = 0, y = 0;
            ASSERT_EQ(m.SkyToPixel(x, y, ra, 20.4L), 1) << name << " " << ra;
            EXPECT_NEAR(static_cast<double>(x), static_cast<double>(x0), 1e-6) << name << " " << ra;
            EXPECT_NEAR(static_cast<double>(y), static_cast<double>(y0), 1e-6) << name << " " << ra;
        }
        long double ra = -1, dec = 0;
        ASSERT_EQ(m.PixelToSky(x0, y0, ra, dec), 1) << name;
        EXPECT_NEAR(static_cast<double>(ra), 359.98, 1e-9) << name;
        ASSERT_EQ(m.PixelToSky(x0, y0 + 400, ra, dec), 1) << name;
        EXPECT_GE(ra, 0) << name;
        EXPECT_LT(ra, 360) << name;
    }
}

TEST(OneStar, DriftModelWithoutLineRateNamesNoPixel)
{
    TOneStar s;
    s.Init();
    s.SetCameraValues(0, 30, 0.009L, 0.009L, 765, 510);
    s.SetRefStar(382.5L, 255, 100, 20);
    long double ra = 0, dec = 0;
    for (long double y : {0.0L, 255.0L, 509.0L}) {
        ASSERT_EQ(s.PixelToSky(10, y, ra, dec), 1);
        EXPECT_EQ(ra, 100);
    }
    long double x = -5, y = -5;
    EXPECT_EQ(s.SkyToPixel(x, y, 100.5L, 20), -1);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, -5);

    s.SetCameraValues(0.5L, 30, 0, 0.009L, 765, 510); // no pixel width: no scale
    EXPECT_EQ(s.SkyToPixel(x, y, 100.5L, 20), -1);
}

TEST(OneStar, CameraValuesKeepTheReferenceAndTheCorners)
{
    TOneStar s = DriftScan();
    const long double origin = s.RaAtOrigin;
    s.SetCameraValues(1.0L, 30, 0.009L, 0.009L, 765, 4000);
    EXPECT_EQ(s.RefValid, 1);
    EXPECT_EQ(s.RaAtOrigin, origin);
    s.UpdateCorners();
    EXPECT_NE(s.RaAtOrigin, origin);
}

TEST(OneStar, MmOffsetsFromTheExactCentre)
{
    TOneStar s = DriftScan();
    struct Case {
        int driftAxes;
        long double x, y, X, Y;
    } const cases[] = {
        {1, 382.5L, 2000, 0, 0}, // width 765: the centre is column 382.5
        {0, 382.5L, 2000, 0, 0},
        {1, 0, 0, 2000 * 0.009L, 382.5L * 0.009L},
        {0, 0, 0, -382.5L * 0.009L, 2000 * 0.009L},
        {1, 765, 4000, -2000 * 0.009L, -382.5L * 0.009L},
    };
    for (const Case& c : cases) {
        s.DriftAxes = c.driftAxes;
        long double u = c.x, v = c.y;
        s.PixelToMm(u, v);
        EXPECT_NEAR(static_cast<double>(u), static_cast<double>(c.X), 1e-15) << c.driftAxes << " " << c.x;
        EXPECT_NEAR(static_cast<double>(v), static_cast<double>(c.Y), 1e-15) << c.driftAxes << " " << c.x;
        s.MmToPixel(u, v);
        EXPECT_NEAR(static_cast<double>(u), static_cast<double>(c.x), 1e-12);
        EXPECT_NEAR(static_cast<double>(v), static_cast<double>(c.y), 1e-12);
    }
}

TEST(OneStar, CatalogueStarsArePredictedForTheDateOfTheScan)
{
    // A strip of 2025 around RA 100, Dec 20; the reference is a J2000 star.
    const TOneStar s = DriftScan();
    const TEquatorOfDate date(2460727.5); // 2025 February 20
    long double x = 0, y = 0, x0 = 0, y0 = 0;
    // The reference itself stays on its pixel: it is carried to the date with the stars.
    ASSERT_EQ(CatalogueSkyToPixel(s, date, 100, 20, x, y), 1);
    EXPECT_NEAR(static_cast<double>(x), 382.5, 1e-6);
    EXPECT_NEAR(static_cast<double>(y), 1000, 1e-6);
    // Two degrees along the strip the differential precession since 2000 moves
    // a star across the lines by some pixels; the date-free model does not.
    ASSERT_EQ(CatalogueSkyToPixel(s, date, 102, 20, x, y), 1);
    ASSERT_EQ(s.SkyToPixel(x0, y0, 102, 20), 1);
    EXPECT_GT(std::fabs(static_cast<double>(x - x0)), 3);
    // Without a date, and for a plate (solved in J2000), positions map as they are.
    ASSERT_EQ(CatalogueSkyToPixel(s, TEquatorOfDate(), 102, 20, x, y), 1);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
    const TOneStar plate = Plate(1, 0.009L / 762, 0, 0, 0, 0.009L / 762, 0);
    ASSERT_EQ(plate.SkyToPixel(x0, y0, 100.1L, 20.1L), 1);
    ASSERT_EQ(CatalogueSkyToPixel(plate, date, 100.1L, 20.1L, x, y), 1);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
}

TEST(OneStar, APredictedPixelReadsBackAsItsCataloguePosition)
{
    // The centre and both ends of a 5 degree strip of 2025, on two declinations.
    const TEquatorOfDate date(2460727.5);
    struct Case {
        long double refDec, ra, dec;
    } const cases[] = {
        {20, 100, 20}, {20, 97.5L, 20.1L}, {20, 102.5L, 19.9L}, {60, 97.5L, 60.05L}, {60, 102.5L, 59.95L},
    };
    for (const Case& c : cases) {
        const TOneStar s = DriftScan(100, c.refDec);
        long double x = 0, y = 0, ra = 0, dec = 0;
        ASSERT_EQ(CatalogueSkyToPixel(s, date, c.ra, c.dec, x, y), 1);
        ASSERT_EQ(CataloguePixelToSky(s, date, x, y, ra, dec), 1);
        const long double cosDec = std::cos(c.dec * 3.14159265358979L / 180);
        EXPECT_NEAR(static_cast<double>((ra - c.ra) * cosDec * 3600), 0, 0.01) << c.ra << " " << c.dec;
        EXPECT_NEAR(static_cast<double>((dec - c.dec) * 3600), 0, 0.01) << c.ra << " " << c.dec;
        // The lines of the date: read as J2000 they would be off by several arcseconds.
        long double raJ = 0, decJ = 0;
        ASSERT_EQ(s.PixelToSky(x, y, raJ, decJ), 1);
        if (c.ra != 100) {
            EXPECT_GT(std::hypot(static_cast<double>((raJ - c.ra) * cosDec), static_cast<double>(decJ - c.dec)) * 3600,
                      5);
        }
    }

    // A plate is solved in J2000 and reads as it is; so does a model without a date.
    const TOneStar plate = Plate(1, 0.009L / 762, 0, 0, 0, 0.009L / 762, 0);
    const TOneStar drift = DriftScan();
    for (const auto& [model, d] : {std::pair{&plate, date}, std::pair{&drift, TEquatorOfDate()}}) {
        long double ra = 0, dec = 0, ra0 = 0, dec0 = 0;
        ASSERT_EQ(model->PixelToSky(100, 3000, ra0, dec0), 1);
        ASSERT_EQ(CataloguePixelToSky(*model, d, 100, 3000, ra, dec), 1);
        EXPECT_EQ(ra, ra0);
        EXPECT_EQ(dec, dec0);
    }
    // No model, no position, and the outputs stay.
    TOneStar none;
    none.Init();
    long double ra = 7, dec = 7;
    EXPECT_EQ(CataloguePixelToSky(none, date, 100, 100, ra, dec), -1);
    EXPECT_EQ(ra, 7);
    EXPECT_EQ(dec, 7);
}

TEST(OneStar, PlateModelRoundTripsOnBothAxes)
{
    const long double k = 0.009L / 762; // radians per mm
    struct Case {
        const char* name;
        int driftAxes;
        long double a, b, c, d, e, f;
    } const cases[] = {
        {"drift axes", 1, k, 1e-7L, 2e-5L, -3e-7L, k * 1.001L, -1e-5L},
        {"ordinary axes", 0, -k, 2e-7L, 1e-5L, 1e-7L, k, 3e-5L},
        {"turned 90 degrees", 0, 0, k, 0, -k, 0, 0}, // a = e = 0
        {"turned 90, tiny a and e", 1, 1e-19L, k, 1e-6L, k, -1e-19L, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TOneStar s = Plate(c.driftAxes, c.a, c.b, c.c, c.d, c.e, c.f);
        EXPECT_EQ(s.GetPlate(), 1);
        for (long double x : {0.0L, 100.25L, 764.0L})
            for (long double y : {0.0L, 1999.5L, 4000.0L}) {
                long double ra = 0, dec = 0, bx = 0, by = 0;
                ASSERT_EQ(s.PixelToSky(x, y, ra, dec), 1);
                ASSERT_EQ(s.SkyToPixel(bx, by, ra, dec), 1);
                EXPECT_NEAR(static_cast<double>(bx), static_cast<double>(x), 1e-6);
                EXPECT_NEAR(static_cast<double>(by), static_cast<double>(y), 1e-6);
            }
    }
}

TEST(OneStar, PlateModelUsesTheProjectionOfItsAxes)
{
    const long double k = 0.009L / 762;
    for (int driftAxes : {0, 1}) {
        const TOneStar s = Plate(driftAxes, k, 0, 1e-4L, 0, k, -2e-4L);
        long double X = 100, Y = 300;
        s.PixelToMm(X, Y);
        long double ra = 0, dec = 0, wantRa = 0, wantDec = 0;
        ASSERT_EQ(s.PixelToSky(100, 300, ra, dec), 1);
        if (driftAxes == 1)
            StdequDriftScan(100.25L, 20.5L, k * X + 1e-4L, k * Y - 2e-4L, wantRa, wantDec);
        else
            Stdequ(100.25L, 20.5L, k * X + 1e-4L, k * Y - 2e-4L, wantRa, wantDec);
        EXPECT_EQ(ra, wantRa) << driftAxes;
        EXPECT_EQ(dec, wantDec) << driftAxes;
    }
}

TEST(OneStar, SingularPlateNamesNoPixelAndClearPlateReturnsToTheStar)
{
    const long double k = 0.009L / 762;
    TOneStar s = Plate(0, k, 2 * k, 0, 2 * k, 4 * k, 0); // a e = b d
    long double x = -1, y = -1;
    EXPECT_EQ(s.SkyToPixel(x, y, 100.25L, 20.5L), -1);
    EXPECT_EQ(x, -1);

    s.ClearPlate();
    EXPECT_EQ(s.GetPlate(), 0);
    EXPECT_EQ(s.a, k); // the constants stay
    ASSERT_EQ(s.SkyToPixel(x, y, 100, 20), 1);
    EXPECT_NEAR(static_cast<double>(x), 382.5, 1e-9);
    EXPECT_NEAR(static_cast<double>(y), 1000, 1e-9);
}

TEST(OneStar, StartFromTheHeader)
{
    kp::ScopedScriptedDialogs dlg;
    TFileInfo fi;
    fi.SetWidth(765);
    fi.SetHeight(4001);
    fi.SetFocalLength(30);
    fi.SetXPixelSize(0.009);
    fi.SetYPixelSize(0.009);
    fi.SetShiftime(0.5);
    fi.SetRightAscension(123.456);
    fi.SetDeclination(-12.5);

    TOneStar s;
    s.PlateMode = 1;
    InitOneStarFromHeader(s, fi);
    EXPECT_EQ(s.PlateMode, 0);
    EXPECT_EQ(s.RefValid, 1);
    EXPECT_EQ(s.RefX, 382.5L);
    EXPECT_EQ(s.RefY, 2000.5L);
    EXPECT_EQ(s.RefRaSeconds, static_cast<long double>(123.456) * 240);
    EXPECT_EQ(s.SecondsPerLine, static_cast<long double>(fi.GetSecondsPerLine()));
    EXPECT_NEAR(static_cast<double>(s.FocalLength), 762, 1e-9);

    // No position in the header: a model with no reference.
    fi.SetDeclination(1000);
    InitOneStarFromHeader(s, fi);
    EXPECT_EQ(s.RefValid, 0);
    EXPECT_TRUE(dlg.calls.empty());
}

// The read-out forms the scan's equator at every mouse move: a header item that
// is no number gives no date there instead of an error at each move.
TEST(OneStar, AHeaderItemThatIsNoNumberGivesTheScanNoDate)
{
    TFileInfo fi;
    fi.SetDate("02/20/25");
    fi.SetTime("22:00:00");
    ASSERT_GT(ScanMidJulianDate(fi), 2460700);
    EXPECT_TRUE(ScanEquator(fi).HasDate());
    fi.SetItem("Exposure", "abc");
    EXPECT_EQ(ScanMidJulianDate(fi), 0);
    EXPECT_FALSE(ScanEquator(fi).HasDate());
}
