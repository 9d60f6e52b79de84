#include "FrameTestSupport.h"

#include "astrometry/Foto.h"
#include "astrometry/OneStar.h"
#include "astrometry/ReportRows.h"
#include "astrometry/ResultListings.h"
#include "astrometry/StandardCoordinates.h"
#include "astrometry/forms/FormAstrometrie.h"
#include "files/Palette.h"
#include "frame/FormBildausschnitt.h"
#include "frame/ImageView.h"
#include "frame/MarkLogic.h"
#include "measure/MesureStars.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pixels = std::set<std::pair<int, int>>; // (column, row)

// The pixels of a buffer that hold index v.
Pixels WithIndex(const std::vector<uint8_t>& buf, int w, uint8_t v)
{
    Pixels p;
    for (size_t i = 0; i < buf.size(); ++i)
        if (buf[i] == v)
            p.insert({static_cast<int>(i) % w, static_cast<int>(i) / w});
    return p;
}

// The arms 2 .. size away from (x, r) on both axes.
Pixels CrossPixels(int x, int r, int size)
{
    Pixels p;
    for (int k = 2; k <= size; ++k) {
        p.insert({x + k, r});
        p.insert({x - k, r});
        p.insert({x, r + k});
        p.insert({x, r - k});
    }
    return p;
}

// The border of the square (x +- s, r +- s) without the middle of each side.
Pixels BoxPixels(int x, int r, int s)
{
    Pixels p;
    for (int k = -s; k <= s; ++k) {
        p.insert({x + k, r - s});
        p.insert({x + k, r + s});
        p.insert({x - s, r + k});
        p.insert({x + s, r + k});
    }
    for (auto gap : {std::pair{x, r - s}, {x + s, r}, {x, r + s}, {x - s, r}})
        p.erase(gap);
    return p;
}

Pixels Clipped(const Pixels& in, int w, int h)
{
    Pixels p;
    for (auto [x, y] : in)
        if (x >= 0 && x < w && y >= 0 && y < h)
            p.insert({x, y});
    return p;
}

TEST(MarkGeometry, CrossAndBoxCoverTheirPixelsOnlyAndAreCutAtTheEdges)
{
    const int w = 40, h = 30;
    struct Case {
        const char* name;
        bool box;
        int x, r, size;
    };
    const Case cases[] = {
        {"cross 15", false, 20, 15, 15}, {"cross 4", false, 10, 10, 4},    {"box 4", true, 20, 15, 4},
        {"box 1", true, 5, 5, 1},        {"cross at the edge", false, 1, 29, 15}, {"box past the corner", true, 38, 1, 6},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buf(static_cast<size_t>(w * h), 7);
        TIndexCanvas canvas{buf.data(), w, w, h, 250};
        if (c.box)
            DrawBoxOn(canvas, c.x, c.r, c.size);
        else
            DrawCrossOn(canvas, c.x, c.r, c.size);
        const Pixels want = Clipped(c.box ? BoxPixels(c.x, c.r, c.size) : CrossPixels(c.x, c.r, c.size), w, h);
        EXPECT_EQ(WithIndex(buf, w, 250), want) << c.name;
        EXPECT_EQ(WithIndex(buf, w, 7).size() + want.size(), buf.size()) << c.name;
    }
    // A size-15 cross: 14 pixels an arm, the centre and its axis neighbours free.
    EXPECT_EQ(CrossPixels(20, 15, 15).size(), 4u * 14u);
}

TEST(MarkGeometry, ColoursSizesAndRounding)
{
    const TPalette pal = DefaultPalette();
    EXPECT_EQ(MarkIndex(255, pal.data()), 250);      // red
    EXPECT_EQ(MarkIndex(0x8000, pal.data()), 251);   // dark green, which the grey ramp must not swallow
    EXPECT_EQ(MarkIndex(0xFF0000, pal.data()), 252); // blue
    const std::pair<long double, int> sizes[] = {{12.3L, 11}, {22, 4}, {30, 4}, {0, 24}, {-200, 100},
                                                 {std::numeric_limits<long double>::quiet_NaN(), 4},
                                                 {-std::numeric_limits<long double>::infinity(), 100}};
    for (auto [mag, size] : sizes)
        EXPECT_EQ(MarkSize(mag), size) << static_cast<double>(mag);
}

