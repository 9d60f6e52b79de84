// The packed symmetric indefinite factor and solve of the thin-plate solver
// against LAPACK's dsptrf/dsptrs (and dspcon for the condition estimate).
#include "measure/Linpack.h"
#include "measure/ThinPlateSolve.h"

#include <gtest/gtest.h>
#include <lapacke.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Upper triangle packed by columns, 0-based for LAPACK: (i, j) 1-based at i + j(j-1)/2 - 1.
struct Packed {
    int n;
    std::vector<double> ap;
    explicit Packed(int size) : n(size), ap(static_cast<size_t>(size) * (size + 1) / 2) {}
    double& at(int i, int j) { return ap[static_cast<size_t>(i + j * (j - 1) / 2 - 1)]; }
    std::vector<double> OneBased() const
    {
        std::vector<double> a(ap.size() + 1);
        std::copy(ap.begin(), ap.end(), a.begin() + 1);
        return a;
    }
};

double OneNorm(Packed& p)
{
    double best = 0;
    for (int j = 1; j <= p.n; ++j) {
        double s = 0;
        for (int i = 1; i <= p.n; ++i)
            s += std::fabs(i <= j ? p.at(i, j) : p.at(j, i));
        best = std::fmax(best, s);
    }
    return best;
}

struct Outcome {
    std::vector<double> ours, lapack;
    double rcondOurs = 0, rcondLapack = 0, rcondTrue = 0;
};

Outcome SolveBoth(Packed p, const std::vector<double>& rhs)
{
    const int n = p.n;
    Outcome o;
    std::vector<double> a = p.OneBased();
    std::vector<int> kpvt(static_cast<size_t>(n) + 1);
    EXPECT_EQ(PackedSymFactorCond(a.data(), n, kpvt.data(), o.rcondOurs), 0);
    o.ours.assign(static_cast<size_t>(n) + 1, 0.0);
    std::copy(rhs.begin(), rhs.end(), o.ours.begin() + 1);
    PackedSymSolve(a.data(), n, kpvt.data(), o.ours.data());
    o.ours.erase(o.ours.begin());

    const double anorm = OneNorm(p);
    std::vector<lapack_int> ipiv(static_cast<size_t>(n));
    EXPECT_EQ(LAPACKE_dsptrf(LAPACK_COL_MAJOR, 'U', n, p.ap.data(), ipiv.data()), 0);
    o.lapack = rhs;
    EXPECT_EQ(LAPACKE_dsptrs(LAPACK_COL_MAJOR, 'U', n, 1, p.ap.data(), ipiv.data(), o.lapack.data(), n), 0);
    EXPECT_EQ(LAPACKE_dspcon(LAPACK_COL_MAJOR, 'U', n, p.ap.data(), ipiv.data(), anorm, &o.rcondLapack), 0);
    // The exact reciprocal condition from the explicit inverse.
    EXPECT_EQ(LAPACKE_dsptri(LAPACK_COL_MAJOR, 'U', n, p.ap.data(), ipiv.data()), 0);
    Packed inv(n);
    inv.ap = p.ap;
    o.rcondTrue = 1.0 / (anorm * OneNorm(inv));
    return o;
}

double MaxAbs(const std::vector<double>& v)
{
    double m = 0;
    for (double e : v)
        m = std::fmax(m, std::fabs(e));
    return m;
}

// Two backward-stable solvers agree to about the condition number times the
// rounding unit, relative to the solution's size.
double Tolerance(const Outcome& o)
{
    return std::fmax(1e-12, 100 * 2.2e-16 / o.rcondTrue) * MaxAbs(o.lapack);
}

void ExpectSame(const Outcome& o, const char* what, int n)
{
    for (size_t i = 0; i < o.ours.size(); ++i)
        EXPECT_NEAR(o.ours[i], o.lapack[i], Tolerance(o)) << what << " n " << n << " x" << i;
    // Both estimates bound the true value from above, within the usual factor.
    EXPECT_GE(o.rcondOurs, 0.999 * o.rcondTrue) << what << " n " << n;
    EXPECT_LE(o.rcondOurs, 20 * o.rcondTrue) << what << " n " << n;
    EXPECT_LE(o.rcondOurs, 20 * o.rcondLapack) << what << " n " << n;
    EXPECT_GE(o.rcondOurs, o.rcondLapack / 20) << what << " n " << n;
}

} // namespace

TEST(MeasureLinpackInterop, RandomSymmetricSystemsMatchLapack)
{
    std::mt19937 rng(77);
    std::normal_distribution<double> g(0.0, 1.0);
    for (int n : {1, 2, 3, 5, 8, 13, 21, 40, 87})
        for (int rep = 0; rep < 4; ++rep) {
            Packed p(n);
            for (int j = 1; j <= n; ++j)
                for (int i = 1; i <= j; ++i)
                    p.at(i, j) = g(rng);
            // Every other matrix with a zero diagonal, so 2x2 pivots are needed.
            if (rep % 2 == 1 && n > 1)
                for (int j = 1; j <= n; ++j)
                    p.at(j, j) = 0.0;
            std::vector<double> b(static_cast<size_t>(n));
            for (auto& e : b)
                e = g(rng);
            ExpectSame(SolveBoth(p, b), "random", n);
        }
}

TEST(MeasureLinpackInterop, ThinPlateSystemMatchesLapack)
{
    // The measurer's own system: a 7 x 7 box of a star, 49 + 6 unknowns.
    for (int side : {3, 7, 13}) {
        const int n = side * side;
        const int N = n + 6;
        std::vector<double> x(static_cast<size_t>(n) + 1), y(x), z(x), w(x.size(), 1.0);
        for (int t = 0; t < n; ++t) {
            x[static_cast<size_t>(t) + 1] = t % side;
            y[static_cast<size_t>(t) + 1] = t / side;
            const double dx = t % side - side / 2.0 + 0.3, dy = t / side - side / 2.0 - 0.2;
            z[static_cast<size_t>(t) + 1] = 10 + 3000 * std::exp(-(dx * dx + dy * dy) / 2.2);
        }
        // Solve through the whole solver; build the same matrix for LAPACK by hand.
        std::vector<double> c(static_cast<size_t>(N) + 1);
        ASSERT_EQ(ThinPlateSolve(n, x.data(), y.data(), z.data(), 3, 0.0, w.data(), c.data()), ThinPlateOk);

        Packed p(N);
        for (int j = 1; j <= n; ++j)
            for (int k = 1; k < j; ++k)
                p.at(k, j) = ThinPlateBasis(x[static_cast<size_t>(k)] - x[static_cast<size_t>(j)],
                                            y[static_cast<size_t>(k)] - y[static_cast<size_t>(j)], 3);
        for (int k = 1; k <= n; ++k) {
            const double px = x[static_cast<size_t>(k)], py = y[static_cast<size_t>(k)];
            const double mono[6] = {1, px, py, px * px, px * py, py * py};
            for (int t = 0; t < 6; ++t)
                p.at(k, n + 1 + t) = mono[t];
        }
        std::vector<double> rhs(static_cast<size_t>(N), 0.0);
        for (int k = 0; k < n; ++k)
            rhs[static_cast<size_t>(k)] = z[static_cast<size_t>(k) + 1];
        Outcome o = SolveBoth(p, rhs);
        ExpectSame(o, "thin plate", side);
        for (int i = 0; i < N; ++i)
            EXPECT_NEAR(c[static_cast<size_t>(i) + 1], o.lapack[static_cast<size_t>(i)], Tolerance(o))
                << "side " << side << " c" << i + 1;
    }
}
