// The quick digit generator of the number texts against the C library's.
#include "platform/NumText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

TEST(ExactDigits, FromTheMantissaAsTheLibraryPrintsThem)
{
    // The fixed seed repeats the same engine numbers in every run.
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> mant(-1, 1);
    std::uniform_int_distribution<int> exp2(-90, 70);
    std::uniform_int_distribution<uint64_t> bits;
    std::vector<long double> values = {0.5L, 1, 0.1L, 2.5L, 9.995L, 100.5L, 123456789.125L, 1e18L, 0.0001L,
                                       -7.25L, std::ldexp(1.0L, 63), std::ldexp(1.0L, -60), 186.5625L, 44.25L};
    for (int i = 0; i < 20000; ++i) {
        // Full 64-bit mantissas as well as short ones.
        long double v = std::ldexp(static_cast<long double>(bits(rng) | (1ull << 63)), exp2(rng) - 63);
        // Odd rounds use all 64 mantissa bits: the forced top bit puts the value between 2^e and
        // 2^(e+1). Even rounds start from a double, with at most 53 bits, and bring in negative
        // values.
        values.push_back(i % 2 ? v : std::ldexp(static_cast<long double>(mant(rng)), exp2(rng)));
    }
    for (long double v : values) {
        std::string a, b;
        int ea = 0, eb = 0;
        kp::ExactDigitsPrinted(v, b, eb);
        // The quick way may decline a value, but not one whose magnitude is from 1e-3 up to 1e18.
        if (!kp::ExactDigitsFast(v, a, ea)) {
            // The magnitudes of listings take the quick way.
            EXPECT_FALSE(std::fabs(v) >= 1e-3L && std::fabs(v) < 1e18L) << static_cast<double>(v);
            continue;
        }
        ASSERT_EQ(a, b) << static_cast<double>(v);
        ASSERT_EQ(ea, eb) << static_cast<double>(v);
        // Fewer digits asked: the same ones first.
        std::string c;
        int ec = 0;
        ASSERT_TRUE(kp::ExactDigitsFast(v, c, ec, 20));
        EXPECT_EQ(ec, eb);
        EXPECT_EQ(c.substr(0, 20), b.substr(0, 20)) << static_cast<double>(v);
        // Asking for 20 digits does not shorten the text. It keeps its 71 characters, and only the
        // first 20 are compared.
        EXPECT_EQ(c.size(), 71u);
    }
    std::string d;
    int e = 0;
    EXPECT_TRUE(kp::ExactDigitsFast(0, d, e));
    EXPECT_EQ(d, std::string(71, '0'));
    EXPECT_FALSE(kp::ExactDigitsFast(std::numeric_limits<long double>::infinity(), d, e));
    EXPECT_FALSE(kp::ExactDigitsFast(std::numeric_limits<long double>::quiet_NaN(), d, e));
    // Far below the range that must succeed: the quick way declines instead of giving inexact
    // digits.
    EXPECT_FALSE(kp::ExactDigitsFast(1e-30L, d, e));
}

} // namespace
