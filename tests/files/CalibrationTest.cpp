// Dark and flat lines made, loaded and applied, and the threefold enlargement.
#include "files/BildN.h"
#include "files/BildNFixtures.h"
#include "files/RowPipeline.h"

#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

namespace {

using fixture::AllPixels;

// Cuts the line down to its first width values. The line arrays can be longer than the image is
// wide (DarkLineSize starts at 2200), so comparing a whole array with a row of pixels would fail
// on the tail. The width must not exceed the array's size, as the iterator range is not checked.
std::vector<uint16_t> Line(const TCalibrationLines& lines, bool dark, int width)
{
    const auto& v = dark ? lines.DarkLine : lines.FlatLine;
    return std::vector<uint16_t>(v.begin(), v.begin() + width);
}

std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // directory_iterator yields entries in no specified order, so the names are sorted to make
    // comparison with a literal list stable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Calibration, DarkLineIsTheTruncatedMeanOfTheRowsAfterTheRamp)
{
    // No answer is scripted here, so the dialog's own default of 510 becomes the ramp height used
    // below.
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    const int W = 7, H = 600;
    const auto px = fixture::Pattern(W, H);
    fixture::WriteSbig(dir.file("dark.st7"), W, H, px);
    TBildN image;
    fixture::Open(image, dir.file("dark.st7"));
    TCalibrationLines lines;

    ASSERT_EQ(image.CreateDarkLine(dir.file("line.st7"), lines), 0);
    ASSERT_EQ(dlg.calls.size(), 1u);
    EXPECT_EQ(dlg.calls[0].caption, " Create a dark line from a dark frame, input the height of the ramping ");
    EXPECT_EQ(dlg.calls[0].text, "Height of the ramping");
    EXPECT_EQ(dlg.calls[0].def, "510");

    // The 90 rows 510 .. 599, each column's sum divided by 90, truncated.
    std::vector<uint16_t> want(W);
    for (int c = 0; c < W; ++c) {
        uint64_t sum = 0;
        for (int r = 510; r < H; ++r)
            sum += px[r * W + c];
        want[c] = static_cast<uint16_t>(sum / 90);
    }
    EXPECT_EQ(Line(lines, true, W), want);
    EXPECT_EQ(lines.DarkLineWidth, W);
    // The same line has three destinations that must agree: the caller's TCalibrationLines, the
    // image's DarkRow, and a file one row high.
    EXPECT_EQ(std::vector<uint16_t>(image.DarkRow.begin(), image.DarkRow.begin() + W), want);
    int w = 0, h = 0;
    EXPECT_EQ(AllPixels(dir.file("line.st7"), &w, &h), want);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(w, W);
}

TEST(Calibration, FlatLineAlsoGivesTheMeanOfItsPixels)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    // Row 0 holds 9s that a ramp of 1 must leave out. The columns then sum to 1+4+10 = 15, 2+5+20
    // = 27 and 3+7+30 = 40 over three rows.
    fixture::WriteSbig(dir.file("flat.st7"), 3, 4, {9, 9, 9, 1, 2, 3, 4, 5, 7, 10, 20, 30});
    TBildN image;
    fixture::Open(image, dir.file("flat.st7"));
    TCalibrationLines lines;
    dlg.inputAnswers = {"1"};
    ASSERT_EQ(image.CreateFlatLine(dir.file("flat.fit"), lines), 0);
    EXPECT_EQ(dlg.calls[0].caption, " Create a flat line from a flat frame, input the height of the ramping ");
    EXPECT_EQ(Line(lines, false, 3), (std::vector<uint16_t>{5, 9, 13})); // 15/3, 27/3, 40/3
    // The mean is taken over the nine pixels, (15+27+40)/9 = 9.11, and not over the truncated
    // line, where (5+9+13)/3 would give exactly 9.
    EXPECT_EQ(lines.FlatLineMean, 82.0L / 9);
    EXPECT_EQ(AllPixels(dir.file("flat.fit")), (std::vector<uint16_t>{5, 9, 13}));
}

