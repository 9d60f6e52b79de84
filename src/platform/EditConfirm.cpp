/*
 * Turns the text of an edit field into a number and decides whether it is acceptable. CheckString
 * picks a parser by Type, runs the limit, sign and range tests on one long double, and stores the
 * number in Value and LastValue only when all of them pass. CheckControl adds the colour, and the
 * typed checks set type, sign rule and limits before calling it. Those settings stay in the
 * object, so a later plain CheckString still works with them.
 */
#include "platform/EditConfirm.h"

#include "platform/NumText.h"

#include <cmath>
#include <limits>

namespace {

// Indexed by the type code, so the order has to follow the enum from tFloat to tChar.
const char* const TypeNames[9] = {
    "float",         "int", "double", "long double", "unsigned int", "short int", "unsigned short int",
    "unsigned char", "char"};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number of a text that passed the character rules:
// a mantissa without digits (".", "-.") is 0; anything it cannot represent raises.
long double ConvertFloat(const std::string& t)
{
    const size_t e = t.find('E');
    const std::string mant = t.substr(0, e);
    bool digits = false;
    for (char c : mant)
        digits = digits || IsDigit(c);
    // Lets a field holding just "." or "-." count as 0 instead of handing the converter a text
    // without digits.
    if (!digits && e == std::string::npos)
        return 0;
    return kp::StrToFloat(t);
}

} // namespace

// Infinite limits refuse no number until SetMin or SetMax narrows them.
EditConfirm::EditConfirm()
    : Min(-std::numeric_limits<long double>::infinity()), Max(std::numeric_limits<long double>::infinity())
{
    Value.ld = 0;
    SetType(tLongDouble);
}

void EditConfirm::SetType(uint8_t type)
{
    Type = type;
    // A code past tChar is kept in Type as well; CheckString then refuses every text with its own
    // error.
    TypeName = type <= tChar ? TypeNames[type] : "unknown type";
}

// The text without its blanks when it is an optional sign and digits only;
// otherwise the error text says why.
bool EditConfirm::SignedDigits(const std::string& text, const char* signOnlyError, std::string& t)
{
    if (text.empty()) {
        ErrorText = " String is empty ";
        return false;
    }
    t = kp::Trim(text);
    if (t.empty()) {
        ErrorText = " String is empty ";
        return false;
    }
    size_t first = 0;
    if (t[0] == '-' || t[0] == '+') {
        first = 1;
        if (t.size() == 1) {
            ErrorText = signOnlyError;
            return false;
        }
    }
    // The position reported counts from 1 in the trimmed text, sign included: "  -1x" gives
    // position 3.
    for (size_t i = first; i < t.size(); ++i) {
        if (!IsDigit(t[i])) {
            ErrorText = "no valid char at pos " + kp::IntToStr(static_cast<int64_t>(i + 1));
            return false;
        }
    }
    return true;
}

int EditConfirm::StrToInteger(const std::string& text, int& result)
{
    std::string t;
    if (!SignedDigits(text, "Only a sign ", t))
        return 0;
    // Range is tested on the long double first, so a digit string such as 3000000000 ends in an
    // error text and never reaches the int conversion.
    const long double f = kp::StrToFloat(t);
    if (f > 2147483647.0L) {
        ErrorText = " bigger 2147483647 ";
        return 0;
    }
    if (f < -2147483647.0L) {
        ErrorText = " smaller -2147483647 ";
        return 0;
    }
    result = kp::StrToInt(t);
    AcceptedText = t;
    return 1;
}

int EditConfirm::StrToUnsigned(const std::string& text, unsigned int& result)
{
    std::string t;
    if (!SignedDigits(text, " only - or + rest of the string is empty ", t))
        return 0;
    const long double f = kp::StrToFloat(t);
    if (f > 4294967295.0L) {
        ErrorText = " bigger 4294967295 ";
        return 0;
    }
    if (f < 0) {
        ErrorText = " smaller 0 ";
        return 0;
    }
    // Goes through 64 bits because values above 2147483647 are valid here but do not fit a signed
    // int.
    result = static_cast<unsigned int>(kp::StrToInt64(t));
    AcceptedText = t;
    return 1;
}

