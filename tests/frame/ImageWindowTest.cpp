#include "FrameTestSupport.h"

#include "astrometry/OneStar.h"
#include "files/FileInfo.h"
#include "frame/BlinkForm.h"
#include "frame/BlinkLogic.h"
#include "frame/FormBildausschnitt.h"
#include "frame/ImageView.h"
#include "frame/OKBottomDlg.h"
#include "frame/ScrollLogic.h"
#include "frame/UpDown.h"
#include "platform/qt/LineEditControl.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

using ft::FrameFixture;

// A window on a fresh file; display height 460 (screen 610).
struct WindowFixture {
    kt::TempDir dir;
    std::string path;
    FrameFixture f;
    TFormBildausschnitt* w = nullptr;

    WindowFixture(int W, int H, const ft::PixelFn& pixel)
    {
        path = dir.file("img.st7");
        ft::WriteSbig(path, W, H, pixel);
        f.Open({path});
        w = f.Windows().at(0);
        f.dialogs.Reset();
    }
};

// Each pixel holds its own line number, so the band shows which lines it holds.
uint16_t LineValue(int, int y)
{
    return static_cast<uint16_t>(y);
}

TEST(ImageWindow, PaletteIndicesFollowBackgroundRangeAndPolarity)
{
    // Values spread over the whole 16-bit range, 40 x 30, shorter than the display.
    auto value = [](int x, int y) { return static_cast<uint16_t>((x * 1637 + y * 2111) % 65536); };
    WindowFixture t(40, 30, value);
    TFormBildausschnitt* w = t.w;
    ASSERT_EQ(w->Geometry.Height, 460);
    struct Row {
        const char* name;
        const char* bg;
        const char* range;
        bool positive;
        int wantBg, wantRange;
    };
    const Row rows[] = {
        {"header", "200", "512", true, 200, 512},     {"negative", "200", "512", false, 200, 512},
        {"wide", "1000", "60000", true, 1000, 60000}, {"rangeBelow30", "5000", "7", true, 5000, 7},
        {"notIntegers", "abc", "x", true, 1, 1},      {"highBackground", "64000", "1000", false, 64000, 1000},
    };
    QImage shot;
    for (const Row& r : rows) {
        w->Edit3->setText(r.bg);
        w->Edit4->setText(r.range);
        if (r.positive)
            w->Positiv1->trigger();
        else
            w->Negativ1->trigger();
        EXPECT_EQ(t.f.frame->DisplayRange.Background, r.wantBg) << r.name;
        EXPECT_EQ(t.f.frame->DisplayRange.Range, r.wantRange) << r.name;
        ASSERT_EQ(w->DisplayBitmap.width(), 40) << r.name;
        ASSERT_EQ(w->DisplayBitmap.height(), 30) << r.name;
        const float divisor = GreyDivisor(r.wantRange);
        shot = w->Image1->grab().toImage();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const int want = GreyIndex(value(x, y), r.wantBg, divisor, r.positive);
                ASSERT_EQ(w->DisplayBitmap.pixelIndex(x, y), want) << r.name << " " << x << "," << y;
                ASSERT_EQ(shot.pixel(x, y), DefaultPalette()[static_cast<size_t>(want)]) << r.name;
            }
    }
    // The dark red line just below the last row.
    EXPECT_EQ(shot.pixel(0, 30), 0xFF4F0000u);
    EXPECT_EQ(shot.pixel(39, 30), 0xFF4F0000u);
    EXPECT_EQ(shot.pixel(0, 31), 0xFFFFFFFFu);
    // The palette came from bin/grau_mark.bmp.
    EXPECT_TRUE(t.f.dialogs.Messages().empty());
    EXPECT_EQ(w->DisplayBitmap.colorCount(), 256);
}

