/*
 * Turns typed text and measured numbers into usable display values, with a fixed substitute where
 * the input will not do. The functions keep no state, and sums are formed in long long so that
 * extreme inputs cannot overflow before the comparison.
 */
#include "frame/RangeLogic.h"

#include "platform/NumText.h"

#include <cmath>
#include <limits>

int ClampBackgroundEdit(int value, int displayRange)
{
    // The other value stays and this one gives way: with range 500, a background of 65300 becomes
    // 65035.
    if (static_cast<long long>(displayRange) + value > 65535)
        value = static_cast<int>(65535LL - displayRange);
    if (value < 0)
        value = 50;
    return value;
}

int ClampRangeEdit(int value, int displayBackground)
{
    if (static_cast<long long>(displayBackground) + value > 65535)
        value = static_cast<int>(65535LL - displayBackground);
    if (value < 1)
        value = 240;
    return value;
}

int QuestionValue(const std::string& answer, bool& refused)
{
    const int n = kp::StrToIntDef(answer, -1);
    refused = n < 0 || n > 65536;
    return refused ? 500 : n;
}

int IntegerPart(double v)
{
    // Only NaN differs from itself. It and values beyond int are dealt with before the cast, which
    // would be undefined for them.
    if (!(v == v))
        return 0;
    const double t = std::trunc(v);
    if (t >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

int RangeFactor(const std::string& text)
{
    return kp::StrToIntDef(text, 10);
}

TBackgroundAnswers OkAnswers(bool useForDisplay, const std::string& backgroundText, bool deviationForRange,
                             const std::string& rangeText, bool useForAstrometry, bool updateDisplay)
{
    TBackgroundAnswers a;
    a.RangeForDisplay = deviationForRange && !rangeText.empty() ? kp::StrToIntDef(rangeText, -1) : -1;
    a.BackgroundForDisplay = useForDisplay && !backgroundText.empty() ? kp::StrToIntDef(backgroundText, -1) : -1;
    a.UseForAstrometry = useForAstrometry ? 1 : 0;
    a.UpdateDisplay = updateDisplay ? 1 : 0;
    if (a.RangeForDisplay > 65536)
        a.RangeForDisplay = 65535;
    // The range wins: background 60000 with range 10000 becomes 55535.
    if (static_cast<long long>(a.BackgroundForDisplay) + a.RangeForDisplay > 65535)
        a.BackgroundForDisplay = static_cast<int>(65535LL - a.RangeForDisplay);
    return a;
}
