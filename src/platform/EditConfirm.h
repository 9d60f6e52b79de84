// Checks the text of an edit field as a number of one of nine types against
// hard limits, a sign rule and the type's range, and shows the verdict in the
// field's colour: white accepted, red refused, yellow accepted but outside the
// warning band. A refused text leaves the caller's variable as it was.
//
// The decimal separator is '.' (the program's one separator). A text that
// passes the character rules and still cannot be converted (1E4932, a long run
// of digits) raises kp::EConvertError, as every number conversion of the
// program does; the handler guard shows it.
#pragma once
#include <cstdint>
#include <string>

// A control with a text and a background colour (RGB 0xRRGGBB).
class TEditControl {
public:
    virtual ~TEditControl() = default;
    virtual std::string GetText() const = 0;
    virtual void SetColor(uint32_t rgb) = 0;
};

class EditConfirm {
public:
    static constexpr uint32_t clWhite = 0xFFFFFF;
    static constexpr uint32_t clRed = 0xFF0000;
    static constexpr uint32_t clYellow = 0xFFFF00;

    // Type codes.
    enum : uint8_t { tFloat, tInt, tDouble, tLongDouble, tUnsigned, tShort, tUnsignedShort, tUnsignedChar, tChar };
    // Sign rules.
    enum : uint8_t { NotZero, NotNegative, NotPositive, AnySign };

    EditConfirm();

    void SetType(uint8_t type);
    void SetSignRule(uint8_t rule) { SignRule = rule; }
    void SetMin(long double v) { Min = v; }
    void SetMax(long double v) { Max = v; }

    // 1 accepted (value, accepted text and last value set), 0 refused (error text set).
    int CheckString(const std::string& text);
    // CheckString on the control's text; white on 1, red on 0.
    int CheckControl(TEditControl& control);
    // Type int / double / long double, sign rule "not 0" unless zeroAllowed,
    // the limits; yellow when the value lies outside [warnLow, warnHigh].
    int CheckInt(TEditControl& control, int& result, long double min, long double max, int zeroAllowed,
                 long double warnLow, long double warnHigh);
    int CheckDouble(TEditControl& control, double& result, long double min, long double max, int zeroAllowed,
                    long double warnLow, long double warnHigh);
    int CheckLongDouble(TEditControl& control, long double& result, long double min, long double max, int zeroAllowed,
                        long double warnLow, long double warnHigh);
    // Only the number of characters: shortest <= n <= longest.
    int CheckTextLength(TEditControl& control, long double shortest, long double longest);

    // The parsers: 1 with result and accepted text set, 0 with the error text set.
    int StrToLongDouble(const std::string& text, long double& result);
    int StrToInteger(const std::string& text, int& result);
    int StrToUnsigned(const std::string& text, unsigned int& result);

    // --- Fields, in order ---
    uint8_t Type = tLongDouble;
    uint8_t SignRule = AnySign;
    long double Min;
    long double Max;
    union {
        float f;
        int i;
        double d;
        long double ld;
        unsigned int u;
        int16_t s16;
        int8_t s8;
    } Value;
    int Valid = 0;
    std::string AcceptedText;
    std::string ErrorText;
    std::string TypeName;
    long double LastValue = 0;

private:
    bool SignedDigits(const std::string& text, const char* signOnlyError, std::string& t);
    template <class T>
    int CheckNumber(uint8_t type, TEditControl& control, T& result, long double min, long double max, int zeroAllowed,
                    long double warnLow, long double warnHigh);
};