TEST(ImageWindow, ScrollsToTheEndAndBack)
{
    WindowFixture t(8, 2000, LineValue);
    TFormBildausschnitt* w = t.w;
    const int dispH = w->Geometry.Height;
    ASSERT_EQ(dispH, 460);
    auto shows = [&](int first) {
        EXPECT_EQ(w->Bild->FirstLine, first);
        EXPECT_EQ(w->Label13->text().toStdString(), std::to_string(first));
        EXPECT_EQ(w->Bild->Pixels[0], first);
        EXPECT_EQ(w->Bild->Pixels[static_cast<size_t>(8 * (dispH - 1))], first + dispH - 1);
    };
    w->Ende1->trigger();
    shows(2000 - dispH);
    EXPECT_EQ(w->Edit1->text(), "15");
    w->up1->trigger(); // past the end: the last band, Edit1 the requested line / 100
    shows(2000 - dispH);
    EXPECT_EQ(w->Edit1->text(), "20");
    w->Pos11->trigger();
    shows(0);
    w->down1->trigger();
    shows(0);
    EXPECT_EQ(w->Edit1->text(), "-4");
    w->up1->trigger();
    shows(dispH);

    // The up-down in hundreds, its step from the second up-down.
    w->Edit1->setText("6");
    w->UpDown1->Click(TUpDown::btNext);
    shows(700);
    w->UpDown2->Click(TUpDown::btNext);
    w->UpDown2->Click(TUpDown::btNext);
    EXPECT_EQ(w->UpDown1->Increment, 3);
    w->UpDown1->Click(TUpDown::btNext);
    shows(1000);
    w->Edit1->setText("190");
    w->UpDown1->Click(TUpDown::btNext);
    shows(2000 - dispH);

    // go to Pixel: a line inside, then an answer that is no line.
    t.f.dialogs.inputAnswers = {"1234", "abc"};
    w->GeheZuPixel1->trigger();
    shows(1234);
    w->GeheZuPixel1->trigger();
    EXPECT_EQ(t.f.dialogs.Messages(),
              std::vector<std::string>{"Error: Fill in a number, value between 0 and image height, is set to 500  "});
    shows(500);
    ASSERT_EQ(t.f.dialogs.calls[0].caption, "Goto y pixel");
    EXPECT_EQ(t.f.dialogs.calls[0].text, "Input y pixel number");
    EXPECT_EQ(t.f.dialogs.calls[0].def, "1540");
}

TEST(ImageWindow, WideImageIsShownInItsLeft16000Columns)
{
    kt::TempDir dir;
    const std::string path = dir.file("wide.st7");
    auto value = [](int x, int y) { return static_cast<uint16_t>(x * 3 + y * 5000); };
    ft::WriteSbig(path, 20000, 300, value);
    FrameFixture f;
    f.Open({path});
    ASSERT_EQ(f.Windows().size(), 1u);
    TFormBildausschnitt* w = f.Windows()[0];
    EXPECT_EQ(f.dialogs.Messages().at(1), " Image width to large :20000 is set to : 16000");
    EXPECT_EQ(w->Geometry.Width, 16000);
    EXPECT_EQ(w->Geometry.Height, 225); // 3,600,000 div 16000
    w->Pos11->trigger();
    // Every shown row is the image row of the same number, also past row 180
    // (a band of 16000 x 225 pixels would end there).
    const float d = GreyDivisor(512);
    for (int y : {0, 179, 180, 224})
        for (int x : {0, 15999})
            EXPECT_EQ(w->FinishDisplayBitmap().pixelIndex(x, y), GreyIndex(value(x, y), 200, d, true)) << x << "," << y;
}

// A window wider than its screen: each step maps the columns on screen and
// the rest as they are shown or read, always from the band the picture shows.
TEST(ImageWindow, ScrolledSidewaysShowsTheBandAsMappedAtOnce)
{
    auto value = [](int x, int y) { return static_cast<uint16_t>(100 + (x * 37 + y * 11) % 700); };
    WindowFixture t(2500, 2000, value);
    TFormBildausschnitt* w = t.w;
    const float d = GreyDivisor(512);
    const TPalette palette = DefaultPalette();
    QScrollBar* h = w->ScrollBox1->horizontalScrollBar();
    ASSERT_GT(h->maximum(), 1000);
    // Pixels of the screen that differ from band `first`; the mark's pixels show the mark colour.
    auto wrongOnScreen = [&](int first, const std::vector<QPoint>& mark = {}) {
        const QImage shot = w->ScrollBox1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int rows = std::min(shot.height(), w->Geometry.Height);
        int wrong = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QPoint at(x + h->value(), y);
                const bool marked = std::find(mark.begin(), mark.end(), at) != mark.end();
                const int grey = GreyIndex(value(at.x(), first + y), 200, d, true);
                const int index = marked ? w->DisplayBitmap.pixelIndex(at) : grey;
                wrong += marked && index == grey;
                wrong += shot.pixel(x, y) != palette[static_cast<size_t>(index)];
            }
        return wrong;
    };
    h->setValue(1000);
    EXPECT_EQ(wrongOnScreen(0), 0);
    w->up1->trigger(); // a step scrolled sideways
    EXPECT_EQ(wrongOnScreen(460), 0);
    h->setValue(h->maximum());
    EXPECT_EQ(wrongOnScreen(460), 0);

    // A mark drawn off screen stays when its columns are shown.
    h->setValue(0);
    w->up1->trigger();
    w->DrawCross(2400, 920 + 100, 2, 255); // one pixel at 2 from the centre each way
    h->setValue(h->maximum());
    EXPECT_EQ(wrongOnScreen(920, {{2402, 100}, {2398, 100}, {2400, 102}, {2400, 98}}), 0);

    // A band loaded for measuring leaves the picture on the band it shows.
    h->setValue(0);
    w->up1->trigger();
    w->LoadBand(0);
    h->setValue(1200);
    EXPECT_EQ(wrongOnScreen(1380), 0);
    const QImage& whole = w->FinishDisplayBitmap();
    int wrong = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            wrong += whole.pixelIndex(x, y) != GreyIndex(value(x, 1380 + y), 200, d, true);
    EXPECT_EQ(wrong, 0);
}

