/*
 * Factors a symmetric matrix into U * D * transposed U, with D made of 1 x 1 and 2 x 2 blocks, and
 * solves with the result. The upper half is packed by columns and the arrays count from 1: element
 * (i, j), i <= j, lies at ap[j * (j - 1) / 2 + i], so (2, 3) is ap[5]. PackedSymFactor overwrites
 * ap and records blocks and interchanges in kpvt; the solving routines need both exactly as it
 * left them. PackedSymFactorCond also estimates how close the matrix is to singular.
 */
#include "measure/Linpack.h"

#include "measure/Basis.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

int PackedSymFactor(double* ap, int n, int* kpvt)
{
    // About 0.6404, the Bunch-Kaufman threshold that limits the growth of elements.
    const double alpha = (1.0 + std::sqrt(17.0)) / 8.0;
    int info = 0;
    int k = n;
    // ik is the offset just before column k: for k = 4 it is 6, and the column takes ap[7] to
    // ap[10].
    int ik = (n * (n - 1)) / 2;
    while (k > 0) {
        if (k == 1) {
            kpvt[1] = 1;
            if (ap[1] == 0.0)
                info = 1;
            break;
        }
        // Choose the pivot block size and whether rows must be interchanged.
        const int km1 = k - 1;
        const int kk = ik + k;
        const double absakk = std::fabs(ap[kk]);
        const int imax = VecIndexMaxAbs(k - 1, &ap[ik + 1]);
        const int imk = ik + imax;
        const double colmax = std::fabs(ap[imk]);
        int kstep = 1;
        bool swap = false;
        int im = imax * (imax - 1) / 2;
        // A diagonal large enough against its column is used as it stands; otherwise row imax
        // decides.
        if (absakk < alpha * colmax) {
            double rowmax = 0.0;
            // Element (imax, imax + 1); adding j moves one column to the right along the row. For
            // imax = 2 it starts at 1 + 4 = 5.
            int imj = im + 2 * imax;
            for (int j = imax + 1; j <= k; ++j) {
                rowmax = std::fmax(rowmax, std::fabs(ap[imj]));
                imj += j;
            }
            // By symmetry the rest of row imax is stored as column imax above the diagonal.
            if (imax != 1) {
                const int jmax = VecIndexMaxAbs(imax - 1, &ap[im + 1]);
                rowmax = std::fmax(rowmax, std::fabs(ap[jmax + im]));
            }
            const int imim = imax + im;
            if (std::fabs(ap[imim]) >= alpha * rowmax) {
                kstep = 1;
                swap = true;
            } else if (absakk >= alpha * colmax * (colmax / rowmax)) {
                kstep = 1;
                swap = false;
            } else {
                // Columns k - 1 and k form a 2 x 2 block, with imax brought to k - 1 unless it is
                // there already.
                kstep = 2;
                swap = imax != km1;
            }
        }
        if (std::fmax(absakk, colmax) == 0.0) {
            // Column k is zero: note it and go on.
            kpvt[k] = k;
            // k runs downward, so info ends as the lowest column found zero.
            info = k;
        } else if (kstep == 1) {
            if (swap) {
                // Exchanges rows and columns imax and k within the stored half. The column swap
                // also moves the diagonal of imax; the loop then puts both diagonals in their
                // exchanged places and restores element (imax, k).
                VecSwap(imax, &ap[im + 1], &ap[ik + 1]);
                int imj = ik + imax;
                for (int jj = imax; jj <= k; ++jj) {
                    const int j = k + imax - jj;
                    const int jk = ik + j;
                    std::swap(ap[jk], ap[imj]);
                    imj -= j - 1;
                }
            }
            // Columns are updated from right to left because each multiplier overwrites an element
            // of column k that the columns further right have already used. With a11 = 3, a12 = 2,
            // a22 = 4 the multiplier is -0.5, a11 becomes 2 and a12 holds -0.5.
            int ij = ik - (k - 1);
            for (int jj = 1; jj <= km1; ++jj) {
                const int j = k - jj;
                const int jk = ik + j;
                const double mulk = -ap[jk] / ap[kk];
                VecAxpy(j, mulk, &ap[ik + 1], &ap[ij + 1]);
                ap[jk] = mulk;
                ij -= j - 1;
            }
            kpvt[k] = swap ? imax : k;
        } else {
            const int km1k = ik + k - 1;
            const int ikm1 = ik - (k - 1);
            if (swap) {
                VecSwap(imax, &ap[im + 1], &ap[ikm1 + 1]);
                int imj = ikm1 + imax;
                for (int jj = imax; jj <= km1; ++jj) {
                    const int j = km1 + imax - jj;
                    const int jkm1 = ikm1 + j;
                    std::swap(ap[jkm1], ap[imj]);
                    imj -= j - 1;
                }
                // Column k belongs to the block too, so its elements in the two exchanged rows
                // must follow.
                std::swap(ap[km1k], ap[imk]);
            }
            const int km2 = k - 2;
            if (km2 != 0) {
                // The divisor is the largest off-diagonal element of column k, moved here by the
                // interchange; it is nonzero because a 2 x 2 block is chosen only when colmax
                // exceeds the diagonal.
                const double ak = ap[kk] / ap[km1k];
                const int km1km1 = ikm1 + k - 1;
                const double akm1 = ap[km1km1] / ap[km1k];
                const double denom = 1.0 - ak * akm1;
                int ij = ik - (k - 1) - (k - 2);
                for (int jj = 1; jj <= km2; ++jj) {
                    const int j = km1 - jj;
                    const int jk = ik + j;
                    const double bk = ap[jk] / ap[km1k];
                    const int jkm1 = ikm1 + j;
                    const double bkm1 = ap[jkm1] / ap[km1k];
                    const double mulk = (akm1 * bk - bkm1) / denom;
                    const double mulkm1 = (ak * bkm1 - bk) / denom;
                    VecAxpy(j, mulk, &ap[ik + 1], &ap[ij + 1]);
                    VecAxpy(j, mulkm1, &ap[ikm1 + 1], &ap[ij + 1]);
                    ap[jk] = mulk;
                    ap[jkm1] = mulkm1;
                    ij -= j - 1;
                }
            }
            // A negative value in both entries marks a 2 x 2 block, its size the row exchanged
            // with k - 1: without an interchange k = 4 stores -3 twice.
            kpvt[k] = swap ? -imax : 1 - k;
            kpvt[k - 1] = kpvt[k];
        }
        ik -= k - 1;
        if (kstep == 2)
            ik -= k - 2;
        k -= kstep;
    }
    return info;
}

