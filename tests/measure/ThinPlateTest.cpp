// Thin-plate surface, its solver and the packed symmetric routines.
#include "measure/ThinPlate.h"
#include "measure/AllocList.h"
#include "measure/Basis.h"
#include "measure/Linpack.h"
#include "measure/ThinPlateSolve.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Samples f row by row at unit spacing, with x as the column and y as the row. The parameter is a
// plain function pointer, so a lambda passed here must not capture anything.
std::vector<long double> Grid(int side, double (*f)(double, double))
{
    std::vector<long double> v(static_cast<size_t>(side * side));
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            v[static_cast<size_t>(r * side + c)] = f(c, r);
    return v;
}

// Uses all six monomials up to degree two with different coefficients, so a mix-up of x and y or
// of two terms would show.
double Quadratic(double x, double y)
{
    return 3 + 0.5 * x - 0.25 * y + 0.1 * x * x - 0.05 * x * y + 0.2 * y * y;
}

} // namespace

TEST(PackedSym, SolvesSystemThatNeedsTwoByTwoPivot)
{
    // [[0, 1], [1, 0]]: no 1x1 pivot exists, so kpvt marks a 2x2 block.
    double a[4] = {0, 0.0, 1.0, 0.0};
    // Element 0 is unused in these arrays. The packed matrix holds the upper triangle by columns:
    // a[1] is a11, a[2] is a12 and a[3] is a22.
    int kpvt[3] = {};
    EXPECT_EQ(PackedSymFactor(a, 2, kpvt), 0);
    EXPECT_LT(kpvt[2], 0);
    EXPECT_EQ(kpvt[1], kpvt[2]);
    double b[3] = {0, 3.0, 5.0};
    PackedSymSolve(a, 2, kpvt, b);
    // The matrix swaps the two unknowns, so the right side (3, 5) gives the solution (5, 3).
    EXPECT_DOUBLE_EQ(b[1], 5.0);
    EXPECT_DOUBLE_EQ(b[2], 3.0);
}

TEST(PackedSym, ReportsZeroPivotAndConditionOfSingularMatrix)
{
    // [[1, 1], [1, 1]] is singular: the last pivot is zero.
    double a[4] = {0, 1.0, 1.0, 1.0};
    int kpvt[3] = {};
    // Eliminating with the first pivot of 1 leaves 1 - 1 * 1 / 1 = 0 for the other.
    EXPECT_EQ(PackedSymFactor(a, 2, kpvt), 1);

    // Factoring overwrites its input, so the condition estimate needs a fresh copy of the matrix.
    double s[4] = {0, 1.0, 1.0, 1.0};
    double rcond = -1;
    EXPECT_EQ(PackedSymFactorCond(s, 2, kpvt, rcond), 0);
    // Singularity is told by rcond and not by the return value, which is 0 here. The sum tests
    // that rcond is negligible in double precision without asking for an exact zero.
    EXPECT_EQ(1.0 + rcond, 1.0);

    double z[4] = {0, 0, 0, 0};
    EXPECT_EQ(PackedSymFactorCond(z, 2, kpvt, rcond), 0);
    EXPECT_EQ(rcond, 0.0); // zero norm
}

TEST(Basis, IndexMaxAbsIsFirstOfLargestAndOneBased)
{
    const double v[] = {1, -4, 4, 2};
    // -4 and 4 tie in magnitude at positions 2 and 3, and the earlier one wins. An empty vector
    // gives 0, which is no valid position.
    EXPECT_EQ(VecIndexMaxAbs(4, v), 2);
    EXPECT_EQ(VecIndexMaxAbs(0, v), 0);
    EXPECT_DOUBLE_EQ(VecSumAbs(4, v), 11);
}

