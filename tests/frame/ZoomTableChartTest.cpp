/*
 * Checks the zoom, the value table and the bar chart that show the pixels around a click. The
 * patch functions are first run alone on a Band in memory, then the same commands are run through
 * an image window. Both mostly use the pixel value row * 100 + column, so an expected number names
 * its source: 1414 is row 14, column 14. In the window tests ClickX and ClickY must be set before
 * the command, which takes its patch from them. A patch that leaves the band makes the functions
 * return false and the commands show one error message.
 */
#include "FrameTestSupport.h"

#include "frame/ChartForm.h"
#include "frame/CursorLogic.h"
#include "frame/FormBildausschnitt.h"
#include "frame/ValueTableForm.h"
#include "frame/ZoomForm.h"
#include "support/TestSupport.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QTabBar>
#include <QTableWidget>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace {

// A band whose pixels tell where they come from.
struct Band {
    int W;
    int rows;
    // Holds 500 spare values of 9999 behind the band. No band in these tests contains 9999, so a
    // read past the end shows up as a wrong value.
    std::vector<uint16_t> px;
    Band(int w, int r, uint16_t (*f)(int c, int r)) : W(w), rows(r), px(static_cast<size_t>(w * r) + 500, 9999)
    {
        for (int y = 0; y < r; ++y)
            for (int x = 0; x < w; ++x)
                px[static_cast<size_t>(y * w + x)] = f(x, y);
    }
    // The number of pixels that count as read, without the spare ones: 8000 for a 100 x 80 band
    // whose vector holds 8500. The patch functions take it as their limit.
    int64_t read() const { return static_cast<int64_t>(W) * rows; }
};

// Columns must stay below 100 for the value to name one pixel: 1919 is row 19, column 19. In a 100
// x 40 band the largest is 3999.
uint16_t Where(int c, int r)
{
    return static_cast<uint16_t>(r * 100 + c);
}

TEST(PatchLogic, ZoomStepAndGreyLevels)
{
    struct Row {
        int range, step;
    };
    // The rows fit range / 256 without its fraction, but at least 1: 1000 gives 3, and 100 would
    // give 0 and is raised to 1. ZoomIndex divides by this step, so it must not be zero.
    for (const Row& r : {Row{300, 1}, Row{1000, 3}, Row{100, 1}, Row{256, 1}, Row{512, 2}, Row{65535, 255}})
        EXPECT_EQ(ZoomStep(r.range), r.step) << r.range;
    // Below the background the index is held at 0. In the next line (520 - 20) / 2 = 250 is held
    // at 249, since the marks use the indices from 250 on.
    EXPECT_EQ(ZoomIndex(10, 20, 1), 0);
    EXPECT_EQ(ZoomIndex(520, 20, 2), 249);
    EXPECT_EQ(ZoomIndex(25, 20, 2), 2); // truncated
}

