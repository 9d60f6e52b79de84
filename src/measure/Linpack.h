// Factor, solve and condition estimate of a symmetric indefinite matrix in packed
// storage, by diagonal pivoting with 1x1 and 2x2 pivots (Bunch and Kaufman), in
// the manner of LINPACK's DSPFA, DSPSL and DSPCO.
//
// All arrays are 1-based: element 0 is not used. The matrix is the upper
// triangle packed column by column, element (i, j), i <= j, at a[i + j(j-1)/2];
// kpvt holds n pivot indices, b n values.
#pragma once

// Returns 0, or the index k at which a zero pivot leaves the factor singular.
int PackedSymFactor(double* a, int n, int* kpvt);
// Solves A x = b with the factor of PackedSymFactor; b is overwritten by x.
void PackedSymSolve(const double* a, int n, const int* kpvt, double* b);
// Norm, factor and reciprocal condition number (0 when the norm is 0).
// Returns 0, or 1 when the work vector cannot be allocated (nothing factored).
int PackedSymFactorCond(double* a, int n, int* kpvt, double& rcond);
// The step of the estimate that solves with the transposed factor: z := U^-T z.
void PackedSymTransSolve(const double* a, int n, const int* kpvt, double* z);
