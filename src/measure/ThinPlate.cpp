/*
 * Fits a smooth surface through a square grid of values and locates its intensity-weighted centre.
 * SetGrid stores the points, Fit has ThinPlateSolve fill Coef, and Value and Centroid evaluate the
 * result, so they need a successful Fit after the latest SetGrid. Coef holds one radial
 * coefficient per point, then the six of a quadratic in x and y. Centroid relies on the regular
 * grid to replace logarithms by table lookups.
 */
#include "measure/ThinPlate.h"

#include "measure/ThinPlateSolve.h"
#include "platform/Dialogs.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kGridAlloc = 20;
constexpr int kPoints = kGridAlloc * kGridAlloc;
constexpr int kCoef = kPoints + 6 + 100;

// r^4 ln r^2 at r^2 = s/100: the distances between the 0.1-pixel samples and
// the grid points are all of this form.
const std::vector<double>& SampleKernel()
{
    // Built once, on the first call. The index is the squared distance in tenths of a pixel:
    // offsets of 3 and 4 tenths give s = 25, thus r2 = 0.25.
    static const std::vector<double> table = [] {
        const int maxLast = kGridAlloc - 1;
        const int maxS = 2 * (10 * maxLast) * (10 * maxLast);
        std::vector<double> t(static_cast<size_t>(maxS) + 1);
        // The limit at distance zero, where the logarithm itself is infinite.
        t[0] = 0.0;
        for (int s = 1; s <= maxS; ++s) {
            const double r2 = s / 100.0;
            t[static_cast<size_t>(s)] = r2 * r2 * std::log(r2);
        }
        return t;
    }();
    return table;
}

} // namespace

TThinPlate::TThinPlate()
    : MaxGrid(kGridAlloc), X(new double[kPoints]()), Y(new double[kPoints]()), Z(new double[kPoints]()),
      Coef(new double[kCoef]()), Weight(new double[kPoints]())
{
    // Arrays are 1-based, so a 20 x 20 allocation holds at most 19 x 19 points.
    MaxGrid = kGridAlloc - 1;
}

TThinPlate::~TThinPlate()
{
    delete[] X;
    delete[] Y;
    delete[] Z;
    delete[] Coef;
    delete[] Weight;
}

int TThinPlate::SetGrid(int count, const long double values[])
{
    if (MaxGrid * MaxGrid < count) {
        kp::ShowMessage("Error in ThinPlateU , array > " + std::to_string(MaxGrid) + "*" + std::to_string(MaxGrid));
        return -1;
    }
    // A count of 81 gives side 9; 80 gives 8, and 64 differs from 80, so it is refused. A negative
    // count becomes 0 for the root and fails the same comparison.
    const int side = static_cast<int>(std::sqrt(static_cast<double>(count < 0 ? 0 : count)));
    if (side * side != count)
        return -1;
    Count = count;
    // Value and SampleKernel have the r^4 kernel and the six polynomial terms of degree 3 written
    // in, so another degree would need changes there too.
    Degree = 3;
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const int t = i * side + j;
            X[t + 1] = j;
            Y[t + 1] = i;
            Z[t + 1] = static_cast<double>(values[t]);
            Weight[t + 1] = 1.0;
        }
    }
    return 0;
}

int TThinPlate::Fit()
{
    return ThinPlateSolve(Count, X, Y, Z, Degree, Smoothing, Weight, Coef);
}

double TThinPlate::Value(double x, double y) const
{
    const int n = Count;
    const double* c = Coef;
    double v = c[n + 1] + c[n + 2] * x + c[n + 3] * y + c[n + 4] * x * x + c[n + 5] * x * y + c[n + 6] * y * y;
    for (int i = 1; i <= n; ++i) {
        const double dx = X[i] - x;
        const double dy = Y[i] - y;
        const double r2 = dx * dx + dy * dy;
        // At a grid point itself the product would be 0 times minus infinity, which is NaN.
        if (r2 != 0.0)
            v += c[i] * r2 * r2 * std::log(r2);
    }
    return v;
}

int TThinPlate::Centroid(double& cx, double& cy, double& sum)
{
    const int side = static_cast<int>(std::sqrt(static_cast<double>(Count)));
    const int last = side - 1;
    cx = 0.0;
    cy = 0.0;
    sum = 0.0;
    if (last < 0)
        return -1;
    // Sample positions are counted in tenths, so the last row and column are
    // reached exactly rather than missed by an accumulated rounding error.
    const int steps = 10 * last;
    const std::vector<double>& kernel = SampleKernel();
    const int n = Count;
    const double* c = Coef;
    std::vector<int> dx2(static_cast<size_t>(side));
    std::vector<int> dy2(static_cast<size_t>(side));
    for (int l = 0; l <= steps; ++l) {
        const double y = l / 10.0;
        for (int q = 0; q < side; ++q)
            dy2[static_cast<size_t>(q)] = (10 * q - l) * (10 * q - l);
        for (int k = 0; k <= steps; ++k) {
            const double x = k / 10.0;
            for (int p = 0; p < side; ++p)
                dx2[static_cast<size_t>(p)] = (10 * p - k) * (10 * p - k);
            double v = c[n + 1] + c[n + 2] * x + c[n + 3] * y + c[n + 4] * x * x + c[n + 5] * x * y + c[n + 6] * y * y;
            // The shift by one undoes the 1-based storage. Point (p, q) is taken from its place in
            // SetGrid's row order, and X and Y are not read, so that order must not change.
            const double* ci = c + 1;
            for (int q = 0; q < side; ++q) {
                const int d = dy2[static_cast<size_t>(q)];
                for (int p = 0; p < side; ++p)
                    v += ci[q * side + p] * kernel[static_cast<size_t>(d + dx2[static_cast<size_t>(p)])];
            }
            sum += v;
            cx += v * x;
            cy += v * y;
        }
    }
    // Written as a negation so that a NaN sum is refused too. cx and cy then still hold the
    // undivided sums.
    if (!(sum > 0.0) || !std::isfinite(sum))
        return -1;
    cx /= sum;
    cy /= sum;
    // Negative samples can carry the quotient off the grid even when the sum is positive.
    if (!(cx >= 0.0 && cx <= last && cy >= 0.0 && cy <= last))
        return -1;
    return 0;
}