// A window on a 200 x 1000 image showing lines 300..759, with a plate
// solution of its own Foto over eight reference stars and some objects.
struct MarkedWindow {
    static constexpr int W = 200, H = 1000, First = 300;
    static constexpr long double RA0 = 186, Dec0 = 44, F = 1000; // mm
    kt::TempDir dir;
    ft::FrameFixture f;
    TFormBildausschnitt* w = nullptr;

    struct Star {
        long double x, y, mag;
    };
    // Reference stars; the last one lies above the shown band.
    const std::vector<Star> refs = {{20.3L, 320.2L, 12.3L}, {180.4L, 330.1L, 10}, {30.2L, 700.4L, 14},
                                    {170.1L, 720.3L, 9},    {100.2L, 400.2L, 11}, {60.4L, 600.1L, 13},
                                    {140.3L, 550.4L, 12},   {90.1L, 100.2L, 12}};
    // Objects: mid-band, on a half column, just past one, on the band's last line.
    const std::vector<std::pair<long double, long double>> objects = {
        {120.4L, 500.6L}, {60.5L, 450}, {140.51L, 450}, {50, First + 460}};

    MarkedWindow()
    {
        const std::string path = dir.file("img.st7");
        ft::WriteSbig(path, W, H, [](int, int) { return uint16_t(0); });
        f.Open({path});
        w = f.Windows().at(0);
        w->GotoLine(First);
    }

    void Solve()
    {
        TFoto& foto = *w->Foto;
        foto.SetPlateParameters(0.009L, 0.009L, 0, 0, RA0, Dec0, W, H);
        foto.ClearAll();
        for (size_t i = 0; i < refs.size(); ++i) {
            long double xMm, yMm, ra, dec;
            foto.PixelToMm(refs[i].x, refs[i].y, xMm, yMm);
            ASSERT_TRUE(Stdequ(RA0, Dec0, xMm / F, yMm / F, ra, dec));
            foto.AddStar(1, "ref " + std::to_string(i), refs[i].x, refs[i].y, ra, dec, 2000, 1, 1, 0, refs[i].mag, 1);
        }
        for (size_t i = 0; i < objects.size(); ++i)
            foto.AddStar(0, "obj " + std::to_string(i), objects[i].first, objects[i].second, 0, 0, 2000, 1, 1, 0, 0, 0);
        foto.AddCenter();
        ASSERT_EQ(foto.CalculateLinearPlateConstants(), 1);
        ASSERT_EQ(foto.CalculatePositions(), 1);
        AssignResultsToStringListResults(foto);
        // The camera the header does not know.
        w->OneStar->SetCameraValues(0, F / 25.4L, 0.009L, 0.009L, W, H);
        AssignToOneStar(foto, *w->OneStar);
        w->OneStar->RefValid = 1;
        w->OneStar->UpdateCorners();
    }

    void Trigger(const char* name)
    {
        QAction* a = w->findChild<QAction*>(name);
        ASSERT_TRUE(a) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }

    std::vector<uint8_t> Picture() const
    {
        const QImage& p = w->DisplayBitmap;
        std::vector<uint8_t> buf;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                buf.push_back(static_cast<uint8_t>(p.pixelIndex(x, y)));
        return buf;
    }
};

