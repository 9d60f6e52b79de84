/*
 * Turns numbers, dates and angles into the texts of FITS cards and SBIG headers, and reads such
 * reals and dates back. The functions keep no state between calls, so their order does not matter.
 * Input that cannot be converted is answered differently by each: a false result, an empty string,
 * an exception, or a message and a substitute date.
 */
#include "files/FitsMapping.h"

#include "files/CalcTime.h"

#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::string TwoDigits(int v)
{
    std::string s = kp::IntToStr(v);
    // Three digits pass whole, so the year 100 keeps its form; a negative number gets no zero.
    if (v >= 0 && s.size() < 2)
        s = "0" + s;
    return s;
}

} // namespace

bool TryFitsReal(const std::string& text, long double& value)
{
    std::string t = kp::Trim(text);
    const size_t d = t.find_first_of("Dd");
    if (d != std::string::npos && d > 0)
        t[d] = 'E';
    return kp::TryStrToFloat(t, value);
}

std::string FloatToFitsString(long double value)
{
    if (!std::isfinite(value))
        return "";
    if (value == 0)
        return "0.00";
    // Fixed notation would round these to zero.
    if (std::fabs(value) < 1e-5L)
        return kp::FloatToStr(value);
    const int length = static_cast<int>(kp::FloatToStr(value).size());
    int precision = 18;
    // The length of the plain text is the first guess: 2000 has 4 characters and starts with 4
    // decimals.
    int decimals = std::max(std::min(length, 18), 2);
    std::string text;
    for (int tries = 1;; ++tries) {
        text = kp::FloatToStrF(value, kp::TFloatFormat::ffFixed, precision, decimals);
        // Decimals are given up first, down to one, and only then significant digits. With 18
        // decimals -0.000203016541582 takes 21 characters, so three rounds bring it to 15
        // decimals.
        if (decimals - 1 == 0)
            --precision;
        else
            --decimals;
        // Once the precision falls below 4 the text is returned even if longer than 18 characters.
        if (text.size() <= 18 || precision < 4 || tries >= 45)
            return text;
    }
}

std::string DateSbigToFits(const std::string& sbigDate)
{
    const std::vector<std::string> f = kp::SplitAt(kp::Trim(sbigDate), '/');
    if (f.size() != 3)
        throw kp::EConvertError("'" + sbigDate + "' is not a date (MM/DD/YY)");
    const int month = kp::StrToInt(kp::Trim(f[0]));
    const int day = kp::StrToInt(kp::Trim(f[1]));
    const int yy = kp::StrToInt(kp::Trim(f[2]));
    const int year = yy >= 1000 ? yy : yy >= 50 ? 1900 + yy : 2000 + yy;
    // The sign needs its own test: -5 would become 1995 and pass as a calendar year.
    if (yy < 0 || yy > 8099 || !TCalcTime::IsCalendarDate(year, month, day))
        throw kp::EConvertError("'" + sbigDate + "' is not a date (MM/DD/YY)");
    return kp::IntToStr(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day);
}

std::string DateFitsToSbig(const std::string& fitsDate)
{
    if (fitsDate.find('/') != std::string::npos) {
        const std::vector<std::string> f = kp::SplitAt(kp::Trim(fitsDate), '/');
        if (f.size() == 3) {
            const int first = kp::StrToIntDef(kp::Trim(f[0]), 0);
            const int second = kp::StrToIntDef(kp::Trim(f[1]), 0);
            // 17/05/98 becomes 05/17/98, while 05/06/98 fits both orders and stays.
            if (first > 12 && first <= 31 && second >= 1 && second <= 12)
                return f[1] + "/" + f[0] + "/" + f[2];
        }
        return fitsDate;
    }
    auto field = [&](size_t pos, size_t len, int& out) {
        if (fitsDate.size() < pos + len)
            return false;
        const std::string t = fitsDate.substr(pos, len);
        if (t.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = kp::StrToInt(t);
        return true;
    };
    int year = 0, month = 0, day = 0;
    if (!field(0, 4, year) || !field(5, 2, month) || !field(8, 2, day)) {
        kp::ShowMessage(" Can not find DATE-OBS, set it to 2000-01-01 ");
        // Fields read before the failing one are already stored, so all three are reset.
        month = 1;
        day = 1;
        year = 0;
    } else {
        // 1998 gives 98, 2001 gives 1 and 2000 gives 100, which DateSbigToFits turns back into
        // 2000.
        year = year > 2000 ? year - 2000 : year - 1900;
    }
    return TwoDigits(month) + "/" + TwoDigits(day) + "/" + TwoDigits(year);
}

std::string FormatDMS(long double value)
{
    const long double a = std::fabs(value);
    // Below 1E12 the thousandths stay under 3.6E18, which a long long holds.
    if (!std::isfinite(value) || a >= 1e12L)
        return kp::FloatToStr(value);
    std::string t = value < 0 ? "-" : "";
    // Whole thousandths of a second first, so that a carry reaches the minutes.
    const long long ms = std::llround(a * 3600000.0L);
    // 1.99999999 rounds to 7200000 thousandths and so splits into 2, 0 and 0.000.
    const long long d = ms / 3600000;
    const long long m = (ms % 3600000) / 60000;
    const long double s = static_cast<long double>(ms % 60000) / 1000.0L;
    t += (d < 10 ? " " : "") + kp::IntToStr(d) + " ";
    t += (m < 10 ? " " : "") + kp::IntToStr(m) + " ";
    t += (s < 10 ? " " : "") + kp::FixedStr(s, 6, 3) + " ";
    return t;
}
