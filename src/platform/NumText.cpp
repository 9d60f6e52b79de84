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
    throw EConvertError("'" + s + "' is not a whole number");
}

[[noreturn]] void RejectFloat(const std::string& s)
{
    throw EConvertError("'" + s + "' is not a number");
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

EConvertError ItemConvertError(const std::string& item, const std::string& text, const std::string& file, bool whole)
{
    return EConvertError(item + "=" + text + " in " + (file.empty() ? std::string("the header") : file) +
                         (whole ? " is not a whole number" : " is not a number"));
}

namespace {

constexpr int kDigits = 71;

// The digits of the binary value straight from its mantissa into
// digits[0 .. kDigits) (room for kDigits + 1); see ExactDigitsFast.
bool FastDigits(long double v, char* digits, int& exp10, int need)
{
    __extension__ typedef unsigned __int128 u128;
    const int wanted = need > 0 && need < kDigits ? need : kDigits;
    if (!std::isfinite(v))
        return false;
    if (v == 0) {
        std::memset(digits, '0', kDigits);
        exp10 = 0;
        return true;
    }
    // The x86-64 80-bit format: 64-bit mantissa with its leading bit, then
    // sign and 15-bit exponent; |v| = m * 2^e.
    static_assert(std::numeric_limits<long double>::digits == 64);
    unsigned char raw[sizeof(long double)];
    std::memcpy(raw, &v, sizeof raw);
    uint64_t m;
    std::memcpy(&m, raw, 8);
    const int biased = (raw[8] | (raw[9] << 8)) & 0x7FFF;
    if (biased == 0 || !(m >> 63))
        return false; // subnormal, far below what the quick way takes
    const int e = biased - 16383 - 63;
    if (e > 63 || e < -124)
        return false;
    int n = 0;
    const int k = e < 0 ? -e : 0;
    char intBuf[48];
    int ni = 0;
    if (e > 0) { // the leading bit is set: past 64 bits
        for (u128 t = static_cast<u128>(m) << e; t != 0; t /= 10)
            intBuf[ni++] = static_cast<char>('0' + static_cast<int>(t % 10));
    } else {
        for (uint64_t t = k >= 64 ? 0 : m >> k; t != 0; t /= 10)
            intBuf[ni++] = static_cast<char>('0' + static_cast<int>(t % 10));
    }
    while (ni > 0)
        digits[n++] = intBuf[--ni];
    exp10 = n - 1; // without an integer part: -1, the first fraction digit
    // The fraction ends after k digits at most: each one takes a factor 2 out.
    auto fraction = [&](auto F, auto mask) {
        while (F != 0) {
            F *= 10;
            const char d = static_cast<char>('0' + static_cast<int>(F >> k));
            F &= mask;
            if (n == 0 && d == '0') {
                --exp10;
                continue;
            }
            digits[n++] = d;
            if (n >= wanted && wanted < kDigits)
                break; // the caller looks no further
            if (n > kDigits)
                return false;
        }
        return true;
    };
    if (k > 0 && k <= 60) {
        const uint64_t mask = (uint64_t{1} << k) - 1;
        if (!fraction(m & mask, mask))
            return false;
    } else if (k > 60) {
        const u128 mask = (static_cast<u128>(1) << k) - 1;
        if (!fraction(static_cast<u128>(m) & mask, mask))
            return false;
    }
    if (n < kDigits)
        std::memset(digits + n, '0', static_cast<size_t>(kDigits - n));
    return true;
}

} // namespace

// The formatted route below is exact too but slow, and stays for values the
// quick one refuses.
bool ExactDigitsFast(long double v, std::string& digits, int& exp10, int need)
{
    char buf[kDigits + 1];
    if (!FastDigits(v, buf, exp10, need))
        return false;
    digits.assign(buf, kDigits);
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

// The decimal digits of |v| (no leading zeros), kDigits of them, and the
// power of ten of the first one.
void ExactDigits(long double v, char* digits, int& exp10, int need)
{
    if (FastDigits(v, digits, exp10, need))
        return;
    std::string printed;
    ExactDigitsPrinted(v, printed, exp10);
    printed.resize(kDigits, '0');
    std::memcpy(digits, printed.data(), kDigits);
}

// Keeps `keep` leading digits of exact (kDigits long) into d, rounding ties
// away from zero (a 5 in the first dropped digit rounds up); a carry adds a digit in front.
// keep may be 0 (rounds to 0 or to one unit above the digits). Returns the
// number of digits in d (room for kDigits + 1) and updates exp10.
int RoundDigits(const char* exact, int keep, char* d, int& exp10)
{
    if (keep < 0)
        return 0;
    int n = std::min(keep, kDigits);
    std::memcpy(d, exact, static_cast<size_t>(n));
    if (keep < kDigits && exact[keep] >= '5') {
        int i = n - 1;
        while (i >= 0 && d[i] == '9')
            d[i--] = '0';
        if (i >= 0) {
            ++d[i];
        } else {
            std::memmove(d + 1, d, static_cast<size_t>(n));
            d[0] = '1';
            ++n;
            ++exp10;
            if (keep > 0)
                --n;
        }
    }
    return n;
}

// A text built in place: the forms are short.
struct Text {
    char buf[160];
    int n = 0;
    void Put(char c) { buf[n++] = c; }
    void Put(const char* p, int len)
    {
        std::memcpy(buf + n, p, static_cast<size_t>(len));
        n += len;
    }
    void Zeros(int len)
    {
        std::memset(buf + n, '0', static_cast<size_t>(len));
        n += len;
    }
    std::string Str() const { return std::string(buf, static_cast<size_t>(n)); }
};

// The sign and the digits d[0..n) as "-d.ddd" (no point for one digit).
void PutMantissa(Text& out, bool neg, const char* d, int n)
{
    if (neg)
        out.Put('-');
    out.Put(d[0]);
    if (n > 1) {
        out.Put('.');
        out.Put(d + 1, n - 1);
    }
}

std::string ExponentForm(bool neg, const char* d, int n, int exp10)
{
    while (n > 1 && d[n - 1] == '0')
        --n;
    Text out;
    PutMantissa(out, neg, d, n);
    out.Put('E');
    char eb[16];
    const auto r = std::to_chars(eb, eb + sizeof eb, exp10);
    out.Put(eb, static_cast<int>(r.ptr - eb));
    return out.Str();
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
    // Only sign, digits, one '.', and an exponent: no hex, nan, inf or thousands separators.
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
    // The exact digits once: rounding to the precision and to the decimals
    // both look no further than precision + 1 of them.
    char exact[kDigits + 1], d[kDigits + 1];
    int eExact = 0;

    if (format == TFloatFormat::ffExponent) {
        ExactDigits(a, exact, eExact, precision + 1);
        int e10 = eExact;
        const int n = RoundDigits(exact, precision, d, e10);
        Text out;
        PutMantissa(out, neg, d, n);
        char eb[32];
        std::snprintf(eb, sizeof eb, "E%c%0*d", e10 < 0 ? '-' : '+', digits, std::abs(e10));
        return out.Str() + eb;
    }

    if (a == 0) {
        if (format == TFloatFormat::ffGeneral)
            return "0";
        return digits > 0 ? "0." + std::string(static_cast<size_t>(digits), '0') : "0";
    }

    ExactDigits(a, exact, eExact, precision + 1);
    int e10 = eExact;
    const int n = RoundDigits(exact, precision, d, e10);

    if (format == TFloatFormat::ffGeneral) {
        if (e10 >= precision || e10 < -5)
            return ExponentForm(neg, d, n, e10);
        // Plain decimal, trailing zeros dropped.
        Text out;
        if (neg)
            out.Put('-');
        if (e10 >= 0) {
            out.Put(d, std::min(n, e10 + 1));
            int f = n;
            while (f > e10 + 1 && d[f - 1] == '0')
                --f;
            if (f > e10 + 1) {
                out.Put('.');
                out.Put(d + e10 + 1, f - (e10 + 1));
            }
        } else {
            int f = n;
            while (f > 0 && d[f - 1] == '0')
                --f;
            out.Put('0');
            if (f > 0) {
                out.Put('.');
                out.Zeros(-e10 - 1);
                out.Put(d, f);
            }
        }
        return out.Str();
    }

    // Fixed: integer part longer than the precision goes to the exponent form.
    if (e10 >= precision)
        return ExponentForm(neg, d, n, e10);
    // Rounded to `precision` significant digits, but never to more decimals
    // than asked: the integer digits and the fraction, which is cut or
    // filled with zeros to `digits`.
    const char* src = d;
    int srcLen = n, e = e10;
    char r[kDigits + 1];
    if (precision - 1 - e10 > digits) {
        e = eExact;
        srcLen = RoundDigits(exact, e + digits + 1, r, e);
        src = r;
    }
    Text body;
    bool allZero = true;
    auto put = [&](const char* p, int len) {
        for (int i = 0; i < len; ++i)
            allZero &= p[i] == '0';
        body.Put(p, len);
    };
    int fracLen;
    const char* frac;
    int lead = 0; // zeros in front of the fraction's digits
    if (e >= 0) {
        const int ip = std::min(srcLen, e + 1);
        if (ip == 0)
            body.Put('0');
        put(src, ip);
        frac = src + ip;
        fracLen = srcLen - ip;
    } else {
        body.Put('0');
        frac = src;
        fracLen = srcLen;
        lead = -e - 1;
    }
    if (digits > 0) {
        body.Put('.');
        const int z = std::min(lead, digits);
        body.Zeros(z);
        const int take = std::min(fracLen, digits - z);
        put(frac, take);
        body.Zeros(digits - z - take);
    }
    if (!(neg && !allZero))
        return body.Str();
    Text out;
    out.Put('-');
    out.Put(body.buf, body.n);
    return out.Str();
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

bool AllDigits(const std::string& s, size_t from, size_t to)
{
    if (from >= to || to > s.size())
        return false;
    for (size_t i = from; i < to; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

std::string Trim(const std::string& s) { return TrimRight(TrimLeft(s)); }

std::vector<std::string> SplitAt(const std::string& text, char sep)
{
    std::vector<std::string> parts;
    for (size_t pos = 0;;) {
        const size_t end = text.find(sep, pos);
        parts.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos)
            return parts;
        pos = end + 1;
    }
}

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
