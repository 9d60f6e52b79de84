// Gnomonic and drift-scan standard coordinates.
#include "astrometry/StandardCoordinates.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Fn = bool (*)(long double, long double, long double, long double, long double&, long double&);

// Lets both projections run through one round-trip loop. Each function takes the tangent point
// first, then the position to convert, and returns its two results by reference.
struct Pair {
    const char* name;
    Fn forward;
    Fn inverse;
};
const Pair kPairs[] = {{"gnomonic", Equstd, Stdequ}, {"drift scan", EqustdDriftScan, StdequDriftScan}};

} // namespace

TEST(StandardCoordinates, ValuesOfTheReferenceCases)
{
    // Expected values: a Python evaluation of the same formulas, in double
    // (xi with the program's sign); tolerance half a unit of the last digit.
    struct Case {
        const char* name;
        Fn fn;
        // Angles are in degrees, xi and eta in radians. One degree east on the equator gives xi =
        // -tan(1 deg) = -0.0174551. The drift scan uses the plain angle times the cosine of the
        // tangent declination: -0.0174533 * cos(60 deg) = -0.0087266.
        long double a0, d0, a, d, xi, eta, tol;
    } cases[] = {
        {"tangent point", Equstd, 100, 20, 100, 20, 0, 0, 0},
        {"east on the equator", Equstd, 10, 0, 11, 0, -0.0174551, 0, 5e-8},
        {"gnomonic", Equstd, 100, 20, 101, 20.5L, -0.016349998L, 0.008776839L, 5e-10},
        {"drift scan", EqustdDriftScan, 100, 60, 101, 60.5L, -0.0087266463L, 0.0087268678L, 5e-11},
        {"drift tangent point", EqustdDriftScan, 278.4L, 12.5L, 278.4L, 12.5L, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from 9 shows that the zeros of the tangent points are really written.
        long double xi = 9, eta = 9;
        EXPECT_TRUE(c.fn(c.a0, c.d0, c.a, c.d, xi, eta)) << c.name;
        EXPECT_NEAR(static_cast<double>(xi), static_cast<double>(c.xi), static_cast<double>(c.tol)) << c.name;
        EXPECT_NEAR(static_cast<double>(eta), static_cast<double>(c.eta), static_cast<double>(c.tol)) << c.name;
    }

    long double ra, dec;
    // Not brought into 0..360 (value from the same Python evaluation).
    EXPECT_TRUE(Stdequ(0.1L, 0, 0.01L, 0, ra, dec));
    // 0.1 - atan(0.01) in degrees is 0.1 - 0.5729387.
    EXPECT_NEAR(static_cast<double>(ra), -0.4729387, 5e-8);
    EXPECT_EQ(dec, 0);
    EXPECT_TRUE(StdequDriftScan(100, 20, 0, 0, ra, dec));
    EXPECT_NEAR(static_cast<double>(ra), 100, 1e-15);
    EXPECT_NEAR(static_cast<double>(dec), 20, 1e-15);
}

TEST(StandardCoordinates, InverseGivesTheStarBack)
{
    // The last two tangents push stars over zero hours on either side, to -1.25 and to 360.3; the
    // highest declination reached is 86.1.
    const long double tangents[][2] = {{100, 0}, {100, 45}, {100, 85}, {0.05L, 30}, {359.9L, -60}};
    for (const Pair& p : kPairs)
        for (const auto& t : tangents)
            for (long double da : {-1.3L, 0.4L})
                for (long double dd : {-0.7L, 1.1L}) {
                    const long double ra = t[0] + da, dec = t[1] + dd;
                    long double xi, eta, ra2, dec2;
                    // A failure has to stop the test here, since the comparisons below would
                    // otherwise use results that may never have been set.
                    ASSERT_TRUE(p.forward(t[0], t[1], ra, dec, xi, eta));
                    ASSERT_TRUE(p.inverse(t[0], t[1], xi, eta, ra2, dec2));
                    // RA0 + difference, unwrapped: 0.05 - 1.3 stays -1.25.
                    EXPECT_NEAR(static_cast<double>(ra2), static_cast<double>(ra), 1e-12)
                        << p.name << " at " << static_cast<double>(t[0]) << " " << static_cast<double>(t[1]);
                    EXPECT_NEAR(static_cast<double>(dec2), static_cast<double>(dec), 1e-12) << p.name;
                }
}

TEST(StandardCoordinates, FieldAcrossThePole)
{
    // A star beyond the pole seen from the tangent point: its right ascension
    // differs by about 180 degrees, and the inverse must say so.
    long double xi, eta, ra, dec;
    // The tangent point lies 0.5 degrees before the pole and the star 0.2 beyond it. An arctangent
    // that ignored the quadrant would answer 10 instead of 190.
    ASSERT_TRUE(Equstd(10, 89.5L, 190, 89.8L, xi, eta));
    ASSERT_TRUE(Stdequ(10, 89.5L, xi, eta, ra, dec));
    EXPECT_NEAR(static_cast<double>(ra), 190, 1e-9);
    EXPECT_NEAR(static_cast<double>(dec), 89.8, 1e-9);
}

TEST(StandardCoordinates, DriftScanAcrossZeroHours)
{
    // 359.9 and -0.1 are one place: xi must not jump by 360 degrees.
    long double xi1, eta1, xi2, eta2;
    ASSERT_TRUE(EqustdDriftScan(0.05L, 10, 359.9L, 10.2L, xi1, eta1));
    ASSERT_TRUE(EqustdDriftScan(0.05L, 10, -0.1L, 10.2L, xi2, eta2));
    EXPECT_NEAR(static_cast<double>(xi1), static_cast<double>(xi2), 1e-15);
    // The star is 0.05 + 0.1 = 0.15 degrees west, hence the positive sign.
    EXPECT_NEAR(static_cast<double>(xi1), 0.15 * 3.141592653589793 / 180 * std::cos(10 * 3.141592653589793 / 180),
                1e-15);
}

TEST(StandardCoordinates, UndefinedProjectionsAreRefused)
{
    kp::ScopedScriptedDialogs dlg;
    long double xi = 5, eta = 5, ra = 5, dec = 5;
    // At 90 degrees from the tangent point the line of sight is parallel to the plane and never
    // meets it. The refusal still overwrites xi with 0.
    EXPECT_FALSE(Equstd(0, 0, 90, 0, xi, eta));
    EXPECT_EQ(xi, 0);
    EXPECT_FALSE(Equstd(0, 0, 180, 10, xi, eta));
    EXPECT_FALSE(EqustdDriftScan(0, -45, 0, 60, xi, eta));
    // At a tangent declination of 90 the cosine vanishes and xi fixes no right ascension; the
    // result falls back to the tangent point's 30.
    EXPECT_FALSE(StdequDriftScan(30, 90, 0.01L, 0, ra, dec));
    EXPECT_EQ(ra, 30);
    EXPECT_FALSE(Stdequ(30, 40, NAN, 0, ra, dec));
    // Refusals are reported by the return value alone, so a caller that wants the user told must
    // do it itself.
    EXPECT_TRUE(dlg.Messages().empty());
}