TEST(Calibration, RampOutsideTheImageIsRefusedBeforeAnyFileIsTouched)
{
    kt::TempDir dir;
    fixture::WriteSbig(dir.file("dark.st7"), 4, 600, fixture::Pattern(4, 600));
    // 600 equals the height and would leave no rows to average, and -1 lies below the first row;
    // both return -1 with one message. Text that is no number takes another way out: the
    // conversion error reaches the caller.
    for (const char* answer : {"600", "-1", "x"}) {
        SCOPED_TRACE(answer);
        // A new script for each answer makes the message count start from zero, so the expected
        // size of 1 belongs to this answer alone.
        kp::ScopedScriptedDialogs dlg;
        TBildN image;
        fixture::Open(image, dir.file("dark.st7"));
        TCalibrationLines lines;
        dlg.inputAnswers = {answer};
        if (std::string(answer) == "x") {
            EXPECT_THROW(image.CreateDarkLine(dir.file("line.st7"), lines), kp::EConvertError);
        } else {
            EXPECT_EQ(image.CreateDarkLine(dir.file("line.st7"), lines), -1);
            ASSERT_EQ(dlg.Messages().size(), 1u);
            EXPECT_NE(dlg.Messages()[0].find("height of the ramping"), std::string::npos);
        }
        // A refusal must leave no trace: the width stays 0, which later corrections read as no
        // dark line, and the directory still holds just the source.
        EXPECT_EQ(lines.DarkLineWidth, 0);
        EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"dark.st7"}));
    }
}

// A 4 x 3 image corrected after a ramp of 0: row 0 stays.
class Correction : public ::testing::Test {
protected:
    static constexpr int W = 4, H = 3;
    kp::ScopedScriptedDialogs dlg;
    // Must stay declared above src, because members are initialised in declaration order and src
    // calls dir.file().
    kt::TempDir dir;
    std::string src = dir.file("scan.st7");
    // Three rows of four: 7 8 9 10, then 1000 1000 1234 1000, then 40000 5 3 65535. The last row
    // supplies the extremes for clamping at both ends.
    const std::vector<uint16_t> px = {7, 8, 9, 10, 1000, 1000, 1234, 1000, 40000, 5, 3, 65535};
    TBildN image;
    TCalibrationLines lines;

    void SetUp() override
    {
        // In a correction the ramp row itself is kept, so 0 leaves row 0 alone and correction
        // begins at row 1. Making a line differs by one: there, a ramp of 1 already averages row
        // 1.
        fixture::WriteSbig(src, W, H, px, [](TFileInfo& fi) { fi.SetRampStart(0); });
        fixture::Open(image, src);
        const uint16_t dark[] = {10, 500, 0, 7};
        // The 0 counts towards the mean, (100+300+0+400)/4 = 200. The column factors are therefore
        // 2, 2/3, none and 1/2.
        const uint16_t flat[] = {100, 300, 0, 400}; // mean 200
        std::copy(dark, dark + W, lines.DarkLine.begin());
        std::copy(flat, flat + W, lines.FlatLine.begin());
        // The widths state how many values are valid. They have to be set along with the values,
        // since a correction refuses a line narrower than the image.
        lines.DarkLineWidth = lines.FlatLineWidth = W;
    }
};