TEST(PatchLogic, PatchesAroundTheClickAndItsEdges)
{
    // Zoom: a pattern that moves with both row and column.
    const Band zb(100, 80, [](int c, int r) { return static_cast<uint16_t>((r * 7 + c * 3) % 250); });
    // The values stay below 250, and with background 0 and range 100 the step is 1, so each index
    // equals its pixel and can be compared directly.
    struct ZoomRow {
        int x, y, left, top;
    };
    // From 30 on the corner follows the click, left = x - 29 and top = y - 30, so (30, 30) gives
    // (1, 0). Nearer to the edge it is fixed at left 2 and top 1; (40, 19) mixes both cases.
    for (const ZoomRow& z :
         {ZoomRow{10, 10, 2, 1}, ZoomRow{3, 3, 2, 1}, ZoomRow{30, 30, 1, 0}, ZoomRow{40, 19, 11, 1}}) {
        TZoomPatch p;
        ASSERT_TRUE(ZoomPatch(zb.px, zb.read(), zb.W, z.x, z.y, 0, 100, p)) << z.x;
        EXPECT_EQ(p.Left, z.left);
        EXPECT_EQ(p.Top, z.top);
        for (int j = 0; j < ZoomSide; ++j)
            for (int i = 0; i < ZoomSide; ++i)
                ASSERT_EQ(p.Index[static_cast<size_t>(j * ZoomSide + i)], (((j + z.top) * 7 + (i + z.left) * 3) % 250))
                    << i << "," << j;
    }
    TZoomPatch p;
    EXPECT_FALSE(ZoomPatch(zb.px, zb.read(), zb.W, 10, 51, 0, 100, p)); // reaches row 80, past the band
    // The last click row that fits: the patch covers rows 20 to 79 of the 80.
    EXPECT_TRUE(ZoomPatch(zb.px, zb.read(), zb.W, 10, 50, 0, 100, p));

    const Band b(100, 40, Where);
    // Value table at (10, 10).
    TTableCells t;
    // The 500 is the line number of the band's first row. Row 0 and column 0 of the table hold the
    // coordinates, the other cells the pixels: t[1][0] is 500 + 2 and t[1][1] is row 2, column 2.
    ASSERT_TRUE(TablePatch(b.px, b.read(), b.W, 500, 10, 10, t));
    EXPECT_EQ(t[0][0], "1");
    EXPECT_EQ(t[0][1], "2");
    EXPECT_EQ(t[0][18], "19");
    EXPECT_EQ(t[1][0], "502");
    EXPECT_EQ(t[18][0], "519");
    EXPECT_EQ(t[1][1], "202");
    EXPECT_EQ(t[18][18], "1919");
    // ... and at (3, 3): the columns begin 0, 0, 1, 2.
    ASSERT_TRUE(TablePatch(b.px, b.read(), b.W, 0, 3, 3, t));
    EXPECT_EQ((std::vector<std::string>{t[0][0], t[0][1], t[0][2], t[0][3]}),
              (std::vector<std::string>{"0", "0", "1", "2"}));
    EXPECT_EQ(t[1][0], "0");
    EXPECT_EQ(t[1][1], "0");
    // The patch is moved in to start at row 0, column 0 and keeps its full 18 pixels a side, so
    // its last cell is row 17, column 17.
    EXPECT_EQ(t[18][18], "1717");
    EXPECT_FALSE(TablePatch(b.px, b.read(), b.W, 0, 10, 31, t)); // the last row read is 39
    EXPECT_TRUE(TablePatch(b.px, b.read(), b.W, 0, 10, 30, t));

    // Chart at (10, 10) and (3, 3).
    TChartPatch c;
    // Nine by nine pixels centred on the click: rows and columns 6 to 14. The titles add the first
    // line number, 100 + 6, while the labels are plain columns.
    ASSERT_TRUE(ChartPatch(b.px, b.read(), b.W, 100, 10, 10, 9, c));
    EXPECT_EQ(c.Values[0][0], 606);
    EXPECT_EQ(c.Values[8][8], 1414);
    EXPECT_EQ(c.Titles.front(), "y 106");
    EXPECT_EQ(c.Titles.back(), "y 114");
    EXPECT_EQ(c.Labels.front(), "6");
    EXPECT_EQ(c.Labels.back(), "14");
    EXPECT_EQ(c.Min, 606);
    EXPECT_EQ(c.Max, 1414);
    ASSERT_TRUE(ChartPatch(b.px, b.read(), b.W, 0, 3, 3, 9, c));
    // Near the corner the patch starts at row 1, column 2, as the zoom does, and not at 0 like the
    // table.
    EXPECT_EQ(c.Values[0][0], 102);
    EXPECT_EQ(c.Values[8][8], 910);
    EXPECT_EQ(c.Labels.front(), "2");
    EXPECT_EQ(c.Labels.back(), "10");
    // Click row 36 would need rows 32 to 40, but the band ends at 39. Row 35 needs 31 to 39 and
    // just fits.
    EXPECT_FALSE(ChartPatch(b.px, b.read(), b.W, 0, 10, 36, 9, c));
    EXPECT_TRUE(ChartPatch(b.px, b.read(), b.W, 0, 10, 35, 9, c));
}

TEST(PatchLogic, TableTextHasASemicolonBeforeEveryField)
{
    // The empty fields keep their semicolons, so a line has as many of them as the row has cells,
    // even when all are empty.
    const std::vector<std::vector<std::string>> grid{{"1", "", "3"}, {"", "", ""}};
    EXPECT_EQ(TableLines(grid), (std::vector<std::string>{";1;;3", ";;;"}));
}

struct PatchWindow {
    kt::TempDir dir;
    std::string path;
    ft::FrameFixture f;
    TFormBildausschnitt* w = nullptr;

    PatchWindow()
    {
        path = dir.file("p.st7");
        ft::WriteSbig(path, 100, 120, [](int c, int r) { return static_cast<uint16_t>(r * 100 + c); });
        f.Open({path});
        w = f.Windows().at(0);
        // Drops whatever opening the image recorded, so the tests can expect an empty list of
        // dialog calls.
        f.dialogs.Reset();
    }
};

