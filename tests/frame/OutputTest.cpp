/*
 * Checks how image data leaves the program: as BMP and JPEG pictures, through the clipboard and on
 * printed pages. The first tests call the plain arithmetic functions with tables of worked
 * numbers. The later ones open a small generated image in a real frame window and trigger its menu
 * actions. File, message, crop and print dialogs are answered by scripts, so an answer has to be
 * queued before the action that asks for it is triggered. Results are read back from the written
 * file and compared with the same grey-index function that the first tests pin down.
 */
#include "FrameTestSupport.h"

#include "frame/CropForm.h"
#include "frame/DerivedFileCommands.h"
#include "frame/FormBildausschnitt.h"
#include "frame/PictureExport.h"
#include "frame/PictureExportLogic.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using ft::FrameFixture;

// The picture is scaled to the page less 20 on each side, and the tighter direction decides. On
// 4800 x 6800 the width becomes 4760 and the height 4760 * 544 / 768 = 3371, so the bottom is
// 3391. On 4800 x 3000 only 2960 are left for the height, so the width is 2960 * 768 / 544 = 4178
// and the right edge 4198. Fractions are cut off.
TEST(PageRect, KeepsProportionsWithinTheMargins)
{
    // The page arithmetic's own examples.
    struct Row {
        const char* name;
        int pw, ph, bw, bh;
        TRect want;
    };
    const Row rows[] = {
        {"fullWidth", 4800, 6800, 768, 544, TRect(20, 20, 4780, 3391)},
        {"fullHeight", 4800, 3000, 768, 544, TRect(20, 20, 4198, 2980)},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PageRect(r.pw, r.ph, r.bw, r.bh), r.want) << r.name;
}

