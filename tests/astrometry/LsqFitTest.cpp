// The Givens least-squares fit of the plate polynomials.
#include "astrometry/LsqFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// A plate of order 2 in mm: xi and eta in radians.
long double PlateX(long double x, long double y)
{
    // At (2, 3) this is 0.002 - 0.0006 + 0.01 + 0.0000018 = 0.0114018. The one quadratic term is
    // x*y, while PlateY has x*x, so mixed-up columns or coordinates show in the constants.
    return 0.001L * x - 0.0002L * y + 0.01L + 3e-7L * x * y;
}
long double PlateY(long double x, long double y)
{
    return 0.0003L * x + 0.001L * y - 0.02L - 2e-7L * x * x;
}

struct P {
    long double x, y;
};
// Nine points for the six constants of order 2, spread so that they determine all six.
const std::vector<P> kGrid = {{-9, -7}, {-3, 5}, {0.5L, -1}, {4, 8}, {8, -6}, {-6, 2}, {2, 3.5L}, {7, 1}, {-1, -4}};

} // namespace

TEST(LsqFit, ColumnCountsAndLayout)
{
    // Columns and constants of orders 0 to 4: (n+1)(n+2)/2 terms, by hand.
    const int columns[] = {3, 5, 8, 12, 17};
    // The two further columns hold the right-hand sides X and Y: order 2 has 6 + 2 = 8.
    const int constants[] = {1, 3, 6, 10, 15};
    for (int n = 0; n <= 4; ++n) {
        EXPECT_EQ(TLsqFit::NumberOfColumns(n), columns[n]) << n;
        EXPECT_EQ(TLsqFit::NumberOfConstants(n), constants[n]) << n;
    }

    TLsqFit fit;
    fit.SetOrder(2);
    fit.AddEquation(2, 3, 0.5L, -0.25L, 1);
    // The terms for (2, 3) run x, y, x*x, x*y, y*y, 1, followed by X and Y. The constant term
    // comes after the powers, and Element counts rows and columns from 1, hence row[c - 1].
    const long double row[] = {2, 3, 4, 6, 9, 1, 0.5L, -0.25L};
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(fit.Element(1, c), row[c - 1]) << "column " << c;
    EXPECT_EQ(fit.ConstCol, 6);
    EXPECT_EQ(fit.XCol, 7);
    EXPECT_EQ(fit.YCol, 8);
    EXPECT_EQ(fit.LastCol, 8);
    fit.AddEquation(0, 0, 1, 1, 2); // 0^0 is 1
    EXPECT_EQ(fit.Element(2, 1), 0);
    EXPECT_EQ(fit.Element(2, 6), 1);
}

TEST(LsqFit, CapacityIsKeptOrRenewed)
{
    TLsqFit fit;
    // A request for 6000 keeps the existing 10000 rows, one for 4000 cuts them to 4000, and one
    // above the capacity raises it to exactly that number.
    fit.SetMaxRows(6000);
    EXPECT_EQ(fit.Rows, 10000);
    fit.SetMaxRows(4000);
    EXPECT_EQ(fit.Rows, 4000);
    fit.SetMaxRows(10050);
    EXPECT_EQ(fit.Rows, 10050);
    // Order 3 needs 12 columns and 13 are held. Going back to order 1 keeps those 13 and lowers
    // just ColsInUse, to 6 for the 5 needed.
    fit.SetOrder(3);
    EXPECT_EQ(fit.Columns, 13);
    fit.SetOrder(1);
    EXPECT_EQ(fit.Columns, 13);
    EXPECT_EQ(fit.ColsInUse, 6);
    fit.SetOrder(100); // beyond what a plate can carry
    EXPECT_EQ(fit.Order, TLsqFit::MaxOrder);
}

