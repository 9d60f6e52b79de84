/*
 * Narrows Left..Right around a sign change; Solve feeds F, which a subclass can override, into
 * Halve. The ends are changed in place, so a second Solve starts from the narrowed interval unless
 * Init sets a new one.
 */
#include "measure/Intervall1.h"

#include "platform/NumText.h"

#include <cmath>

void TIntervall1::Init(long double a, long double b, long double tolerance)
{
    Left = a;
    Right = b;
    Tol = tolerance;
}

void TIntervall1::Init2(long double a, long double b)
{
    Left = a;
    Right = b;
    Tol = 1e-10L;
}

long double TIntervall1::F(long double x)
{
    if (Callback)
        return Callback(x);
    return 2 * x - 2.3L;
}

void TIntervall1::Solve()
{
    Halve([this](long double x) { return F(x); });
}

void TIntervall1::Halve(const std::function<long double(long double)>& f)
{
    const long double fl = f(Left);
    const long double fr = f(Right);
    // Without a sign change Root and Error keep their former values.
    if (fl < 0 && fr < 0) {
        Status = 2;
        return;
    }
    if (fl > 0 && fr > 0) {
        Status = 3;
        return;
    }
    long double step = 1;
    for (; step <= MaxSteps; step += 1) {
        const long double m = Left + (Right - Left) * 0.5L;
        const long double fm = f(m);
        if (Trace) {
            auto fix = [](long double v) { return kp::FixedStr(v, 10, 10); };
            Trace->push_back(kp::IntToStr(static_cast<long long>(step)) + "   " + fix(Left) + "   " + fix(Right) +
                             "   " + fix(m) + "  " + fix(fm));
        }
        // Left keeps its sign throughout. For 2x - 2.3 on 1..2 the middle 1.5 gives 0.7 against
        // -0.3, so Right becomes 1.5; later 1.125 gives -0.05 and becomes Left.
        if ((f(Left) >= 0) != (fm >= 0))
            Right = m;
        else
            Left = m;
        if (std::fabs(Left - Right) < Tol)
            break;
    }
    if (step >= MaxSteps)
        Status = 1;
    Error = std::fabs(Left - Right);
    Root = Left;
}