TEST(StarMarks, CrossesAtTheFoundPlacesBoxesWhereTheModelPutsTheStarsAndNothingAfterTheNextRendering)
{
    MarkedWindow m;
    TFormBildausschnitt* w = m.w;
    const int pw = w->DisplayBitmap.width(), ph = w->DisplayBitmap.height();
    ASSERT_EQ(w->Bild->FirstLine, MarkedWindow::First);
    ASSERT_EQ(pw, MarkedWindow::W);
    ASSERT_EQ(ph, 460);
    EXPECT_EQ(w->findChild<QAction*>("MarkReferenceStarsatfoundposition1")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_M));

    // No model and no solution yet: nothing to mark.
    m.Trigger("MarkPosReferenceStarsshouldbe1");
    m.Trigger("MarkReferenceStarsatfoundposition1");
    for (uint8_t v : m.Picture())
        ASSERT_LT(v, 250);

    m.Solve();
    m.w->CheckBox1->setChecked(true); // the magnifier gives way to the marks
    m.Trigger("MarkReferenceStarsatfoundposition1");
    const int first = MarkedWindow::First;
    // Objects by name: 60.5 marks column 60, 140.51 column 141; one on the
    // last line of the band (one past the picture) still shows its upper arm;
    // "Center" stands for the plate centre.
    const std::map<std::string, std::pair<int, int>> objectAt = {
        {"obj 0", {120, 501}}, {"obj 1", {60, 450}}, {"obj 2", {141, 450}}, {"obj 3", {50, first + 460}},
        {"Center", {100, 500}}};
    Pixels red, green;
    for (const TOutputEntry& e : w->Foto->Stars->OutputList) {
        const TAStarOutput& s = *e.Star;
        if (s.Kind != 0 && s.YP < first)
            continue; // above the band
        const auto [x, y] = s.Kind != 0 ? std::pair{static_cast<int>(std::lround(s.XP)), static_cast<int>(std::lround(s.YP))}
                                        : objectAt.at(e.Name);
        const Pixels c = CrossPixels(x, y - first, MarkSize(s.MagCalc));
        (s.Kind != 0 ? red : green).insert(c.begin(), c.end());
    }
    std::vector<uint8_t> pic = m.Picture();
    // Objects come after the reference stars: where arms cross, theirs is on top.
    const Pixels greenShown = Clipped(green, pw, ph);
    Pixels redShown;
    for (auto p : Clipped(red, pw, ph))
        if (!greenShown.count(p))
            redShown.insert(p);
    EXPECT_EQ(WithIndex(pic, pw, 250), redShown);
    EXPECT_EQ(WithIndex(pic, pw, 251), greenShown);
    EXPECT_TRUE(greenShown.count({50, 459}) == 0 && greenShown.count({50, 458}) == 1);

    // The picture control shows the marks in the palette's red.
    const QImage shown = w->Image1->grab().toImage();
    const auto [rx, ry] = *WithIndex(pic, pw, 250).begin();
    EXPECT_EQ(shown.pixel(rx, ry) & 0xFFFFFF, MarkColours[0] & 0xFFFFFF);

    // Boxes where the sky positions fall by the window's model: the found places.
    m.Trigger("MarkPosReferenceStarsshouldbe1");
    pic = m.Picture();
    Pixels blue;
    for (const MarkedWindow::Star& s : m.refs)
        if (s.y >= first) {
            const Pixels b = BoxPixels(static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)) - first,
                                       MarkSize(s.mag));
            blue.insert(b.begin(), b.end());
        }
    EXPECT_EQ(WithIndex(pic, pw, 252), Clipped(blue, pw, ph));

    // The next rendering of the band takes every mark away.
    w->BitBtn1Click();
    for (uint8_t v : m.Picture())
        ASSERT_LT(v, 250);
}

} // namespace

namespace {

// One window on a dark 40 x 30 image.
struct PlateWindow {
    kt::TempDir dir;
    ft::FrameFixture f;
    TFormBildausschnitt* w = nullptr;
    PlateWindow()
    {
        const std::string path = dir.file("img.st7");
        ft::WriteSbig(path, 40, 30, [](int, int) { return uint16_t(0); });
        f.Open({path});
        w = f.Windows().at(0);
    }
};

TEST(TestPlateCommands, HiddenItemsSolveListAndReportTheirPlatesOnce)
{
    PlateWindow t;
    ft::FrameFixture& f = t.f;
    TFormBildausschnitt* w = t.w;
    f.dialogs.Reset();
    TFormAstrometrie* results = f.frame->FormAstrometrie;
    ASSERT_TRUE(results);

    auto trigger = [&](const char* name) {
        QAction* a = w->findChild<QAction*>(name);
        ASSERT_TRUE(a) << name;
        // Qt counts a hidden item as disabled; it still runs when triggered.
        EXPECT_FALSE(a->isVisible()) << name;
        a->trigger();
    };
    trigger("CalculateTestValuesCCD1");
    EXPECT_EQ(w->LoadSetRefPending, 0);
    ASSERT_EQ(f.frame->ReportList.size(), 1u);
    const TAStarOutputReport& row = *f.frame->ReportList[0];
    EXPECT_EQ(row.ObjectName, "GSC 1032 634");
    EXPECT_EQ(row.ImageFile, w->Bild->FileInfo.GetFileName());
    EXPECT_NEAR(static_cast<double>(row.RA), 278.9474921, 5e-8);
    EXPECT_NEAR(static_cast<double>(row.Dec), 12.4812075, 5e-8);
    EXPECT_TRUE(results->isVisible());
    EXPECT_EQ(results->windowTitle().toStdString(), "Astrometrie , File :" + w->Bild->FileInfo.GetFileName());
    const std::vector<std::string> lines = results->Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("GSC 1032 634") != std::string::npos; }));
    const size_t messages = f.dialogs.Messages().size();

    // Again: the same row, left alone.
    trigger("CalculateTestValuesCCD1");
    ASSERT_EQ(f.frame->ReportList.size(), 1u);
    EXPECT_EQ(f.frame->ReportList[0]->RA, row.RA);
    EXPECT_EQ(f.dialogs.Messages().size(), messages);

    // The photographic plate replaces the drift scan's stars and adds its object.
    trigger("CalculateTestValues1");
    ASSERT_EQ(f.frame->ReportList.size(), 2u);
    EXPECT_EQ(f.frame->ReportList[1]->ObjectName, "Melquazon ");
    EXPECT_NEAR(static_cast<double>(f.frame->ReportList[1]->RA), 186.0773759, 5e-8);
    EXPECT_NEAR(static_cast<double>(f.frame->ReportList[1]->Dec), 43.6545483, 5e-8);
}