// The plan lists the first line of each page's band. With 1000 lines and bands of 300 the fourth
// band would start at 900 and run past the end, so it is moved back to 700 and overlaps the third.
TEST(PrintBandPlan, OneBandAPageTheLastEndingAtTheImagesEnd)
{
    // Both from and to count bands from 0, and to is exclusive: 0 to 2 gives the bands at 0 and
    // 300. A to beyond the last band, such as 10000, means up to the end.
    struct Row {
        const char* name;
        int from, to, band, height;
        std::vector<int> want;
    };
    const Row rows[] = {
        {"whole", 0, 10000, 300, 1000, {0, 300, 600, 700}},
        {"fromSecondBand", 1, 10000, 300, 1000, {300, 600, 700}},
        {"toPage", 0, 2, 300, 1000, {0, 300}},
        {"shorterThanABand", 0, 10000, 300, 200, {0}},
        {"exactBands", 0, 10000, 250, 500, {0, 250}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PrintBandPlan(r.from, r.to, r.band, r.height), r.want) << r.name;
}

// The index is (v - bg) / (range / 249), cut to a whole number and held within 0 to 249; a
// negative picture takes 249 minus that. For v 200, background 100 and range 512 this is 100 /
// 2.056 = 48.6, so 48.
TEST(ExportGreyIndex, MapsThroughTheDoubleDivisor)
{
    struct Row {
        const char* name;
        int v, bg, range;
        bool positive;
        int want;
    };
    const Row rows[] = {
        {"belowBackground", 10, 100, 512, true, 0},
        {"belowBackgroundNegative", 10, 100, 512, false, 249},
        {"atRangeEnd", 612, 100, 512, true, 249},
        {"atRangeEndNegative", 612, 100, 512, false, 0},
        {"aboveRange", 65535, 100, 512, true, 249},
        {"middle", 100 + 100, 100, 512, true, 48},
        // A range below 30 counts as 30; 30 / (30 / 249) is 249 in double
        // (the display's float divisor gives 248 here).
        {"rangeZeroAs30", 130, 100, 0, true, 249},
        {"range30", 130, 100, 30, true, 249},
        {"range29", 129, 100, 29, true, 240},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ExportGreyIndex(r.v, r.bg, r.range, r.positive), r.want) << r.name;
    // The table must give the same index as the function for a 16-bit value. The samples sit on
    // both sides of the background at 100 and of the range end at 612, where the clamping starts.
    const TExportLut lut(100, 512, true);
    for (int v : {0, 99, 100, 300, 611, 612, 65535})
        EXPECT_EQ(lut[static_cast<uint16_t>(v)], ExportGreyIndex(v, 100, 512, true)) << v;
}

TEST(RotateClockwise, FirstLineBecomesLastColumn)
{
    // 3 wide, 2 high: rows "abc" / "def" turn into "da" / "eb" / "fc".
    const std::vector<uint8_t> p = {'a', 'b', 'c', 'd', 'e', 'f'};
    const std::vector<uint8_t> want = {'d', 'a', 'e', 'b', 'f', 'c'};
    EXPECT_EQ(RotateClockwise(p, 3, 2), want);
}

// The returned text is the reason for a refusal, and an empty text means the export may go on. A
// JPEG side may be at most 65500 pixels, while a BMP of 65501 lines is still accepted.
TEST(ExportRefusal, EmptyPartsAndOversizedJpegsAreRefused)
{
    EXPECT_NE(ExportRefusal(TPictureKind::Bmp, 0, 10), "");
    EXPECT_NE(ExportRefusal(TPictureKind::Jpeg, 10, 0), "");
    EXPECT_NE(ExportRefusal(TPictureKind::Jpeg, 10, 65501), "");
    EXPECT_EQ(ExportRefusal(TPictureKind::Bmp, 10, 65501), "");
    EXPECT_EQ(ExportRefusal(TPictureKind::Jpeg, 65500, 10), "");
}

// A window on a fresh 40 x 30 file whose pixel is 100 * x + y.
struct OutputFixture {
    // Declared before the frame fixture, so it is destroyed after it and the image's folder
    // outlives the window that has the image open.
    kt::TempDir dir;
    std::string path;
    FrameFixture f;
    TFormBildausschnitt* w = nullptr;

    explicit OutputFixture(int W = 40, int H = 30, int rows = -1, int screen = 610) : f({}, screen)
    {
        path = dir.file("img.st7");
        ft::WriteSbig(
            path, W, H, [](int x, int y) { return static_cast<uint16_t>(100 * x + y); }, false, rows);
        f.Open({path});
        w = f.Windows().at(0);
        // With background 0 and range 4000 the default image, whose largest value is 100 * 39 + 29
        // = 3929, stays inside the range. No pixel is clamped, so a shifted or swapped pixel shows
        // up in the compared indices.
        f.frame->DisplayRange.Background = 0;
        f.frame->DisplayRange.Range = 4000;
        f.dialogs.Reset();
    }
    QAction* Item(const char* name) { return w->findChild<QAction*>(name); }
    // The crop dialog answers OK with the given rectangle once it shows.
    void AnswerCrop(TRect r, bool rotate = false, int quality = -1)
    {
        TCropForm1* crop = &CropForm1(*f.frame);
        // The crop dialog blocks the code that triggered it, so the answer is put on the event
        // queue beforehand and runs once the dialog's own event loop turns. Call this before
        // triggering the action. A quality of -1 leaves the slider where it was.
        QTimer::singleShot(0, crop, [crop, r, rotate, quality] {
            crop->Edit1->setText(QString::number(r.Left));
            crop->Edit3->setText(QString::number(r.Top));
            crop->Edit2->setText(QString::number(r.Right));
            crop->Edit4->setText(QString::number(r.Bottom));
            crop->CheckBox1->setChecked(rotate);
            if (quality >= 0)
                crop->TrackBar1->setValue(quality);
            crop->Button1->click();
        });
    }
};

TEST(PictureExport, WritesThePartAsAPaletteBmp)
{
    // Right and bottom are exclusive, so (5, 3, 25, 13) is 20 x 10 pixels. The first pixel written
    // is the image's (5, 3) with the value 503, which gives index 31.
    OutputFixture t;
    const std::string out = t.dir.file("part.bmp");
    t.f.dialogs.fileAnswers.push_back({out});
    t.AnswerCrop(TRect(5, 3, 25, 13));
    t.Item("WriteBMPFilewholeimage1")->trigger();
    EXPECT_EQ(t.w->CropRect, TRect(5, 3, 25, 13));
    EXPECT_TRUE(t.f.dialogs.Messages().empty());
    const QImage img(QString::fromStdString(out));
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(img.format(), QImage::Format_Indexed8);
    ASSERT_EQ(img.width(), 20);
    ASSERT_EQ(img.height(), 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(img.pixelIndex(x, y), ExportGreyIndex(100 * (x + 5) + y + 3, 0, 4000, true)) << x << "," << y;
}

TEST(PictureExport, JpegShowsTheSliderAndTakesQualityZero)
{
    OutputFixture t;
    const std::string out = t.dir.file("part.jpg");
    t.f.dialogs.fileAnswers.push_back({out});
    TCropForm1* crop = &CropForm1(*t.f.frame);
    bool sliderShown = false;
    QTimer::singleShot(0, crop, [crop, &sliderShown] {
        // Visibility has to be read while the dialog is open, before the click closes it. No
        // rectangle is typed here, so the whole 40 x 30 image is exported.
        sliderShown = crop->TrackBar1->isVisible() && crop->CheckBox1->isVisible() && !crop->CheckBox2->isVisible();
        crop->TrackBar1->setValue(0);
        crop->Button1->click();
    });
    t.Item("WriteBMPFilewholeimage1")->trigger();
    EXPECT_TRUE(sliderShown);
    EXPECT_TRUE(t.f.dialogs.Messages().empty());
    const QImage img(QString::fromStdString(out));
    EXPECT_EQ(img.size(), QSize(40, 30));
    // The slider keeps its position for the next export.
    EXPECT_EQ(crop->TrackBar1->value(), 0);
}

TEST(PictureExport, RotationSwapsTheSidesAndNegativeTurnsTheIndices)
{
    OutputFixture t;
    t.w->Negativ1->trigger();
    // Set again after the switch to negative, so the expected indices can be worked out from 0 and
    // 4000 whatever the switch did to the range.
    t.f.frame->DisplayRange.Background = 0;
    t.f.frame->DisplayRange.Range = 4000;
    const std::string out = t.dir.file("turned.bmp");
    t.f.dialogs.fileAnswers.push_back({out});
    t.AnswerCrop(TRect(0, 0, 40, 30), true);
    t.Item("WriteBMPFilewholeimage1")->trigger();
    const QImage img(QString::fromStdString(out));
    ASSERT_EQ(img.width(), 30);
    ASSERT_EQ(img.height(), 40);
    // The image's line y, column x is the picture's row x, column 29 - y.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(img.pixelIndex(29 - y, x), ExportGreyIndex(100 * x + y, 0, 4000, false)) << x << "," << y;
}

TEST(PictureExport, RefusalsWriteNothing)
{
    {
        // The extension is compared exactly.
        OutputFixture t;
        // No crop answer is queued in this case, so the refusal has to come before the crop dialog
        // would open.
        const std::string out = t.dir.file("x.BMP");
        t.f.dialogs.fileAnswers.push_back({out});
        t.Item("WriteBMPFilewholeimage1")->trigger();
        EXPECT_EQ(t.f.dialogs.Messages(),
                  std::vector<std::string>{" Unknown file format .BMP?? , must be  \"bmp\" or  \"jpg\"  "});
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    {
        // Rows gone from the file since it was opened: no picture and no pop-up.
        OutputFixture t;
        t.w->Bild->CloseFile();
        std::filesystem::resize_file(t.path, 2048 + 2 * 40 * 20);
        const std::string out = t.dir.file("short.jpg");
        t.f.dialogs.fileAnswers.push_back({out});
        t.AnswerCrop(TRect(0, 0, 40, 30));
        t.Item("WriteBMPFilewholeimage1")->trigger();
        EXPECT_EQ(t.f.dialogs.Messages(), std::vector<std::string>{" Error, can not save to JPG file"});
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    {
        // The open image's own file is never a target.
        OutputFixture t;
        t.f.dialogs.fileAnswers.push_back({t.path});
        const std::string before = kt::ReadFile(t.path);
        t.Item("BMPspeichern1")->trigger();
        EXPECT_EQ(kt::ReadFile(t.path), before);
        ASSERT_EQ(t.f.dialogs.Messages().size(), 1u);
    }
}

TEST(PictureExport, ScreenBmpAndClipboardCarryTheDisplayBitmap)
{
    OutputFixture t;
    const std::string out = t.dir.file("screen.bmp");
    t.f.dialogs.fileAnswers.push_back({out});
    t.Item("BMPspeichern1")->trigger();
    const QImage img(QString::fromStdString(out));
    ASSERT_EQ(img.size(), t.w->DisplayBitmap.size());
    // Both sides are brought to one pixel format first, because the image read from the file may
    // use another format than the display bitmap and would then compare as different.
    EXPECT_EQ(img.convertToFormat(QImage::Format_RGB32), t.w->DisplayBitmap.convertToFormat(QImage::Format_RGB32));
    t.Item("CopyBitmap1")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), t.w->DisplayBitmap.size());
}

// Replaces the print dialog by one that accepts at once and prints into a PDF file, whose pages
// can then be counted. The hook keeps a pointer to this object, so the object must stay in place
// until printing is done; its destructor takes the hook out again. With from at -1 the page range
// stays as the caller proposed it.
struct PrintToPdf {
    std::string pdf;
    int from = -1, to = -1;
    int calls = 0;
    explicit PrintToPdf(std::string file) : pdf(std::move(file))
    {
        RunPrintDialog = [this](QWidget*, QPrinter& p, bool pages, int& f, int& t) {
            ++calls;
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(pdf));
            if (pages && from >= 0) {
                f = from;
                t = to;
            }
            return true;
        };
    }
    ~PrintToPdf() { RunPrintDialog = nullptr; }
    int Pages() const
    {
        // Counts the page objects in the PDF text. The page tree node, "/Type /Pages", begins with
        // the same characters and is left out by comparing all 12 of them.
        const std::string b = kt::ReadFile(pdf);
        int n = 0;
        for (size_t i = b.find("/Type /Page"); i != std::string::npos; i = b.find("/Type /Page", i + 1))
            if (b.compare(i, 12, "/Type /Pages") != 0)
                ++n;
        return n;
    }
};

TEST(Printing, PrintAllPutsOneBandOnEachPageAndRestoresThePosition)
{
    // Screen 450: bands of 500 lines; 1200 lines give bands at 0, 500 and 700.
    OutputFixture t(40, 1200, -1, 450);
    ASSERT_EQ(t.w->Geometry.Height, 500);
    t.w->GotoLine(300);
    t.f.dialogs.Reset();
    PrintToPdf p(t.dir.file("all.pdf"));
    t.f.dialogs.boxAnswers.push_back(kp::mrYes); // the ink question of a positive display
    t.Item("Drucken_Alles")->trigger();
    EXPECT_EQ(t.f.dialogs.Messages(),
              (std::vector<std::string>{" Do you want to print a positive image ?? You will need a lot of ink!",
                                        " The hole File is printed, on many pages "}));
    EXPECT_EQ(p.Pages(), 3);
    EXPECT_EQ(t.w->Bild->FirstLine, 300);

    // From the second band on, negative: no ink question.
    t.w->Negativ1->trigger();
    t.f.dialogs.Reset();
    // The range starts at the second of the bands 0, 500 and 700, so the pages for 500 and 700
    // remain.
    p.from = 1;
    p.to = 10000;
    t.Item("Drucken_Alles")->trigger();
    EXPECT_EQ(t.f.dialogs.Messages(), std::vector<std::string>{" The hole File is printed, on many pages "});
    EXPECT_EQ(p.Pages(), 2);
}

TEST(Printing, NoToTheInkQuestionPrintsNothing)
{
    OutputFixture t;
    PrintToPdf p(t.dir.file("screen.pdf"));
    t.f.dialogs.boxAnswers.push_back(kp::mrNo);
    t.Item("Bildschirmdrucken1")->trigger();
    // The ink question comes before the print dialog: after a No the dialog is not even opened.
    EXPECT_EQ(p.calls, 0);
    EXPECT_FALSE(std::filesystem::exists(p.pdf));
    t.f.dialogs.boxAnswers.push_back(kp::mrYes);
    t.Item("Bildschirmdrucken1")->trigger();
    EXPECT_EQ(p.Pages(), 1);
}

} // namespace
