/*
 * Checks how typed text becomes a number of a chosen type or is refused with a reason. A table of
 * texts runs through CheckString, one new checker per row, while the other tests cover limits,
 * sign rules and the checks that read a control and colour it. FakeControl replaces the edit field
 * and keeps the last colour set. The checker holds its type, limits, sign rule and last error
 * between calls, so the order of statements inside a test matters.
 */
#include "platform/EditConfirm.h"

#include "platform/NumText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct FakeControl : TEditControl {
    std::string text;
    uint32_t color = 0;
    std::string GetText() const override { return text; }
    void SetColor(uint32_t rgb) override { color = rgb; }
};

// One row of the table. Either value and accepted or error applies, depending on ok. Positions in
// the error texts count from 1, so the blank in "1 2" is at position 2. The value is a long double
// so that the largest unsigned number and the fractions share one field.
struct ParseCase {
    const char* name;
    uint8_t type;
    const char* text;
    int ok;
    long double value;    // when accepted
    const char* error;    // when refused
    const char* accepted; // accepted text, when accepted (nullptr: not checked)
};

// Expected texts and values are the ones listed for the checker's own edge cases.
const ParseCase ParseCases[] = {
    {"Empty", EditConfirm::tLongDouble, "", 0, 0, " String is empty ", nullptr},
    {"BlanksOnly", EditConfirm::tInt, "   ", 0, 0, " String is empty ", nullptr},
    {"TrimmedInt", EditConfirm::tInt, " 12 ", 1, 12, nullptr, "12"},
    {"InnerBlank", EditConfirm::tInt, "1 2", 0, 0, "no valid char at pos 2", nullptr},
    {"MinusAloneInt", EditConfirm::tInt, "-", 0, 0, "Only a sign ", nullptr},
    {"PlusAloneFloat", EditConfirm::tLongDouble, "+", 0, 0, "Only a sign ", nullptr},
    {"SmallE", EditConfirm::tLongDouble, "1e5", 0, 0, "no valid char at pos 2", nullptr},
    {"LeadingE", EditConfirm::tLongDouble, "E5", 0, 0, " left E is no valid number ", nullptr},
    {"SignE", EditConfirm::tLongDouble, "-E5", 0, 0, " left E is no valid number ", nullptr},
    {"Exponent", EditConfirm::tLongDouble, "1.5E3", 1, 1500, nullptr, "1.5E3"},
    {"NegativeExponent", EditConfirm::tLongDouble, "-2.5E-2", 1, -0.025L, nullptr, "-2.5E-2"},
    {"EmptyExponent", EditConfirm::tLongDouble, "1.5E", 0, 0, " The chars, follow to E are no number ", nullptr},
    {"HugeExponent", EditConfirm::tLongDouble, "1E5000", 0, 0, " The number follows to E is <4932 or >4932", nullptr},
    {"ZeroMantissa", EditConfirm::tLongDouble, "0E5", 1, 0, nullptr, "0"},
    {"TwoSeparators", EditConfirm::tLongDouble, "1.2.3", 0, 0, " more then one DecimalSeparator", nullptr},
    {"SeparatorAlone", EditConfirm::tLongDouble, ".", 1, 0, nullptr, "."},
    {"Comma", EditConfirm::tDouble, "1,5", 0, 0, "no valid char at pos 2", nullptr},
    {"IntMax", EditConfirm::tInt, "2147483647", 1, 2147483647, nullptr, "2147483647"},
    {"IntTooBig", EditConfirm::tInt, "2147483648", 0, 0, " bigger 2147483647 ", nullptr},
    {"IntMinRefused", EditConfirm::tInt, "-2147483648", 0, 0, " smaller -2147483647 ", nullptr},
    {"UnsignedSignAlone", EditConfirm::tUnsigned, "+", 0, 0, " only - or + rest of the string is empty ", nullptr},
    {"UnsignedMinusZero", EditConfirm::tUnsigned, "-0", 1, 0, nullptr, "-0"},
    {"UnsignedNegative", EditConfirm::tUnsigned, "-3", 0, 0, " smaller 0 ", nullptr},
    {"UnsignedMax", EditConfirm::tUnsigned, "4294967295", 1, 4294967295.0L, nullptr, "4294967295"},
    {"ShortRange", EditConfirm::tShort, "40000", 0, 0, " must be >=-32768 and <=32767 ", nullptr},
    {"UCharRange", EditConfirm::tUnsignedChar, "256", 0, 0, " must be >=0 and <=255 ", nullptr},
    {"CharRange", EditConfirm::tChar, "-129", 0, 0, " must be >=-128 and <=127", nullptr},
    {"CharOk", EditConfirm::tChar, "-128", 1, -128, nullptr, "-128"},
};

class EditConfirmParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(EditConfirmParse, AcceptsOrRefusesWithItsReason)
{
    const ParseCase& c = GetParam();
    EditConfirm e;
    e.SetType(c.type);
    // Stops the row on a wrong verdict, because the fields compared below are filled for the
    // expected outcome only.
    ASSERT_EQ(e.CheckString(c.text), c.ok) << e.ErrorText;
    EXPECT_EQ(e.Valid, c.ok);
    if (c.ok) {
        // An exact comparison: "-2.5E-2" has to convert to the very same long double as the
        // literal -0.025L.
        EXPECT_EQ(e.LastValue, c.value);
        if (c.accepted) {
            EXPECT_EQ(e.AcceptedText, c.accepted);
        }
    } else {
        // A refused row must carry an error text, since a string cannot be compared with a null
        // pointer.
        EXPECT_EQ(e.ErrorText, c.error);
    }
}

// The row name becomes part of the test name, so it must be unique and made of letters and digits,
// without blanks or signs.
INSTANTIATE_TEST_SUITE_P(Table, EditConfirmParse, ::testing::ValuesIn(ParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditConfirm, NewObjectDefaults)
{
    EditConfirm e;
    EXPECT_EQ(e.Type, EditConfirm::tLongDouble);
    EXPECT_EQ(e.TypeName, "long double");
    EXPECT_EQ(e.SignRule, EditConfirm::AnySign);
    // Infinite limits mean that a new checker restricts nothing by size. The sign is tested
    // separately because isinf accepts both infinities.
    EXPECT_TRUE(std::isinf(e.Min) && e.Min < 0);
    EXPECT_TRUE(std::isinf(e.Max) && e.Max > 0);
    EXPECT_EQ(e.LastValue, 0);
    EXPECT_EQ(e.ErrorText, "");
    e.SetType(EditConfirm::tUnsignedShort);
    EXPECT_EQ(e.TypeName, "unsigned short int");
}

TEST(EditConfirm, LimitsSignRuleAndLastFailingTestNamesTheError)
{
    EditConfirm e;
    e.SetType(EditConfirm::tUnsignedChar);
    e.SetMax(100);
    // 300 fails the upper limit and the type's range: the range test runs last.
    EXPECT_EQ(e.CheckString("300"), 0);
    EXPECT_EQ(e.ErrorText, " must be >=0 and <=255 ");
    // 150 fits the type's range of 0 to 255, so only the upper limit of 100 is left to name the
    // error.
    EXPECT_EQ(e.CheckString("150"), 0);
    EXPECT_EQ(e.ErrorText, " must be <= 100");
    e.SetMin(-2.5L);
    // Changing the type keeps the limits set before: -3 is a fine double and still fails the
    // minimum of -2.5.
    e.SetType(EditConfirm::tDouble);
    EXPECT_EQ(e.CheckString("-3"), 0);
    EXPECT_EQ(e.ErrorText, " must be >= -2.5");

    // An accepted text leaves the old reason in place.
    EXPECT_EQ(e.CheckString("7"), 1);
    EXPECT_EQ(e.ErrorText, " must be >= -2.5");

    e.SetType(EditConfirm::tInt);
    // The old minimum of -2.5 would refuse the -5 below. With -1000 the sign rule alone decides
    // these cases.
    e.SetMin(-1000);
    e.SetSignRule(EditConfirm::NotNegative);
    EXPECT_EQ(e.CheckString("-1"), 0);
    EXPECT_EQ(e.ErrorText, " must be >=0 ");
    e.SetSignRule(EditConfirm::NotPositive);
    EXPECT_EQ(e.CheckString("1"), 0);
    EXPECT_EQ(e.ErrorText, " must be <=0 ");
    EXPECT_EQ(e.CheckString("-5"), 1);
    EXPECT_EQ(e.Value.i, -5);
}

TEST(EditConfirm, CheckIntColoursAndKeepsTheCallersValueOnRefusal)
{
    EditConfirm e;
    FakeControl c;
    // Carried from row to row: 77 survives the two refused zeros, and 63489 survives the two
    // refusals at the end.
    int v = 77;
    struct Row {
        const char* text;
        int ok;
        int value;
        uint32_t color;
    };
    // Limits 0..65535, zero refused, warning band 50..63488 (the background edit's check).
    const Row rows[] = {
        {"0", 0, 77, EditConfirm::clRed},           {"-0", 0, 77, EditConfirm::clRed},
        {"49", 1, 49, EditConfirm::clYellow},       {"200", 1, 200, EditConfirm::clWhite},
        {"63489", 1, 63489, EditConfirm::clYellow}, {"70000", 0, 63489, EditConfirm::clRed},
        {"abc", 0, 63489, EditConfirm::clRed},
    };
    for (const Row& r : rows) {
        c.text = r.text;
        // The arguments after v are the lower and upper limit, the flag that allows zero, and the
        // ends of the band without warning. 49 and 63489 lie within the limits but just outside 50
        // to 63488, so they are accepted in yellow.
        EXPECT_EQ(e.CheckInt(c, v, 0, 65535, 0, 50, 64000 - 512), r.ok) << r.text;
        EXPECT_EQ(v, r.value) << r.text;
        EXPECT_EQ(c.color, r.color) << r.text;
    }
    // The check switched the checker from its default long double to int, and that stays after the
    // call.
    EXPECT_EQ(e.Type, EditConfirm::tInt);

    double d = 0;
    c.text = "0";
    EXPECT_EQ(e.CheckDouble(c, d, -1, 1, 1, -1, 1), 1); // zero allowed
    long double ld = 0;
    c.text = "2.5";
    // 2.5 is within 0 to 10 but below the band that starts at 3: accepted, with the warning
    // colour.
    EXPECT_EQ(e.CheckLongDouble(c, ld, 0, 10, 0, 3, 10), 1);
    EXPECT_EQ(ld, 2.5L);
    EXPECT_EQ(c.color, EditConfirm::clYellow);
}

TEST(EditConfirm, TextLength)
{
    EditConfirm e;
    FakeControl c;
    c.text = std::string(20, 'x');
    // Both length limits are inclusive: 20 characters pass a maximum of 20, while the empty text
    // misses the minimum of 1.
    EXPECT_EQ(e.CheckTextLength(c, 1, 20), 1);
    EXPECT_EQ(c.color, EditConfirm::clWhite);
    c.text = "";
    EXPECT_EQ(e.CheckTextLength(c, 1, 20), 0);
    EXPECT_EQ(c.color, EditConfirm::clRed);
}

TEST(EditConfirm, UnconvertibleTextRaisesTheConversionError)
{
    EditConfirm e;
    // 1E4932 passes the magnitude test and lies within the 80-bit long double range.
    EXPECT_EQ(e.CheckString("1E4932"), 1);
    // The largest 80-bit long double is about 1.19E4932, so the same exponent with a mantissa of 9
    // is out of range.
    EXPECT_EQ(e.CheckString("9E4932"), 0);
    EXPECT_EQ(e.ErrorText, " The number is > 1E4932 ");
    // A long run of digits passes every character rule and cannot be converted.
    EXPECT_THROW(e.CheckString(std::string(5000, '9')), kp::EConvertError);
}

} // namespace