// A row of 1,048,576 pixels is shown 16000 wide: the window holds that row,
// not as many rows of it as the display has lines.
TEST(ImageWindow, WideImageOfOneRowHoldsOnlyThatRow)
{
    kt::TempDir dir;
    const std::string path = dir.file("row.st7");
    const int W = 1 << 20;
    auto value = [](int x, int) { return static_cast<uint16_t>(x * 7); };
    ft::WriteSbig(path, W, 1, value);
    FrameFixture f;
    f.Open({path});
    ASSERT_EQ(f.Windows().size(), 1u);
    TFormBildausschnitt* w = f.Windows()[0];
    EXPECT_EQ(f.dialogs.Messages().at(1), " Image width to large :1048576 is set to : 16000");
    EXPECT_LE(w->Bild->PixelCapacity, 3 * int64_t(W));
    EXPECT_LE(w->Bild->bufsize, 2 * 16000);
    ASSERT_EQ(w->Bild->BandPixels, W);
    for (int x : {0, 15999, W - 1})
        EXPECT_EQ(w->Bild->Pixels[static_cast<size_t>(x)], value(x, 0)) << x;
    w->FinishDisplayBitmap();
    EXPECT_EQ(w->DisplayBitmap.pixelIndex(15999, 0), GreyIndex(value(15999, 0), 200, GreyDivisor(512), true));
}

TEST(ImageWindow, ShortImageStaysAtLineZero)
{
    WindowFixture t(8, 300, LineValue);
    TFormBildausschnitt* w = t.w;
    for (QAction* a : {w->Ende1, w->up1, w->down1}) {
        a->trigger();
        EXPECT_EQ(w->Bild->FirstLine, 0);
    }
    EXPECT_EQ(w->DisplayBitmap.height(), 300);
}

TEST(ImageWindow, AFileGoneBetweenScrollsIsReportedAndNotShownAsTheOldBand)
{
    WindowFixture t(8, 2000, [](int, int) { return uint16_t(5000); });
    TFormBildausschnitt* w = t.w;
    std::filesystem::remove(t.path);
    w->up1->trigger();
    ASSERT_EQ(t.f.dialogs.Messages().size(), 1u);
    EXPECT_EQ(t.f.dialogs.Messages()[0], w->Bild->ReadFailureText(TBildN::ReadNoFile));
    EXPECT_EQ(w->Bild->Pixels[0], 0);
    EXPECT_EQ(w->DisplayBitmap.pixelIndex(0, 0), 0);
}