TEST(LsqFit, ExactPlatesAreRecovered)
{
    // Noise-free equations: the constants come back to rounding.
    TLsqFit lin;
    lin.SetOrder(1);
    // Three points off one line give exactly as many equations as a linear plate has constants per
    // coordinate, with none to spare.
    const P three[] = {{-5, 2}, {4, 6}, {1, -7}};
    int r = 0;
    for (const P& p : three) {
        const long double X = 0.001L * p.x - 0.0002L * p.y + 0.01L, Y = 0.0003L * p.x + 0.001L * p.y - 0.02L;
        lin.AddEquation(p.x, p.y, X, Y, ++r);
    }
    // SolveLinear returns 1 on success and fills the constants behind GetA to GetF; Solve returns
    // the number of constants found and fills XConst and YConst. Both return 0 on refusal.
    ASSERT_EQ(lin.SolveLinear(3, 3), 1);
    EXPECT_NEAR(static_cast<double>(lin.GetA()), 0.001, 1e-17);
    EXPECT_NEAR(static_cast<double>(lin.GetB()), -0.0002, 1e-17);
    EXPECT_NEAR(static_cast<double>(lin.GetC()), 0.01, 1e-17);
    EXPECT_NEAR(static_cast<double>(lin.GetD()), 0.0003, 1e-17);
    EXPECT_NEAR(static_cast<double>(lin.GetE()), 0.001, 1e-17);
    EXPECT_NEAR(static_cast<double>(lin.GetF()), -0.02, 1e-17);

    // The same equations by the general solve; at (0, 0) the polynomial is
    // evaluated at 1e-15 mm.
    r = 0;
    lin.SetOrder(1);
    for (const P& p : three)
        lin.AddEquation(p.x, p.y, 0.001L * p.x - 0.0002L * p.y + 0.01L, 0.0003L * p.x + 0.001L * p.y - 0.02L, ++r);
    // The first argument may exceed the rows entered: 5 against 3 still yields the three
    // constants.
    ASSERT_EQ(lin.Solve(5, 3), 3);
    // Doubles near 0.01 lie about 1.7e-18 apart, so a tolerance of 1e-20 demands equal values.
    EXPECT_NEAR(static_cast<double>(lin.CalcX(0, 0)),
                static_cast<double>(lin.XConst[1] * 1e-15L + lin.XConst[2] * 1e-15L + lin.XConst[3]), 1e-20);

    TLsqFit quad;
    quad.SetOrder(2);
    r = 0;
    for (const P& p : kGrid)
        quad.AddEquation(p.x, p.y, PlateX(p.x, p.y), PlateY(p.x, p.y), ++r);
    ASSERT_EQ(quad.Solve(static_cast<int>(kGrid.size()), r), 6);
    // In column order x, y, x*x, x*y, y*y, 1; terms absent from PlateX and PlateY must come back
    // as zero.
    const long double xs[] = {0.001L, -0.0002L, 0, 3e-7L, 0, 0.01L};
    const long double ys[] = {0.0003L, 0.001L, -2e-7L, 0, 0, -0.02L};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_NEAR(static_cast<double>(quad.XConst[i]), static_cast<double>(xs[i - 1]), 1e-16) << i;
        EXPECT_NEAR(static_cast<double>(quad.YConst[i]), static_cast<double>(ys[i - 1]), 1e-16) << i;
    }
    EXPECT_NEAR(static_cast<double>(quad.CalcY(3, -2)), static_cast<double>(PlateY(3, -2)), 1e-17);
}

