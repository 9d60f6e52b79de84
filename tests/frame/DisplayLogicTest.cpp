#include "frame/DisplayLogic.h"
#include "astrometry/OneStar.h"
#include "frame/HistoryLogic.h"
#include "frame/RangeLogic.h"
#include "frame/ScrollLogic.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The pool with workers, however many processors this machine has: on one
// processor it has none of its own, and its tests would test the caller alone.
void WithWorkers()
{
    TRowPool::Shared().StartWorkers(TRowPool::MaxThreads);
    TRowPool::Shared().Limit(TRowPool::MaxThreads);
}

TEST(BandGeometry, ScreenHeightAndPixelCap)
{
    struct Row {
        int W, screen, width, height;
    };
    // Expected values: the window's geometry rule worked by hand.
    const Row rows[] = {
        {765, 609, 765, 500},    // small screen
        {765, 610, 765, 460},    // screen less 150
        {4000, 1080, 4000, 900}, // 3,600,000 div 4000
        {20000, 1080, 16000, 225}, {0, 1080, 1, 930}, {-5, 800, 1, 650},
    };
    for (const Row& r : rows) {
        const TBandGeometry g = BandGeometry(r.W, r.screen);
        EXPECT_EQ(g.Width, r.width) << r.W << " " << r.screen;
        EXPECT_EQ(g.Height, r.height) << r.W << " " << r.screen;
    }
    EXPECT_EQ(RenderedRows(900, 300), 300);
    EXPECT_EQ(RenderedRows(900, 5000), 900);
}

TEST(GreyMapping, ThePinnedExamples)
{
    // The rule's own examples: range 512 gives the divisor 2.0562248 and
    // 100, 511, 512 above the background give 48, 248, 249; a range below 30
    // counts as 30, where 30 above gives 248 and 31 gives 249.
    EXPECT_FLOAT_EQ(GreyDivisor(512), 2.0562248f);
    EXPECT_FLOAT_EQ(GreyDivisor(0), 0.12048193f);
    struct Row {
        int bg, range, v;
        bool positive;
        int g;
    };
    const Row rows[] = {
        {200, 512, 300, true, 48},  {200, 512, 711, true, 248},   {200, 512, 712, true, 249},
        {0, 29, 30, true, 248},     {0, 0, 31, true, 249},        {0, 30, 30, true, 248},
        {1000, 512, 999, true, 0},  {1000, 512, 999, false, 249}, {200, 512, 300, false, 201},
        {0, 512, 65535, true, 249}, {-70000, 512, 0, true, 249},  {2000000000, 512, 65535, true, 0},
    };
    TGreyLut lut;
    for (const Row& r : rows) {
        EXPECT_EQ(GreyIndex(r.v, r.bg, GreyDivisor(r.range), r.positive), r.g) << r.bg << " " << r.range << " " << r.v;
        lut.Update(r.bg, r.range, r.positive);
        EXPECT_EQ(lut.Index()[r.v], r.g);
    }
}

TEST(GreyMapping, LutEqualsTheRuleForEveryValue)
{
    TGreyLut lut;
    for (int range : {1, 30, 257, 1000, 65535})
        for (int bg : {0, 200, 40000})
            for (bool positive : {true, false}) {
                lut.Update(bg, range, positive);
                const float divisor = GreyDivisor(range);
                for (int v = 0; v < 65536; ++v) {
                    // Reference in long double: the quotient truncated toward zero, then clamped.
                    const long double q = static_cast<long double>(v - bg) / divisor;
                    long double g = std::trunc(q);
                    g = g < 0 ? 0 : (g > 249 ? 249 : g);
                    const int want = positive ? static_cast<int>(g) : 249 - static_cast<int>(g);
                    ASSERT_EQ(lut.Index()[v], want) << "range " << range << " bg " << bg << " v " << v;
                }
            }
}