TEST(ZoomTableChart, WindowsExistFromTheStartAndZoomOnlyMinimises)
{
    PatchWindow t;
    TFormZoom* zoom = t.f.frame->FormZoom;
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(t.f.frame->FormWerte, nullptr);
    const auto children = t.f.frame->Children();
    ASSERT_GE(children.size(), 3);
    EXPECT_EQ(children[0], zoom);
    EXPECT_EQ(children[1], t.f.frame->FormWerte);

    t.w->ClickX = 40;
    t.w->ClickY = 35;
    // The range has to be set before the command, which turns pixels into grey levels with it.
    t.f.frame->DisplayRange.Background = 100;
    t.f.frame->DisplayRange.Range = 1000; // step 3
    t.w->Zoom1Click();
    EXPECT_EQ(zoom->Label1->text(), t.w->windowTitle());
    EXPECT_EQ(zoom->size(), QSize(560, 450));
    // Block (i, j) shows column 11 + i of band row 5 + j.
    for (int j : {0, 7, 59})
        for (int i : {0, 13, 59}) {
            // Block (0, 0) is pixel 511, and (511 - 100) / 3 = 137. Row j = 7 begins at 1211,
            // which is already held at 249.
            const int v = (5 + j) * 100 + 11 + i;
            const int g = std::clamp((v - 100) / 3, 0, 249);
            // Two opposite corners of each 6 x 6 block are read, so a block that is shifted or too
            // small is noticed.
            EXPECT_EQ(zoom->ZoomBitmap.pixelIndex(6 * i, 6 * j + 5), g) << i << "," << j;
            EXPECT_EQ(zoom->ZoomBitmap.pixelIndex(6 * i + 5, 6 * j), g);
        }
    EXPECT_TRUE(t.f.dialogs.calls.empty());

    // Closed with its close box it stays, minimised; the image window comes back.
    EXPECT_FALSE(zoom->close()); // the close box only minimises it
    EXPECT_TRUE(t.f.frame->Children().contains(zoom));
    EXPECT_TRUE(t.w->isMaximized());

    // A click whose patch leaves the band: the message, the picture stays.
    const QImage before = zoom->ZoomBitmap;
    // The patch would cover rows 70 to 129 of an image with 120 lines.
    t.w->ClickY = 100;
    t.w->Zoom1Click();
    EXPECT_EQ(t.f.dialogs.Messages(),
              std::vector<std::string>{
                  " Error in TFormBildausschnitt::Zoom1Click(TObject *Sender) , save all, exit program "});
    EXPECT_EQ(zoom->ZoomBitmap, before);
}

TEST(ZoomTableChart, ZoomAndTableComeToTheFrontWithTheirTab)
{
    PatchWindow t;
    TOstraneForm& frame = *t.f.frame;
    struct Row {
        const char* name;
        void (TFormBildausschnitt::*command)();
        QMdiSubWindow* form;
    };
    for (const Row& r : {Row{"Zoom", &TFormBildausschnitt::Zoom1Click, frame.FormZoom},
                         Row{"Table", &TFormBildausschnitt::Werte1Click, frame.FormWerte}}) {
        frame.MdiArea->setActiveSubWindow(t.w);
        // The image window is put in front again for each row, so that the form left active by the
        // previous row cannot satisfy the check.
        t.w->showMaximized();
        ASSERT_EQ(frame.MdiArea->activeSubWindow(), t.w);
        t.w->ClickX = 40;
        t.w->ClickY = 35;
        (t.w->*r.command)();
        ft::ProcessEvents();
        EXPECT_EQ(frame.MdiArea->activeSubWindow(), r.form) << r.name;
        const int tab = frame.TabControl1->currentIndex();
        ASSERT_GE(tab, 0) << r.name;
        // The tab is matched by the window object it carries and not by its title.
        EXPECT_EQ(frame.TabControl1->tabData(tab).value<QObject*>(), r.form) << r.name;
    }
    // The zoom keeps its own size in front of a maximised image window.
    EXPECT_FALSE(frame.FormZoom->isMaximized());
}

TEST(ZoomTableChart, ValueTableFillsAndSavesWithSemicolonsAndCrLf)
{
    PatchWindow t;
    TFormWerte* table = t.f.frame->FormWerte;
    t.w->ClickX = 10;
    t.w->ClickY = 10;
    t.w->Werte1Click();
    EXPECT_EQ(table->Cell(0, 0), "1");
    EXPECT_EQ(table->Cell(0, 1), "2");
    EXPECT_EQ(table->Cell(1, 1), "202");
    EXPECT_EQ(table->Cell(18, 18), "1919");
    // The grid has 20 rows and columns but the patch fills 19 of each, so the last ones stay
    // empty.
    EXPECT_EQ(table->Cell(19, 19), "");
    // A five-digit value and a seven-digit line number fit their cells.
    const QFontMetrics fm(table->StringGrid1->font());
    EXPECT_GT(table->StringGrid1->columnWidth(0), fm.horizontalAdvance("1000000") + 4);
    EXPECT_GT(table->StringGrid1->rowHeight(0), fm.height());

    const std::string out = t.dir.file("values.txt");
    t.f.dialogs.fileAnswers.push_back({out});
    table->SpeichernalsASC1->trigger();
    ASSERT_EQ(t.f.dialogs.calls.size(), 1u);
    EXPECT_EQ(t.f.dialogs.calls[0].kind, kp::DialogCall::Save);
    const std::string text = kt::ReadFile(out);
    std::vector<std::string> lines;
    // Cuts the text at each CR LF and steps over both characters. The loop ends only when the
    // position reaches the end of the text, so an unfinished last line fails the ASSERT.
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = text.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0].substr(0, 9), ";1;2;3;4;");
    // The empty last row is still written, as 20 semicolons.
    EXPECT_EQ(lines[19], std::string(20, ';'));
    for (const std::string& l : lines) {
        EXPECT_EQ(std::count(l.begin(), l.end(), ';'), 20) << l;
        EXPECT_EQ(l.back(), ';'); // column 19 is empty
    }

    t.f.dialogs.Reset();
    table->HilfeWerte1->trigger();
    EXPECT_EQ(t.f.dialogs.Messages(),
              std::vector<std::string>{" Values can be saved as text file, seperator will be ;   "});
}

