/*
 * Checks the conversions between numbers and text: what the parsers accept, how refusals are
 * worded, and which digits the formatters write. Single cases and a named table fix the known
 * forms. A digest over many generated values then guards the bytes of the fixed, general and
 * exponent forms together. Parsing and writing must give the same result under a locale with a
 * decimal comma.
 */
#include "platform/NumText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <random>

using namespace kp;

TEST(NumText, IntegersAcceptSignAndDigitsOnly)
{
    EXPECT_EQ(StrToInt("42"), 42);
    EXPECT_EQ(StrToInt("  -17"), -17);
    EXPECT_EQ(StrToInt("+8"), 8);
    EXPECT_EQ(StrToInt("-2147483648"), -2147483648LL);
    // Blanks are allowed in front but not behind, so "3 " fails where "  -17" passes. 2147483648
    // is one more than the largest 32-bit signed value.
    for (const char* bad : {"", " ", "12a", "1.5", "0x10", "- 3", "2147483648", "3 "}) {
        EXPECT_THROW(StrToInt(bad), EConvertError) << "'" << bad << "'";
    }
    EXPECT_EQ(StrToIntDef("x", 10), 10);
}

TEST(NumText, RejectedTextIsNamedInTheMessage)
{
    try {
        StrToFloat("abc");
        // Reached only if nothing was thrown; without it a parser that accepts the text would pass
        // unnoticed.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a number");
    }
    try {
        StrToInt("");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'' is not a whole number");
    }
}

TEST(NumText, FloatsUseThePointWhateverTheLocale)
{
    // A German numeric locale, as Qt would set it for such a user, must change nothing.
    const kt::ScopedCommaLocale comma(LC_NUMERIC);
    ASSERT_TRUE(comma.Ok());
    // Unlike StrToInt, a blank at the end is accepted. The values compared here are exact in
    // binary, so plain equality is enough.
    EXPECT_EQ(StrToFloat(" 1.25 "), 1.25L);
    EXPECT_EQ(StrToFloat("-3e2"), -300.0L);
    EXPECT_EQ(StrToFloat(".5"), 0.5L);
    EXPECT_EQ(FloatToStr(1.25L), "1.25");
    EXPECT_EQ(FixedStr(2.5L, 10, 3), "2.500");
    // The C library's strtod takes "nan", "inf" and "0x1p3", so these have to be refused
    // separately. "1,5" would pass if the comma locale had an influence.
    for (const char* bad : {"1,5", "nan", "inf", "0x1p3", "1e", "--1", "1.2.3", ""}) {
        EXPECT_THROW(StrToFloat(bad), EConvertError) << bad;
    }
}

// One row of the table. The name becomes part of the test's name, so it must be unique and consist
// of letters and digits.
struct FormatCase {
    const char* name;
    long double value;
    int precision, digits; // digits < 0: general format
    const char* text;
};

class NumFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(NumFormat, WritesTheClassLibraryForm)
{
    const FormatCase& c = GetParam();
    // A negative digits value selects the general form, where precision alone decides; otherwise
    // both numbers go to FixedStr.
    const std::string t = c.digits < 0 ? FloatToStrF(c.value, TFloatFormat::ffGeneral, c.precision, 0)
                                       : FixedStr(c.value, c.precision, c.digits);
    EXPECT_EQ(t, c.text);
}