TEST_F(Correction, Table)
{
    struct Case {
        const char* name;
        int kind; // 1 dark, 2 flat, 3 both
        std::vector<uint16_t> want;
    };
    // The combined case shows that the order matters: pixel 1000 in column 0 gives (1000-10)*2 =
    // 1980, whereas flat before dark would give 2000-10 = 1990. Results are truncated, so
    // (1000-7)/2 = 496.5 becomes 496.
    const Case cases[] = {
        // A dark value above the pixel gives 0.
        {"dark", 1, {7, 8, 9, 10, 990, 500, 1234, 993, 39990, 0, 3, 65528}},
        // 1000 under 100 is 2000, under 300 is 666; 80000 is clamped; flat 0 keeps the pixel.
        {"flat", 2, {7, 8, 9, 10, 2000, 666, 1234, 500, 65535, 3, 3, 32767}},
        // Dark first, then flat on what the dark left.
        {"dark and flat", 3, {7, 8, 9, 10, 1980, 333, 1234, 496, 65535, 0, 3, 32764}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.Reset();
        const std::string out = dir.file(std::string("c") + std::to_string(c.kind) + ".st7");
        const int rc = c.kind == 1   ? image.DarkLineCorrect(out, lines, 0)
                       : c.kind == 2 ? image.FlatLineCorrect(out, lines, 0)
                                     : image.DarkFlatLineCorrect(out, lines, 0, 1);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(AllPixels(out), c.want);
        EXPECT_TRUE(dlg.Messages().empty());
        // SetUp fills in values and widths but no mean, so the 200 has to come from the flat
        // correction itself. A dark correction has no need of it.
        if (c.kind != 1) {
            EXPECT_EQ(lines.FlatLineMean, 200.0L);
        }
    }
    EXPECT_EQ(AllPixels(src), px) << "the source stays as it was";
}

TEST_F(Correction, AskedRampKeepsItsRows)
{
    // A last argument of 1 makes the correction ask for the ramp. The answer 1 keeps rows 0 and 1,
    // so just the last row changes: 40000-10 = 39990, 5 under 500 gives 0, and 65535-7 = 65528.
    dlg.inputAnswers = {"1"};
    ASSERT_EQ(image.DarkLineCorrect(dir.file("d.st7"), lines, 1), 0);
    ASSERT_EQ(dlg.calls.size(), 1u);
    EXPECT_EQ(dlg.calls[0].caption, " Get a dark line corrected image form the current image and a dark  line in the "
                                    "memory , ramping will not be corrected ");
    EXPECT_EQ(dlg.calls[0].text, "Height of the ramping");
    EXPECT_EQ(dlg.calls[0].def, "0");
    EXPECT_EQ(AllPixels(dir.file("d.st7")),
              (std::vector<uint16_t>{7, 8, 9, 10, 1000, 1000, 1234, 1000, 39990, 0, 3, 65528}));
    // Clears the recorded calls, so that calls[0] below is the flat dialog and not the dark one
    // from above.
    dlg.Reset();
    ASSERT_EQ(image.FlatLineCorrect(dir.file("f.st7"), lines, 1), 0);
    EXPECT_EQ(dlg.calls[0].caption, " Get a flat line corrected image form the current image and a flat  line in the "
                                    "memory , ramping will not be corrected ");
}

TEST_F(Correction, BatchCorrectsInPlaceAndKeepsTheHeaderBytes)
{
    image.FileInfo.SetRampStart(-999); // never set: every row is corrected
    const std::string before = kt::ReadFile(src);
    ASSERT_EQ(image.DarkFlatLineCorrect(src, lines, 0, 0), 0);
    const std::string after = kt::ReadFile(src);
    ASSERT_EQ(after.size(), before.size());
    // The 2048 header bytes must come back unchanged even though the ramp start was altered in
    // FileInfo; the pixels begin right after them.
    EXPECT_EQ(after.substr(0, 2048), before.substr(0, 2048));
    // Row 0 is corrected too this time: 7-10 and 8-500 stop at 0, 9 has dark and flat 0 and stays,
    // and (10-7)/2 = 1.5 truncates to 1.
    EXPECT_EQ(fixture::FromLittleEndian(after, 2048),
              (std::vector<uint16_t>{0, 0, 9, 1, 1980, 333, 1234, 496, 65535, 0, 3, 32764}));
    // Source and target are the same name, so a leftover working file would show up as a second
    // entry here.
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"scan.st7"}));
}

