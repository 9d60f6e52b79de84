/*
 * Builds a natural cubic spline through the knots X, A and measures the resulting curve. A data
 * setter loads the knots, then Compute derives B, C, D and H, which the evaluating methods read,
 * so it must run again after the knots change. For a width, the curve is split at its maximum and
 * each flank goes to Interval, which calls back into HalfMaxDifference for the root. N is the
 * index of the last knot, not their number, so valid data keeps N below Capacity.
 */
#include "measure/Spline1.h"

#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <cmath>
#include <limits>
#include <new>

namespace {
constexpr long double kOutside = -12345.12345L;
constexpr long double kInf = std::numeric_limits<long double>::infinity();
} // namespace

void TIntervall2::SolveWithoutSpline()
{
    kp::ShowMessage(" This function should not be called, file: SplineU1, class: TIntervall2 ");
}

long double TIntervall2::F(TSpline1* spline, long double x)
{
    return spline->HalfMaxDifference(x);
}

void TIntervall2::Solve(TSpline1* spline)
{
    // Binding the spline here leaves the inherited halving a function of x alone; F is virtual, so
    // a derived class can solve for another level.
    Halve([this, spline](long double x) { return F(spline, x); });
}

TSpline1::TSpline1()
{
    if (!Allocate(100)) {
        kp::ShowMessage("Error allocating memory in SplineU1 ");
        // Capacity 0 makes the count and N checks of the other methods refuse work on the emptied
        // vectors.
        Capacity = 0;
        ErrorCode = 1;
    }
}

bool TSpline1::Allocate(int capacity)
{
    try {
        for (auto* v : {&X, &A, &B, &C, &D, &H, &Alpha, &L, &Mu, &Z})
            v->assign(static_cast<size_t>(capacity), 0.0L);
    } catch (const std::bad_alloc&) {
        // Swapping with an empty vector gives the memory back, which clear() would not do.
        for (auto* v : {&X, &A, &B, &C, &D, &H, &Alpha, &L, &Mu, &Z})
            std::vector<long double>().swap(*v);
        return false;
    }
    return true;
}

int TSpline1::Resize(int newCapacity)
{
    if (newCapacity <= 0) {
        ErrorCode = 12;
        return -1;
    }
    try {
        // Knots beyond the new size are dropped: N = 99 with a new capacity of 50 becomes N = 49.
        if (N > newCapacity - 1)
            N = newCapacity - 1;
        for (auto* v : {&X, &A, &B, &C, &D})
            v->resize(static_cast<size_t>(newCapacity), 0.0L);
        // The work arrays restart at zero. H is among them and is also read by Draw, FindMinMax
        // and the centroid sums, so Compute must follow a resize.
        for (auto* v : {&H, &Alpha, &L, &Mu, &Z})
            v->assign(static_cast<size_t>(newCapacity), 0.0L);
    } catch (const std::bad_alloc&) {
        // The vectors may now differ in length, so Capacity 0 bars their use.
        Capacity = 0;
        N = 0;
        ErrorCode = 11;
        return -1;
    }
    Capacity = newCapacity;
    return 0;
}

int TSpline1::GetCapacity()
{
    return Capacity;
}

int TSpline1::Compute()
{
    if (N >= Capacity || N < 0) {
        ErrorCode = 21;
        return -1;
    }
    XMax = -kInf;
    YMax = -kInf;
    XMin = kInf;
    YMin = kInf;
    // Strict comparisons keep the first of several equal extremes.
    for (int i = 0; i <= N; ++i) {
        if (X[i] > XMax)
            XMax = X[i];
        if (X[i] < XMin)
            XMin = X[i];
        if (A[i] > YMax) {
            YMax = A[i];
            XAtYMax = X[i];
        }
        if (A[i] < YMin) {
            YMin = A[i];
            XAtYMin = X[i];
        }
    }
    NM1 = N - 1;
    for (int i = 0; i < N; ++i)
        H[i] = X[i + 1] - X[i];
    // Each Alpha is three times the change of slope at an inner knot. Neighbouring knots must
    // differ in x, or H is zero and the division fails. Values 0, 1, 0 at unit spacing give
    // Alpha[1] = -6, L[1] = 4 and Z[1] = -1.5.
    for (int i = 1; i < N; ++i)
        Alpha[i] = 3 * (A[i + 1] * H[i - 1] - A[i] * (X[i + 1] - X[i - 1]) + A[i - 1] * H[i]) / (H[i - 1] * H[i]);
    // These start values, with C[N] = 0 below, set the second derivative to zero at both ends,
    // which makes the spline natural.
    L[0] = 1;
    Mu[0] = 0;
    Z[0] = 0;
    for (int i = 1; i < N; ++i) {
        L[i] = 2 * (X[i + 1] - X[i - 1]) - H[i - 1] * Mu[i - 1];
        Mu[i] = H[i] / L[i];
        Z[i] = (Alpha[i] - H[i - 1] * Z[i - 1]) / L[i];
    }
    L[N] = 1;
    Z[N] = 0;
    C[N] = 0;
    // Runs backwards because each C needs its right neighbour. Continuing the example, C[1] = -1.5
    // gives C[0] = 0, B[0] = 1.5 and D[0] = -0.5, so the first cubic reaches 1.5 - 0.5 = 1 at the
    // middle knot.
    for (int j = N - 1; j >= 0; --j) {
        C[j] = Z[j] - Mu[j] * C[j + 1];
        B[j] = (A[j + 1] - A[j]) / H[j] - H[j] * (C[j + 1] + 2 * C[j]) / 3;
        D[j] = (C[j + 1] - C[j]) / (3 * H[j]);
    }
    return 0;
}

