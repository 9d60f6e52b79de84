// Natural cubic spline through a one-dimensional star profile, and measures of
// it: centroid, full width at half maximum, extremes. Knots are x_i, values a_i;
// on interval i, s(x) = a_i + b_i t + c_i t^2 + d_i t^3 with t = x - x_i.
#pragma once
#include "measure/Intervall1.h"

#include <string>
#include <vector>

class TSpline1;

// The halving of TIntervall1 on a spline's half-maximum difference.
class TIntervall2 : public TIntervall1 {
public:
    // Without a spline there is nothing to solve: shows a message only.
    void Solve() override { SolveWithoutSpline(); }
    void SolveWithoutSpline();
    virtual long double F(TSpline1* spline, long double x);
    void Solve(TSpline1* spline);
    using TIntervall1::F;
};

// Where TSpline1::Draw paints; nothing in the program attaches one.
class TSplineCanvas {
public:
    enum Colour { Red, Green, Blue };
    virtual ~TSplineCanvas() = default;
    virtual void SetPen(Colour c) = 0;
    // Outline of the rectangle from (left, top) up to but not including (right, bottom).
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void Pixel(int x, int y, Colour c) = 0;
};

// The control whose height places the base line of TSpline1::Draw.
class TSplineDrawControl {
public:
    virtual ~TSplineDrawControl() = default;
    virtual int Height() const = 0;
};

class TSpline1 {
public:
    TSpline1();
    virtual ~TSpline1() = default;

    // Results are 0 for success and -1 for failure unless stated; ErrorCode tells why.
    virtual int Resize(int newCapacity);
    virtual int GetCapacity();
    virtual int Compute();
    virtual int SetTestData();
    // Knots x_i = i for i = 0 .. count-1. -1 when count is not within 1 .. Capacity.
    virtual int SetData(int count, const long double* values);
    virtual int SetDataInt(int count, const int* values);
    virtual int PrintTable();
    virtual int Draw();
    virtual long double TestFunction(long double x);
    virtual int FindMinMax();
    // The spline at x, or -12345.12345 outside the knots (ErrorCode 71).
    virtual long double Value(long double x);
    virtual long double HalfMaxDifference(long double x);
    virtual long double Fwhm();
    virtual long double FwhmAroundDataMax();
    virtual long double Centroid();
    virtual long double Centroid2();
    virtual long double SecondMoment(long double c);

    std::vector<long double> X, A, B, C, D;
    std::vector<long double> H, Alpha, L, Mu, Z;
    long double SamplePoint = 0;
    int N = 0;
    int I = 0, J = 0;
    int NM1 = 0;
    long double XMax = 0, YMax = 0, XMin = 0, YMin = 0;
    long double XAtYMax = 0, XAtYMin = 0;
    long double SMin = 0, XAtSMin = 0, SMax = 0, XAtSMax = 0;
    long double FwhmValue = 0, FwhmLeft = 0, FwhmRight = 0;
    long double Background = 80.0;
    TSplineCanvas* Canvas = nullptr;
    std::vector<std::string>* Memo = nullptr;
    TSplineDrawControl* DrawControl = nullptr;
    int ErrorCode = 0;
    TIntervall2 Interval;
    int Capacity = 100;

private:
    long double Cubic(int i, long double t) const { return A[i] + t * (B[i] + t * (C[i] + t * D[i])); }
    bool Allocate(int capacity);
};