TEST(TestPlateCommands, LeaveTheWindowsPlateAsItWas)
{
    PlateWindow t;
    ft::FrameFixture& f = t.f;
    TFormBildausschnitt* w = t.w;
    TFoto& plate = *w->Foto;
    // The window's own drift scan: four stars and an object, a tangent point of its own.
    plate.ClearAll();
    plate.SetPlateParameters(0.009L, 0.009L, 0, 1, 278.41L, 12.51L, 765, 2000);
    plate.AddStar(1, "GSC 1032 1359", 740.51154L, 602.70761L, 278.11719L, 12.28031L, 2000, 1, 1.1L, 1100, 11.1L, 1);
    plate.AddStar(1, "GSC 1032 481", 137.22584L, 759.10868L, 278.22859L, 12.69374L, 2000, 1, 1.1L, 2100, 10.1L, 1);
    plate.AddStar(1, "GSC 1032 701", 208.90646L, 1087.231139L, 278.45968L, 12.64464L, 2000, 1, 1.1L, 4100, 9.1L, 1);
    plate.AddStar(1, "GSC 1032 693", 207.47759L, 1533.21904L, 278.77363L, 12.64575L, 2000, 1, 1.1L, 16100, 7.1L, 1);
    plate.AddStar(0, "obj", 448.70413L, 1781.19505L, 0, 0, 0, 0, 0, 4000, 0, 0);
    plate.FitOrder = 1;
    struct Solution {
        long double meanError, ra, dec, zeroPoint;
    };
    const auto solve = [&] {
        EXPECT_EQ(plate.CalculatePositions(), 1);
        const TAStarOutput* o = nullptr;
        for (const TOutputEntry& e : plate.Stars->OutputList)
            if (e.Name == "obj")
                o = e.Star.get();
        EXPECT_TRUE(o);
        return o ? Solution{plate.MeanError, o->RA, o->Dec, w->MesureStars->ZeroPoint} : Solution{};
    };
    const Solution before = solve();

    for (const char* item : {"CalculateTestValues1", "CalculateTestValuesCCD1"})
        w->findChild<QAction*>(item)->trigger();
    EXPECT_EQ(plate.DriftScan, 1);
    EXPECT_EQ(plate.RA0, 278.41L);
    EXPECT_EQ(plate.Dec0, 12.51L);
    ASSERT_EQ(plate.Stars->StarList.size(), 5u);
    EXPECT_EQ(plate.Stars->StarList[0].Name, "GSC 1032 1359");
    EXPECT_EQ(f.frame->ReportList.size(), 2u); // the test objects are still reported

    const Solution after = solve();
    EXPECT_EQ(after.meanError, before.meanError);
    EXPECT_EQ(after.ra, before.ra);
    EXPECT_EQ(after.dec, before.dec);
    EXPECT_EQ(after.zeroPoint, before.zeroPoint);
}

} // namespace