TEST(ImageWindow, BackgroundAndRangeEditsAndQuestions)
{
    WindowFixture t(8, 20, LineValue);
    TFormBildausschnitt* w = t.w;
    TDisplayRange& dr = t.f.frame->DisplayRange;
    auto colour = [](QLineEdit* e) { return TLineEditControl::ColorOf(e); };
    w->Edit4->setText("512");
    w->Edit3->setText("0");
    EXPECT_EQ(colour(w->Edit3), EditConfirm::clRed);
    const int before = dr.Background;
    EXPECT_EQ(w->Bild->FileInfo.GetBackground(), 200);
    w->Edit3->setText("49");
    EXPECT_EQ(colour(w->Edit3), EditConfirm::clYellow);
    EXPECT_NE(dr.Background, before);
    EXPECT_EQ(dr.Background, 49);
    w->Edit3->setText("63489");
    EXPECT_EQ(colour(w->Edit3), EditConfirm::clYellow);
    w->Edit3->setText("65535");
    EXPECT_EQ(dr.Background, 65023);
    EXPECT_EQ(w->Bild->FileInfo.GetBackground(), 65023);
    w->Edit3->setText("300");
    EXPECT_EQ(colour(w->Edit3), EditConfirm::clWhite);

    w->Edit4->setText("0");
    EXPECT_EQ(colour(w->Edit4), EditConfirm::clRed);
    w->Edit4->setText("15");
    EXPECT_EQ(colour(w->Edit4), EditConfirm::clYellow);
    EXPECT_EQ(dr.Range, 15);
    EXPECT_EQ(w->Bild->FileInfo.GetRange(), 15);

    t.f.dialogs.Reset();
    t.f.dialogs.inputAnswers = {"abc", "812", "70000"};
    w->Background1->trigger();
    EXPECT_EQ(t.f.dialogs.calls[0].caption, "Background");
    EXPECT_EQ(t.f.dialogs.calls[0].text, "Einen Wert f\xFCr die Hintergrundhelligkeit eingeben");
    EXPECT_EQ(t.f.dialogs.calls[0].def, "200");
    EXPECT_EQ(t.f.dialogs.calls[1].text,
              " Nur Ziffern erlaubt, Wert zwischen 0 und 65536, Wert von 500 wurde eingetragen ");
    EXPECT_EQ(w->Edit3->text(), "500");
    EXPECT_EQ(w->Bild->ShowBackground, 500);
    EXPECT_EQ(dr.Background, 500);
    w->Range1->trigger();
    EXPECT_EQ(w->Edit4->text(), "812");
    EXPECT_EQ(dr.Range, 812);
    w->Range1->trigger();
    EXPECT_EQ(t.f.dialogs.Messages().back(), " Nur Ziffern erlaubt, Wert zwischen 0 und 65536, Wert von 500 wurde "
                                             "eingetragen, Background + Range < 65536 ");
    EXPECT_EQ(w->Edit4->text(), "500");
}

TEST(ImageWindow, CreationLeavesTheHeaderAsItWas)
{
    kt::TempDir dir;
    const std::string a = dir.file("a.st7"), b = dir.file("b.st7");
    ft::WriteSbig(a, 8, 4, LineValue);
    TFileInfo fi;
    fi.SetWidth(8);
    fi.SetHeight(4);
    fi.SetBackground(1000);
    fi.SetRange(600);
    ASSERT_EQ(fi.WriteFileInfo(b, 1), 0);
    kt::WriteFile(b, kt::ReadFile(b) + std::string(64, '\0'));
    FrameFixture f;
    f.Open({a});
    // The previous window's range would have clamped the new background (65000 + 1000 > 65535).
    f.Windows()[0]->Edit4->setText("65000");
    f.Open({b});
    TFormBildausschnitt* w = f.Windows()[1];
    EXPECT_EQ(w->Edit3->text(), "1000");
    EXPECT_EQ(w->Bild->FileInfo.GetBackground(), 1000);
    EXPECT_EQ(w->Bild->FileInfo.GetRange(), 600);
    EXPECT_EQ(f.frame->DisplayRange.Background, 1000); // taken from the edits on activation
    EXPECT_EQ(f.frame->DisplayRange.Range, 600);
}

// A drift scan whose header places line `refLine`'s centre at (ra, dec): one
// second per line, 30 inch focal length, 9 micron pixels.
void DriftHeader(TFileInfo& fi, double ra, double dec)
{
    fi.SetSecondsPerLine(1);
    fi.SetFocalLength(30);
    fi.SetXPixelSize(0.009);
    fi.SetYPixelSize(0.009);
    fi.SetRightAscension(ra);
    fi.SetDeclination(dec);
}

// The same sky in every scan: the value of sky column c, sky line l (a's grid).
uint16_t Sky(int c, int l)
{
    return static_cast<uint16_t>(200 + 2 * (((c + 10) * 7 + l + 1000) % 120));
}

