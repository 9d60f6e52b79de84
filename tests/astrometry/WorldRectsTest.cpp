// Sub-frames of drift scans: the intersection of the images' sky areas, the
// two divisions, the setters' corrections and the pixel rectangles.
#include "astrometry/WorldRects.h"
#include "astrometry/OneStar.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TOneStar Scan(long double width, long double height, long double refX, long double refY, long double ra,
              long double dec, long double secondsPerLine = 0.5L)
{
    TOneStar s;
    s.Init();
    s.SetCameraValues(secondsPerLine, 30, 0.009L, 0.009L, width, height);
    s.SetRefStar(refX, refY, ra, dec);
    return s;
}

// A common rectangle of the given length in lines, starting at RA 100.
TWorldRects CommonOf(long double lines)
{
    TWorldRects w;
    w.RaPerLine = 0.002L;
    w.DegPerPixel = 0.0007L;
    w.Common.RaStart = 100;
    w.Common.RaEnd = 100 + lines * w.RaPerLine;
    w.Common.DecHigh = 20.25L;
    w.Common.DecLow = 19.75L;
    w.Common.Lines = lines;
    w.Common.Columns = 0.5L / w.DegPerPixel;
    return w;
}

std::vector<long double> Starts(const TWorldRects& w)
{
    std::vector<long double> out;
    for (int i = 0; i < w.GetCount(); ++i)
        out.push_back(std::round((w.Rects[i].RaStart - w.Common.RaStart) / w.RaPerLine * 1000) / 1000);
    return out;
}

} // namespace

TEST(WorldRects, StartsWithItsInitialValues)
{
    TWorldRects w;
    EXPECT_EQ(w.Rects.size(), 10u);
    EXPECT_EQ(w.Capacity, 10);
    EXPECT_EQ(w.MaxHeight, 600);
    EXPECT_EQ(w.Ramping, 510);
    EXPECT_EQ(w.OverLap, 0);
    EXPECT_EQ(w.Common.RaStart, -2000);
    EXPECT_EQ(w.Common.RaEnd, 1e9L);
    EXPECT_EQ(w.Common.DecHigh, 1e9L);
    EXPECT_EQ(w.Common.DecLow, -2000);
    EXPECT_EQ(w.GetCount(), 0);
}