int EditConfirm::StrToLongDouble(const std::string& text, long double& result)
{
    if (text.empty()) {
        ErrorText = " String is empty ";
        return 0;
    }
    const std::string t = kp::Trim(text);
    if (t.empty()) {
        ErrorText = " String is empty ";
        return 0;
    }
    if (t[0] == 'E') {
        ErrorText = " left E is no valid number ";
        return 0;
    }
    size_t first = 0;
    if (t[0] == '-' || t[0] == '+') {
        first = 1;
        if (t.size() == 1) {
            ErrorText = "Only a sign ";
            return 0;
        }
        if (t[1] == 'E') {
            ErrorText = " left E is no valid number ";
            return 0;
        }
    }
    size_t ePos = std::string::npos;
    int separators = 0;
    for (size_t i = first; i < t.size(); ++i) {
        const char c = t[i];
        // Only a capital E starts an exponent. The scan stops there because the rest may carry its
        // own sign, as in "1E-5", and is left to StrToInteger.
        if (c == 'E') {
            ePos = i;
            break;
        }
        if (c == '.')
            ++separators;
        else if (!IsDigit(c)) {
            ErrorText = "no valid char at pos " + kp::IntToStr(static_cast<int64_t>(i + 1));
            return 0;
        }
    }
    if (separators > 1) {
        ErrorText = " more then one DecimalSeparator";
        return 0;
    }
    if (ePos == std::string::npos) {
        result = ConvertFloat(t);
        AcceptedText = t;
        return 1;
    }
    int exponent = 0;
    // This call writes ErrorText and AcceptedText for the exponent alone, so both are set again
    // below for the whole number.
    if (!StrToInteger(t.substr(ePos + 1), exponent)) {
        ErrorText = " The chars, follow to E are no number ";
        return 0;
    }
    if (exponent > 4932 || exponent < -4932) {
        ErrorText = " The number follows to E is <4932 or >4932";
        return 0;
    }
    long double mantissa = 0;
    // The mantissa goes in without its sign, so log10 below gets no negative argument: "-2.5E3"
    // passes "2.5". It holds no E, so the recursion is one level deep.
    if (!StrToLongDouble(t.substr(first, ePos - first), mantissa))
        return 0;
    // Zero has no logarithm and no use for its exponent, so "0E4000" and ".E5" both end here as 0,
    // with "0" as the accepted text.
    if (mantissa == 0) {
        result = 0;
        AcceptedText = "0";
        return 1;
    }
    // The decimal logarithm estimates the size before converting: "50E4931" gives about 1.7 + 4931
    // = 4932.7 and is refused, although its exponent alone passed.
    if (std::log10(mantissa) + exponent > 4932) {
        ErrorText = " The number is > 1E4932 ";
        return 0;
    }
    result = ConvertFloat(t);
    AcceptedText = t;
    return 1;
}