// Each case breaks one condition and leaves the others valid, so the text in the message tells
// which check refused. A ramp equal to the height is refused because no row would remain after it.
TEST_F(Correction, LineNarrowerThanTheImageOrRampPastItIsRefused)
{
    struct Case {
        const char* name;
        int darkWidth, flatWidth, ramp;
        const char* text;
    };
    const Case cases[] = {
        {"no dark line yet", 0, W, 0, "dark line"},
        {"dark line narrower", W - 1, W, 0, "dark line"},
        {"flat line narrower", W, W - 1, 0, "flat line"},
        {"ramp at the height", W, W, H, "height of the ramping"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.Reset();
        // All three settings are assigned on every pass, so a bad value from the previous case
        // cannot carry over and cause the refusal.
        lines.DarkLineWidth = c.darkWidth;
        lines.FlatLineWidth = c.flatWidth;
        image.FileInfo.SetRampStart(c.ramp);
        EXPECT_EQ(image.DarkFlatLineCorrect(dir.file("out.st7"), lines, 0, 1), -1);
        ASSERT_EQ(dlg.Messages().size(), 1u);
        EXPECT_NE(dlg.Messages()[0].find(c.text), std::string::npos) << dlg.Messages()[0];
        EXPECT_FALSE(kp::FileExists(dir.file("out.st7")));
    }
}

TEST(Calibration, FlatCorrectionMatchesLongDoubleArithmetic)
{
    // Every value under flat values whose products land next to whole numbers
    // (mean 1601 / 8 = 200.125: under 3 the value 120 gives 8005 + 4e-16 in
    // long double, 8004.99.. in double; found by a search over means and flat
    // values), and random values under random flats; each must truncate as the
    // long double product does.
    struct Case {
        const char* name;
        int width, height;
        std::function<uint16_t(int r, int c)> pixel;
        std::function<uint16_t(int c)> flat;
    };
    // The fixed seed makes a failure repeatable. Pixels and flats draw from this one generator, so
    // swapping the two filling loops below would change the test data.
    std::mt19937 gen(7);
    // These eight add up to 1601. With 65536 rows and the row number as pixel value, each column
    // runs through every 16-bit value under its flat.
    const uint16_t exact[] = {3, 11, 15, 19, 400, 400, 0, 753};
    const Case cases[] = {
        {"whole-number products", 8, 65536, [](int r, int) { return static_cast<uint16_t>(r); },
         [&](int c) { return exact[c]; }},
        {"random", 64, 200, [&](int, int) { return static_cast<uint16_t>(gen()); },
         [&](int c) { return static_cast<uint16_t>(c == 5 ? 0 : 150 + gen() % 40000); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        kp::ScopedScriptedDialogs dlg;
        kt::TempDir dir;
        const int W = k.width, H = k.height;
        std::vector<uint16_t> px(static_cast<size_t>(W) * H);
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c)
                px[static_cast<size_t>(r) * W + c] = k.pixel(r, c);
        TCalibrationLines lines;
        for (int c = 0; c < W; ++c)
            lines.FlatLine[c] = k.flat(c);
        lines.FlatLineWidth = W;
        fixture::WriteSbig(dir.file("s.st7"), W, H, px, [](TFileInfo& fi) { fi.SetRampStart(-999); });
        TBildN image;
        fixture::Open(image, dir.file("s.st7"));
        ASSERT_EQ(image.FlatLineCorrect(dir.file("f.st7"), lines, 0), 0);

        // The expected values are recomputed here independently, with flat values of 0 included in
        // the sum and in the divisor.
        long double sum = 0;
        for (int c = 0; c < W; ++c)
            sum += lines.FlatLine[c];
        const long double mean = sum / W;
        const auto got = AllPixels(dir.file("f.st7"));
        ASSERT_EQ(got.size(), px.size());
        for (size_t i = 0; i < px.size(); ++i) {
            const int c = static_cast<int>(i % W);
            long double v = px[i];
            // Dividing before multiplying is part of the expected result: another order rounds
            // differently, and near a whole number that can shift the truncated pixel by one.
            if (lines.FlatLine[c] > 0)
                v = mean / lines.FlatLine[c] * v;
            // Clamping has to come before the integer conversion, since a value beyond 65535 would
            // otherwise wrap when narrowed to 16 bits.
            v = v < 0 ? 0 : v > 65535 ? 65535 : v;
            ASSERT_EQ(got[i], static_cast<uint16_t>(static_cast<uint32_t>(v))) << "pixel " << i << " value " << px[i];
        }
    }
}

TEST(Calibration, FitsImageCorrectedInPlaceKeepsItsPixels)
{
    // A FITS file with a one-block header: the header written back needs two,
    // so every row moves; none may be lost.
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    const std::string name = dir.file("scan.fits");
    const int W = 5, H = 40;
    const auto px = fixture::Pattern(W, H);
    fixture::WriteFits(name, W, H, px);
    TBildN image;
    fixture::Open(image, name);
    // Guards the premise of the test: if the header did not start as a single 2880-byte block, the
    // rows would not have to move.
    ASSERT_EQ(image.FileInfo.HeaderSize, 2880);
    TCalibrationLines lines;
    const uint16_t dark[] = {1, 2, 3, 4, 5};
    std::copy(dark, dark + W, lines.DarkLine.begin());
    lines.DarkLineWidth = W;
    image.FileInfo.SetRampStart(-999);
    ASSERT_EQ(image.DarkLineCorrect(name, lines, 0), 0);

    std::vector<uint16_t> want(px);
    for (int i = 0; i < W * H; ++i)
        want[i] = want[i] > dark[i % W] ? static_cast<uint16_t>(want[i] - dark[i % W]) : 0;
    EXPECT_EQ(AllPixels(name), want);
    // FITS files are made of 2880-byte blocks, so the 400 bytes of pixels must be padded out to a
    // full block.
    EXPECT_EQ(std::filesystem::file_size(name) % 2880, 0u);
    // The image itself reads its rows from where they now are.
    ASSERT_EQ(image.ReadPixels(0, W * H), TBildN::ReadOk);
    EXPECT_EQ(std::vector<uint16_t>(image.Pixels.begin(), image.Pixels.begin() + W * H), want);
}

TEST(Calibration, LoadedLineGrowsTheArrayOrStaysOnAShortFile)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    const auto wide = fixture::Pattern(3000, 1);
    fixture::WriteSbig(dir.file("wide.st7"), 3000, 1, wide);
    TBildN loader;
    fixture::Open(loader, dir.file("wide.st7"));
    TCalibrationLines lines;
    ASSERT_EQ(lines.DarkLineSize, 2200);
    ASSERT_EQ(loader.LoadDarkLine(lines), 0);
    // The load has outgrown the initial 2200. For 3000 columns the recorded size is the width plus
    // 3, and the vector holds two elements more than that.
    EXPECT_EQ(lines.DarkLine.size(), 3005u);
    EXPECT_EQ(lines.DarkLineSize, 3003);
    EXPECT_EQ(lines.DarkLineWidth, 3000);
    EXPECT_EQ(Line(lines, true, 3000), wide);
    lines.FlatLineMean = 12.5;
    ASSERT_EQ(loader.LoadFlatLine(lines), 0);
    EXPECT_EQ(Line(lines, false, 3000), wide);
    EXPECT_EQ(lines.FlatLineMean, 12.5L) << "loading leaves the mean";

    // Header of 10 columns, 5 pixels in the file.
    fixture::WriteSbig(dir.file("short.st7"), 10, 1, {1, 2, 3, 4, 5});
    fixture::Open(loader, dir.file("short.st7"));
    // The failed load must leave the earlier line whole, both its width and its values; a
    // half-overwritten line would still pass the width check of a correction.
    EXPECT_EQ(loader.LoadDarkLine(lines), -1);
    EXPECT_EQ(dlg.Messages().size(), 1u);
    EXPECT_EQ(lines.DarkLineWidth, 3000);
    EXPECT_EQ(Line(lines, true, 3000), wide);
}

TEST(Enlarge, TwoByTwo)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    fixture::WriteSbig(dir.file("s.st7"), 2, 2, {100, 200, 300, 65535}, [](TFileInfo& fi) {
        fi.SetSecondsPerLine(0.3);
        fi.SetXPixelSize(0.009);
        fi.SetYPixelSize(0.012);
    });
    TBildN image;
    fixture::Open(image, dir.file("s.st7"));
    ASSERT_EQ(image.Enlarge3times(dir.file("big.st7")), 0);
    // Worked out with the enlargement's weight table in numpy.longdouble, a row of zeros above
    // the first row and the last row as its own lower neighbour.
    const std::vector<uint16_t> want = {
        59,  66,  81,    95,    133,   118,   100, 100, 133,   166,   200,   199,
        181, 166, 12001, 15139, 21978, 26959, 218, 233, 15158, 23835, 43756, 38775,
        300, 300, 22044, 43790, 65535, 65534, 300, 299, 27018, 38816, 65534, 65535,
    };
    int w = 0, h = 0;
    EXPECT_EQ(AllPixels(dir.file("big.st7"), &w, &h), want);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 6);
    TFileInfo big;
    ASSERT_EQ(big.ReadFileInfo(dir.file("big.st7")), 0);
    // One input line or pixel now covers three, so time per line and both pixel sizes are a third
    // of what was written: 0.3 to 0.1, 0.009 to 0.003, 0.012 to 0.004.
    EXPECT_NEAR(big.GetSecondsPerLine(), 0.1, 1e-9);
    EXPECT_NEAR(big.GetXPixelSize(), 0.003, 1e-4);
    EXPECT_NEAR(big.GetYPixelSize(), 0.004, 1e-4);
    EXPECT_EQ(image.ReadRow, nullptr);
    EXPECT_EQ(image.EnlargedRow, nullptr);

    EXPECT_EQ(image.Enlarge3times(dir.file("s.st7")), -1) << "never onto its own source";
}

