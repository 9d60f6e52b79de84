/*
 * Finds the coefficients of a thin-plate surface by solving one symmetric linear system. Its upper
 * triangle is packed column by column: the first n columns hold the radial basis between points,
 * the remaining ones the monomials at the points. ThinPlateSolve allocates, has both parts filled,
 * factors the matrix and solves, with the work arrays held by one list that is released on every
 * return. Vectors and matrix indices start at 1.
 */
#include "measure/ThinPlateSolve.h"

#include "measure/AllocList.h"
#include "measure/Linpack.h"

#include <cmath>
#include <memory>

namespace {

inline long PackedIndex(long i, long j)
{
    // Needs i <= j. Column 3 starts after the three elements of columns 1 and 2, so (2, 3) is
    // element 5.
    return i + j * (j - 1) / 2;
}

struct ListFree {
    void operator()(AllocList* l) const { AllocListFree(l); }
};

} // namespace

double ThinPlateBasis(double dx, double dy, int m)
{
    const double r2 = dx * dx + dy * dy;
    if (r2 == 0.0)
        return 0.0;
    // For m = 3 the loop runs twice and gives r^4 ln r^2. The value is the same for opposite
    // offsets, which keeps the matrix symmetric.
    double p = 1.0;
    for (int i = 1; i < m; ++i)
        p *= r2;
    return p * std::log(r2);
}

void NextMonomial(int& ex, int& ey, int& base, bool& timesY)
{
    if (ex > 0) {
        // (a, b) -> (a-1, b+1) = x^(a-1) y^b * y
        const int d = ex - 1 + ey;
        // Monomials run 1, x, y, x^2, xy, y^2, so degree d starts at index d(d+1)/2. From x^2, d
        // is 1 and base is 1, so xy is built as x times y.
        base = d * (d + 1) / 2 + ey;
        timesY = true;
        ex -= 1;
        ey += 1;
    } else {
        // (0, b) -> (b+1, 0) = x^b * x
        const int b = ey;
        base = b * (b + 1) / 2;
        timesY = false;
        ex = b + 1;
        ey = 0;
    }
}

int ThinPlatePolynomialRows(int n, const double x[], const double y[], int m, double a[], AllocList* list)
{
    const int terms = m * (m + 1) / 2;
    auto* ex = static_cast<int*>(AllocListAdd(list, AllocElements, static_cast<size_t>(terms), sizeof(int)));
    auto* ey = static_cast<int*>(AllocListAdd(list, AllocElements, static_cast<size_t>(terms), sizeof(int)));
    if (!ex || !ey)
        return ThinPlateNoMemory;
    // Column of the constant term.
    const long c0 = n + 1;
    for (int k = 1; k <= n; ++k)
        a[PackedIndex(k, c0)] = 1.0;
    ex[0] = 0;
    ey[0] = 0;
    int px = 0, py = 0;
    for (int t = 1; t < terms; ++t) {
        int base = 0;
        bool timesY = false;
        NextMonomial(px, py, base, timesY);
        ex[t] = px;
        ey[t] = py;
        const long col = n + 1 + t;
        // The source column always precedes the one being filled. With n = 81, xy in column 86
        // comes from x in column 83.
        const long from = n + 1 + base;
        const double* factor = timesY ? y : x;
        for (int k = 1; k <= n; ++k)
            a[PackedIndex(k, col)] = a[PackedIndex(k, from)] * factor[k];
    }
    return ThinPlateOk;
}

int ThinPlateRadialRows(int n, const double x[], const double y[], int m, double rho, const double w[], double a[])
{
    for (int j = 1; j <= n; ++j) {
        for (int k = 1; k < j; ++k)
            a[PackedIndex(k, j)] = ThinPlateBasis(x[k] - x[j], y[k] - y[j], m);
        // With rho zero the surface passes through the values and the weights are not read.
        // Otherwise a larger weight means a smaller diagonal and a closer fit at that point.
        if (rho != 0.0) {
            if (w[j] <= 0.0)
                return ThinPlateBadWeight;
            a[PackedIndex(j, j)] = rho / w[j];
        } else {
            a[PackedIndex(j, j)] = 0.0;
        }
    }
    return ThinPlateOk;
}

int ThinPlateSolve(int n, const double x[], const double y[], const double z[], int m, double rho, const double w[],
                   double c[])
{
    const int terms = m * (m + 1) / 2;
    const int N = n + terms;
    std::unique_ptr<AllocList, ListFree> list(AllocListCreate());
    if (!list)
        return ThinPlateNoMemory;
    const size_t packed = static_cast<size_t>(N) * static_cast<size_t>(N + 1) / 2;
    // Neither filler writes the corner where polynomial rows meet polynomial columns; the system
    // needs zeros there. For 81 points and m = 3, N is 87 and the triangle has 3828 elements.
    auto* a = static_cast<double*>(AllocListAdd(list.get(), AllocVector, packed + 1));
    auto* kpvt = static_cast<int*>(AllocListAdd(list.get(), AllocElements, static_cast<size_t>(N) + 1, sizeof(int)));
    auto* b = static_cast<double*>(AllocListAdd(list.get(), AllocVector, static_cast<size_t>(N) + 1));
    if (!AllocListOk(list.get()))
        return ThinPlateNoMemory;

    if (ThinPlatePolynomialRows(n, x, y, m, a, list.get()) != ThinPlateOk)
        return ThinPlateNoMemory;
    if (ThinPlateRadialRows(n, x, y, m, rho, w, a) != ThinPlateOk)
        return ThinPlateBadWeight;

    double rcond = 0.0;
    if (PackedSymFactorCond(a, N, kpvt, rcond) != 0)
        return ThinPlateNoMemory;
    // A reciprocal condition number too small to change 1.0 leaves no reliable digits. Coinciding
    // points without smoothing, or fewer points than monomials, make the matrix singular.
    if (1.0 + rcond == 1.0 || !std::isfinite(rcond))
        return ThinPlateSingular;

    for (int i = 1; i <= n; ++i)
        b[i] = z[i];
    // These equations make the radial coefficients sum to zero against each monomial, which fixes
    // the split between the radial and polynomial parts.
    for (int i = n + 1; i <= N; ++i)
        b[i] = 0.0;
    PackedSymSolve(a, N, kpvt, b);
    // c is written only on success and needs room for N + 1 elements; the polynomial coefficients
    // start at c[n+1].
    for (int i = 1; i <= N; ++i)
        c[i] = b[i];
    return ThinPlateOk;
}
