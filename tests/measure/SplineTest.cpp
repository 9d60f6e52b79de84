// Natural cubic spline profile and interval halving.
#include "measure/Spline1.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Loads the knots and computes the coefficients in the order the class needs. A failed ASSERT here
// leaves only this helper, so the calling test runs on with whatever state the spline has.
void Set(TSpline1& s, std::initializer_list<long double> v)
{
    std::vector<long double> values(v);
    ASSERT_EQ(s.SetData(static_cast<int>(values.size()), values.data()), 0);
    ASSERT_EQ(s.Compute(), 0);
}

} // namespace

TEST(Spline, CoefficientsOfSymmetricProfile)
{
    // Hand computation in sevenths for the values 1, 5, 9, 5, 1.
    TSpline1 s;
    Set(s, {1, 5, 9, 5, 1});
    const long double b[] = {24.0L / 7, 36.0L / 7, 0, -36.0L / 7};
    // With unit spacing and zero curvature at both ends the inner equations are 4*C1 + C2 = 0 and
    // C1 + 4*C2 + C3 = -24. Symmetry gives C1 = C3, hence C2 = -48/7 and C1 = 12/7. Then B0 = 4 -
    // C1/3 = 24/7 and D0 = C1/3 = 4/7.
    const long double c[] = {0, 12.0L / 7, -48.0L / 7, 12.0L / 7, 0};
    const long double d[] = {4.0L / 7, -20.0L / 7, 20.0L / 7, -4.0L / 7};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(s.B[i], b[i], 1e-15) << i;
        EXPECT_NEAR(s.D[i], d[i], 1e-15) << i;
    }
    // C has one entry per knot, B and D one per interval, so this loop runs one further.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(s.C[i], c[i], 1e-15) << i;
    EXPECT_EQ(s.YMax, 9);
    EXPECT_EQ(s.XAtYMax, 2);
    EXPECT_EQ(s.YMin, 1);
    // The minimum 1 occurs at both ends; the first position is reported.
    EXPECT_EQ(s.XAtYMin, 0);
}

TEST(Spline, CentroidSamplesFirstKnotButNotLast)
{
    TSpline1 s;
    Set(s, {1, 5, 9, 5, 1});
    // Full sampling of this symmetric profile would give 2. Leaving out the last sample, value 1
    // at x = 4, pulls the centroid slightly left.
    EXPECT_NEAR(s.Centroid(), 1.99903L, 5e-6);
    // Both end values are 0 here, so the missing last sample has no weight and the centre is met.
    Set(s, {0, 0, 10, 0, 0});
    EXPECT_NEAR(s.Centroid(), 2.0L, 1e-12);
}

TEST(Spline, TwoKnotsGiveStraightLineAndValueOutsideIsMarked)
{
    TSpline1 s;
    Set(s, {2, 6});
    EXPECT_EQ(s.C[0], 0);
    EXPECT_EQ(s.D[0], 0);
    EXPECT_EQ(s.B[0], 4);
    EXPECT_NEAR(s.Value(0.25L), 3.0L, 1e-18);
    Set(s, {1, 5, 9, 5, 1});
    EXPECT_EQ(s.ErrorCode, 0);
    EXPECT_EQ(s.Value(-0.5L), -12345.12345L);
    // The marker value alone is not the whole signal: the error code, 0 just before, changes with
    // it.
    EXPECT_EQ(s.ErrorCode, 71);
    EXPECT_NEAR(s.Value(4.0L), 1.0L, 1e-15); // last knot is still inside
}

TEST(Spline, ErrorCodes)
{
    TSpline1 s;
    EXPECT_EQ(s.Resize(0), -1);
    EXPECT_EQ(s.ErrorCode, 12);
    EXPECT_EQ(s.GetCapacity(), 100);
    EXPECT_EQ(s.PrintTable(), -1);
    EXPECT_EQ(s.ErrorCode, 43);
    EXPECT_EQ(s.Draw(), -1);
    EXPECT_EQ(s.ErrorCode, 54);

    // One knot more than the default capacity of 100.
    std::vector<long double> many(101, 1.0L);
    EXPECT_EQ(s.SetData(101, many.data()), -1);
    ASSERT_EQ(s.Resize(5), 0);
    EXPECT_EQ(s.SetTestData(), -1);
    EXPECT_EQ(s.ErrorCode, 31);
    // The refused call still leaves N at 10, beyond the capacity of 5, and Compute then refuses as
    // well.
    EXPECT_EQ(s.N, 10);
    EXPECT_EQ(s.Compute(), -1);
    EXPECT_EQ(s.ErrorCode, 21);
}

