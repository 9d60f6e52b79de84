/*
 * Checks the cursor side of an image window in two layers. The CursorLogic tests call the
 * selection, magnifier placement and read-out rules with plain numbers, without a window. The
 * ImageCursor tests then open SBIG files written for the purpose through a frame fixture, drive
 * the window with mouse events, direct handler calls and menu actions, and read the outcome from
 * labels, the cursor overlay, the clipboard and the recorded dialogs. State carries over from step
 * to step inside a test, so the order of the steps is part of what is checked.
 */
#include "FrameTestSupport.h"

#include "astrometry/OneStar.h"
#include "frame/BlinkForm.h"
#include "frame/CursorLogic.h"
#include "frame/FormBildausschnitt.h"
#include "frame/HelpViewer.h"
#include "frame/ImageCursor.h"
#include "frame/ImageListForm.h"
#include "frame/ImageView.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One mark goes through a whole drag. A left press sets the origin, and each move that changes the
// other corner returns the outline to erase and the one to draw.
TEST(CursorLogic, SelectionFollowsTheLeftButtonOnlyAndKeepsItsCorners)
{
    Tmark m;
    TRect erase, draw;
    EXPECT_FALSE(m.MouseMove(true, 10, 10, erase, draw)); // inactive until the first left press
    m.MouseDown(false, 30, 30);
    EXPECT_EQ(m.Active, 0);
    m.MouseDown(true, 50, 50);
    EXPECT_EQ(m.Active, 1);
    EXPECT_EQ(m.OriginX, 50);
    m.MouseDown(false, 70, 70); // a right press changes nothing
    EXPECT_EQ(m.OriginX, 50);
    EXPECT_FALSE(m.MouseMove(false, 40, 40, erase, draw));
    ASSERT_TRUE(m.MouseMove(true, 40, 40, erase, draw));
    // No outline exists before the first move, so there is an empty rectangle to erase. The
    // corners stay in drag order: dragging up and left gives a right edge of 40, below the left
    // edge of 50.
    EXPECT_EQ(erase, TRect());
    EXPECT_EQ(draw, TRect(50, 50, 40, 40));
    EXPECT_EQ(m.GetRect(), TRect(50, 50, 40, 40));
    EXPECT_FALSE(m.MouseMove(true, 40, 40, erase, draw)); // unchanged: nothing to draw
    ASSERT_TRUE(m.MouseMove(true, 55, 58, erase, draw));
    EXPECT_EQ(erase, TRect(50, 50, 40, 40));
    // The sides are 5 and 8, both below 10. Next, 1 by 20 passes, because one side of at least 10
    // is enough.
    EXPECT_TRUE(m.IsTooSmall(10));
    m.SetCurrentRect(51, 70);
    EXPECT_FALSE(m.IsTooSmall(10));
    m.SetCurrentRect(40, 40);
    EXPECT_FALSE(m.IsTooSmall(10)); // exactly 10 in both directions
}

TEST(CursorLogic, MagnifierIsClampedAndChangesSidesOnlyNearAnEdge)
{
    TCurZoomPlace z;
    EXPECT_FALSE(z.Show(70, 80, 159, 500)); // area too narrow: nothing drawn
    // The position is stored even when nothing is drawn.
    EXPECT_EQ(z.X, 70);
    EXPECT_EQ(z.Shown, 0);

    ASSERT_TRUE(z.Show(3, 2, 600, 600));
    EXPECT_EQ(z.X, 3);
    // X keeps the raw 3, while the rectangles use the clamped point: 5 - 15 = -10 and 5 + 15 = 20
    // for the source, 5 + 60 - 46 = 19 and 5 + 60 + 46 = 111 for the target.
    EXPECT_EQ(z.AreaRect, TRect(-10, -10, 20, 20)); // computed for (5, 5)
    EXPECT_EQ(z.DestRect, TRect(19, 19, 111, 111));
    ASSERT_TRUE(z.Show(595, 590, 600, 600));
    // The clamped point is (590, 570), hence 590 - 15 = 575 and 570 - 15 = 555.
    EXPECT_EQ(z.AreaRect, TRect(575, 555, 605, 585)); // x = w - 10, y = h - 30
    EXPECT_EQ(z.OffsetX, -60);
    EXPECT_EQ(z.OffsetY, -60);

    // Hysteresis along x: flips within 140 of the right edge, back only
    // within 140 of the left one.
    TCurZoomPlace h;
    struct Step {
        int x, offset;
    };
    // All steps share one object, so their order matters: x = 300 comes three times and gives 60,
    // -60 and 60 again, depending on the edge last approached. The limits themselves, 460 and 140,
    // do not flip yet.
    for (const Step& s :
         {Step{300, 60}, Step{460, 60}, Step{461, -60}, Step{300, -60}, Step{140, -60}, Step{139, 60}, Step{300, 60}}) {
        ASSERT_TRUE(h.Show(s.x, 300, 600, 600));
        EXPECT_EQ(h.OffsetX, s.offset) << s.x;
        EXPECT_EQ(h.DestRect.Left, s.x + s.offset - 46);
    }
    // Hide reports whether there was a magnifier to remove, so a second call returns false.
    EXPECT_TRUE(h.Hide());
    EXPECT_FALSE(h.Hide());
}

