/*
 * Fits X and Y of the reference stars as polynomials of the plate offsets and evaluates them.
 * SetOrder fixes the column layout, AddEquation fills rows of AA, and Solve or SolveLinear rotates
 * the copy BB into a triangle. Each solver makes two passes through the same vector S, first for
 * X, then with Y copied over X. CalcX and CalcY use what Solve stored; SolveLinear leaves its
 * answer in a to f. Reallocation zeroes equations and constants, so order and capacity come before
 * the equations.
 */
#include "astrometry/LsqFit.h"

#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A pivot this small against its column's length means the column lies in
// the span of the ones before it: long double rounding leaves about 1e-19,
// a genuine plate of order 30 still well above 1e-9.
constexpr long double SingularRatio = 1e-13L;

} // namespace

TLsqFit::TLsqFit()
{
    Allocate();
}

int TLsqFit::Allocate()
{
    const char* what = "AA";
    try {
        AA.assign(static_cast<size_t>(Rows) * Columns, 0.0L);
        what = "BB";
        BB.assign(static_cast<size_t>(Rows) * Columns, 0.0L);
        what = "S";
        S.assign(SSize + 1, 0.0L);
        XConst.assign(SSize + 1, 0.0L);
        YConst.assign(SSize + 1, 0.0L);
        return 1;
    } catch (const std::bad_alloc&) {
        // No capacity rather than an ended program: unsaved work survives.
        AA.clear();
        BB.clear();
        // Rows must agree with the emptied vectors, because the bounds checks in SetElement and
        // GivensSolve compare against it.
        Rows = 0;
        kp::ShowMessage(std::string("Could not allocate memory in LsqFitClass, ") + what);
        return 0;
    }
}

// Order 2 has 6 constants, so X lies in column 7, Y in 8, and with the unused column 0 that takes
// 9 columns. Columns only grows here; a wider layout moves the elements, hence the new allocation,
// which drops equations and constants.
void TLsqFit::SetOrder(int n)
{
    n = std::clamp(n, 0, MaxOrder);
    const int m = NumberOfColumns(n) + 1;
    if (m > Columns) {
        Columns = m;
        SSize = m;
        Allocate();
    }
    ColsInUse = m;
    RowsInUse = 10;
    Order = n;
    ConstCol = NumberOfConstants(n);
    XCol = ConstCol + 1;
    YCol = ConstCol + 2;
    LastCol = YCol;
}

void TLsqFit::SetMaxRows(int r)
{
    r = std::max(r, 1);
    // A request between half the present capacity and all of it keeps the memory and its
    // equations; other sizes start again from zeros.
    if (r > Rows || r < Rows / 2) {
        Rows = r;
        Allocate();
    }
}

void TLsqFit::GrowRows(int rows)
{
    if (rows <= Rows)
        return;
    const int grown = std::max(rows, Rows + Rows / 2);
    try {
        // Columns is unchanged, so earlier rows keep their indices. Rows is raised last: if BB
        // cannot grow, the old bound still holds for both arrays.
        AA.resize(static_cast<size_t>(grown) * Columns, 0.0L);
        BB.resize(static_cast<size_t>(grown) * Columns, 0.0L);
        Rows = grown;
    } catch (const std::bad_alloc&) {
        kp::ShowMessage("Could not allocate memory in LsqFitClass, AA");
    }
}

// glibc's x86-64 powl takes integer exponents below 4 by repeated
// multiplication in extended precision: these are its very bits.
long double TLsqFit::Power(long double x, int n)
{
    if (!std::isfinite(x))
        return std::pow(x, n);
    switch (n) {
    case 0:
        return 1;
    case 1:
        return x;
    case 2:
        return x * x;
    case 3:
        return x * (x * x);
    default:
        return std::pow(x, n);
    }
}

int TLsqFit::SetElement(long double value, int row, int column)
{
    if (row < 0 || column < 0 || row >= Rows || column >= Columns)
        return 0;
    AA[Index(row, column)] = value;
    return 1;
}

void TLsqFit::AddEquation(long double x, long double y, long double X, long double Y, int row)
{
    if (row >= Rows)
        GrowRows(row + 1);
    int col = 0;
    for (int k = 1; k <= Order; ++k)
        for (int j = 0; j <= k; ++j)
            SetElement(Power(x, k - j) * Power(y, j), row, ++col);
    ConstCol = col + 1;
    XCol = col + 2;
    YCol = col + 3;
    SetElement(1, row, ConstCol);
    SetElement(X, row, XCol);
    SetElement(Y, row, YCol);
    LastCol = YCol;
}

