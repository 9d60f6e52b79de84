/*
 * Accumulates weighted equations into running sums, then solves for the parameters by inverting
 * the summed matrix and multiplying it by the summed right-hand sides. The record carries all
 * state between calls, and solving only reads it, so more equations may be added afterwards and
 * the system solved again.
 */
#include "measure/LsqSystem.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

LsqSystem* LsqCreate(int n)
{
    if (n < 1)
        return nullptr;
    const size_t values = static_cast<size_t>(n) + static_cast<size_t>(n) * static_cast<size_t>(n);
    // The record and both arrays share this block, so one free releases everything; for n = 3, 12
    // doubles follow the record. The sums rely on calloc's zeros.
    void* block = std::calloc(1, sizeof(LsqSystem) + values * sizeof(double));
    if (!block)
        return nullptr;
    auto* s = static_cast<LsqSystem*>(block);
    s->n = n;
    s->count = 0;
    s->vector = reinterpret_cast<double*>(static_cast<char*>(block) + sizeof(LsqSystem));
    s->matrix = s->vector + n;
    return s;
}

int LsqAddEquation(LsqSystem* s, double y, double w, const double* x)
{
    const int n = s->n;
    for (int j = 0; j < n; ++j) {
        // The weight enters once, so it scales the squared residual: w = 2, x = (1, 3), y = 5 adds
        // 2, 6, 6, 18 to the matrix and 10, 30 to the vector.
        const double wxj = w * x[j];
        for (int i = 0; i < n; ++i)
            s->matrix[i + n * j] += x[i] * wxj;
        s->vector[j] += wxj * y;
    }
    return ++s->count;
}

int LsqSolve(LsqSystem* s, double* solution)
{
    if (s->count < s->n)
        return -1;
    // The matrix is symmetric, so its column order serves as the row order expected here.
    std::unique_ptr<double[]> inverse(InvertMatrix(s->matrix, s->n));
    if (!inverse)
        return -2;
    const int n = s->n;
    for (int i = 0; i < n; ++i) {
        double v = 0.0;
        for (int j = 0; j < n; ++j)
            v += inverse[static_cast<size_t>(n * i + j)] * s->vector[j];
        solution[i] = v;
    }
    return 0;
}

void LsqDelete(LsqSystem* s)
{
    std::free(s);
}

double* InvertMatrix(const double* a, int n)
{
    if (n < 1)
        return nullptr;
    const size_t w = 2 * static_cast<size_t>(n);
    std::unique_ptr<double[]> m(new (std::nothrow) double[static_cast<size_t>(n) * w]);
    if (!m)
        return nullptr;
    auto at = [&](int r, int c) -> double& { return m[static_cast<size_t>(r) * w + static_cast<size_t>(c)]; };
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            at(r, c) = a[n * r + c];
            at(r, n + c) = r == c ? 1.0 : 0.0;
        }
    const int cols = 2 * n;
    for (int i = 0; i < n; ++i) {
        int p = -1;
        double best = 0.0;
        for (int r = i; r < n; ++r) {
            if (std::fabs(at(r, i)) > best) {
                best = std::fabs(at(r, i));
                p = r;
            }
        }
        // Only a column with no pivot above exactly zero stops here; a nearly singular matrix
        // passes.
        if (p < 0)
            return nullptr;
        if (p != i)
            for (int c = i; c < cols; ++c)
                std::swap(at(i, c), at(p, c));
        for (int k = i + 1; k < n; ++k) {
            const double f = at(k, i) / at(i, i);
            for (int c = i; c < cols; ++c)
                at(k, c) -= f * at(i, c);
        }
    }
    // Entries left of the diagonal are never read again, so only the right half is updated.
    for (int j = n - 1; j >= 0; --j) {
        const double d = at(j, j);
        for (int c = n; c < cols; ++c)
            at(j, c) /= d;
        for (int r = 0; r < j; ++r) {
            const double f = at(r, j);
            for (int c = n; c < cols; ++c)
                at(r, c) -= f * at(j, c);
        }
    }
    auto* inverse = new (std::nothrow) double[static_cast<size_t>(n) * static_cast<size_t>(n)];
    if (!inverse)
        return nullptr;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            inverse[n * r + c] = at(r, n + c);
    return inverse;
}