// The arguments after the buffer are its capacity, the count of pixels read and the row width.
// With 24 pixels in rows of 4, rows 0 to 5 hold values.
TEST(CursorLogic, ReadOutKeepsToTheBandRead)
{
    const int W = 4;
    std::vector<uint16_t> px(40, 7);
    px[2 * W + 3] = 40000;
    uint16_t v = 0;
    EXPECT_EQ(ReadOutPixel(px, 40, 24, W, 3, 2, v), TReadOut::Value);
    EXPECT_EQ(v, 40000);
    EXPECT_EQ(ReadOutPixel(px, 40, 24, W, -1, 2, v), TReadOut::NoValue);
    EXPECT_EQ(ReadOutPixel(px, 40, 24, W, 0, -1, v), TReadOut::NoValue);
    EXPECT_EQ(ReadOutPixel(px, 40, 24, W, 0, 6, v), TReadOut::NoValue); // past the pixels read
    // Index 10 * 4 = 40 is past the pixels read as well as at the capacity; the capacity result
    // wins.
    EXPECT_EQ(ReadOutPixel(px, 40, 24, W, 0, 10, v), TReadOut::BeyondBuffer);
    EXPECT_EQ(ReadOutPixel(px, 30, 24, W, 2, 7, v), TReadOut::BeyondBuffer); // index 30 = capacity
    EXPECT_EQ(RaText(123.4567891L), "123.45679");
    EXPECT_EQ(DecText(-12.345678L), "-12.3457");
}

// A window on a 200 x 300 image: pixel (x, y) holds x + 7y, (7, 3) holds 40000.
struct CursorWindow {
    // Members are destroyed in reverse order, so the directory must stay declared before the
    // fixture that opens a file in it.
    kt::TempDir dir;
    std::string path;
    ft::FrameFixture f;
    TFormBildausschnitt* w = nullptr;

    CursorWindow()
    {
        path = dir.file("cur.st7");
        // The formula reaches at most 199 + 7 * 299 = 2292, so a reading of 40000 can come from
        // pixel (7, 3) alone.
        ft::WriteSbig(path, 200, 300,
                      [](int x, int y) { return static_cast<uint16_t>(x == 7 && y == 3 ? 40000 : x + 7 * y); });
        f.Open({path});
        w = f.Windows().at(0);
        // Drops whatever opening the file recorded, so that later checks for no dialogs cover the
        // test's own steps.
        f.dialogs.Reset();
    }
};

TEST(ImageCursor, ReadOutShowsColumnLineValueAndTheSkyPosition)
{
    CursorWindow t;
    TFormBildausschnitt* w = t.w;
    QTest::mouseMove(w->Image1, QPoint(7, 3));
    EXPECT_EQ(w->Label6->text(), "7");
    EXPECT_EQ(w->Label7->text(), "3");
    EXPECT_EQ(w->Label10->text(), "40000");
    // Below the image's last row nothing was read: no value.
    w->Image1MouseMove(Qt::NoButton, 5, 350);
    EXPECT_EQ(w->Label7->text(), "350");
    EXPECT_EQ(w->Label10->text().trimmed(), "");
    EXPECT_EQ(w->Label15->text(), ""); // no model: the sky labels stay
    EXPECT_TRUE(t.f.dialogs.calls.empty());

    w->OneStar->SetCameraValues(1, 30, 0.009L, 0.009L, 200, 300);
    w->OneStar->SetRefStar(100, 150, 10.5L, 20.25L);
    w->Bild->FirstLine = 0;
    w->Image1MouseMove(Qt::NoButton, 20, 30);
    long double ra = 0, dec = 0;
    // In J2000, through the lines of the scan's date.
    ASSERT_EQ(CataloguePixelToSky(*w->OneStar, ScanEquator(w->Bild->FileInfo), 20, 30, ra, dec), 1);
    // The expected text goes through the same formatting as the label, so the comparison is at the
    // displayed precision.
    EXPECT_EQ(w->Label15->text().toStdString(), RaText(ra));
    EXPECT_EQ(w->Label16->text().toStdString(), DecText(dec));
    EXPECT_FALSE(w->Label14->isVisibleTo(w));
}

