/*
 * Plain loops over vectors that the solver calls with the address of element 1 of its 1-based
 * arrays. For n <= 0 the loops do not run: sums are 0 and vectors stay unchanged.
 */
#include "measure/Basis.h"

#include <cmath>
#include <utility>

double VecDot(int n, const double* p, const double* q)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += p[i] * q[i];
    return s;
}

void VecFill(int n, double* v, double value)
{
    for (int i = 0; i < n; ++i)
        v[i] = value;
}

void VecZero(int n, double* v)
{
    VecFill(n, v, 0.0);
}

void VecAddAbs(int n, const double* u, double* v)
{
    for (int i = 0; i < n; ++i)
        v[i] += std::fabs(u[i]);
}

void VecScale(int n, double a, double* v)
{
    for (int i = 0; i < n; ++i)
        v[i] *= a;
}

void VecAxpy(int n, double a, const double* x, double* y)
{
    // A zero factor leaves y untouched even where x holds an infinity or NaN.
    if (a == 0.0)
        return;
    for (int i = 0; i < n; ++i)
        y[i] += a * x[i];
}

int VecIndexMaxAbs(int n, const double* v)
{
    if (n <= 0)
        return 0;
    int best = 1;
    double max = std::fabs(v[0]);
    for (int i = 1; i < n; ++i) {
        // The strict comparison keeps the first of equal values: -3, 3, 1 gives 1.
        if (std::fabs(v[i]) > max) {
            max = std::fabs(v[i]);
            best = i + 1;
        }
    }
    return best;
}

void VecSwap(int n, double* p, double* q)
{
    for (int i = 0; i < n; ++i)
        std::swap(p[i], q[i]);
}

double VecSumAbs(int n, const double* v)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += std::fabs(v[i]);
    return s;
}