// Replaces b by the solution. The pivots are divided by unchecked, so the factoring must have met
// no zero pivot.
void PackedSymSolve(const double* ap, int n, const int* kpvt, double* b)
{
    // Backward through the factor, applying the transformations and D^-1.
    int k = n;
    int ik = (n * (n - 1)) / 2;
    while (k > 0) {
        int kk = ik + k;
        if (kpvt[k] >= 0) {
            if (k != 1) {
                const int kp = kpvt[k];
                if (kp != k)
                    std::swap(b[k], b[kp]);
                VecAxpy(k - 1, b[k], &ap[ik + 1], &b[1]);
            }
            b[k] /= ap[kk];
            k -= 1;
            // k is already reduced here: from k = 3, ik = 3 to k = 2, ik = 1.
            ik -= k;
        } else {
            const int ikm1 = ik - (k - 1);
            if (k != 2) {
                const int kp = std::abs(kpvt[k]);
                if (kp != k - 1)
                    std::swap(b[k - 1], b[kp]);
                VecAxpy(k - 2, b[k], &ap[ik + 1], &b[1]);
                VecAxpy(k - 2, b[k - 1], &ap[ikm1 + 1], &b[1]);
            }
            const int km1k = ik + k - 1;
            kk = ik + k;
            const double ak = ap[kk] / ap[km1k];
            const int km1km1 = ikm1 + k - 1;
            const double akm1 = ap[km1km1] / ap[km1k];
            const double bk = b[k] / ap[km1k];
            const double bkm1 = b[k - 1] / ap[km1k];
            // The block is solved after division by its off-diagonal element. For zero diagonals,
            // off-diagonal 2 and right sides 4 and 6, the scaled sides are 2 and 3, denom is -1
            // and the results are 3 and 2.
            const double denom = ak * akm1 - 1.0;
            b[k] = (akm1 * bk - bkm1) / denom;
            b[k - 1] = (ak * bkm1 - bk) / denom;
            k -= 2;
            ik = ik - (k + 1) - k;
        }
    }
    // Forward, applying the transposed transformations.
    k = 1;
    ik = 0;
    while (k <= n) {
        if (kpvt[k] >= 0) {
            if (k != 1) {
                // This pass adds first and swaps afterwards, the reverse of the backward pass, so
                // that each interchange is undone in turn.
                b[k] += VecDot(k - 1, &ap[ik + 1], &b[1]);
                const int kp = kpvt[k];
                if (kp != k)
                    std::swap(b[k], b[kp]);
            }
            ik += k;
            k += 1;
        } else {
            if (k != 1) {
                b[k] += VecDot(k - 1, &ap[ik + 1], &b[1]);
                const int ikp1 = ik + k;
                b[k + 1] += VecDot(k - 1, &ap[ikp1 + 1], &b[1]);
                const int kp = std::abs(kpvt[k]);
                if (kp != k)
                    std::swap(b[k], b[kp]);
            }
            // Skips two columns, of k and k + 1 elements.
            ik += k + k + 1;
            k += 2;
        }
    }
}

