// World coordinates of drift scans. Expected numbers are the drift model's own
// worked values, recomputed by hand from its formulas; tolerance 1e-14 degrees
// (the texts in the header carry 15 significant digits).
#include "files/Cxx.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Cxx, ConversionsGiveTheWorkedValues)
{
    EXPECT_NEAR(TCxx::ShiftTimeToDegrees(2, 0), 0.00835615802222L, 1e-14);
    EXPECT_NEAR(TCxx::ShiftTimeToDegrees(2, 60), 0.00417807901111L, 1e-14);
    EXPECT_NEAR(TCxx::DegreesToShiftTime(0.00417807901111L, 60), 2.0L, 1e-11);
    EXPECT_NEAR(TCxx::PixelToDegrees(100, 0.009L), -0.000203016541582L, 1e-15);
    EXPECT_NEAR(TCxx::PixelToDegrees2(20, 0.009L), -0.00101508270788L, 1e-14);
}

// The cards put the centre position on the centre pixel (counted from 1) of a
// plate carree on the equator: the reference pixel is the column of
// declination 0, and the declination step is the chord of the drift model's
// arc tangent from the centre to the edge.
TEST(Cxx, DriftToWcsPutsTheCentreOnTheCentrePixel)
{
    TCxx w;
    w.SetCameraValues(0.009L, 0.009L, 100, 4000, 1000);
    w.SetDriftValues(2, 123.25L, 30);
    EXPECT_EQ(w.DriftToWcs(), 0);
    // Right ascension per line, not the arc: 2 s at 15.04108444"/s.
    EXPECT_NEAR(w.CDELT1, 0.00835615802222L, 1e-14);
    const long double chord = -std::atan(0.009L / 2540 * 500) / 500 * 180 / M_PI;
    EXPECT_NEAR(w.CDELT2, chord, 1e-18);
    EXPECT_NEAR(w.CDELT2, TCxx::PixelToDegrees(100, 0.009L), 1e-9);
    EXPECT_NEAR(w.CRPIX1, 501 - 30 / chord, 1e-9);
    EXPECT_EQ(w.CRPIX2, 2001);
    EXPECT_EQ(w.CRVAL1, 123.25L);
    EXPECT_EQ(w.CRVAL2, 0);
    EXPECT_TRUE(w.AxesExchanged());
    EXPECT_EQ(w.CTYPE1, "RA---CAR");
    EXPECT_EQ(w.CTYPE2, "DEC--CAR");
}

// Without a line time the step per line is the pixel height (in right
// ascension at the centre's declination); unset values make
// the coordinate system unusable, which the result says.
TEST(Cxx, DriftToWcsReportsWhatCannotBeComputed)
{
    struct Row {
        const char* name;
        long double shiftime, ra, dec, focal, pixel;
        int result;
        bool cdeltFromPixel;
    } rows[] = {
        {"usable", 2, 10, 30, 100, 0.009L, 0, false},
        {"no line time", 0, 10, 30, 100, 0.009L, 0, true},
        {"unset line time", -999, 10, 30, 100, 0.009L, 0, true},
        {"declination not set", 2, 10, 1000, 100, 0.009L, -1, false},
        {"right ascension not set", 2, 1000, 30, 100, 0.009L, -1, false},
        {"focal length unset", 2, 10, 30, -999, 0.009L, -1, false},
        {"focal length zero", 2, 10, 30, 0, 0.009L, -1, false},
        {"pixel size unset", 2, 10, 30, 100, -999, -1, false},
    };
    for (const Row& r : rows) {
        TCxx w;
        w.SetCameraValues(r.pixel, r.pixel, r.focal, 100, 50);
        w.SetDriftValues(r.shiftime, r.ra, r.dec);
        EXPECT_EQ(w.DriftToWcs(), r.result) << r.name;
        if (r.cdeltFromPixel) {
            EXPECT_NEAR(w.CDELT1, TCxx::PixelToDegrees(r.focal, r.pixel) / std::cos(r.dec * M_PI / 180), 1e-15)
                << r.name;
        }
    }
}

TEST(Cxx, WcsToDriftKeepsALineTimeAndFindsTheCentre)
{
    TCxx w;
    w.SetCameraValues(0.009L, 0.009L, 100, 4000, 1000);
    w.SetWcsValues("RA---CAR", "DEC--CAR", 200, 45, 500, 2000, 0.01L, -0.0002L, 90, 90);
    w.SetDriftValues(3, 0, 0);
    w.WcsToDrift();
    EXPECT_EQ(w.SHIFTIME, 3);
    EXPECT_EQ(w.RIGHTACE, 200);
    EXPECT_EQ(w.DECLINAT, 45);

    // Offsets from the centre: declination from the column, right ascension
    // from the row offset at the line rate.
    TCxx o;
    o.SetCameraValues(0.009L, 0.009L, 100, 4000, 1000);
    o.SetWcsValues("RA---CAR", "DEC--CAR", 200, 45, 400, 1000, 0.01L, -0.0002L, 90, 90);
    o.SetDriftValues(2, 0, 0);
    o.WcsToDrift();
    EXPECT_NEAR(o.DECLINAT, 45 + std::atan(100 * std::tan(-0.0002L * M_PI / 180)) * 180 / M_PI, 1e-12);
    EXPECT_NEAR(o.RIGHTACE, 200 + 1000 * 2 * 15.04108444L / 3600, 1e-12);
}

TEST(Cxx, RoundTripReturnsTheDriftValues)
{
    TCxx forward;
    forward.SetCameraValues(0.0074L, 0.0074L, 80, 30000, 2048);
    forward.SetDriftValues(0.1714003055567600L, 278.11719L, -31.5L);
    ASSERT_EQ(forward.DriftToWcs(), 0);

    TCxx back;
    back.SetCameraValues(0.0074L, 0.0074L, 80, 30000, 2048);
    back.SetWcsValues(forward.CTYPE1, forward.CTYPE2, forward.CRVAL1, forward.CRVAL2, forward.CRPIX1, forward.CRPIX2,
                      forward.CDELT1, forward.CDELT2, forward.CROTA1, forward.CROTA2);
    back.PC1_1 = forward.PC1_1;
    back.PC1_2 = forward.PC1_2;
    back.PC2_1 = forward.PC2_1;
    back.PC2_2 = forward.PC2_2;
    back.WcsToDrift();
    EXPECT_NEAR(back.SHIFTIME, 0.17140030555676L, 1e-15);
    EXPECT_NEAR(back.RIGHTACE, 278.11719L, 1e-12);
    EXPECT_NEAR(back.DECLINAT, -31.5L, 1e-12);
}

TEST(Cxx, ClearForgetsTheLastImage)
{
    TCxx w;
    w.SetDriftValues(2, 10, 20);
    w.SetWcsValues("X", "Y", 1, 2, 3, 4, 5, 6, 7, 8);
    w.PC1_1 = 0;
    w.Clear();
    EXPECT_FALSE(w.AxesExchanged());
    EXPECT_EQ(w.SHIFTIME, 0);
    EXPECT_EQ(w.CRVAL1, 0);
    EXPECT_EQ(w.CTYPE1, "RA---CAR");
    EXPECT_EQ(w.Pi, 3.14159265358979L);
}

} // namespace
