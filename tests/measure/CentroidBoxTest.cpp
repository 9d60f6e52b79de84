#include "measure/CentroidBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 20 x 12 band with background 100 and one bright 3 x 3 star centred on (7, 5).
std::vector<uint16_t> Band()
{
    std::vector<uint16_t> p(20 * 12, 100);
    for (int r = 4; r <= 6; ++r)
        for (int c = 6; c <= 8; ++c)
            p[r * 20 + c] = 200;
    p[5 * 20 + 7] = 500;
    p[5 * 20 + 8] = 300; // pulls the centroid right: +200 above a 100-step ring
    return p;
}

TEST(CentroidBox, WeightsPixelsAboveTheBackgroundAndAddsTheFirstLine)
{
    const std::vector<uint16_t> p = Band();
    long double X = 0, Y = 0, S = 0;
    ASSERT_EQ(CentroidBox(7, 5, 9, 1000, 100, 20, p.data(), static_cast<int64_t>(p.size()), X, Y, S), 1);
    // Hand sum: seven ring pixels of 100, (8, 5) 200 and the centre 400: S = 1300;
    // the x moment about column 7 is -300 + 200 + 200 = 100.
    EXPECT_NEAR(static_cast<double>(S), 1300.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(X), 7.0 + 100.0 / 1300.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(Y), 1005.0, 1e-12);
}

TEST(CentroidBox, RefusesBoxesPastTheBandAndZeroWeights)
{
    const std::vector<uint16_t> p = Band();
    long double X = -1, Y = -1, S = -1;
    const int64_t n = static_cast<int64_t>(p.size());
    EXPECT_EQ(CentroidBox(18, 5, 9, 0, 100, 20, p.data(), n, X, Y, S), 0); // past the right edge
    EXPECT_EQ(CentroidBox(7, 10, 9, 0, 100, 20, p.data(), n, X, Y, S), 0); // past the last row
    EXPECT_EQ(CentroidBox(14, 5, 5, 0, 100, 20, p.data(), n, X, Y, S), 0); // flat sky: no weight
    EXPECT_EQ(X, -1);
    EXPECT_EQ(S, -1);
    // Near the top-left corner the box is moved in to start at 0.
    EXPECT_EQ(CentroidBox(0, 0, 9, 0, 0, 20, p.data(), n, X, Y, S), 1);
}

} // namespace