// The forward half of PackedSymSolve on its own, which the condition estimate needs between its
// two solves with U D.
void PackedSymTransSolve(const double* ap, int n, const int* kpvt, double* z)
{
    int k = 1;
    int ik = 0;
    while (k <= n) {
        const int ks = kpvt[k] < 0 ? 2 : 1;
        if (k != 1) {
            z[k] += VecDot(k - 1, &ap[ik + 1], &z[1]);
            const int ikp1 = ik + k;
            if (ks == 2)
                z[k + 1] += VecDot(k - 1, &ap[ikp1 + 1], &z[1]);
            const int kp = std::abs(kpvt[k]);
            if (kp != k)
                std::swap(z[k], z[kp]);
        }
        ik += k;
        if (ks == 2)
            ik += k + 1;
        k += ks;
    }
}

namespace {

// Solves U D w = z for the estimate; returns the scale applied to z on the way.
double SolveUD(const double* ap, int n, const int* kpvt, double* z, bool growE)
{
    // With growE the right side is built during the solve from entries of size ek; without it z is
    // taken as given.
    double ek = 1.0;
    double scale = 1.0;
    int k = n;
    int ik = (n * (n - 1)) / 2;
    while (k > 0) {
        const int kk = ik + k;
        const int ikm1 = ik - (k - 1);
        const int ks = kpvt[k] < 0 ? 2 : 1;
        const int kp = std::abs(kpvt[k]);
        // The row that was exchanged with kp: k itself for a single pivot, k - 1 for a 2 x 2
        // block.
        const int kps = k + 1 - ks;
        // The topmost block has nothing above it to update, but with growE it must still receive
        // its part of e.
        if (growE || k != ks) {
            if (kp != kps)
                std::swap(z[kps], z[kp]);
            if (growE) {
                // Components of e chosen for the largest local growth.
                if (z[k] != 0.0)
                    ek = std::copysign(ek, z[k]);
                z[k] += ek;
            }
            VecAxpy(k - ks, z[k], &ap[ik + 1], &z[1]);
            if (ks == 2) {
                if (growE) {
                    if (z[k - 1] != 0.0)
                        ek = std::copysign(ek, z[k - 1]);
                    z[k - 1] += ek;
                }
                VecAxpy(k - ks, z[k - 1], &ap[ikm1 + 1], &z[1]);
            }
        }
        if (ks == 1) {
            // Scaling the whole vector keeps the quotient within 1: pivot 0.5 and z[k] = 2 give s
            // = 0.25. ek shrinks along with z, or the factor is returned so that the caller's norm
            // can follow.
            if (std::fabs(z[k]) > std::fabs(ap[kk])) {
                const double s = std::fabs(ap[kk]) / std::fabs(z[k]);
                VecScale(n, s, &z[1]);
                if (growE)
                    ek *= s;
                else
                    scale *= s;
            }
            if (ap[kk] != 0.0)
                z[k] /= ap[kk];
            else
                z[k] = 1.0;
        } else {
            const int km1k = ik + k - 1;
            const int km1km1 = ikm1 + k - 1;
            const double ak = ap[kk] / ap[km1k];
            const double akm1 = ap[km1km1] / ap[km1k];
            const double bk = z[k] / ap[km1k];
            const double bkm1 = z[k - 1] / ap[km1k];
            const double denom = ak * akm1 - 1.0;
            z[k] = (akm1 * bk - bkm1) / denom;
            z[k - 1] = (ak * bkm1 - bk) / denom;
        }
        k -= ks;
        ik -= k;
        if (ks == 2)
            ik -= k + 1;
    }
    return scale;
}

// Makes the absolute values of z sum to 1 and applies the same factor to ynorm, which keeps their
// ratio.
void Normalise(int n, double* z, double* ynorm)
{
    const double s = 1.0 / VecSumAbs(n, &z[1]);
    VecScale(n, s, &z[1]);
    if (ynorm)
        *ynorm *= s;
}

} // namespace