TEST(WorldRects, TheTwoDivisionsOfTheWorkedExample)
{
    // Lines 2510, ramp 510, height 600, overlap 100: ceil(1900 / 500) = 4
    // frames of 1900 / 4 + 100 = 575 lines, or trunc(3.8) = 3 of 600.
    struct Case {
        const char* name;
        bool equal;
        long double height;
        std::vector<long double> starts;
    } const cases[] = {
        {"SliceEqual", true, 575, {510, 985, 1460, 1935}},
        {"SliceMaxHeight", false, 600, {510, 1010, 1510}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ScopedScriptedDialogs dlg;
        TWorldRects w = CommonOf(2510);
        w.SetOverLap(100);
        ASSERT_EQ(c.equal ? w.SliceEqual() : w.SliceMaxHeight(), 1);
        EXPECT_EQ(w.SubHeight, c.height);
        EXPECT_EQ(Starts(w), c.starts);
        const TWorldRect& r = w.Rects[1];
        EXPECT_NEAR(static_cast<double>(r.RaEnd - r.RaStart), static_cast<double>(c.height * w.RaPerLine), 1e-15);
        EXPECT_EQ(r.RaExtent, std::fabs(r.RaStart - r.RaEnd));
        EXPECT_EQ(r.DecHigh, w.Common.DecHigh);
        EXPECT_EQ(r.Columns, w.Common.Columns);
        EXPECT_TRUE(dlg.calls.empty());
    }
}

TEST(WorldRects, DivisionsThatCannotBeMade)
{
    kp::ScopedScriptedDialogs dlg;
    TWorldRects w = CommonOf(400); // shorter than the ramp of 510
    w.Count = 3;
    EXPECT_EQ(w.SliceEqual(), -1);
    EXPECT_EQ(dlg.Messages(), std::vector<std::string>{" Ramping > MaxHeight "});
    EXPECT_EQ(w.GetCount(), 0);

    // After the ramp no longer than the overlap: no frame, nothing divided by 0.
    dlg.Reset();
    w = CommonOf(560);
    w.OverLap = 100;
    for (bool equal : {true, false}) {
        w.Count = 3;
        EXPECT_EQ(equal ? w.SliceEqual() : w.SliceMaxHeight(), 1);
        EXPECT_EQ(w.GetCount(), 0);
    }
    // A height below one line: the overlap goes, and still nothing is divided by 0.
    w = CommonOf(2510);
    w.MaxHeight = 0;
    w.OverLap = 5;
    EXPECT_EQ(w.SliceEqual(), 1);
    EXPECT_EQ(w.OverLap, 0);
    EXPECT_EQ(w.GetCount(), 0);
    EXPECT_TRUE(dlg.calls.empty());

    // Far more frames than any strip has lines: refused as no memory.
    w = CommonOf(1e12L);
    w.MaxHeight = 2;
    w.Ramping = 0;
    EXPECT_EQ(w.SliceMaxHeight(), -2);
    EXPECT_EQ(dlg.Messages(),
              std::vector<std::string>{" Can not allocate memory in TWorldRects in world, try higher sub frames "});
    EXPECT_EQ(w.GetCount(), 0);
    EXPECT_EQ(w.Capacity, 0);
    w = CommonOf(2510); // and the next division allocates again
    w.Capacity = 0;
    w.Rects.clear();
    EXPECT_EQ(w.SliceEqual(), 1);
    EXPECT_EQ(w.Rects.size(), 4u);
}

TEST(WorldRects, OverlapNotBelowTheHeightIsDropped)
{
    TWorldRects w = CommonOf(2510);
    w.MaxHeight = 100;
    w.OverLap = 99.5L; // MaxHeight - OverLap < 1
    ASSERT_EQ(w.SliceEqual(), 1);
    EXPECT_EQ(w.OverLap, 0);
    EXPECT_EQ(w.GetCount(), 20);
    EXPECT_EQ(w.SubHeight, 100);
}

TEST(WorldRects, ManyFramesGrowTheArrayAndFewReuseIt)
{
    TWorldRects w = CommonOf(20510);
    ASSERT_EQ(w.SliceEqual(), 1); // 20000 / 600 -> 34 frames
    EXPECT_EQ(w.GetCount(), 34);
    EXPECT_EQ(w.Capacity, 34);
    EXPECT_EQ(w.Rects.size(), 34u);
    EXPECT_NEAR(static_cast<double>(w.Rects[33].RaEnd), static_cast<double>(w.Common.RaStart + 20510 * w.RaPerLine),
                1e-9);

    w.Common.Lines = 2510;
    ASSERT_EQ(w.SliceEqual(), 1);
    EXPECT_EQ(w.GetCount(), 4);
    EXPECT_EQ(w.Capacity, 34);
}

TEST(WorldRects, SettersCorrectTheOverlap)
{
    kp::ScopedScriptedDialogs dlg;
    TWorldRects w;
    w.SetOverLap(600); // MaxHeight 600
    EXPECT_EQ(w.OverLap, 60);
    w.SetOverLap(100);
    EXPECT_EQ(w.OverLap, 100);
    // The current height is above the overlap: a lower new height is taken as it is.
    w.SetMaxHeight(50);
    EXPECT_EQ(w.MaxHeight, 50);
    EXPECT_EQ(w.OverLap, 100);
    // Now it is not: the overlap becomes a tenth of the new height.
    w.SetMaxHeight(300);
    EXPECT_EQ(w.MaxHeight, 300);
    EXPECT_EQ(w.OverLap, 30);
    w.SetRamping(20);
    EXPECT_EQ(w.Ramping, 20);
    EXPECT_EQ(dlg.Messages(), (std::vector<std::string>{" OverLap must be < MaxHeight , is set to:60",
                                                        " MaxHeight must be > OverLap , OverLap is set to:30"}));
    // A height of 0 leaves no overlap.
    w.MaxHeight = 0;
    w.SetOverLap(5);
    EXPECT_EQ(w.OverLap, 0);
}

TEST(WorldRects, AHeightEqualToTheOverlapIsNotAboveIt)
{
    kp::ScopedScriptedDialogs dlg;
    TWorldRects w;
    w.SetOverLap(30); // MaxHeight 600
    w.SetMaxHeight(30);
    ASSERT_EQ(w.MaxHeight, w.OverLap);
    ASSERT_TRUE(dlg.Messages().empty());
    // The height is not above the overlap: the new height is taken and the
    // overlap corrected to a tenth of it.
    w.SetMaxHeight(200);
    EXPECT_EQ(w.MaxHeight, 200);
    EXPECT_EQ(w.OverLap, 20);
    EXPECT_EQ(dlg.Messages(), (std::vector<std::string>{" MaxHeight must be > OverLap , OverLap is set to:20"}));
}

TEST(WorldRects, CommonAreaOfTwoScansAndTheirPixelRectangles)
{
    kp::ScopedScriptedDialogs dlg;
    // The same strip on two nights, 25 years apart: B starts about 60 lines
    // earlier in RA and reaches about 30 columns further north. Their lines
    // follow the parallels of their dates; the sub-frames are the same J2000 sky.
    const TOneStar a = Scan(765, 6000, 382.5L, 3000, 100, 20);
    const TOneStar b = Scan(765, 7000, 400, 3300, 100.5L, 20.01L);
    const TEquatorOfDate dateA(2451545.0), dateB(2460727.5);
    TWorldRects w;
    w.SetOverLap(100);
    ASSERT_EQ(w.RectFromOneStar(0, 0, 765, 6000, a, dateA), 1);
    ASSERT_EQ(w.RectFromOneStar(0, 0, 765, 7000, b, dateB), 1);
    EXPECT_EQ(w.RaPerLine, b.RaPerLine);
    EXPECT_EQ(w.DegPerPixel, b.PixelScale);
    long double raA = 0, decA = 0;
    CataloguePixelToSky(a, dateA, 1, 2, raA, decA);
    EXPECT_EQ(w.Common.RaStart, raA);  // A starts later
    EXPECT_EQ(w.Common.DecHigh, decA); // and reaches less far north
    EXPECT_NEAR(static_cast<double>(w.Common.Lines), static_cast<double>(w.Common.RaExtent / w.RaPerLine), 1e-9);

    ASSERT_EQ(w.SliceEqual(), 1);
    ASSERT_GT(w.GetCount(), 3);
    for (int k = 0; k < w.GetCount(); ++k) {
        SCOPED_TRACE(k);
        TPixelRect ra, rb;
        ASSERT_EQ(w.PixelRect(k, ra, a, dateA), 1);
        ASSERT_EQ(w.PixelRect(k, rb, b, dateB), 1);
        // One size in both images; each placed at the same sky position.
        EXPECT_EQ(ra.Right - ra.Left, rb.Right - rb.Left);
        EXPECT_EQ(ra.Bottom - ra.Top, rb.Bottom - rb.Top);
        EXPECT_EQ(ra.Bottom - ra.Top, static_cast<int>(w.SubHeight));
        long double r1 = 0, d1 = 0, r2 = 0, d2 = 0;
        CataloguePixelToSky(a, dateA, ra.Left, ra.Top, r1, d1);
        CataloguePixelToSky(b, dateB, rb.Left, rb.Top, r2, d2);
        EXPECT_NEAR(static_cast<double>(r1), static_cast<double>(r2), 1.01 * static_cast<double>(w.RaPerLine));
        EXPECT_NEAR(static_cast<double>(d1), static_cast<double>(d2), 1.01 * static_cast<double>(w.DegPerPixel));
        EXPECT_GE(ra.Left, 0);
        EXPECT_LE(rb.Bottom, 7000);
    }
    TPixelRect untouched{1, 2, 3, 4};
    EXPECT_EQ(w.PixelRect(w.GetCount(), untouched, a, TEquatorOfDate()), -1);
    EXPECT_EQ(w.PixelRect(-1, untouched, a, TEquatorOfDate()), -1);
    EXPECT_EQ(untouched.Left, 1);
    EXPECT_TRUE(dlg.calls.empty());
}

TEST(WorldRects, ImagesThatGiveNoCommonArea)
{
    struct Case {
        const char* name;
        TOneStar second;
    };
    TOneStar noModel;
    noModel.Init();
    noModel.SetCameraValues(0.5L, 30, 0.009L, 0.009L, 765, 6000);
    const Case cases[] = {
        {"RA ranges apart", Scan(765, 6000, 382.5L, 3000, 120, 20)},
        {"declinations apart", Scan(765, 6000, 382.5L, 3000, 100, 21)},
        {"no model", noModel},
        {"no drift scan", Scan(765, 510, 382.5L, 255, 100, 20, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWorldRects w;
        ASSERT_EQ(w.RectFromOneStar(0, 0, 765, 6000, Scan(765, 6000, 382.5L, 3000, 100, 20), TEquatorOfDate()), 1);
        EXPECT_EQ(w.RectFromOneStar(0, 0, 765, c.second.Height, c.second, TEquatorOfDate()), 0);
        EXPECT_EQ(w.Valid, 0);
    }
}

TEST(WorldRects, ScansAcrossZeroHoursMeet)
{
    // A's model runs from 359.5 past 360; B's model calls the same sky 0.x.
    const TOneStar a = Scan(765, 6000, 382.5L, 0, 359.5L, 20);
    const TOneStar b = Scan(765, 6000, 382.5L, 0, 359.9L - 360, 20);
    TWorldRects w;
    w.SetRamping(100);
    ASSERT_EQ(w.RectFromOneStar(0, 0, 765, 6000, a, TEquatorOfDate()), 1);
    ASSERT_EQ(w.RectFromOneStar(0, 0, 765, 6000, b, TEquatorOfDate()), 1);
    EXPECT_NEAR(static_cast<double>(w.Common.RaStart), 359.9, 0.01);
    ASSERT_EQ(w.SliceEqual(), 1);
    for (int k = 0; k < w.GetCount(); ++k) {
        TPixelRect ra, rb;
        ASSERT_EQ(w.PixelRect(k, ra, a, TEquatorOfDate()), 1);
        ASSERT_EQ(w.PixelRect(k, rb, b, TEquatorOfDate()), 1);
        // 0.4 degrees of RA is 0.4 / RaPerLine lines.
        EXPECT_NEAR(ra.Top - rb.Top, 0.4 / static_cast<double>(w.RaPerLine), 1.0) << k;
        EXPECT_GE(rb.Top, 0);
    }
}

TEST(WorldRects, PlateModelStepsFromTwoPixels)
{
    TOneStar s = Scan(765, 6000, 382.5L, 3000, 100, 20);
    const long double k = 0.009L / 762;
    s.SetPlateSolution(k, 0, 0, 0, k, 0, 100, 20, 1, 1);
    TWorldRects w;
    ASSERT_EQ(w.RectFromOneStar(0, 0, 765, 6000, s, TEquatorOfDate()), 1);
    long double ra0 = 0, dec0 = 0, ra1 = 0, dec1 = 0;
    s.PixelToSky(0, 0, ra0, dec0);
    s.PixelToSky(100, 100, ra1, dec1);
    EXPECT_EQ(w.DegPerPixel, std::fabs(dec0 - dec1) * 0.01L);
    EXPECT_EQ(w.RaPerLine, std::fabs(ra0 - ra1) * 0.01L);
}