TEST(ImageCursor, RightClickRemembersThePositionLeftClickStartsTheSelection)
{
    CursorWindow t;
    TFormBildausschnitt* w = t.w;
    QTest::mousePress(w->Image1, Qt::RightButton, {}, QPoint(45, 32));
    EXPECT_EQ(w->ClickX, 45);
    EXPECT_EQ(w->ClickY, 32);
    EXPECT_EQ(w->Mark.Active, 0);
    EXPECT_TRUE(w->PopupMenu1->isVisible());
    // A Qt popup stays open until dismissed, so it is closed before the left press.
    w->PopupMenu1->hide();
    QTest::mouseRelease(w->Image1, Qt::RightButton, {}, QPoint(45, 32));

    QTest::mousePress(w->Image1, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(w->Mark.Active, 1);
    // The left press starts a selection but leaves the position remembered by the right click.
    EXPECT_EQ(w->ClickX, 45);
    w->Image1MouseMove(Qt::LeftButton, 51, 70);
    EXPECT_TRUE(w->CursorOverlay->RubberShown);
    EXPECT_EQ(w->CursorOverlay->Rubber, TRect(50, 50, 51, 70));

    // A 1 x 20 part of the display goes to the clipboard.
    QGuiApplication::clipboard()->clear();
    w->findChild<QAction*>("CopyPartinBitmap1")->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    // Right and bottom edges are exclusive: 51 - 50 = 1 wide, 70 - 50 = 20 high. The height alone
    // gets it past the size limit.
    EXPECT_EQ(copied.size(), QSize(1, 20));
    EXPECT_TRUE(t.f.dialogs.calls.empty());
    // The next rendering wipes the outline.
    w->BitBtn1Click();
    EXPECT_FALSE(w->CursorOverlay->RubberShown);

    // Dragged upwards and leftwards: the copy fails with the message;
    // too small in both directions: nothing happens.
    w->Image1MouseMove(Qt::LeftButton, 40, 40);
    // The rendering removed the outline but not the selection, which still starts at (50, 50).
    // Moving to (40, 40) passes the size limit with 10 each way, yet width and height come out as
    // -10.
    w->CopyPartinBitmap1Click();
    EXPECT_EQ(t.f.dialogs.Messages(),
              std::vector<std::string>{"Fehler beim Kopieren des Bildes in die Zwischenablage!"});
    t.f.dialogs.Reset();
    w->Image1MouseMove(Qt::LeftButton, 55, 58);
    w->CopyPartinBitmap1Click();
    EXPECT_TRUE(t.f.dialogs.calls.empty());
}

TEST(ImageCursor, MagnifierFollowsTheCursorAndTheKeysStepFromIt)
{
    CursorWindow t;
    TFormBildausschnitt* w = t.w;
    // Without "X-Hairs" the keys read next to the last magnifier position, (0, 0).
    w->right2Click();
    EXPECT_EQ(w->Label6->text(), "1");
    w->right2Click();
    // Still 1 after a second press: without the magnifier the stored position does not advance.
    EXPECT_EQ(w->Label6->text(), "1");
    EXPECT_FALSE(w->CursorOverlay->MagnifierShown);

    w->CheckBox1->setChecked(true);
    w->Image1MouseMove(Qt::NoButton, 100, 100);
    ASSERT_TRUE(w->CursorOverlay->MagnifierShown);
    EXPECT_EQ(w->CursorOverlay->MagnifierRect, w->CurZoom->Place.DestRect);
    const QImage& mag = w->CursorOverlay->Magnifier;
    // The target's corners lie 92 apart, as in 19 to 111 above, which makes 93 pixels with both
    // ends counted. Column 46 is therefore the middle.
    ASSERT_EQ(mag.size(), QSize(93, 93));
    EXPECT_EQ(QColor(mag.pixel(46, 0)), QColor(255, 0, 0)); // the cross
    EXPECT_EQ(QColor(mag.pixel(0, 90)), QColor(255, 0, 0)); // the frame
    EXPECT_EQ(QColor(mag.pixel(91, 91)), QColor(255, 0, 0));
    EXPECT_NE(QColor(mag.pixel(46, 46)), QColor(255, 0, 0)); // the gap at the centre
    EXPECT_NE(QColor(mag.pixel(46, 92)), QColor(255, 0, 0)); // end points left out
    // With "X-Hairs" the keys walk pixel by pixel.
    w->down2Click();
    w->down2Click();
    // Each key press moves the magnifier too, so the next one starts from the new place: 100, 101,
    // 102.
    EXPECT_EQ(w->Label7->text(), "102");
    w->left2Click();
    EXPECT_EQ(w->Label6->text(), "99");
    // 99 + 7 * 102 = 813, which confirms column and line together.
    EXPECT_EQ(w->Label10->text(), QString::number(99 + 7 * 102));
    w->CheckBox1->setChecked(false);
    EXPECT_FALSE(w->CursorOverlay->MagnifierShown);
    w->CheckBox1->setChecked(true);
    w->Image1MouseMove(Qt::NoButton, 100, 100);
    w->BitBtn1Click(); // a rendering never keeps the magnifier
    EXPECT_FALSE(w->CursorOverlay->MagnifierShown);
    // The placement has to agree with the overlay, or the two would disagree about whether a
    // magnifier is on screen.
    EXPECT_EQ(w->CurZoom->Place.Shown, 0);
}

// Actions are looked up by object name at run time, so renaming one breaks this test without a
// compile error.
TEST(ImageCursor, WindowCommands)
{
    kt::TempDir dir;
    const std::string a = dir.file("a.st7"), b = dir.file("b.st7");
    ft::WriteSbig(a, 20, 10, [](int x, int) { return uint16_t(x); });
    ft::WriteSbig(b, 20, 10, [](int x, int) { return uint16_t(x); });
    ft::FrameFixture f;
    f.Open({a, b});
    const auto w = f.Windows();
    ASSERT_EQ(w.size(), 2u);
    w[1]->findChild<QAction*>("AddallImagestoImageList1")->trigger();
    // The list belongs to the frame: a command given in the second window adds both, in window
    // order.
    EXPECT_EQ(f.frame->ImageList, w);
    // Shown first, so that the check after the command can tell that the command hid it.
    w[1]->Label17->show();
    w[1]->findChild<QAction*>("clear1")->trigger();
    EXPECT_TRUE(f.frame->ImageList.empty());
    EXPECT_FALSE(w[1]->Label17->isVisibleTo(w[1]));

    w[0]->Label17->show();
    w[0]->findChild<QAction*>("ViewImageList1")->trigger();
    ASSERT_NE(f.frame->ImageListForm1, nullptr);
    EXPECT_EQ(f.frame->ImageListForm1->CallingWindow, w[0]);
    // The form points at the frame's own list rather than a copy, so it sees later changes.
    EXPECT_EQ(f.frame->ImageListForm1->ImageList, &f.frame->ImageList);
    EXPECT_TRUE(f.frame->ImageListForm1->isVisible());
    EXPECT_FALSE(w[0]->Label17->isVisibleTo(w[0]));
    f.frame->ImageListForm1->hide();
    w[0]->findChild<QAction*>("Blink1")->trigger();
    EXPECT_EQ(f.frame->BlinkForm1->ImageList, &f.frame->ImageList);
    EXPECT_TRUE(f.frame->BlinkForm1->isVisible());
    f.frame->BlinkForm1->hide();

    // Cleared so that exactly one dialog, the save question, is counted.
    f.dialogs.Reset();
    w[0]->findChild<QAction*>("SaveFileInfo1")->trigger();
    ASSERT_EQ(f.dialogs.calls.size(), 1u);
    EXPECT_EQ(f.dialogs.calls[0].caption, " Do you want to save the File Info ");
    // The proposed text is the path of the window that gave the command, although b is open too.
    EXPECT_EQ(f.dialogs.calls[0].text, a);

    // The help pop-ups of the panel.
    w[1]->findChild<QAction*>("Help3")->trigger();
    ASSERT_NE(THelpPopup::Current(), nullptr);
    EXPECT_EQ(THelpPopup::Current()->text().toStdString(),
              " Press the big up-down buttons to scroll in the image \n the small up-down buttons can be used to "
              "change the number of pixels you scroll every time (values*100) ");
    // Closed here so that the pop-up does not stay open beyond this test.
    THelpPopup::Current()->close();
}

} // namespace