TEST(Spline, ResizeKeepsKnots)
{
    TSpline1 s;
    Set(s, {1, 5, 9, 5, 1});
    ASSERT_EQ(s.Resize(3), 0);
    // Capacity counts knots while N is the last index: three knots stay, so N drops from 4 to 2.
    EXPECT_EQ(s.N, 2);
    EXPECT_EQ(s.A[2], 9);
    ASSERT_EQ(s.Resize(200), 0);
    EXPECT_EQ(s.GetCapacity(), 200);
    EXPECT_EQ(s.A[1], 5);
}

TEST(Spline, PrintTableLines)
{
    TSpline1 s;
    std::vector<std::string> memo;
    s.Memo = &memo;
    Set(s, {2, 6});
    ASSERT_EQ(s.PrintTable(), 0);
    const std::vector<std::string> expected = {
        "NATURAL CUBIC SPLINE INTERPOLATION",
        "",
        "The numbers X(0), ..., X(N) are: ",
        "0.00000000",
        "1.00000000",
        "",
        "",
        "The coefficients of the spline on the subintervals are: ",
        "for I = 0, ..., N-1 ",
        "    A(I)            B(I)             C(I)          D(I) ",
        "2.00000000  4.00000000  0.00000000  0.00000000",
    };
    EXPECT_EQ(memo, expected);
}

TEST(Spline, FwhmOfGaussianProfile)
{
    // exp(-x^2/w^2) on knots 0..20 centred at 10, w = 3: FWHM = 2 w sqrt(ln 2).
    TSpline1 s;
    std::vector<long double> v(21);
    for (int i = 0; i <= 20; ++i)
        v[static_cast<size_t>(i)] = 1000 * std::exp(-((i - 10.0L) * (i - 10.0L)) / 9.0L);
    s.Background = 0;
    ASSERT_EQ(s.SetData(21, v.data()), 0);
    ASSERT_EQ(s.Compute(), 0);
    // The half height of 500 is reached at about 10 - 2.498 and 10 + 2.498, a width near 4.995.
    EXPECT_NEAR(s.Fwhm(), 6.0L * std::sqrt(std::log(2.0L)), 0.02);
    EXPECT_NEAR(s.XAtSMax, 10, 1e-9);
    EXPECT_NEAR(s.FwhmAroundDataMax(), 6.0L * std::sqrt(std::log(2.0L)), 0.02);
}

TEST(Intervall, HalvingOnTestFunction)
{
    TIntervall1 t;
    t.Solve();
    EXPECT_NEAR(t.Root, 1.15L, 1e-9);
    EXPECT_EQ(t.Status, 0);

    TIntervall1 u;
    u.Init(2, 3, 1e-9L);
    // A value that no halving of 2 to 3 could give, to show that Root is left untouched on
    // failure.
    u.Root = 7;
    u.Solve();
    EXPECT_EQ(u.Status, 3);
    EXPECT_EQ(u.Root, 7);

    // A zero at the left end counts as positive, so the halving runs to the right end.
    TIntervall1 z;
    z.Init2(1.15L, 2);
    z.Solve();
    EXPECT_NEAR(z.Root, 2, 1e-9);

    TIntervall1 limited;
    limited.MaxSteps = 3;
    limited.Solve();
    EXPECT_EQ(limited.Status, 1);
}

TEST(Intervall, TraceLines)
{
    TIntervall1 t;
    std::vector<std::string> lines;
    t.Trace = &lines;
    t.Init(1, 2, 0.3L);
    t.Solve();
    // Halving the width of 1 gives 0.5, then 0.25, the first below the tolerance of 0.3: two
    // steps, two lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "1   1.0000000000   2.0000000000   1.5000000000  0.7000000000");
}

TEST(Intervall, SplineFreeSolveOnlyShowsMessage)
{
    kp::ScopedScriptedDialogs dlg;
    TIntervall2 t;
    TIntervall1& base = t;
    // The call through the base reference still ends in TIntervall2, as the class name in the
    // message proves.
    base.Solve();
    EXPECT_EQ(dlg.Messages(),
              std::vector<std::string>{" This function should not be called, file: SplineU1, class: TIntervall2 "});
    EXPECT_EQ(t.Root, 0);
}
