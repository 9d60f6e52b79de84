// Number text independent of the locale, in the forms the program's files and
// texts use.
// The decimal separator is always '.', whatever locale Qt has set.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kp {

// Raised by the conversions on text they reject ("'abc' is not a number").
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The error for an item of a file whose text is no number, naming both:
// "Width=abc in /path/x.st7 is not a whole number" (an empty file: "in the header").
EConvertError ItemConvertError(const std::string& item, const std::string& text, const std::string& file, bool whole);

// Optional blanks, optional sign, decimal digits; nothing else (the empty text is rejected).
int StrToInt(const std::string& s);
int64_t StrToInt64(const std::string& s);
int StrToIntDef(const std::string& s, int def);
// Optional blanks around a decimal number with optional exponent; no hex, nan or inf.
long double StrToFloat(const std::string& s);
bool TryStrToFloat(const std::string& s, long double& out);

std::string IntToStr(int64_t v);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed };

// General format: at most 15 significant digits, trailing zeros dropped, plain
// decimal from 1E-5 up to 15 integer digits, otherwise "1.5E20" / "1E-6".
std::string FloatToStr(long double v);
// fixed(P, D): rounded to P significant digits, exactly D decimals; a value whose
// integer part has more than P digits is written in the general exponent form.
std::string FloatToStrF(long double v, TFloatFormat format, int precision, int digits);
// The first 71 decimal digits of |v| (no leading zeros) and the power of ten
// of the first: from the mantissa (false for values it cannot take: not
// finite, very large or very small, or more than 71 digits long) and through
// the C library's formatting. The fixed and general forms use them. need < 71:
// only that many digits are exact, zeros follow (a caller that rounds there).
bool ExactDigitsFast(long double v, std::string& digits, int& exp10, int need = 71);
void ExactDigitsPrinted(long double v, std::string& digits, int& exp10);
inline std::string FixedStr(long double v, int precision, int digits)
{
    return FloatToStrF(v, TFloatFormat::ffFixed, precision, digits);
}

// Text helpers for the files' fields: trimming takes off blanks and control
// characters; case is that of ASCII letters only, whatever the locale.
// True when s holds decimal digits only from `from` up to `to`; false for an
// empty span or one past the end.
bool AllDigits(const std::string& s, size_t from, size_t to);
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
std::string UpperCase(const std::string& s);
std::string LowerCase(const std::string& s);
// The fields between the separators, empty ones included ("a,,b" gives three).
std::vector<std::string> SplitAt(const std::string& text, char sep);
bool SameText(const std::string& a, const std::string& b);

} // namespace kp
