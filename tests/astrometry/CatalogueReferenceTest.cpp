/*
 * Checks how the bytes of a Tycho star record become position, magnitude and name, and when the
 * loaded band of lines has to move for a star. The first test fills one record by hand and changes
 * its number field between calls.
 */
#include "astrometry/CatalogueReference.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(FormatTychoStar, ValuesAndNames)
{
    unsigned char r[84] = {};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            r[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(8, 1502500000u);     // 150.25 degrees
    put32(12, 1025000000u);    // 102.5 - 90
    r[4] = 0x0C, r[5] = 0xFE;  // -500: magnitude -5.00
    TCatalogueValues v = FormatTychoStar("GSC 949 12", r);
    EXPECT_DOUBLE_EQ(static_cast<double>(v.Ra), 150.25);
    EXPECT_NEAR(static_cast<double>(v.Dec), 12.5, 1e-12);
    EXPECT_DOUBLE_EQ(static_cast<double>(v.Mag), -5.0);
    EXPECT_EQ(v.Band, 0);
    EXPECT_EQ(v.Name, "TGSC 949 12");
    put32(20, 48915u);
    EXPECT_EQ(FormatTychoStar("GSC 949 12", r).Name, "Hipp 48915");
    put32(20, 0x80000000u); // no positive number
    EXPECT_EQ(FormatTychoStar("GSC 949 12", r).Name, "TGSC 949 12");
    EXPECT_EQ(GSCStarName(1234, 56), "GSC 1234 56");
}

TEST(BandTopFor, ReloadsOnlyNearTheEdgesAndCentresTheStar)
{
    const struct {
        long double y;
        int first, area, top;
    } cases[] = {{300, 0, 510, -1},   {15.5, 0, 510, -1},   {15, 0, 510, 0},      {489.9, 0, 510, -1},
                 {490, 0, 510, 235},  {1000, 0, 510, 745},  {1000, 985, 510, 745}, {1110, 900, 225, 998},
                 {100, 200, 460, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(BandTopFor(c.y, c.first, c.area), c.top) << static_cast<double>(c.y) << " " << c.first;
}

} // namespace