// Precision limits the significant digits even in the fixed form: 123.456789012345 at precision 10
// keeps 123.4567890 and is filled with zeros to ten decimals. When the whole part needs more
// digits than that, as 123456 at precision 4, the exponent form 1.235E5 takes over.
INSTANTIATE_TEST_SUITE_P(
    Table, NumFormat,
    testing::Values(
        // General: 15 significant digits, no trailing zeros, exponent outside [1e-5, 1e15).
        FormatCase{"GeneralZero", 0.0L, 15, -1, "0"}, FormatCase{"GeneralInteger", 1000.0L, 15, -1, "1000"},
        FormatCase{"GeneralFraction", 0.1L, 15, -1, "0.1"}, FormatCase{"GeneralNegative", -2.5L, 15, -1, "-2.5"},
        FormatCase{"GeneralSmallestPlain", 0.00001L, 15, -1, "0.00001"},
        FormatCase{"GeneralBelowPlain", 0.000001L, 15, -1, "1E-6"},
        FormatCase{"GeneralSmallButPlain", 0.000123L, 15, -1, "0.000123"},
        FormatCase{"GeneralLarge", 1.5e20L, 15, -1, "1.5E20"},
        FormatCase{"GeneralFifteenDigits", 123456789012345.0L, 15, -1, "123456789012345"},
        FormatCase{"GeneralSixteenDigits", 1234567890123456.0L, 15, -1, "1.23456789012346E15"},
        FormatCase{"GeneralRoundsTo15", 0.171400305556764L, 15, -1, "0.171400305556764"},
        // Fixed(P, D): the examples the header writer relies on.
        FormatCase{"Fixed1000", 1000.0L, 10, 10, "1000.0000000000"},
        FormatCase{"FixedSecondsPerLine", 0.171400305556764L, 14, 14, "0.17140030555676"},
        FormatCase{"FixedRaTenDigits", 123.456789012345L, 10, 10, "123.4567890000"},
        FormatCase{"FixedRoundsAtDigits", 2.345678L, 15, 2, "2.35"},
        FormatCase{"FixedNoDecimals", 2.5L, 15, 0, "3"}, // ties away from zero
        FormatCase{"FixedTieAtDigits", 0.125L, 15, 2, "0.13"},
        FormatCase{"GeneralTieAtPrecision", 0.125L, 2, -1, "0.13"},
        FormatCase{"FixedRoundsUpToOne", 0.9999L, 10, 2, "1.00"}, FormatCase{"FixedTinyToZero", 0.004L, 10, 2, "0.00"},
        FormatCase{"FixedNegative", -0.5L, 10, 4, "-0.5000"},
        FormatCase{"FixedNegativeRoundsToZero", -0.00001L, 10, 2, "0.00"},
        FormatCase{"FixedTooLongForPrecision", 123456.0L, 4, 2, "1.235E5"}),
    [](const testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.name); });

TEST(NumText, TrimAndCase)
{
    EXPECT_EQ(Trim("  a b \t"), "a b");
    // The byte E4 stays as it is: only ASCII letters change case, so text in an 8-bit encoding is
    // not damaged.
    EXPECT_EQ(UpperCase("Width\xE4"), "WIDTH\xE4");
    EXPECT_TRUE(SameText("FOCAL_length", "Focal_Length"));
}

// Every form over many values and widths, as one digest of all texts: taken
// from the digit generation before it worked in place, so that a single byte
// changed anywhere shows.
TEST(NumText, FormsOfManyValuesKeepTheirBytes)
{
    // The seed makes each run draw the same numbers. The standard fixes the engine's sequence but
    // not that of the distributions, so the digest also depends on the library.
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> mant(-1, 1);
    std::uniform_int_distribution<int> exp10(-8, 20), prec(1, 18), dig(0, 18);
    std::uniform_int_distribution<uint64_t> bits;
    uint64_t h = 1469598103934665603ull; // FNV-1a
    auto add = [&h](const std::string& s) {
        // The line end separates the texts: without it "1" then "23" would hash like "12" then
        // "3".
        for (unsigned char c : s + '\n')
            h = (h ^ c) * 1099511628211ull;
    };
    for (int i = 0; i < 40000; ++i) {
        // Each draw in its own statement: the order of draws inside one
        // expression is the compiler's choice.
        const double m = mant(rng);
        const int e = exp10(rng);
        long double v = static_cast<long double>(m) * std::pow(10.0L, e);
        if (i % 3 == 0) {
            const int e3 = exp10(rng);
            const uint64_t b = bits(rng);
            // Setting the top bit gives a full 64-bit mantissa, and the shift by 63 brings it to
            // at least 1 and below 2, times 2^(3 * e3). These values have digits far beyond those
            // of a double.
            v = std::ldexp(static_cast<long double>(b | (1ull << 63)), e3 * 3 - 63);
        }
        if (i % 7 == 0)
            v = std::round(v * 1000) / 1000 + (i % 2 ? 0.0005L : -0.005L); // near ties
        const int p = prec(rng), d = dig(rng);
        add(FixedStr(v, p, d));
        add(FloatToStrF(v, TFloatFormat::ffGeneral, p, 0));
        add(FloatToStrF(v, TFloatFormat::ffExponent, p, d % 5));
    }
    add(FloatToStr(0.0L) + FixedStr(-0.0L, 9, 3) + FixedStr(1e300L, 9, 3) + FixedStr(1e-300L, 9, 3));
    // A mismatch prints the digest found, but not which value changed.
    EXPECT_EQ(h, 9628372233690864261ull) << h;
}