TEST(ZoomTableChart, ChartShowsOneBarSetPerRowAndAFlatPatchStillHasAnAxis)
{
    PatchWindow t;
    TChartForm1a* chart = t.f.frame->ChartForm1a;
    ASSERT_NE(chart, nullptr);
    t.w->ClickX = 10;
    t.w->ClickY = 10;
    t.w->Chart31Click();
    EXPECT_TRUE(chart->isMaximized());
    EXPECT_EQ(chart->Label1->text(), t.w->windowTitle());
    const QList<QBarSet*> sets = chart->Bars->barSets();
    ASSERT_EQ(sets.size(), 9);
    EXPECT_EQ(sets[0]->label(), "y 6");
    EXPECT_EQ(sets[8]->label(), "y 14");
    ASSERT_EQ(sets[0]->count(), 9);
    EXPECT_EQ(sets[0]->at(0), 606);
    EXPECT_EQ(sets[8]->at(8), 1414);
    // The axis starts at the smallest pixel of the patch and not at zero.
    EXPECT_EQ(chart->LeftAxis->min(), 606);
    EXPECT_GT(chart->LeftAxis->max(), 1414); // room above the highest bar for its label
    EXPECT_TRUE(chart->Bars->isLabelsVisible());
    // Every series stands out from the plot area, the clicked line's white one
    // too, and the labels stand above their bars, not on them.
    const QColor back = TChartForm1a::PlotBackground;
    for (QBarSet* set : sets) {
        const QColor c = set->color();
        // The largest difference in a single channel counts, so a colour may match the background
        // in the other two.
        const int diff = std::max({std::abs(c.red() - back.red()), std::abs(c.green() - back.green()),
                                   std::abs(c.blue() - back.blue())});
        EXPECT_GE(diff, 40) << set->objectName().toStdString();
        EXPECT_NE(set->labelColor(), back);
    }
    EXPECT_EQ(chart->Chart->plotAreaBackgroundBrush().color(), back);
    EXPECT_EQ(chart->Bars->labelsPosition(), QAbstractBarSeries::LabelsOutsideEnd);
    EXPECT_TRUE(t.f.dialogs.calls.empty());

    chart->Button1Click();
    EXPECT_EQ(sets[2]->count(), 18);
    // This place held pixel 811 (row 8, column 11) and now reads 23, so the button does not simply
    // append its values behind the old ones.
    EXPECT_EQ(sets[2]->at(5), 5 + 20 - 2);

    // A flat patch.
    kt::TempDir dir;
    const std::string flat = dir.file("flat.st7");
    ft::WriteSbig(flat, 30, 30, [](int, int) { return uint16_t(777); });
    t.f.Open({flat});
    TFormBildausschnitt* fw = t.f.Windows().back();
    fw->ClickX = 10;
    fw->ClickY = 10;
    fw->Chart31Click();
    EXPECT_EQ(chart->LeftAxis->min(), 777);
    // Lowest and highest pixel are both 777 here; an axis from 777 to 777 would have no height, so
    // the maximum must lie above.
    EXPECT_GT(chart->LeftAxis->max(), 777);
    // Nine again, so a new patch does not add its bars to those of the chart before.
    EXPECT_EQ(chart->Bars->barSets()[0]->count(), 9);

    t.f.dialogs.Reset();
    fw->ClickY = 26; // reads band row 30 of a 30-line image
    fw->Chart31Click();
    EXPECT_EQ(t.f.dialogs.Messages(),
              std::vector<std::string>{
                  " Error in TFormBildausschnitt::Chart31Click(TObject *Sender), exit program, save all "});
}

} // namespace
