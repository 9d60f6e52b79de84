// Folding of right ascension and differences the shorter way round.
// Expected values are hand computations; exact where the value is exact in
// binary, else within 1e-12 degrees (a few ulps of 720 in long double).
#include "files/RightAscension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct RaRow {
    const char* name;
    long double ra, ref;
    long double folded; // FoldRa(ra)
    long double diff;   // RaDiff(ra, ref)
    long double near;   // RaNear(ra, ref)
};

class RaTable : public testing::TestWithParam<RaRow> {};

TEST_P(RaTable, FoldsAndComparesTheShorterWayRound)
{
    const RaRow& r = GetParam();
    EXPECT_NEAR(FoldRa(r.ra), r.folded, 1e-12L);
    EXPECT_GE(FoldRa(r.ra), 0);
    EXPECT_LT(FoldRa(r.ra), 360);
    EXPECT_NEAR(RaDiff(r.ra, r.ref), r.diff, 1e-12L);
    EXPECT_NEAR(RaNear(r.ra, r.ref), r.near, 1e-12L);
}

INSTANTIATE_TEST_SUITE_P(RightAscension, RaTable,
                         testing::Values(
                             // name                        ra        ref     folded   diff    near
                             RaRow{"InsideStaysPut", 150.25L, 150.0L, 150.25L, 0.25L, 150.25L},
                             RaRow{"JustBefore0hBeside0h", 359.5L, 0.5L, 359.5L, -1.0L, -0.5L},
                             RaRow{"JustAfter0hBesideLate", 0.5L, 359.5L, 0.5L, 1.0L, 360.5L},
                             RaRow{"NegativeIsBefore0h", -0.5L, 359.0L, 359.5L, 0.5L, 359.5L},
                             RaRow{"PastATurn", 360.5L, 0.25L, 0.5L, 0.25L, 0.5L},
                             RaRow{"TwoTurnsUp", 719.5L, -0.25L, 359.5L, -0.25L, -0.5L},
                             RaRow{"ExactTurnIs0h", 360.0L, 0.0L, 0.0L, 0.0L, 0.0L},
                             RaRow{"ExactMinusTurnIs0h", -360.0L, 10.0L, 0.0L, -10.0L, 0.0L},
                             // Half a turn away counts as east (+180), never as -180.
                             RaRow{"HalfTurnIsPlus180", 180.0L, 0.0L, 180.0L, 180.0L, 180.0L},
                             RaRow{"HalfTurnBackIsPlus180", 0.0L, 180.0L, 0.0L, 180.0L, 360.0L},
                             RaRow{"BehindByLessThanAHalf", 10.0L, 20.0L, 10.0L, -10.0L, 10.0L}),
                         [](const testing::TestParamInfo<RaRow>& i) { return std::string(i.param.name); });

TEST(RightAscension, TinyNegativeFoldsToZeroNotToAWholeTurn)
{
    const long double tiny = -std::numeric_limits<long double>::denorm_min();
    EXPECT_EQ(FoldRa(tiny), 0);
    EXPECT_EQ(FoldRa(-1e-30L), 0);
}

TEST(RightAscension, ValuesInsideTheRangeComeBackToTheLastBit)
{
    // Fields away from 0 h keep every figure: nothing is recomputed there.
    for (long double ra : {0.0L, 1e-19L, 123.456789012345678L, 359.99999999999L}) {
        EXPECT_EQ(FoldRa(ra), ra);
        EXPECT_EQ(RaNear(ra, ra + 179.9L), ra);
        const long double west = ra - 100.25L;
        EXPECT_EQ(RaDiff(ra, west), ra - west);
    }
}

TEST(RightAscension, NonFiniteValuesPassThrough)
{
    const long double inf = std::numeric_limits<long double>::infinity();
    EXPECT_EQ(FoldRa(inf), inf);
    EXPECT_TRUE(std::isnan(FoldRa(std::nanl(""))));
    EXPECT_EQ(RaNear(inf, 10), inf);
    EXPECT_TRUE(std::isnan(RaNear(std::nanl(""), 10)));
}

} // namespace