int EditConfirm::CheckString(const std::string& text)
{
    long double v = 0;
    int iv = 0;
    unsigned int uv = 0;
    switch (Type) {
    case tFloat:
    case tDouble:
    case tLongDouble:
        if (!StrToLongDouble(text, v))
            return Valid = 0;
        break;
    case tUnsigned:
        if (!StrToUnsigned(text, uv))
            return Valid = 0;
        v = uv;
        break;
    case tInt:
    case tShort:
    case tUnsignedShort:
    case tUnsignedChar:
    case tChar:
        // The narrow types are parsed as int too, so 70000 for tShort gets through here and is
        // refused by the range test below.
        if (!StrToInteger(text, iv))
            return Valid = 0;
        v = iv;
        break;
    default:
        ErrorText = " unknown type ";
        return Valid = 0;
    }

    // Every test runs; the error text names the last one that failed.
    Valid = 1;
    // ErrorText is overwritten by each failure, so the order of the tests decides the message: a
    // type range violation replaces one about Max, Min or the sign.
    auto fail = [this](const std::string& why) {
        Valid = 0;
        ErrorText = why;
    };
    if (v > Max)
        fail(" must be <= " + kp::FloatToStr(Max));
    if (v < Min)
        fail(" must be >= " + kp::FloatToStr(Min));
    if (SignRule == NotZero && v == 0)
        fail(" must not be 0 ");
    else if (SignRule == NotNegative && v < 0)
        fail(" must be >=0 ");
    else if (SignRule == NotPositive && v > 0)
        fail(" must be <=0 ");
    switch (Type) {
    case tFloat:
        if (v < -3.4E38L || v > 3.4E38L)
            fail(" must be >=-3.4E38 and <=3.4E38 ");
        break;
    case tDouble:
        if (v < -1.7E308L || v > 1.7E308L)
            fail(" must be >=-1.7E308 and <=1.7E308 ");
        break;
    case tUnsigned:
        if (v < 0)
            fail(" must be >=0 ");
        break;
    case tShort:
        if (v < -32768 || v > 32767)
            fail(" must be >=-32768 and <=32767 ");
        break;
    case tUnsignedShort:
        if (v < 0 || v > 65535)
            fail(" must be >=0 and <=65535 ");
        break;
    case tUnsignedChar:
        if (v < 0 || v > 255)
            fail(" must be >=0 and <=255 ");
        break;
    case tChar:
        if (v < -128 || v > 127)
            fail(" must be >=-128 and <=127");
        break;
    default:
        break;
    }
    // Value and LastValue change only past this point, so a refused text leaves the last accepted
    // number in both.
    if (!Valid)
        return 0;

    switch (Type) {
    case tFloat:
        Value.f = static_cast<float>(v);
        break;
    case tInt:
        Value.i = iv;
        break;
    case tDouble:
        Value.d = static_cast<double>(v);
        break;
    case tLongDouble:
        Value.ld = v;
        break;
    case tUnsigned:
        Value.u = uv;
        break;
    case tShort:
    case tUnsignedShort:
        // Signed and unsigned 16-bit types share one member that keeps the bit pattern: 40000 is
        // stored as -25536, while LastValue keeps 40000.
        Value.s16 = static_cast<int16_t>(static_cast<uint16_t>(iv));
        break;
    default:
        // Same for 8 bits: 200 as tUnsignedChar becomes -56 in s8.
        Value.s8 = static_cast<int8_t>(static_cast<uint8_t>(iv));
        break;
    }
    LastValue = v;
    return 1;
}

int EditConfirm::CheckControl(TEditControl& control)
{
    const int ok = CheckString(control.GetText());
    control.SetColor(ok ? clWhite : clRed);
    return ok;
}

// T must agree with the type code, since the range test for that code is what makes the cast of
// LastValue to T fit. The result is written only after acceptance.
template <class T>
int EditConfirm::CheckNumber(uint8_t type, TEditControl& control, T& result, long double min, long double max,
                             int zeroAllowed, long double warnLow, long double warnHigh)
{
    SetType(type);
    SetSignRule(zeroAllowed ? AnySign : NotZero);
    SetMin(min);
    SetMax(max);
    if (!CheckControl(control))
        return 0;
    result = static_cast<T>(LastValue);
    // The band is a hint and not a limit: its ends count as inside, and a value beyond them turns
    // the white field yellow but still returns 1.
    if (warnLow > LastValue || warnHigh < LastValue)
        control.SetColor(clYellow);
    return 1;
}

int EditConfirm::CheckInt(TEditControl& control, int& result, long double min, long double max, int zeroAllowed,
                          long double warnLow, long double warnHigh)
{
    return CheckNumber(tInt, control, result, min, max, zeroAllowed, warnLow, warnHigh);
}

int EditConfirm::CheckDouble(TEditControl& control, double& result, long double min, long double max, int zeroAllowed,
                             long double warnLow, long double warnHigh)
{
    return CheckNumber(tDouble, control, result, min, max, zeroAllowed, warnLow, warnHigh);
}

int EditConfirm::CheckLongDouble(TEditControl& control, long double& result, long double min, long double max,
                                 int zeroAllowed, long double warnLow, long double warnHigh)
{
    return CheckNumber(tLongDouble, control, result, min, max, zeroAllowed, warnLow, warnHigh);
}

// Counts blanks too, as the text is not trimmed, and leaves Valid, ErrorText and the stored number
// alone; the verdict is only the colour and the return value.
int EditConfirm::CheckTextLength(TEditControl& control, long double shortest, long double longest)
{
    const long double n = static_cast<long double>(control.GetText().size());
    const int ok = shortest <= n && n <= longest;
    control.SetColor(ok ? clWhite : clRed);
    return ok;
}
