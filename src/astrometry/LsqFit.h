// The least-squares fit of the plate polynomials by Givens rotations.
//
// X (= xi) and Y (= eta) are each a polynomial of order Order in the plate
// offsets x, y (mm). Equation row r (1-based) holds, for k = 1 .. Order and
// j = 0 .. k, the term x^(k-j) y^j, then the constant 1 (column ConstCol),
// then X (XCol) and Y (YCol). Row 0 and column 0 are never used.
//
// A fit that the equations do not determine (fewer rows than constants,
// reference stars all on one line, two stars at one place, values that are
// not finite) is refused: Solve answers 0, SolveLinear 0, and the previous
// constants stay.
#pragma once
#include <cstddef>
#include <vector>

class TLsqFit {
public:
    // Higher orders are taken as this one: the equations of more would not
    // be solvable in extended precision anyway.
    static constexpr int MaxOrder = 30;

    TLsqFit();

    // 1 allocated; 0 when the memory could not be had (after a message; the
    // fit then has no capacity and refuses every solve).
    int Allocate();
    void SetOrder(int n);
    void SetMaxRows(int r);
    static int NumberOfColumns(int n) { return (n + 1) * (n + 2) / 2 + 2; }
    static int NumberOfConstants(int n) { return NumberOfColumns(n) - 2; }
    // x^n, bit for bit as std::pow gives it, without its cost for n < 4.
    static long double Power(long double x, int n);

    // Rows beyond the capacity grow it; earlier rows are kept.
    void AddEquation(long double x, long double y, long double X, long double Y, int row);
    // entries: the number of star-list entries; count: the equation rows.
    // The number of constants, or 0 when the fit is not determined.
    int Solve(int entries, int count);
    // The order-1 shortcut into a .. f: 1, or 0 when not determined or when
    // Order is not 1.
    int SolveLinear(int entries, int count);
    long double CalcX(long double x, long double y) const { return Calc(x, y, XConst); }
    long double CalcY(long double x, long double y) const { return Calc(x, y, YConst); }
    long double GetA() const { return a; }
    long double GetB() const { return b; }
    long double GetC() const { return c; }
    long double GetD() const { return d; }
    long double GetE() const { return e; }
    long double GetF() const { return f; }

    long double GetS(int i) const { return i >= SSize || i < 0 || i >= static_cast<int>(S.size()) ? 1e100L : S[i]; }
    int SetElement(long double value, int row, int column);
    long double Element(int row, int column) const { return AA[Index(row, column)]; }

    // Equations: Rows x Columns elements, row after row.
    std::vector<long double> AA;
    std::vector<long double> BB;
    int Rows = 10000;
    int Columns = 6;
    std::vector<long double> S;
    int SSize = 6;
    std::vector<long double> XConst;
    std::vector<long double> YConst;
    int RowsInUse = 10;
    int ColsInUse = 6;
    int Order = 1;
    int LastCol = 5;
    int ConstCol = 3;
    int XCol = 4;
    int YCol = 5;
    long double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;

private:
    std::size_t Index(int row, int column) const { return static_cast<std::size_t>(row) * Columns + column; }
    void GrowRows(int rows);
    // False when the system is not determined; the solution is then not set.
    bool GivensSolve(std::vector<long double>& A, int count, int n, std::vector<long double>& x) const;
    bool SolveColumn(int count, int n);
    void CopyYColumn();
    long double Calc(long double x, long double y, const std::vector<long double>& K) const;
};