TEST(AllocList, BlocksAreZeroedAndRefusedOnDeadList)
{
    AllocList* list = AllocListCreate();
    ASSERT_NE(list, nullptr);
    auto* d = static_cast<double*>(AllocListAdd(list, AllocVector, 100));
    auto* n = static_cast<int*>(AllocListAdd(list, AllocElements, 10, sizeof(int)));
    ASSERT_TRUE(d && n);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(d[i], 0.0);
    EXPECT_TRUE(AllocListOk(list));
    AllocList fake; // never made live: check number is not 410
    EXPECT_EQ(AllocListAdd(&fake, AllocVector, 4), nullptr);
    // This list lives on the stack, so the call must not release its address.
    AllocListFree(&fake);
    AllocListFree(list);
}

TEST(ThinPlateSolver, MonomialOrderIsOneXYXXXYYY)
{
    // The start state is the constant term. Each call advances the same four variables to the next
    // monomial, so the sequence depends on carrying them over.
    int ex = 0, ey = 0, base = -1;
    bool timesY = false;
    // Each row holds the exponents of x and y, the zero-based index of the earlier monomial it is
    // built from, and whether the factor is y. For example {1, 1, 1, 1} is xy, made from monomial
    // 1, which is x, times y.
    const int expected[5][4] = {{1, 0, 0, 0}, {0, 1, 0, 1}, {2, 0, 1, 0}, {1, 1, 1, 1}, {0, 2, 2, 1}};
    for (const auto& e : expected) {
        NextMonomial(ex, ey, base, timesY);
        EXPECT_EQ(ex, e[0]);
        EXPECT_EQ(ey, e[1]);
        EXPECT_EQ(base, e[2]);
        EXPECT_EQ(timesY, e[3] == 1);
    }
}

TEST(ThinPlate, ReproducesQuadraticSurface)
{
    // A quadratic lies in the polynomial part: radial coefficients vanish and
    // the surface equals the quadratic everywhere.
    TThinPlate tp;
    const auto v = Grid(7, Quadratic);
    ASSERT_EQ(tp.SetGrid(49, v.data()), 0);
    ASSERT_EQ(tp.Fit(), 0);
    for (int i = 1; i <= 49; ++i)
        EXPECT_NEAR(tp.Coef[i], 0.0, 1e-9);
    for (double x : {0.3, 2.5, 5.9})
        for (double y : {0.1, 3.7, 6.0})
            EXPECT_NEAR(tp.Value(x, y), Quadratic(x, y), 1e-9);

    // The centroid is that of the quadratic sampled on the same 0.1 lattice.
    double sx = 0, sy = 0, s = 0;
    // Six units in steps of 0.1 give 61 samples per axis, both ends included. Dividing whole
    // counters by 10 avoids the drift of adding 0.1 repeatedly.
    for (int l = 0; l <= 60; ++l)
        for (int k = 0; k <= 60; ++k) {
            const double q = Quadratic(k / 10.0, l / 10.0);
            s += q;
            sx += q * k / 10.0;
            sy += q * l / 10.0;
        }
    double cx, cy, sum;
    ASSERT_EQ(tp.Centroid(cx, cy, sum), 0);
    EXPECT_NEAR(cx, sx / s, 1e-9);
    EXPECT_NEAR(cy, sy / s, 1e-9);
    EXPECT_NEAR(sum, s, 1e-6);
}

TEST(ThinPlate, CentroidOfConstantGridIsTheMiddleForEverySide)
{
    // Every row and column of samples is taken, the last ones included.
    TThinPlate tp;
    // Side 3 is the smallest square with enough points for six polynomial terms, side 19 the
    // largest that SetGrid accepts. One object serves all sizes, so leftovers of the previous fit
    // would show.
    for (int side = 3; side <= 19; ++side) {
        std::vector<long double> v(static_cast<size_t>(side * side), 50.0L);
        ASSERT_EQ(tp.SetGrid(side * side, v.data()), 0);
        ASSERT_EQ(tp.Fit(), 0) << side;
        double cx, cy, sum;
        ASSERT_EQ(tp.Centroid(cx, cy, sum), 0);
        EXPECT_NEAR(cx, (side - 1) / 2.0, 1e-9) << side;
        EXPECT_NEAR(cy, (side - 1) / 2.0, 1e-9) << side;
        const int samples = 10 * (side - 1) + 1;
        // Side 3 gives 21 samples per axis and a sum of 50 * 441 = 22050. The tolerance grows with
        // the sum, which passes 1.6 million at side 19.
        EXPECT_NEAR(sum, 50.0 * samples * samples, 1e-6 * sum) << side;
    }
}