TEST(LsqFit, UndeterminedSystemsAreRefusedAndKeepTheConstants)
{
    // The collinear stars lie on y = x / 2, which makes the y column half the x column. The second
    // case has three rows but two distinct places, and the third has two rows for three unknowns.
    struct Case {
        const char* name;
        std::vector<P> stars;
    } cases[] = {
        {"collinear", {{-4, -2}, {0, 0}, {2, 1}, {6, 3}}},
        {"two at one place", {{1, 1}, {1, 1}, {-3, 2}}},
        {"too few rows", {{1, 1}, {-3, 2}}},
    };
    for (const Case& c : cases) {
        TLsqFit fit;
        fit.SetOrder(1);
        int r = 0;
        for (const P& p : kGrid)
            fit.AddEquation(p.x, p.y, PlateX(p.x, p.y), PlateY(p.x, p.y), ++r);
        ASSERT_EQ(fit.SolveLinear(r, r), 1);
        ASSERT_EQ(fit.Solve(r, r), 3);
        const long double a = fit.GetA(), x1 = fit.XConst[1];

        // Rows are numbered from 1 again, so the bad stars replace the first rows of the good fit,
        // and passing r leaves the remaining old ones out.
        fit.SetOrder(1);
        r = 0;
        for (const P& p : c.stars)
            fit.AddEquation(p.x, p.y, PlateX(p.x, p.y), PlateY(p.x, p.y), ++r);
        EXPECT_EQ(fit.SolveLinear(r, r), 0) << c.name;
        EXPECT_EQ(fit.Solve(r, r), 0) << c.name;
        EXPECT_EQ(fit.GetA(), a) << c.name;
        EXPECT_EQ(fit.XConst[1], x1) << c.name;
    }

    TLsqFit fit;
    fit.SetOrder(1);
    // These three positions would determine a linear plate, so the refusal comes from the NaN on
    // the right-hand side alone.
    fit.AddEquation(1, 2, NAN, 0, 1);
    fit.AddEquation(2, 1, 0, 0, 2);
    fit.AddEquation(-1, 3, 0, 0, 3);
    EXPECT_EQ(fit.Solve(3, 3), 0);
}

TEST(LsqFit, MoreEquationsThanTheCapacity)
{
    TLsqFit fit;
    fit.SetMaxRows(8);
    fit.SetOrder(2);
    int r = 0;
    for (int i = 0; i < 40; ++i) {
        // The sine scatters y while x climbs from -10 to 9.5, which keeps the stars from lining
        // up.
        const long double x = -10 + i * 0.5L, y = 7 * std::sin(static_cast<long double>(i));
        fit.AddEquation(x, y, PlateX(x, y), PlateY(x, y), ++r);
    }
    EXPECT_GE(fit.Rows, 42);
    ASSERT_EQ(fit.Solve(40, r), 6);
    EXPECT_NEAR(static_cast<double>(fit.CalcX(-2, 5)), static_cast<double>(PlateX(-2, 5)), 1e-17);
}

namespace {

// The plate terms must keep powl's bits: its multiplications for small
// integer exponents are the C library's, and another library may differ.
TEST(LsqFit, PowersAreThoseOfPow)
{
    std::mt19937_64 rng(9);
    std::uniform_real_distribution<double> mant(-1, 1);
    std::uniform_int_distribution<int> exp2(-5000, 5000);
    std::vector<long double> values = {0.0L, -0.0L, 1, -1, 1e-15L, 12.345L, -17.9L, 1e4000L, -1e-4000L};
    // The second draw fills bits below a double's precision. Three values in four get exponents
    // from -29 to 29; the others reach 5000 either way, where higher powers overflow or underflow.
    for (int i = 0; i < 200000; ++i)
        values.push_back(
            std::ldexp(static_cast<long double>(mant(rng)) + mant(rng) * 1e-17L, i % 4 ? exp2(rng) % 30 : exp2(rng)));
    for (long double x : values)
        for (int n = 0; n <= 5; ++n) {
            const long double ours = TLsqFit::Power(x, n), lib = std::pow(x, n);
            // Ten bytes hold an x87 extended value; the rest of the object is padding with no
            // defined content. Comparing bytes also tells -0.0 from 0.0, which == would not.
            ASSERT_EQ(std::memcmp(&ours, &lib, 10), 0) << static_cast<double>(x) << " ^ " << n;
        }
}

} // namespace
