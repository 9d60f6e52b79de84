#include "platform/NumText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale.h>

namespace kp {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The C locale for the duration of a conversion, on this thread only.
class CLocale {
public:
    CLocale() : old_(uselocale(Get())) {}
    ~CLocale() { uselocale(old_); }
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;
    static locale_t Get()
    {
        static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }

private:
    locale_t old_;
};

[[noreturn]] void RejectInt(const std::string& s)
{
    throw EConvertError("'" + s + "' ist kein g\xFCltiger Integerwert");
}

[[noreturn]] void RejectFloat(const std::string& s)
{
    throw EConvertError("'" + s + "' ist kein g\xFCltiger Gleitkommawert");
}

bool ParseInt64(const std::string& s, int64_t& out)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    if (i >= s.size())
        return false;
    unsigned long long v = 0;
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last)
        return false;
    if (neg) {
        if (v > static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()) + 1ULL)
            return false;
        out = v == static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()) + 1ULL
                  ? std::numeric_limits<int64_t>::min()
                  : -static_cast<int64_t>(v);
    } else {
        if (v > static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()))
            return false;
        out = static_cast<int64_t>(v);
    }
    return true;
}

} // namespace

// The digits of the binary value straight from its mantissa; the formatted
// route below is exact too but slow, and stays for values this one refuses.
bool ExactDigitsFast(long double v, std::string& digits, int& exp10, int need)
{
    constexpr size_t kDigits = 71;
    const size_t wanted = need > 0 && need < static_cast<int>(kDigits) ? static_cast<size_t>(need) : kDigits;
    using u128 = unsigned __int128;
    if (!std::isfinite(v))
        return false;
    if (v == 0) {
        digits.assign(kDigits, '0');
        exp10 = 0;
        return true;
    }
    int e2 = 0;
    const long double fr = std::frexp(std::fabs(v), &e2);
    const uint64_t m = static_cast<uint64_t>(std::ldexp(fr, 64)); // the 64-bit mantissa, exactly
    const int e = e2 - 64;                                           // |v| = m * 2^e
    if (e > 63 || e < -124)
        return false;
    u128 ip = 0, F = 0, mask = 0;
    const int k = e < 0 ? -e : 0;
    if (e >= 0) {
        ip = static_cast<u128>(m) << e;
    } else {
        mask = (static_cast<u128>(1) << k) - 1;
        ip = static_cast<u128>(m) >> k;
        F = static_cast<u128>(m) & mask;
    }
    char intBuf[48];
    int n = 0;
    for (u128 t = ip; t != 0; t /= 10)
        intBuf[n++] = static_cast<char>('0' + static_cast<int>(t % 10));
    digits.clear();
    for (int i = n - 1; i >= 0; --i)
        digits += intBuf[i];
    exp10 = n - 1; // without an integer part: -1, the first fraction digit
    // The fraction ends after k digits at most: each one takes a factor 2 out.
    while (F != 0) {
        F *= 10;
        const char d = static_cast<char>('0' + static_cast<int>(F >> k));
        F &= mask;
        if (digits.empty() && d == '0') {
            --exp10;
            continue;
        }
        digits += d;
        if (digits.size() >= wanted && wanted < kDigits)
            break; // the caller looks no further
        if (digits.size() > kDigits)
            return false;
    }
    digits.resize(kDigits, '0');
    return true;
}

void ExactDigitsPrinted(long double v, std::string& digits, int& exp10)
{
    char buf[128];
    {
        CLocale c;
        std::snprintf(buf, sizeof buf, "%.70Le", v);
    }
    digits.clear();
    const char* p = buf;
    if (*p == '-')
        ++p;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    exp10 = *p == 'e' ? std::atoi(p + 1) : 0;
}

namespace {

// The decimal digits of |v| (no leading zeros), 71 of them, and the power of
// ten of the first one.
void ExactDigits(long double v, std::string& digits, int& exp10, int need = 71)
{
    if (!ExactDigitsFast(v, digits, exp10, need))
        ExactDigitsPrinted(v, digits, exp10);
}

// Keeps `keep` leading digits, rounding ties away from zero as the class library
// does; a carry adds a digit in front. keep may be 0 (rounds to 0 or to one unit
// above the digits). Returns the digits and updates exp10.
std::string RoundDigits(const std::string& exact, int keep, int& exp10)
{
    if (keep < 0)
        return {};
    std::string d = exact.substr(0, static_cast<size_t>(keep));
    const bool up = static_cast<size_t>(keep) < exact.size() && exact[static_cast<size_t>(keep)] >= '5';
    if (up) {
        int i = static_cast<int>(d.size()) - 1;
        while (i >= 0 && d[static_cast<size_t>(i)] == '9')
            d[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++d[static_cast<size_t>(i)];
        } else {
            d.insert(d.begin(), '1');
            ++exp10;
            if (keep > 0)
                d.pop_back();
        }
    }
    return d;
}

// Digits of |v| rounded to `sig` significant digits (exactly sig digits) and the
// power of ten of the first.
void Digits(long double v, int sig, std::string& digits, int& exp10)
{
    std::string exact;
    ExactDigits(v, exact, exp10, sig + 1);
    digits = RoundDigits(exact, sig, exp10);
}

std::string ExponentForm(bool neg, const std::string& digits, int exp10)
{
    std::string d = digits;
    while (d.size() > 1 && d.back() == '0')
        d.pop_back();
    std::string out = neg ? "-" : "";
    out += d[0];
    if (d.size() > 1) {
        out += '.';
        out += d.substr(1);
    }
    out += 'E';
    out += std::to_string(exp10);
    return out;
}

} // namespace