TEST(ThinPlate, CentroidMatchesDirectSamplingOfValue)
{
    TThinPlate tp;
    const auto v = Grid(9, [](double x, double y) {
        return 100 * std::exp(-((x - 4.3) * (x - 4.3) + (y - 3.6) * (y - 3.6)) / 3.0) + 1;
    });
    ASSERT_EQ(tp.SetGrid(81, v.data()), 0);
    ASSERT_EQ(tp.Fit(), 0);
    double sx = 0, sy = 0, s = 0;
    for (int l = 0; l <= 80; ++l)
        for (int k = 0; k <= 80; ++k) {
            // Sampling the fitted surface itself takes the fit error out of the comparison, so the
            // tight bound tests the summation alone.
            const double q = tp.Value(k / 10.0, l / 10.0);
            s += q;
            sx += q * k / 10.0;
            sy += q * l / 10.0;
        }
    double cx, cy, sum;
    ASSERT_EQ(tp.Centroid(cx, cy, sum), 0);
    EXPECT_NEAR(cx, sx / s, 1e-9);
    EXPECT_NEAR(cy, sy / s, 1e-9);
    // The added constant 1 pulls the centroid towards the grid middle at 4, so the Gaussian's own
    // centre is met only loosely.
    EXPECT_NEAR(cx, 4.3, 0.05);
    EXPECT_NEAR(cy, 3.6, 0.05);
}

TEST(ThinPlate, GridLimitAndBadGrids)
{
    kp::ScopedScriptedDialogs dlg;
    TThinPlate tp;
    std::vector<long double> v(400, 1.0L);
    EXPECT_EQ(tp.SetGrid(361, v.data()), 0);
    EXPECT_TRUE(dlg.calls.empty());
    EXPECT_EQ(tp.SetGrid(362, v.data()), -1);
    EXPECT_EQ(dlg.Messages(), std::vector<std::string>{"Error in ThinPlateU , array > 19*19"});
    // The refused grid leaves the earlier one in place.
    EXPECT_EQ(tp.Count, 361);

    // One or two points cannot carry the six polynomial terms.
    for (int side : {1, 2}) {
        // SetGrid takes these small grids; it is Fit that reports the failure.
        ASSERT_EQ(tp.SetGrid(side * side, v.data()), 0);
        EXPECT_EQ(tp.Fit(), ThinPlateSingular) << side;
    }
    // A surface that integrates to zero has no centroid.
    std::vector<long double> zero(25, 0.0L);
    ASSERT_EQ(tp.SetGrid(25, zero.data()), 0);
    ASSERT_EQ(tp.Fit(), 0);
    double cx, cy, sum;
    EXPECT_EQ(tp.Centroid(cx, cy, sum), -1);
}

TEST(ThinPlateSolver, DuplicatePointsAndBadWeights)
{
    // Points 1-based; two points at one place make the system singular.
    std::vector<double> x = {0, 0, 1, 0, 1, 2, 2, 2};
    std::vector<double> y = {0, 0, 0, 1, 1, 0, 2, 2};
    std::vector<double> z = {0, 1, 2, 3, 4, 5, 6, 6};
    // The coefficients start at -7 so that a failed solve can be seen to leave them alone.
    std::vector<double> w(8, 1.0), c(20, -7.0);
    EXPECT_EQ(ThinPlateSolve(7, x.data(), y.data(), z.data(), 3, 0.0, w.data(), c.data()), ThinPlateSingular);
    EXPECT_EQ(c[1], -7.0);
    w[3] = 0.0;
    EXPECT_EQ(ThinPlateSolve(7, x.data(), y.data(), z.data(), 3, 0.5, w.data(), c.data()), ThinPlateBadWeight);
}