TEST(Enlarge, UniformImage)
{
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    const int W = 4, H = 4;
    const uint16_t v = 1000;
    fixture::WriteSbig(dir.file("u.st7"), W, H, std::vector<uint16_t>(W * H, v));
    TBildN image;
    fixture::Open(image, dir.file("u.st7"));
    ASSERT_EQ(image.Enlarge3times(dir.file("u3.fit")), 0);
    const auto big = AllPixels(dir.file("u3.fit"));
    auto at = [&](int r, int c) { return big[r * 3 * W + c]; };
    // Starts at 1 because the top of block row 0 is blended with zeros and gets its own check
    // below. Elsewhere an interpolated value lands just under 1000 and truncates to 999, while
    // block centres and the left edge of the middle row give exactly 1000.
    for (int r = 1; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            EXPECT_EQ(at(3 * r, 3 * c + 1), v - 1);
            EXPECT_EQ(at(3 * r + 2, 3 * c + 1), v - 1);
            EXPECT_EQ(at(3 * r + 1, 3 * c + 1), v);
            EXPECT_EQ(at(3 * r + 1, 3 * c + 2), v - 1);
            EXPECT_EQ(at(3 * r + 1, 3 * c), c == 0 ? v : v - 1);
        }
    }
    for (int c = 0; c < W; ++c)
        EXPECT_EQ(at(0, 3 * c + 1), 666) << "trunc(0.666666666667 x 1000) from the zeros above";
}

} // namespace