// Returns 1 only when working memory is lacking, with ap not factored and rcond not set. A
// singular matrix shows in rcond, not in the return value.
int PackedSymFactorCond(double* ap, int n, int* kpvt, double& rcond)
{
    std::unique_ptr<double[]> work(new (std::nothrow) double[static_cast<size_t>(n > 0 ? n : 0) + 1]);
    if (!work)
        return 1;
    double* z = work.get();

    // 1-norm of A from its upper half.
    int j1 = 1;
    for (int j = 1; j <= n; ++j) {
        z[j] = VecSumAbs(j, &ap[j1]);
        int ij = j1;
        j1 += j;
        // An element above the diagonal counts for its mirror column as well: 3, 2, 4 gives the
        // sums 5 and 6, so the norm is 6.
        for (int i = 1; i <= j - 1; ++i) {
            z[i] += std::fabs(ap[ij]);
            ++ij;
        }
    }
    double anorm = 0.0;
    for (int j = 1; j <= n; ++j)
        anorm = std::fmax(anorm, z[j]);

    // Overwrites ap, so the norm had to be taken before.
    PackedSymFactor(ap, n, kpvt);

    // rcond = 1/(norm(A) * estimate of norm(inverse(A))), the estimate being
    // norm(z)/norm(y) with A z = y and A y = e.
    VecZero(n, &z[1]);
    SolveUD(ap, n, kpvt, z, true);
    Normalise(n, z, nullptr);
    PackedSymTransSolve(ap, n, kpvt, z);
    Normalise(n, z, nullptr);
    // y has norm 1 here. From now on ynorm collects each factor applied to z, so once z is
    // normalised it is the ratio wanted.
    double ynorm = SolveUD(ap, n, kpvt, z, false);
    Normalise(n, z, &ynorm);
    PackedSymTransSolve(ap, n, kpvt, z);
    Normalise(n, z, &ynorm);

    // A zero matrix reports 0 instead of dividing by its norm.
    rcond = anorm != 0.0 ? ynorm / anorm : 0.0;
    return 0;
}