int64_t StrToInt64(const std::string& s)
{
    int64_t v;
    if (!ParseInt64(s, v))
        RejectInt(s);
    return v;
}

int StrToInt(const std::string& s)
{
    int64_t v;
    if (!ParseInt64(s, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        RejectInt(s);
    return static_cast<int>(v);
}

int StrToIntDef(const std::string& s, int def)
{
    int64_t v;
    if (!ParseInt64(s, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return def;
    return static_cast<int>(v);
}

bool TryStrToFloat(const std::string& s, long double& out)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    if (b == e)
        return false;
    // Only sign, digits, one '.', and an exponent: the grammar the class library accepts.
    size_t i = b;
    if (s[i] == '+' || s[i] == '-')
        ++i;
    size_t mant = 0;
    bool dot = false;
    for (; i < e; ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            ++mant;
        else if (s[i] == '.' && !dot)
            dot = true;
        else
            break;
    }
    if (mant == 0)
        return false;
    if (i < e && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < e && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t ed = 0;
        for (; i < e && s[i] >= '0' && s[i] <= '9'; ++i)
            ++ed;
        if (ed == 0)
            return false;
    }
    if (i != e)
        return false;
    const std::string t = s.substr(b, e - b);
    // libstdc++ 12 has no from_chars for long double.
    char* end = nullptr;
    long double v = strtold_l(t.c_str(), &end, CLocale::Get());
    if (end != t.c_str() + t.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

long double StrToFloat(const std::string& s)
{
    long double v;
    if (!TryStrToFloat(s, v))
        RejectFloat(s);
    return v;
}

std::string IntToStr(int64_t v)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string FloatToStr(long double v) { return FloatToStrF(v, TFloatFormat::ffGeneral, 15, 0); }

std::string FloatToStrF(long double v, TFloatFormat format, int precision, int digits)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v < 0 ? "-INF" : "INF";
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    const bool neg = std::signbit(v) && v != 0;
    const long double a = std::fabs(v);
    std::string d;
    int e10 = 0;

    if (format == TFloatFormat::ffExponent) {
        Digits(a, precision, d, e10);
        std::string out = neg ? "-" : "";
        out += d[0];
        if (d.size() > 1) {
            out += '.';
            out += d.substr(1);
        }
        char eb[32];
        std::snprintf(eb, sizeof eb, "E%c%0*d", e10 < 0 ? '-' : '+', digits, std::abs(e10));
        return out + eb;
    }

    if (a == 0) {
        if (format == TFloatFormat::ffGeneral)
            return "0";
        return digits > 0 ? "0." + std::string(static_cast<size_t>(digits), '0') : "0";
    }

    Digits(a, precision, d, e10);

    if (format == TFloatFormat::ffGeneral) {
        if (e10 >= precision || e10 < -5)
            return ExponentForm(neg, d, e10);
        // Plain decimal, trailing zeros dropped.
        std::string intPart, frac;
        if (e10 >= 0) {
            intPart = d.substr(0, static_cast<size_t>(e10) + 1);
            frac = d.substr(static_cast<size_t>(e10) + 1);
        } else {
            intPart = "0";
            frac = std::string(static_cast<size_t>(-e10 - 1), '0') + d;
        }
        while (!frac.empty() && frac.back() == '0')
            frac.pop_back();
        std::string out = neg ? "-" : "";
        out += intPart;
        if (!frac.empty())
            out += "." + frac;
        return out;
    }

    // Fixed: integer part longer than the precision goes to the exponent form.
    if (e10 >= precision)
        return ExponentForm(neg, d, e10);
    // Rounded to `precision` significant digits, but never to more decimals than asked.
    std::string intPart, frac;
    const int decimalsAvailable = precision - 1 - e10;
    if (decimalsAvailable > digits) {
        std::string exact;
        int e = 0;
        ExactDigits(a, exact, e, e10 + digits + 2);
        const std::string r = RoundDigits(exact, e + digits + 1, e);
        // r holds the digits from 10^e down to 10^-digits (possibly none).
        std::string all;
        if (e >= 0) {
            all = r;
            intPart = all.substr(0, std::min(all.size(), static_cast<size_t>(e) + 1));
            frac = all.size() > static_cast<size_t>(e) + 1 ? all.substr(static_cast<size_t>(e) + 1) : "";
        } else {
            intPart = "0";
            frac = std::string(static_cast<size_t>(-e - 1), '0') + r;
        }
        frac.resize(static_cast<size_t>(digits), '0');
    } else {
        if (e10 >= 0) {
            intPart = d.substr(0, static_cast<size_t>(e10) + 1);
            frac = d.substr(static_cast<size_t>(e10) + 1);
        } else {
            intPart = "0";
            frac = std::string(static_cast<size_t>(-e10 - 1), '0') + d;
        }
        frac.resize(static_cast<size_t>(digits), '0');
    }
    bool allZero = intPart.find_first_not_of('0') == std::string::npos &&
                   frac.find_first_not_of('0') == std::string::npos;
    std::string out = neg && !allZero ? "-" : "";
    out += intPart.empty() ? "0" : intPart;
    if (digits > 0)
        out += "." + frac;
    return out;
}

std::string TrimLeft(const std::string& s)
{
    size_t b = 0;
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    return s.substr(b);
}

std::string TrimRight(const std::string& s)
{
    size_t e = s.size();
    while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(0, e);
}

std::string Trim(const std::string& s) { return TrimRight(TrimLeft(s)); }

std::string UpperCase(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string LowerCase(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

bool SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace kp