// The blink window's picture after each of `ticks` ticks over the image list.
std::vector<QImage> BlinkFrames(FrameFixture& f, int ticks)
{
    TBlinkForm1 blink;
    blink.resize(300, 40);
    blink.ImageList = &f.frame->ImageList;
    blink.BlinkImages1Click();
    std::vector<QImage> shown;
    for (int k = 0; k < ticks; ++k) {
        blink.Timer1Timer();
        shown.push_back(blink.Screen().copy());
    }
    blink.Stopblinking1Click();
    return shown;
}

TEST(ImageWindow, SynchronisedScrollingMovesOverlappingScansToTheSameSky)
{
    constexpr int W = 8, H = 3000;
    constexpr double RaA = 150, DecA = 20;
    // b's line y and column x see a's line y - 300 and column x - 3 (a hair
    // further, so the truncated pixel is the intended one), along the lines of
    // the scans' date; the headers hold their centres in J2000.
    const long double raPerLine = 1.002738963L / 86400.0L * 360.0L;
    const long double tanScale = std::tan(std::atan(0.009L / (30 * 25.4L)));
    const long double deg = 180.0L / 3.141592653589793L;
    kt::TempDir dir;
    const std::string a = dir.file("a.st7"), b = dir.file("b.st7"), c = dir.file("c.st7");
    ft::WriteSbig(a, W, H, Sky, false, -1, [&](TFileInfo& fi) { DriftHeader(fi, RaA, DecA); });
    ft::WriteSbig(
        b, W, H, [](int x, int y) { return Sky(x - 3, y - 300); }, false, -1,
        [&](TFileInfo& fi) {
            DriftHeader(fi, RaA, DecA);
            const TEquatorOfDate date = ScanEquator(fi);
            ASSERT_TRUE(date.HasDate());
            long double ra = RaA, dec = DecA;
            date.FromJ2000(ra, dec);
            ra -= (300 + 1e-3L) * raPerLine;
            dec += deg * (std::atan(tanScale * (W / 2)) - std::atan(tanScale * (W / 2 - 3 - 1e-3L)));
            date.ToJ2000(ra, dec);
            DriftHeader(fi, static_cast<double>(ra), static_cast<double>(dec));
        });
    ft::WriteSbig(c, W, H, LineValue); // no position in its header: no model
    FrameFixture f;
    f.Open({a, b, c});
    auto w = f.Windows();
    ASSERT_EQ(w.size(), 3u);
    const auto asked = std::count_if(f.dialogs.calls.begin(), f.dialogs.calls.end(),
                                     [](const kp::DialogCall& d) { return d.kind == kp::DialogCall::Input; });
    EXPECT_EQ(asked, 1); // only c lacks a focal length
    w[2]->GotoLine(100);
    f.frame->ImageList = {w[0], w[1], w[2]};

    w[0]->GotoLine(1000);
    EXPECT_EQ(w[0]->Bild->FirstLine, 1000);
    EXPECT_EQ(w[1]->Bild->FirstLine, 1300);
    EXPECT_EQ(w[1]->Bild->Pixels[3], w[0]->Bild->Pixels[0]);
    EXPECT_EQ(BlinkPixels(w[1]->ShiftX), -3);
    EXPECT_EQ(w[1]->ShiftY, 0);
    EXPECT_EQ(w[2]->Bild->FirstLine, 100); // no model: left where it was
    EXPECT_EQ(f.frame->SyncReached, 0);
    EXPECT_FALSE(w[2]->Label17->isVisibleTo(w[2]));
    EXPECT_EQ(f.frame->MdiArea->activeSubWindow(), w[0]);

    // b must stop at its end: its shift is what it stayed behind.
    f.frame->ImageList = {w[0], w[1]};
    w[0]->GotoLine(2500);
    EXPECT_EQ(w[1]->Bild->FirstLine, 2540);
    EXPECT_EQ(w[1]->ShiftY, 2800 - 2540);
    EXPECT_EQ(f.frame->SyncReached, 0);
    w[0]->GotoLine(500);
    EXPECT_EQ(f.frame->SyncReached, 1);
    EXPECT_TRUE(w[0]->Label17->isVisibleTo(w[0]));
    EXPECT_TRUE(w[1]->Label17->isVisibleTo(w[1]));

    // With the up-down and a non-empty list the scroll goes through GotoLine.
    w[0]->Edit1->setText("11");
    w[0]->UpDown1->Click(TUpDown::btNext);
    EXPECT_EQ(w[0]->Bild->FirstLine, 1200); // the scrolled window stays on its own line
    EXPECT_EQ(w[1]->Bild->FirstLine, 1500);

    // The blink window shows both scans at their offsets: the same sky on the
    // same place of the screen, wherever b is drawn.
    const std::vector<QImage> shown = BlinkFrames(f, 2);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < W - 3; ++x)
            ASSERT_EQ(shown[0].pixel(x, y), shown[1].pixel(x, y)) << x << "," << y;
    EXPECT_NE(shown[0].pixel(0, 0), shown[0].pixel(0, 1)); // the sky is not flat there
}

