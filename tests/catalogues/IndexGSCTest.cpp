/*
 * Tests the search that turns a window on the sky into the list of GSC regions it touches. The
 * index is a file at a fixed place under the program folder, shared by the tests, so each one
 * writes or deletes it before its first search. SearchTiles fills Tiles, and the tests compare
 * that list with a direct overlap check over the same synthetic regions. The later tests damage
 * records or the file itself, and check the LoadState left behind and the messages shown.
 */
#include "catalogues/IndexGSC.h"

#include "platform/Paths.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"
#include "synthetic/CatalogueFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <set>

namespace {

std::string IndexPath()
{
    return kp::ProgramFile("GSC/index1.dat");
}

// The folder is created first because the file could not be written without it. The whole index is
// replaced, so nothing of an earlier test's regions remains.
void WriteIndex(const std::vector<kf::IndexRegion>& regions)
{
    kp::ForceDirectories(kp::ProgramFile("GSC"));
    kt::WriteFile(IndexPath(), kf::IndexBytes(regions));
}

// Every region whose box overlaps the window (closed bounds), the window across
// RA 0 taken as the same two halves the search uses.
std::set<int> Overlapping(const std::vector<kf::IndexRegion>& regions, long double raMin, long double decMin,
                          long double raMax, long double decMax)
{
    std::set<int> out;
    // Two closed ranges overlap when each one ends no earlier than the other begins. Regions that
    // merely touch the window therefore count too.
    const auto add = [&](long double lo, long double hi) {
        for (const auto& g : regions)
            if (hi >= g.raLow && lo <= g.raHigh && decMax >= g.decLow && decMin <= g.decHigh)
                out.insert(g.region);
    };
    // A minimum above the maximum marks a window across RA 0. The window from 359 to 1 becomes
    // 0.00001 to 1 and 359 to 359.9999, and the set merges a region met by both halves.
    if (raMax >= raMin) {
        add(raMin, raMax);
    } else {
        add(0.00001L, raMax);
        add(raMin, 359.9999L);
    }
    return out;
}

// A set hides repeated regions, so a test that cares about duplicates has to compare its size with
// that of Tiles.
std::set<int> Found(const TIndexGSC& index)
{
    std::set<int> s;
    for (const auto& t : index.Tiles)
        s.insert(t.Region);
    return s;
}

// Bounds in degrees. An raMin greater than raMax is allowed and means that the window crosses RA
// 0.
struct Window {
    const char* name;
    long double raMin, decMin, raMax, decMax;
};

void PrintTo(const Window& w, std::ostream* os)
{
    *os << w.name;
}

class IndexGSCWindows : public ::testing::TestWithParam<Window> {};

// The synthetic index tiles the sky with regions no smaller than the probe
// steps, so the probe search must find exactly the overlapping regions.
TEST_P(IndexGSCWindows, FindsEveryOverlappingRegionOnce)
{
    const auto regions = kf::SyntheticRegions();
    WriteIndex(regions);
    kp::ScopedScriptedDialogs dialogs;
    TIndexGSC index;
    const Window w = GetParam();
    const int n = index.SearchTiles(w.raMin, w.decMin, w.raMax, w.decMax);
    EXPECT_EQ(n, static_cast<int>(index.Tiles.size()));
    EXPECT_EQ(Found(index).size(), index.Tiles.size()) << "a region listed twice";
    EXPECT_EQ(Found(index), Overlapping(regions, w.raMin, w.decMin, w.raMax, w.decMax));
    // Without this check an empty result would pass whenever the expected set was empty as well.
    EXPECT_FALSE(index.Tiles.empty());
    EXPECT_TRUE(dialogs.calls.empty());
}

// The cases gather around the places where a search by steps can slip: both sides of RA 0, the two
// poles, the equator, and a window much wider than a region.
INSTANTIATE_TEST_SUITE_P(
    Windows, IndexGSCWindows,
    ::testing::Values(Window{"Ordinary", 10, 20, 12, 22}, Window{"AcrossRa0", 359, -5, 1, -3},
                      Window{"EastOfRa0Only", 0.1L, 10, 0.5L, 11}, Window{"AcrossRa0NarrowEast", 358, 30, 0.2L, 31},
                      Window{"JustWestOfRa360", 359.7L, 40, 359.95L, 41}, Window{"NorthPole", 0, 89.3L, 359, 90},
                      Window{"SouthPole", 10, -90, 350, -89.5L}, Window{"DecMinJustAbove07", 100, 0.75L, 101, 1.5L},
                      Window{"OnTheEquator", 200, -0.5L, 203, 0.5L}, Window{"Wide", 30, -40, 80, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IndexGSC, RandomWindowsMatchABruteForceOverlap)
{
    const auto regions = kf::SyntheticRegions();
    WriteIndex(regions);
    kp::ScopedScriptedDialogs dialogs;
    TIndexGSC index;
    kf::Random rnd(42);
    for (int i = 0; i < 300; ++i) {
        const long double w = 0.1L + 8 * rnd.Uniform(), h = 0.1L + 6 * rnd.Uniform();
        // The right edge is folded back past 360: 355 + 8 = 363 becomes 3, which is then below
        // raMin and makes this a window across RA 0.
        long double raMin = 360 * rnd.Uniform(), raMax = raMin + w;
        if (raMax >= 360)
            raMax -= 360; // crosses RA 0
        // Scaling by 180 - h leaves room for the height, so the upper edge decMin + h does not
        // pass +90.
        const long double decMin = -90 + (180 - h) * rnd.Uniform();
        // One index object serves all 300 windows, so regions left over from an earlier search
        // would also show up as a mismatch.
        index.SearchTiles(raMin, decMin, raMax, decMin + h);
        ASSERT_EQ(Found(index), Overlapping(regions, raMin, decMin, raMax, decMin + h))
            << "window " << static_cast<double>(raMin) << ".." << static_cast<double>(raMax) << " x "
            << static_cast<double>(decMin) << "+" << static_cast<double>(h);
    }
}

TEST(IndexGSC, SecondSearchHoldsOnlyItsOwnRegions)
{
    WriteIndex(kf::SyntheticRegions());
    kp::ScopedScriptedDialogs dialogs;
    TIndexGSC index;
    index.SearchTiles(10, 20, 12, 22);
    const std::set<int> first = Found(index);
    index.SearchTiles(200, -50, 201, -49);
    // The two windows lie far apart in RA and Dec and share no region, so any number found in both
    // must be left over from the first search.
    for (int r : Found(index))
        EXPECT_EQ(first.count(r), 0u) << r;
}

TEST(IndexGSC, RegionNumbersOutsideTheCatalogueAreNeverListed)
{
    auto regions = kf::SyntheticRegions();
    // Two records claiming the whole sky, with numbers no region file can have.
    regions[0] = {0, 360, -90, 90, 0};
    regions[1] = {0, 360, -90, 90, 9999};
    WriteIndex(regions);
    kp::ScopedScriptedDialogs dialogs;
    TIndexGSC index;
    index.SearchTiles(10, 20, 12, 22);
    // Both boxes contain the window, so overlap alone would list them. It is the region number
    // that has to keep them out.
    EXPECT_EQ(Found(index).count(0), 0u);
    EXPECT_EQ(Found(index).count(9999), 0u);
}

TEST(IndexGSC, RecordsWithoutSkyBoundsAreNeverListed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        kf::IndexRegion record;
    } const cases[] = {
        {"NaN RA", {nan, nan, 20, 22, 0}},
        {"NaN Dec", {10, 12, nan, 22, 0}},
        {"infinite RA", {-inf, inf, 20, 22, 0}},
        {"RA past 360", {-1e30f, 1e30f, 20, 22, 0}},
        {"Dec past the pole", {10, 12, -100, 100, 0}},
    };
    const auto good = kf::SyntheticRegions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto regions = good;
        // The record keeps its valid region number and only its bounds are spoiled, so the number
        // can't be the reason for leaving it out.
        const int region = regions[500].region;
        regions[500] = c.record;
        regions[500].region = static_cast<uint16_t>(region);
        WriteIndex(regions);
        kp::ScopedScriptedDialogs dialogs;
        TIndexGSC index;
        for (const Window& w : {Window{"far away", 200, -50, 201, -49}, Window{"near", 10, 20, 12, 22}}) {
            index.SearchTiles(w.raMin, w.decMin, w.raMax, w.decMax);
            EXPECT_EQ(Found(index).count(region), 0u) << w.name;
            // One bad record must not cost the rest of the index: the good regions are still
            // found.
            EXPECT_FALSE(index.Tiles.empty()) << w.name;
        }
        // Two searches have run by now, yet the message appears once. It counts records from 1, so
        // element 500 is called record 501.
        EXPECT_EQ(dialogs.Messages(),
                  std::vector<std::string>{" The GSC index " + IndexPath() +
                                           " has 1 record(s) whose bounds are no box on the sky (the first is "
                                           "record 501); their regions are never searched "});
    }
}

TEST(IndexGSC, MissingIndexIsReportedAtEverySearch)
{
    kp::DeleteFile(IndexPath());
    kp::ScopedScriptedDialogs dialogs;
    TIndexGSC index;
    const std::string msg = " Could not open File   " + IndexPath() + "   in SearchManyTiles3Mem ";
    EXPECT_EQ(index.SearchTiles(10, 20, 12, 22), 0);
    EXPECT_EQ(index.LoadState, 2);
    // A window across RA 0 tries both halves.
    EXPECT_EQ(index.SearchTiles(359, 20, 1, 22), 0);
    // One message comes from the first search and two from the halves of the second, since each
    // half tries the file again.
    EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{msg, msg, msg}));
}

TEST(IndexGSC, ShortIndexFailsAndIsRetriedNextTime)
{
    std::string bytes = kf::IndexBytes(kf::SyntheticRegions());
    kp::ForceDirectories(kp::ProgramFile("GSC"));
    // A single missing byte is enough for the whole index to be refused, even though nearly all of
    // its records are complete.
    kt::WriteFile(IndexPath(), bytes.substr(0, bytes.size() - 1)); // 171,665 bytes
    kp::ScopedScriptedDialogs dialogs;
    TIndexGSC index;
    EXPECT_EQ(index.SearchTiles(10, 20, 12, 22), 0);
    EXPECT_EQ(index.LoadState, 3);
    EXPECT_EQ(dialogs.Messages(),
              std::vector<std::string>{" Could not read File  " + IndexPath() + " in SearchManyTiles3Mem "});
    // The same object is used again after the file is repaired, so a failed load must not be
    // remembered as final. The message count stays at 1 because the retry succeeds.
    kt::WriteFile(IndexPath(), bytes);
    EXPECT_GT(index.SearchTiles(10, 20, 12, 22), 0);
    EXPECT_EQ(index.LoadState, 4);
    EXPECT_EQ(dialogs.Messages().size(), 1u);
}

} // namespace
