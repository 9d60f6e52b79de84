// Small vector routines of the packed symmetric solver (unit stride, n elements).
// They take a pointer to the first element, as the BLAS routines they mirror do.
#pragma once

double VecDot(int n, const double* p, const double* q);    // sum p[i]*q[i]
void VecFill(int n, double* v, double value);              // v[i] := value
void VecZero(int n, double* v);                            // v[i] := 0
void VecAddAbs(int n, const double* u, double* v);         // v[i] += |u[i]|
void VecScale(int n, double a, double* v);                 // v[i] := a*v[i]
void VecAxpy(int n, double a, const double* x, double* y); // y[i] += a*x[i]
int VecIndexMaxAbs(int n, const double* v);                // 1-based index of the first largest |v[i]|; 0 when n <= 0
void VecSwap(int n, double* p, double* q);                 // exchanges p and q
double VecSumAbs(int n, const double* v);                  // sum |v[i]|