TEST(GreyMapping, RenderUsesTheBandStrideAndTheLut)
{
    // A 40-wide image shown 37 columns wide (an unaligned tail), 3 rows, into
    // a picture whose rows start off the 16-byte grid.
    std::vector<uint16_t> band(40 * 3);
    for (size_t i = 0; i < band.size(); ++i)
        band[i] = static_cast<uint16_t>(i * 397);
    TGreyLut lut;
    lut.Update(100, 1000, true);
    std::vector<uint8_t> picture(3 + 44 * 3, 0xEE);
    uint8_t* rows = picture.data() + 3;
    RenderBand(band.data(), 40, 37, 3, lut, rows, 44);
    const float d = GreyDivisor(1000);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 37; ++c)
            EXPECT_EQ(rows[r * 44 + c], GreyIndex(band[static_cast<size_t>(r * 40 + c)], 100, d, true))
                << r << "," << c;
        for (int c = 37; c < 44; ++c)
            EXPECT_EQ(rows[r * 44 + c], 0xEE); // nothing beyond the columns shown
    }
    EXPECT_EQ(picture[0], 0xEE);

    std::vector<uint32_t> screen(4 * 2);
    IndicesToScreen(rows, 44, 5, 1, 4, 2, DefaultPalette(), screen.data(), 4);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(screen[static_cast<size_t>(r * 4 + c)], DefaultPalette()[rows[(1 + r) * 44 + 5 + c]]);
}

TEST(GreyMapping, LargePicturesSplitAcrossThreadsCoverEveryRowOnce)
{
    // Sizes around the split: row counts that do and do not divide evenly.
    WithWorkers();
    for (const int rows : {901, 7}) {
        const int W = 1200;
        std::vector<uint16_t> band(static_cast<size_t>(W) * rows);
        for (size_t i = 0; i < band.size(); ++i)
            band[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
        TGreyLut lut;
        lut.Update(300, 5000, false);
        std::vector<uint8_t> picture(static_cast<size_t>(W) * rows, 0xEE);
        RenderBand(band.data(), W, W, rows, lut, picture.data(), W);
        std::vector<uint32_t> screen(picture.size());
        IndicesToScreen(picture.data(), W, 0, 0, W, rows, DefaultPalette(), screen.data(), W);
        size_t wrong = 0, first = band.size();
        for (size_t i = 0; i < band.size(); ++i)
            if (picture[i] != lut.Index()[band[i]] || screen[i] != DefaultPalette()[picture[i]]) {
                ++wrong;
                first = std::min(first, i);
            }
        EXPECT_EQ(wrong, 0u) << rows << " rows, first wrong pixel " << first;
    }
}

TEST(GreyMapping, PooledRunsFromSeveralThreadsMatchOneThread)
{
    // Several windows painting at once, with the workers asleep and kept
    // awake by a scroll step: every caller gets the picture the caller's
    // thread alone makes, run after run.
    const int W = 1500, rows = 900;
    std::vector<uint16_t> band(static_cast<size_t>(W) * rows);
    for (size_t i = 0; i < band.size(); ++i)
        band[i] = static_cast<uint16_t>(i * 2654435761u >> 9);
    TGreyLut lut;
    lut.Update(200, 3000, true);
    WithWorkers();
    TRowPool::Shared().Limit(1);
    std::vector<uint8_t> alone(band.size());
    RenderBand(band.data(), W, W, rows, lut, alone.data(), W);
    TRowPool::Shared().Limit(TRowPool::MaxThreads);

    std::vector<int> wrong(3, 0);
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t)
        callers.emplace_back([&, t] {
            std::vector<uint8_t> picture(band.size());
            for (int run = 0; run < 50; ++run) {
                std::fill(picture.begin(), picture.end(), 0xEE);
                if (run % 4 < 2)
                    TRowPool::Shared().Rouse();
                RenderBand(band.data(), W, W, rows, lut, picture.data(), W);
                wrong[static_cast<size_t>(t)] += picture != alone;
            }
        });
    for (auto& c : callers)
        c.join();
    EXPECT_EQ(wrong, std::vector<int>(3, 0));
}