// Rotates pairs of rows until A is an upper triangle, then solves from the last unknown back to
// the first. The right-hand side is column n + 1, and A is overwritten on the way.
bool TLsqFit::GivensSolve(std::vector<long double>& A, int count, int n, std::vector<long double>& x) const
{
    if (n < 1 || count < n || count >= Rows || n + 1 >= Columns)
        return false;
    auto at = [&](int r, int c) -> long double& { return A[Index(r, c)]; };

    // Rotations preserve a column's length, so the lengths taken here still serve the pivot test
    // after the elimination.
    std::vector<long double> norm(n + 1, 0.0L);
    for (int j = 1; j <= count; ++j)
        for (int i = 1; i <= n + 1; ++i) {
            const long double v = at(j, i);
            if (!std::isfinite(v))
                return false;
            if (i <= n)
                norm[i] += v * v;
        }

    const long double eps = 1e-15L;
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= count; ++j) {
            if (at(j, i) == 0)
                continue;
            long double c, s;
            if (std::fabs(at(i, i)) < eps * std::fabs(at(j, i))) {
                c = 0;
                s = 1;
                at(i, i) = -at(j, i);
                at(j, i) = 0;
            } else {
                // With pivot 3 and element 4, r is 5, c 0.6 and s -0.8: the pivot becomes 0.6 * 3
                // + 0.8 * 4 = 5 and the element -0.8 * 3 + 0.6 * 4 = 0.
                long double r = std::sqrt(at(i, i) * at(i, i) + at(j, i) * at(j, i));
                if (at(i, i) < 0)
                    r = -r;
                c = at(i, i) / r;
                s = -at(j, i) / r;
                at(i, i) = r;
                at(j, i) = 0;
            }
            for (int t = i + 1; t <= n + 1; ++t) {
                const long double u = c * at(i, t) - s * at(j, t);
                at(j, t) = s * at(i, t) + c * at(j, t);
                at(i, t) = u;
            }
        }

    // The negated test also refuses a pivot that is no number, and a pivot of 0 in a column of
    // zeros.
    for (int j = 1; j <= n; ++j)
        if (!(std::fabs(at(j, j)) > SingularRatio * std::sqrt(norm[j])))
            return false;

    std::vector<long double> sol(n + 1, 0.0L);
    for (int j = n; j >= 1; --j) {
        long double sum = at(j, n + 1);
        for (int k = j + 1; k <= n; ++k)
            sum -= at(j, k) * sol[k];
        sol[j] = sum / at(j, j);
        if (!std::isfinite(sol[j]))
            return false;
    }
    for (int j = 1; j <= n && j < static_cast<int>(x.size()); ++j)
        x[j] = sol[j];
    return true;
}

bool TLsqFit::SolveColumn(int count, int n)
{
    // The rotations work on the copy; the equations stay as they were entered.
    const int rows = std::min(RowsInUse, Rows - 1);
    const int cols = std::min(ColsInUse, Columns);
    for (int r = 1; r <= rows; ++r)
        std::copy(AA.begin() + Index(r, 1), AA.begin() + Index(r, cols), BB.begin() + Index(r, 1));
    return GivensSolve(BB, count, n, S);
}

// Puts Y where GivensSolve expects the right-hand side. X is lost from AA, so the equations must
// be entered again before another solve.
void TLsqFit::CopyYColumn()
{
    const int rows = std::min(RowsInUse, Rows - 1);
    for (int r = 1; r <= rows; ++r)
        AA[Index(r, XCol)] = AA[Index(r, YCol)];
}

int TLsqFit::Solve(int entries, int count)
{
    RowsInUse = std::max(entries, count) + 1;
    GrowRows(RowsInUse + 1);
    ColsInUse = LastCol + 1;
    if (ConstCol >= SSize || ConstCol >= static_cast<int>(XConst.size()) ||
        ConstCol >= static_cast<int>(YConst.size()) || !SolveColumn(count, ConstCol))
        return 0;
    // The second pass overwrites S, so the X constants wait here; XConst and YConst are replaced
    // together, after both passes succeed.
    std::vector<long double> xs(ConstCol + 1, 0.0L);
    for (int i = 1; i <= ConstCol; ++i)
        xs[i] = GetS(i);
    CopyYColumn();
    if (!SolveColumn(count, ConstCol))
        return 0;
    for (int i = 1; i <= ConstCol; ++i) {
        XConst[i] = xs[i];
        YConst[i] = GetS(i);
    }
    return ConstCol;
}

int TLsqFit::SolveLinear(int entries, int count)
{
    if (Order != 1)
        return 0;
    RowsInUse = std::max(entries, count) + 1;
    GrowRows(RowsInUse + 1);
    // Copies columns 1 to 4: x, y, 1 and the right-hand side. Y reaches column 4 through
    // CopyYColumn.
    ColsInUse = 5;
    if (!SolveColumn(count, 3))
        return 0;
    const long double na = GetS(1), nb = GetS(2), nc = GetS(3);
    CopyYColumn();
    if (!SolveColumn(count, 3))
        return 0;
    a = na;
    b = nb;
    c = nc;
    d = GetS(1);
    e = GetS(2);
    f = GetS(3);
    return 1;
}

// Takes the terms in AddEquation's order; for order 1 the sum is x * K[1] + y * K[2] + K[3]. Order
// must still be the one K was solved for.
long double TLsqFit::Calc(long double x, long double y, const std::vector<long double>& K) const
{
    if (x == 0)
        x = 1e-15L;
    if (y == 0)
        y = 1e-15L;
    long double sum = 0;
    int column = 0;
    for (int k = 1; k <= Order; ++k)
        for (int j = 0; j <= k; ++j) {
            ++column;
            if (column < static_cast<int>(K.size()))
                sum += Power(x, k - j) * Power(y, j) * K[column];
        }
    return column + 1 < static_cast<int>(K.size()) ? sum + K[column + 1] : sum;
}