namespace {

TEST(Calibration, StreamingKeepsTheOrderAndStopsAtTheFirstFailure)
{
    // Block k holds k; the work adds 1; a failing read or write ends the run
    // and nothing after the failure is written.
    struct Case {
        const char* name;
        int blocks, failRead, failWrite;
        TRowPipeline::Result result;
    };
    // A -1 means no failure is planned, as neither a block number nor the write counter ever takes
    // that value.
    for (const Case& c :
         {Case{"all", 50, -1, -1, TRowPipeline::Done}, Case{"fewer than a batch", 3, -1, -1, TRowPipeline::Done},
          Case{"read 30 fails", 50, 30, -1, TRowPipeline::ReadFailed},
          Case{"write 20 fails", 50, -1, 20, TRowPipeline::WriteFailed}}) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> written;
        int writes = 0;
        TRowPipeline p;
        // Read reports the bytes it delivered, and a negative count signals failure. A block here
        // is 64 pixels of two bytes, hence 128.
        p.Read = [&](int64_t k, uint16_t* b) -> int64_t {
            if (k == c.failRead)
                return -1;
            std::fill(b, b + 64, static_cast<uint16_t>(k));
            return 128;
        };
        p.Work = [](int64_t, uint16_t* b, int64_t bytes) {
            for (int64_t i = 0; i < bytes / 2; ++i)
                ++b[i];
        };
        p.Write = [&](const uint16_t* b, int64_t bytes) {
            // Counts from 0, so a failWrite of 20 lets blocks 0 to 19 through and rejects the 21st
            // call.
            if (writes++ == c.failWrite)
                return false;
            written.insert(written.end(), b, b + bytes / 2);
            return true;
        };
        EXPECT_EQ(p.Run(c.blocks, 128), c.result);
        const size_t whole = c.failRead >= 0    ? size_t(c.failRead)
                             : c.failWrite >= 0 ? size_t(c.failWrite)
                                                : size_t(c.blocks);
        // An upper bound, not an equality: when read 30 fails, at most 30 x 64 = 1920 pixels may
        // be out, but how many of the blocks already read get written is left open.
        ASSERT_LE(written.size(), whole * 64);
        // Pixel i belongs to block i/64, which was filled with its number and raised by one, so
        // pixel 64 must be 2. A skipped, repeated or swapped block, or work done twice, breaks
        // this sequence.
        for (size_t i = 0; i < written.size(); ++i)
            ASSERT_EQ(written[i], i / 64 + 1) << i;
        // Without a failure the count has to be exact, which also covers a run of 3 blocks that
        // does not fill a batch.
        if (c.result == TRowPipeline::Done) {
            EXPECT_EQ(written.size(), size_t(c.blocks) * 64);
        }
    }
}

} // namespace
