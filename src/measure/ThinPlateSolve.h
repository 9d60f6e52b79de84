// The linear system of a polyharmonic (thin-plate type) spline through n points:
// one radial term r^(2(m-1)) ln r^2 per point plus a polynomial of degree m-1,
// solved in packed symmetric storage. All arrays are 1-based (element 0 unused).
//
// Coefficients: c[1..n] radial, c[n+1..n+M] polynomial with M = m(m+1)/2 terms in
// the order 1, x, y, x^2, xy, y^2, ... (for m = 3 the six shown).
#pragma once

enum ThinPlateResult { ThinPlateOk = 0, ThinPlateSingular = 1, ThinPlateBadWeight = 2, ThinPlateNoMemory = 3 };

struct AllocList;

// 0 solved (c[1..n+M] filled), 1 numerically singular, 2 a weight <= 0 with
// rho != 0, 3 no working memory. c is left as it was on failure.
int ThinPlateSolve(int n, const double x[], const double y[], const double z[], int m, double rho, const double w[],
                   double c[]);

// phi of one difference: (dx^2+dy^2)^(m-1) ln(dx^2+dy^2), 0 where the distance is 0.
double ThinPlateBasis(double dx, double dy, int m);
// Steps from the monomial x^ex y^ey to the next one of the order above. base is the
// 0-based index of the earlier monomial the new one is built from, times y when
// timesY, otherwise times x.
void NextMonomial(int& ex, int& ey, int& base, bool& timesY);
// Columns n+1..n+M of the packed matrix a (N = n+M): the monomials of each point
// in rows 1..n. Returns 0, or 3 when the list cannot give its work vectors.
int ThinPlatePolynomialRows(int n, const double x[], const double y[], int m, double a[], AllocList* list);
// Columns 1..n: phi(p_k - p_j) off the diagonal, rho/w_j on it (0 when rho is 0).
// Returns 0, or 2 for a weight <= 0 with rho != 0.
int ThinPlateRadialRows(int n, const double x[], const double y[], int m, double rho, const double w[], double a[]);