long double TSpline1::TestFunction(long double x)
{
    // The sine's argument reaches pi near x = 11, so the test knots 0 to 10 lie on a single
    // positive arch.
    const long double v = 100 * std::sin(x * 2 / 7);
    return v > 0 ? v : 0;
}

int TSpline1::SetTestData()
{
    N = 10;
    if (Capacity <= 10) {
        ErrorCode = 31;
        return -1;
    }
    for (int i = 0; i <= 10; ++i) {
        X[i] = i;
        A[i] = TestFunction(i);
    }
    return 0;
}

int TSpline1::SetData(int count, const long double* values)
{
    if (count < 1 || count > Capacity)
        return -1;
    for (int i = 0; i < count; ++i) {
        X[i] = i;
        A[i] = values[i];
    }
    // The coefficients still describe the previous knots until Compute runs.
    N = count - 1;
    return 0;
}

int TSpline1::SetDataInt(int count, const int* values)
{
    if (count < 1 || count > Capacity)
        return -1;
    for (int i = 0; i < count; ++i) {
        X[i] = i;
        A[i] = values[i];
    }
    N = count - 1;
    return 0;
}

int TSpline1::PrintTable()
{
    if (!Memo) {
        ErrorCode = 43;
        return -1;
    }
    if (N >= Capacity) {
        ErrorCode = 41;
        return -1;
    }
    auto f = [](long double v) { return kp::FixedStr(v, 14, 8); };
    std::vector<std::string>& m = *Memo;
    m.push_back("NATURAL CUBIC SPLINE INTERPOLATION");
    m.push_back("");
    m.push_back("The numbers X(0), ..., X(N) are: ");
    for (int i = 0; i <= N; ++i)
        m.push_back(f(X[i]));
    m.push_back("");
    m.push_back("");
    m.push_back("The coefficients of the spline on the subintervals are: ");
    m.push_back("for I = 0, ..., N-1 ");
    m.push_back("    A(I)            B(I)             C(I)          D(I) ");
    for (int i = 0; i < N; ++i)
        m.push_back(f(A[i]) + "  " + f(B[i]) + "  " + f(C[i]) + "  " + f(D[i]));
    return 0;
}

int TSpline1::Draw()
{
    if (!DrawControl) {
        ErrorCode = 54;
        return -1;
    }
    if (!Canvas) {
        ErrorCode = 55;
        return -1;
    }
    if (N >= Capacity) {
        ErrorCode = 51;
        return -1;
    }
    const int base = DrawControl->Height() - 35;
    auto px = [](long double x) { return static_cast<int>(x * 50); };
    auto py = [base](long double v) { return static_cast<int>(base - v); };
    Canvas->SetPen(TSplineCanvas::Red);
    for (int i = 0; i <= N; ++i)
        Canvas->Rectangle(px(X[i]) - 2, py(A[i]) - 2, px(X[i]) + 3, py(A[i]) + 3);
    for (int k = 0; k / 10.0L <= X[N]; ++k) {
        const long double x = k / 10.0L;
        Canvas->Pixel(px(x), py(TestFunction(x)), TSplineCanvas::Green);
    }
    // Blue samples sit at 0.05, 0.15 and so on within an interval, between the green points of the
    // test function.
    for (int i = 0; i < N; ++i)
        for (int k = 0; (2 * k + 1) / 20.0L <= H[i]; ++k) {
            const long double t = (2 * k + 1) / 20.0L;
            Canvas->Pixel(px(X[i] + t), py(Cubic(i, t)), TSplineCanvas::Blue);
        }
    return 0;
}