TEST(GreyMapping, WorkersTakePartsOfALargePicture)
{
    // The caller's ranges wait until a worker has done one, so that a picture
    // the caller's thread does alone fails here, whatever the machine.
    WithWorkers();
    const int rows = 900;
    const std::thread::id caller = std::this_thread::get_id();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::mutex m;
    std::condition_variable workerDone;
    bool byWorker = false;
    std::vector<int> covered(rows, 0);
    ForRowRanges(rows, 1500, [&](int r0, int r1) {
        std::unique_lock<std::mutex> lock(m);
        for (int r = r0; r < r1; ++r)
            ++covered[static_cast<size_t>(r)];
        if (std::this_thread::get_id() != caller) {
            byWorker = true;
            workerDone.notify_all();
        } else {
            workerDone.wait_until(lock, until, [&] { return byWorker; });
        }
    });
    EXPECT_TRUE(byWorker) << "no worker took a part within 30 s";
    EXPECT_EQ(covered, std::vector<int>(rows, 1));
}

TEST(GreyMappingDeathTest, AWorkerStartedLateTakesTheRunPostedBeforeIt)
{
    // A pool of its own (the child process's), whose workers the system runs
    // only once the first run has been posted: a worker that looked for runs
    // from then on would wait for the next, and no worker would take a part
    // of this one (the caller's part waits for one, so this fails in 30 s).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Never destroyed: a worker may still be leaving the wait at exit.
            static std::mutex& m = *new std::mutex;
            static std::condition_variable& posted = *new std::condition_variable;
            static bool isPosted = false;
            TRowPool::WorkerStarting = [] {
                std::unique_lock<std::mutex> lock(m);
                posted.wait(lock, [] { return isPosted; });
            };
            WithWorkers();
            const std::thread::id caller = std::this_thread::get_id();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            bool byWorker = false;
            ForRowRanges(900, 1500, [&](int, int) {
                std::unique_lock<std::mutex> lock(m);
                if (std::this_thread::get_id() != caller) {
                    byWorker = true;
                    posted.notify_all();
                    return;
                }
                isPosted = true;
                posted.notify_all();
                posted.wait_until(lock, until, [&] { return byWorker; });
            });
            std::exit(byWorker ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(GreyMappingDeathTest, PoolDoesNotHoldUpExit)
{
    // The pool's idle workers must not keep the process alive (a hang here
    // ends in the test's timeout).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WithWorkers();
            std::vector<uint16_t> band(2000 * 600, 7);
            std::vector<uint8_t> picture(band.size());
            TGreyLut lut;
            lut.Update(0, 100, true);
            RenderBand(band.data(), 2000, 2000, 600, lut, picture.data(), 2000);
            std::exit(picture[0] == lut.Index()[7] ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(Palette, GreyRampAndMarkColours)
{
    const TPalette p = DefaultPalette();
    EXPECT_EQ(p[0], 0xFF000000u);
    EXPECT_EQ(p[249], 0xFFFFFFFFu);
    for (int i = 1; i < 250; ++i) {
        const uint32_t g = p[static_cast<size_t>(i)] & 0xFF;
        EXPECT_GT(g, p[static_cast<size_t>(i - 1)] & 0xFF) << i;
        EXPECT_EQ(p[static_cast<size_t>(i)], 0xFF000000u | g << 16 | g << 8 | g) << i;
    }
    EXPECT_EQ(p[250], 0xFFFF0000u);
    EXPECT_EQ(p[251], 0xFF00FF00u);
    EXPECT_EQ(p[252], 0xFF0000FFu);
}

TEST(Palette, CommittedBitmapIsTheGeneratorsOutput)
{
    const std::string path = std::string(KESTRAVA_SOURCE_DIR) + "/data/bin/grau_mark.bmp";
    EXPECT_EQ(kt::ReadFile(path), PaletteBmpBytes());
    // Read by an independent decoder: 8-bit palette, index x in column x.
    const std::string out = kt::RunPython(R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
p = im.getpalette()
print(im.mode, im.size[0], im.size[1], im.getpixel((7, 3)), p[3*249:3*249+3], p[3*250:3*250+3]))",
                                          {path});
    EXPECT_EQ(out, "P 256 8 7 [255, 255, 255] [255, 0, 0]\n");
}

TEST(ScrollClamp, FirstLineTable)
{
    struct Row {
        const char* name;
        int line, H, dispH, first;
    };
    const Row rows[] = {
        {"inside", 700, 5000, 874, 700},  {"pastEnd", 4500, 5000, 874, 4126}, {"negative", -250, 5000, 874, 0},
        {"shortImage", 300, 400, 874, 0}, {"exactHeight", 10, 874, 874, 0},   {"lastBand", 4126, 5000, 874, 4126},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ClampFirstLine(r.line, r.H, r.dispH), r.first) << r.name;
    // The up-down in hundreds: 7 gives 700, 50 gives the last band.
    EXPECT_EQ(UpDownFirstLine(7, 5000, 874), 700);
    EXPECT_EQ(UpDownFirstLine(50, 5000, 874), 4126);
    EXPECT_EQ(UpDownFirstLine(3, 200, 874), 0);
    EXPECT_EQ(UpdateFirstLine(4900, 5000, 874), 4126);
    EXPECT_EQ(UpdateFirstLine(100, 5000, 874), 100);
}

TEST(ScrollClamp, SynchronisedStep)
{
    struct Row {
        const char* name;
        int line, H, dispH, first;
        long double shift;
        bool stopped;
    };
    const Row rows[] = {
        {"inside", 1000, 5000, 874, 1000, 0, false},        {"pastEnd", 4500, 5000, 874, 4126, 374, true},
        {"negative", -40, 5000, 874, 0, -40, false},        {"shortImage", 300, 400, 874, 0, 300, false},
        {"shortImageNegative", -30, 400, 874, 0, 0, false},
    };
    for (const Row& r : rows) {
        const TSyncStep s = SyncStep(r.line, r.H, r.dispH);
        EXPECT_EQ(s.First, r.first) << r.name;
        EXPECT_EQ(s.ShiftY, r.shift) << r.name;
        EXPECT_EQ(s.StoppedAtEnd, r.stopped) << r.name;
    }
}

// A one-star drift model: one second per line, 30 inch focal length, 9 micron
// pixels, the reference star at column 50 of line refLine.
TOneStar DriftModel(long double refLine, long double ra, long double refX = 50, long double secondsPerLine = 1)
{
    TOneStar s;
    s.Init();
    s.SetCameraValues(secondsPerLine, 30, 0.009L, 0.009L, 100, 3000);
    s.SetRefStar(refX, refLine, ra, 20);
    return s;
}

TEST(ScrollClamp, SyncTargetFollowsTheSkyAndSkipsWindowsWithoutAUsablePosition)
{
    // b sees a's line L at line L - 300, its reference star ten columns to the left.
    const TOneStar a = DriftModel(1500, 10), b = DriftModel(1200, 10, 40);
    long double x = 7, y = 7;
    ASSERT_TRUE(SyncTarget(&a, TEquatorOfDate(), &b, TEquatorOfDate(), 500, x, y));
    EXPECT_NEAR(static_cast<double>(y), 200, 1e-6);
    EXPECT_NEAR(static_cast<double>(x), -10, 1e-6);

    TOneStar none;
    none.Init();
    const TOneStar noRate = DriftModel(1500, 10, 50, 0);     // not a drift scan: no line has its own RA
    const TOneStar crawl = DriftModel(1500, 10, 50, 1e-15L); // a line so short the pixel is out of reach
    x = y = 7;
    EXPECT_FALSE(SyncTarget(&a, TEquatorOfDate(), &none, TEquatorOfDate(), 500, x, y));
    EXPECT_FALSE(SyncTarget(&none, TEquatorOfDate(), &a, TEquatorOfDate(), 500, x, y));
    EXPECT_FALSE(SyncTarget(&a, TEquatorOfDate(), nullptr, TEquatorOfDate(), 500, x, y));
    EXPECT_FALSE(SyncTarget(&a, TEquatorOfDate(), &noRate, TEquatorOfDate(), 500, x, y));
    EXPECT_FALSE(SyncTarget(&b, TEquatorOfDate(), &crawl, TEquatorOfDate(), 500, x, y));
    EXPECT_EQ(x, 7); // nothing written on failure
    EXPECT_EQ(y, 7);
}

// Strips beside and across 0 h, both reference stars at line 1500 and the
// same column: a's line L is b's line L + (RA_a - RA_b) / RA per line, the
// RA difference taken by hand the shorter way round (1 s a line: 1.002738963 /
// 240 degrees).
TEST(ScrollClamp, SyncTargetAcross0hTakesTheShorterWayRound)
{
    const struct {
        const char* name;
        long double aRa, bRa; // reference RAs
        int line;             // of a
        long double degrees;  // RA_a - RA_b, the shorter way round
    } rows[] = {
        {"both across 0 h", 359.8L, 359.9L, 2900, -0.1L},
        {"both across 0 h, b written after 0 h", 359.8L, 0.05L, 2900, -0.25L},
        {"b's centre written below 0", 359.8L, -0.2L, 100, 0},
        {"b's centre written past 360", 359.8L, 719.8L, 100, 0},
        {"a ends before 0 h, b starts after it", 353.0L, 6.5L, 2900, -13.5L},
        {"a starts after 0 h, b ends before it", 6.5L, 353.0L, 100, 13.5L},
    };
    const long double perLine = 1.002738963L / 240;
    for (const auto& r : rows) {
        const TOneStar a = DriftModel(1500, r.aRa), b = DriftModel(1500, r.bRa);
        long double x = 7, y = 7;
        ASSERT_TRUE(SyncTarget(&a, TEquatorOfDate(), &b, TEquatorOfDate(), r.line, x, y)) << r.name;
        EXPECT_NEAR(static_cast<double>(y), static_cast<double>(r.line + r.degrees / perLine), 1e-6) << r.name;
        EXPECT_NEAR(static_cast<double>(x), 0, 1e-6) << r.name;
    }
}

TEST(ScrollClamp, SyncTargetOfAWholeShiftIsWhole)
{
    // A scan of 2025, so that each way also goes through the equator of its
    // date: the same scan again, one that starts 300 lines later and 10
    // columns to the left, and ones shifted by a genuine fraction of a line,
    // which the truncation that follows takes as it is.
    const TEquatorOfDate of2025(2460727.5);
    const TOneStar a = DriftModel(1500, 10, 50, 0.0657L);
    struct Case {
        const char* name;
        TOneStar to;
        long double dy, dx;
    } const cases[] = {
        {"identical", a, 0, 0},
        {"shifted", DriftModel(1200, 10, 40, 0.0657L), -300, -10},
        {"half a line", DriftModel(1199.5L, 10, 40, 0.0657L), -300.5L, -10},
        // Far beyond the round-off of the way through the sky, and far below
        // a line: still a fraction, which the truncation takes a line back.
        {"a ten-thousandth of a line", DriftModel(1199.9999L, 10, 40, 0.0657L), -300.0001L, -10},
    };
    for (const Case& c : cases) {
        std::vector<int> off;
        for (int line = 0; line < 3000; ++line) {
            long double x = 0, y = 0;
            ASSERT_TRUE(SyncTarget(&a, of2025, &c.to, of2025, line, x, y)) << c.name << " " << line;
            EXPECT_NEAR(static_cast<double>(y - (line + c.dy)), 0, 1e-6) << c.name << " " << line;
            if (std::trunc(y) != std::trunc(line + c.dy) || x != c.dx)
                off.push_back(line);
        }
        EXPECT_TRUE(off.empty()) << c.name << ": " << off.size() << " lines off, the first " << off.front();
    }
}

TEST(ScrollClamp, SyncedScansOfTwoDatesMeetOnTheSameSky)
{
    // The same J2000 reference, scanned in 2000 and in 2025: their lines follow
    // different parallels, so the line that shows the sky of a's line 2800
    // is found through J2000, in each scan's own equator.
    const TOneStar a = DriftModel(1500, 10), b = DriftModel(1200, 10, 40);
    const TEquatorOfDate of2025(2460727.5), of2000(2451545.0);
    for (const int line : {200, 1500, 2800}) {
        long double x = 0, y = 0, raA = 0, decA = 0, raB = 0, decB = 0;
        ASSERT_TRUE(SyncTarget(&a, of2025, &b, of2000, line, x, y));
        ASSERT_EQ(CataloguePixelToSky(a, of2025, 0, line, raA, decA), 1);
        ASSERT_EQ(CataloguePixelToSky(b, of2000, x, y, raB, decB), 1);
        EXPECT_NEAR(static_cast<double>(raB - raA) * 3600, 0, 0.01) << line;
        EXPECT_NEAR(static_cast<double>(decB - decA) * 3600, 0, 0.01) << line;
    }
}

TEST(RangeEdits, ClampsAndFallbacks)
{
    // With range 512, 65535 is lowered to 65023; with background 65535 any range becomes 240.
    EXPECT_EQ(ClampBackgroundEdit(65535, 512), 65023);
    EXPECT_EQ(ClampBackgroundEdit(63489, 512), 63489);
    EXPECT_EQ(ClampBackgroundEdit(100, 70000), 50);
    EXPECT_EQ(ClampRangeEdit(15, 200), 15);
    EXPECT_EQ(ClampRangeEdit(512, 65535), 240);
    EXPECT_EQ(ClampRangeEdit(1, 65535), 240);

    struct Row {
        const char* answer;
        int value;
        bool refused;
    };
    const Row rows[] = {{"abc", 500, true},      {"-5", 500, true}, {"70000", 500, true},
                        {"65536", 65536, false}, {"0", 0, false},   {"812", 812, false}};
    for (const Row& r : rows) {
        bool refused = false;
        EXPECT_EQ(QuestionValue(r.answer, refused), r.value) << r.answer;
        EXPECT_EQ(refused, r.refused) << r.answer;
    }
}

TEST(RangeEdits, DialogAnswers)
{
    struct Row {
        const char* name;
        bool cb1;
        const char* bg;
        bool cb3;
        const char* range;
        int wantBg, wantRange;
    };
    const Row rows[] = {
        {"clampRangeThenBackground", true, "100", true, "70000", 0, 65535},
        {"rangeOffBackgroundHigh", true, "65600", false, "5", 65536, -1},
        {"notIntegers", true, "x", true, "y", -1, -1},
        {"empty", true, "", true, "", -1, -1},
        {"plain", true, "812", true, "204", 812, 204},
        {"boxesOff", false, "812", false, "204", -1, -1},
    };
    for (const Row& r : rows) {
        const TBackgroundAnswers a = OkAnswers(r.cb1, r.bg, r.cb3, r.range, true, false);
        EXPECT_EQ(a.BackgroundForDisplay, r.wantBg) << r.name;
        EXPECT_EQ(a.RangeForDisplay, r.wantRange) << r.name;
        EXPECT_EQ(a.UseForAstrometry, 1);
        EXPECT_EQ(a.UpdateDisplay, 0);
    }
    EXPECT_EQ(RangeFactor("abc"), 10);
    EXPECT_EQ(IntegerPart(-3.7), -3);
    EXPECT_EQ(IntegerPart(1e300), std::numeric_limits<int>::max());
}

TEST(History, AddLoadAndSave)
{
    std::vector<std::string> h = {"A", "B", "C", "D"};
    AddToHistory(h, "C");
    EXPECT_EQ(h, (std::vector<std::string>{"C", "B", "A", "D"}));
    AddToHistory(h, "C");
    EXPECT_EQ(h, (std::vector<std::string>{"C", "B", "A", "D"}));
    AddToHistory(h, "c"); // case counts
    EXPECT_EQ(h.front(), "c");

    std::vector<std::string> full;
    for (int i = 0; i < 30; ++i)
        full.push_back("f" + std::to_string(i));
    AddToHistory(full, "new");
    ASSERT_EQ(full.size(), 30u);
    EXPECT_EQ(full.front(), "new");
    EXPECT_EQ(full.back(), "f28");

    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back("/img/" + std::to_string(i) + ".st7");
    const std::vector<std::string> loaded = HistoryFromLines(lines);
    EXPECT_EQ(loaded, std::vector<std::string>(lines.begin(), lines.begin() + 30));

    EXPECT_EQ(HistoryToLines({"", "a", "", "b"}), (std::vector<std::string>{"a", "b"}));
}

} // namespace