TEST(ImageWindow, AnIdenticalImageScrollsLineForLine)
{
    // An image and its copy, with the same header: every line asked of one
    // is shown by the other, and blinking the two shows one picture.
    constexpr int W = 8, H = 4000;
    kt::TempDir dir;
    const std::string a = dir.file("a.st7"), b = dir.file("copy.st7");
    ft::WriteSbig(a, W, H, Sky, false, -1, [&](TFileInfo& fi) { DriftHeader(fi, 150, 20); });
    std::filesystem::copy_file(a, b);
    FrameFixture f;
    f.Open({a, b});
    auto w = f.Windows();
    ASSERT_EQ(w.size(), 2u);
    f.frame->ImageList = {w[0], w[1]};
    std::vector<int> behind;
    for (int line = 0; line <= H - w[0]->Geometry.Height; ++line) {
        w[0]->GotoLine(line);
        ASSERT_EQ(w[0]->Bild->FirstLine, line);
        if (w[1]->Bild->FirstLine != line || BlinkPixels(w[1]->ShiftX) != 0)
            behind.push_back(line);
    }
    EXPECT_TRUE(behind.empty()) << behind.size() << " lines shown elsewhere, the first " << behind.front();
    for (const int line : {100, 150, 3001}) {
        w[0]->GotoLine(line);
        const std::vector<QImage> shown = BlinkFrames(f, 2);
        EXPECT_TRUE(shown[0] == shown[1]) << line;
    }
}

TEST(BackgroundDialog, ProposalsAnswersAndCancel)
{
    ft::EnsureApplication();
    TOKBottomDlg d;
    d.SetBackground(812.5, 25.5);
    EXPECT_EQ(d.Label3->text(), "812.5000");
    EXPECT_EQ(d.Label4->text(), "25.5000");
    EXPECT_EQ(d.Edit1->text(), "812");
    EXPECT_EQ(d.Edit2->text(), "204");
    d.CheckBox1->setChecked(false);
    EXPECT_EQ(d.Edit1->text(), "");
    d.CheckBox1->setChecked(true);
    EXPECT_EQ(d.Edit1->text(), "838");
    d.Edit3->setText("abc");
    d.CheckBox3->setChecked(false);
    d.CheckBox3->setChecked(true);
    EXPECT_EQ(d.Edit2->text(), "255");

    d.Edit2->setText("70000");
    d.Edit1->setText("100");
    d.CheckBox4->setChecked(false);
    QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    EXPECT_EQ(d.RangeForDisplay, 65535);
    EXPECT_EQ(d.BackgroundForDisplay, 0);
    EXPECT_EQ(d.UseForAstrometry, 1);
    EXPECT_EQ(d.UpdateDisplay, 0);
    EXPECT_EQ(d.MeasuredBackground, 812.5);

    QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
    EXPECT_EQ(d.RangeForDisplay, -1);
    EXPECT_EQ(d.BackgroundForDisplay, -1);
    EXPECT_EQ(d.UseForAstrometry, 0);
    EXPECT_EQ(d.UpdateDisplay, 0);

    // Closed some other way (Escape, the title bar): the answers of Cancel,
    // never those of an earlier use.
    QTest::mouseClick(d.OKBtn, Qt::LeftButton);
    ASSERT_NE(d.BackgroundForDisplay, -1);
    d.show();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.BackgroundForDisplay, -1);
    EXPECT_EQ(d.RangeForDisplay, -1);
    // The boxes and the factor carry over to the next use.
    d.SetBackground(100, 3);
    EXPECT_EQ(d.Edit2->text(), "30");
}

} // namespace