int TSpline1::FindMinMax()
{
    if (N >= Capacity) {
        ErrorCode = 61;
        return -1;
    }
    SMin = kInf;
    SMax = -kInf;
    XAtSMin = 0;
    // Extremes are found only to the 0.1 sampling step. Counting k as an integer makes a unit
    // interval include its right end, k = 10, without accumulated rounding. With N = 0 nothing is
    // sampled and the infinities remain.
    for (int i = 0; i < N; ++i) {
        for (int k = 0; k / 10.0L <= H[i]; ++k) {
            const long double t = k / 10.0L;
            SamplePoint = X[i] + t;
            const long double s = Cubic(i, t);
            if (s < SMin) {
                SMin = s;
                XAtSMin = SamplePoint;
            }
            if (s > SMax) {
                SMax = s;
                XAtSMax = SamplePoint;
            }
        }
    }
    return 0;
}

long double TSpline1::Value(long double x)
{
    // A knot shared by two intervals is evaluated in the left one. A single knot has no interval
    // and ends in the outside result.
    for (int i = 0; i < N; ++i)
        if (X[i] <= x && x <= X[i + 1])
            return Cubic(i, x - X[i]);
    ErrorCode = 71;
    return kOutside;
}

long double TSpline1::HalfMaxDifference(long double x)
{
    // An SMax of 0 is taken to mean that FindMinMax has not run, and the highest knot serves
    // instead. With Background 80 and a maximum of 200 the result is zero where the curve is 140.
    const long double m = SMax != 0 ? SMax : YMax;
    return Value(x) - Background - (m - Background) * 0.5L;
}

long double TSpline1::Fwhm()
{
    // Must come first: it sets both the half level and the point XAtSMax that separates the
    // flanks.
    FindMinMax();
    Interval.Init(X[0], XAtSMax, 5e-6L);
    Interval.Solve(this);
    FwhmLeft = Interval.Root;
    Interval.Init(XAtSMax, X[N], 5e-6L);
    Interval.Solve(this);
    FwhmRight = Interval.Root;
    FwhmValue = FwhmRight - FwhmLeft;
    return FwhmValue;
}

long double TSpline1::FwhmAroundDataMax()
{
    // Splits at the highest knot, so Compute must have set XAtYMax. The half level still comes
    // from SMax if an earlier FindMinMax left one.
    Interval.Init(X[0], XAtYMax, 5e-4L);
    Interval.Solve(this);
    FwhmLeft = Interval.Root;
    Interval.Init(XAtYMax, X[N], 5e-4L);
    Interval.Solve(this);
    FwhmRight = Interval.Root;
    FwhmValue = FwhmRight - FwhmLeft;
    return FwhmValue;
}

long double TSpline1::Centroid()
{
    long double s = 0, sx = 0;
    // The margin of 1e-7 keeps the right end out, since the next interval samples that knot as its
    // own start; a unit interval gives 100 samples. Background is not subtracted from the weights.
    for (int i = 0; i < N; ++i)
        for (int k = 0; k / 100.0L < H[i] - 1e-7L; ++k) {
            const long double t = k / 100.0L;
            const long double x = X[i] + t;
            const long double v = Cubic(i, t);
            s += v;
            sx += v * x;
        }
    return sx / s;
}

long double TSpline1::Centroid2()
{
    // Same sampling as Centroid but on the test function itself, which gives a reference value for
    // a spline through the test data.
    long double s = 0, sx = 0;
    for (int i = 0; i < N; ++i)
        for (int k = 0; k / 100.0L < H[i] - 1e-7L; ++k) {
            const long double x = X[i] + k / 100.0L;
            const long double v = TestFunction(x);
            s += v;
            sx += v * x;
        }
    return sx / s;
}

long double TSpline1::SecondMoment(long double c)
{
    // The result is the weighted mean of squared distances from c, in squared units of x; no root
    // is taken.
    long double s = 0, s2 = 0;
    for (int i = 0; i < N; ++i)
        for (int k = 0; k / 10.0L < H[i] - 1e-7L; ++k) {
            const long double t = k / 10.0L;
            const long double x = X[i] + t;
            const long double v = Cubic(i, t);
            s += v;
            s2 += v * (x - c) * (x - c);
        }
    return s2 / s;
}
