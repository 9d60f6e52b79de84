/*
 * Checks the blinking of several images in one window, first the plain functions for stepping,
 * rate, offsets, copying and colour, then the form that uses them. Each image window gets a
 * picture filled with one palette index, so the index read back from the form's screen tells which
 * image was drawn and where. Ticks come from advancing kp::TimerClock or from calling Timer1Timer
 * directly. A tick steps to the next index before it draws, so a run that starts at index 0 shows
 * the second image first. The form reads the image list through a pointer, and the tests swap or
 * empty that list under it.
 */
#include "FrameTestSupport.h"

#include "frame/BlinkForm.h"
#include "frame/BlinkLogic.h"
#include "frame/FormBildausschnitt.h"
#include "support/TestSupport.h"

#include <QAction>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(BlinkLogic, SteppingIntervalAndOffsets)
{
    // The interval is in whole milliseconds: 1000 / 3.3 = 303.03 gives 303.
    EXPECT_EQ(BlinkInterval(3.3L), 303);
    EXPECT_EQ(BlinkInterval(10), 100);
    int i = 0;
    std::vector<int> seen;
    for (int k = 0; k < 4; ++k)
        seen.push_back(i = BlinkNextIndex(i, 3));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    // An empty list has no next image and gives -1, which a caller must sort out before using it
    // as an index.
    EXPECT_EQ(BlinkNextIndex(0, 0), -1);
    EXPECT_EQ(BlinkNextIndex(5, 3), 0); // a position from a longer list

    // The upper limit fits a timer of whole milliseconds: 1000 Hz is an interval of 1, while 2000
    // Hz would be half a millisecond. NaN and infinity are refused as well.
    struct Row {
        long double f;
        bool ok;
    } freqs[] = {{0, false},
                 {-1, false},
                 {2000, false},
                 {std::numeric_limits<long double>::quiet_NaN(), false},
                 {std::numeric_limits<long double>::infinity(), false},
                 {3.3L, true},
                 {10, true},
                 {1000, true}};
    for (const Row& r : freqs)
        EXPECT_EQ(BlinkFrequencyValid(r.f), r.ok) << static_cast<double>(r.f);

    // Fractions are cut towards zero, so -120.7 gives -120 and not -121. NaN becomes 0, and huge
    // values stop at a million either way, since converting them to int directly would be
    // undefined.
    EXPECT_EQ(BlinkPixels(379.3L), 379);
    EXPECT_EQ(BlinkPixels(-120.7L), -120);
    EXPECT_EQ(BlinkPixels(std::numeric_limits<long double>::quiet_NaN()), 0);
    EXPECT_EQ(BlinkPixels(1e30L), 1000000);
    EXPECT_EQ(BlinkPixels(-1e30L), -1000000);
    // Either axis is enough, in either direction, to hold the blink. Exactly 3000 still passes.
    EXPECT_TRUE(BlinkShiftHolds(3000.5L, 0));
    EXPECT_TRUE(BlinkShiftHolds(0, -3001));
    EXPECT_FALSE(BlinkShiftHolds(3000, -3000));

    // Without ticks or without elapsed time there is no rate, and the result is empty; the
    // division by zero is never made. Otherwise 10 ticks in 2 seconds give 5.
    EXPECT_FALSE(BlinkMeasuredFrequency(0, 2));
    EXPECT_FALSE(BlinkMeasuredFrequency(5, 0));
    EXPECT_DOUBLE_EQ(static_cast<double>(*BlinkMeasuredFrequency(10, 2)), 5.0);
}

TEST(BlinkLogic, IndexBlitIsClippedAndFalseColourFillsOneChannel)
{
    // dst 4 x 3, src 2 x 2 = {1 2 / 3 4}
    const uint8_t src[4] = {1, 2, 3, 4};
    // Expected pictures, row by row. At -1,-1 the source hangs over the upper left corner and its
    // last value, 4, is left at the first place; at 3,2 its first value, 1, lands on the last
    // place. The remaining offsets lie wholly outside and must write nothing.
    struct Row {
        int dx, dy;
        std::vector<uint8_t> want;
    } rows[] = {
        {1, 1, {0, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4, 0}},     {-1, -1, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {3, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},     {4, 0, std::vector<uint8_t>(12, 0)},
        {-1000000, 1000000, std::vector<uint8_t>(12, 0)},
    };
    for (const Row& r : rows) {
        std::vector<uint8_t> dst(12, 0);
        BlitIndices(dst.data(), 4, 3, 4, src, 2, 2, 2, r.dx, r.dy);
        EXPECT_EQ(dst, r.want) << r.dx << "," << r.dy;
    }

    // Channel 0 is the low byte, blue, then green and red above it. Values are capped at 240: 245
    // becomes F0, 7 stays 07. Each call leaves the other channels and the alpha byte alone, so the
    // first pixel goes from FF0000F0 to FF0001F0 and, with red, to FFF001F0.
    uint32_t px[3] = {0xFF000000u, 0xFF000000u, 0xFF000000u};
    const uint8_t blue[3] = {245, 240, 7};
    const uint8_t green[3] = {1, 2, 255};
    SetFalseColorChannel(px, blue, 3, 0);
    SetFalseColorChannel(px, green, 3, 1);
    EXPECT_EQ(px[0], 0xFF0001F0u);
    EXPECT_EQ(px[1], 0xFF0002F0u);
    EXPECT_EQ(px[2], 0xFF00F007u);
    SetFalseColorChannel(px, blue, 1, 2);
    EXPECT_EQ(px[0], 0xFFF001F0u);
}

TEST(BlinkLogic, HelpTextLines)
{
    const std::string t = BlinkHelpText();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = t.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(t.substr(start, nl - start));
    // The text after the last line feed counts as a line too; here it is the ninth, made of
    // blanks.
    lines.push_back(t.substr(start));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], " Help: ");
    EXPECT_EQ(lines[1], std::string(16, ' ') + "In every Image a Reference star must be chosen by it's GSC number.");
    EXPECT_EQ(lines[3], std::string(17, ' ') + "The images must be added to the syncronisized images.");
    EXPECT_EQ(lines[7], std::string(16, ' ') + "to view the next image press shift + left mouse button ");
    EXPECT_EQ(lines[8], std::string(16, ' '));
}

// Three image windows in the image list, each showing one palette index over
// a 20 x 10 picture, and the blink window on the frame's image list.
struct BlinkFixture {
    // The members are destroyed from the last to the first: the form, which points into the
    // frame's image list, goes before the frame, and the folder with the image files goes last.
    kt::TempDir dir;
    ft::FrameFixture f;
    std::vector<TFormBildausschnitt*> w;
    TBlinkForm1 form;

    explicit BlinkFixture(int images = 3)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < images; ++i) {
            paths.push_back(dir.file("img" + std::to_string(i) + ".st7"));
            // The files just bring the windows into being; their pixels do not matter, because
            // Picture replaces the bitmap that is shown.
            ft::WriteSbig(paths.back(), 8, 6, [](int, int) { return uint16_t(0); });
        }
        f.Open(paths);
        w = f.Windows();
        // The windows show index 10, 20, 30 and so on, so no image can be taken for another or for
        // the background, 0.
        for (int i = 0; i < images; ++i)
            Picture(i, static_cast<uint8_t>(10 * (i + 1)));
        f.frame->ImageList = w;
        // Messages from opening the images are dropped here, so the tests count what the blink
        // window itself reports.
        f.dialogs.Reset();
        // Wide enough to hold a picture of 20 columns shifted by 200.
        form.resize(300, 40);
        form.ImageList = &f.frame->ImageList;
    }
    void Picture(int i, uint8_t index)
    {
        QImage img(20, 10, QImage::Format_Indexed8);
        img.setColorTable(form.WorkBitmap.isNull() ? QList<QRgb>(256, 0) : form.WorkBitmap.colorTable());
        QList<QRgb> grey;
        for (int k = 0; k < 256; ++k)
            grey.push_back(qRgb(k, k, k));
        img.setColorTable(grey);
        img.fill(index);
        w[static_cast<size_t>(i)]->DisplayBitmap = img;
    }
    // The palette index shown at a place of the form (the grey level maps back).
    int ShownIndex(int x, int y) const
    {
        const QImage& s = form.Screen();
        const QImage& work = form.WorkBitmap;
        // Compared without the alpha byte, which may differ between the screen and the colour
        // table. The lowest index with the colour is returned, or -1 if the table does not have
        // it.
        const QRgb c = s.pixel(x, y);
        const QList<QRgb> table = work.colorTable();
        for (int k = 0; k < table.size(); ++k)
            if ((table[k] & 0xFFFFFF) == (c & 0xFFFFFF))
                return k;
        return -1;
    }
};

TEST(BlinkForm, StartsAtTheDefaultRateAndShowsTheImagesInTurn)
{
    BlinkFixture t;
    EXPECT_EQ(t.form.ChoseFrequency1->text(), " Chose Frequency  3.30");
    EXPECT_EQ(t.form.ShiftRight1->text(), "Shift Right 100");
    EXPECT_EQ(t.form.windowTitle(), " Blink    Press right Mouse Button to start");

    t.form.Frequency = 0; // held at the start: replaced by the default
    t.form.BlinkImages1Click();
    EXPECT_EQ(static_cast<double>(t.form.Frequency), static_cast<double>(3.3L));
    EXPECT_EQ(t.form.Timer1.Interval(), 303);
    EXPECT_TRUE(t.form.Timer1.Enabled());
    EXPECT_EQ(t.form.windowTitle(), "  Blink   - is blinking     3 Images ");

    std::vector<int> shown;
    // One millisecond short of the interval, so no tick yet; the first pass of the loop adds the
    // missing one.
    kp::TimerClock::Advance(302);
    EXPECT_EQ(t.form.TickCount, 0);
    for (int k = 0; k < 4; ++k) {
        kp::TimerClock::Advance(k == 0 ? 1 : 303);
        shown.push_back(t.ShownIndex(5, 5));
    }
    EXPECT_EQ(shown, (std::vector<int>{20, 30, 10, 20}));
    EXPECT_EQ(t.ShownIndex(25, 5), 0); // beside the picture: the black background

    // Four ticks in the 909 ms since the first one.
    t.form.Stopblinking1Click();
    EXPECT_FALSE(t.form.Timer1.Enabled());
    EXPECT_EQ(t.form.CurrentFileName, t.w[1]->Bild->FileInfo.GetFileName());
    EXPECT_EQ(t.form.TickCount, 0);
    // 4 / 0.909 = 4.40. The time runs from the first tick, so four ticks span three intervals and
    // the figure is above the 3.30 that was set.
    EXPECT_EQ(t.form.Frequencywas1->text(), " Frequency of blinking was : 4.40");
    kp::TimerClock::Advance(1000);
    EXPECT_EQ(t.ShownIndex(5, 5), 20); // stopped: no further image

    // The read-out goes on after stopping.
    t.form.FormMouseDown(Qt::LeftButton, Qt::NoModifier, 7, 8);
    t.form.FormMouseMove(11, 12);
    // The number shown is the index counted from 0, so 1 goes with the second window.
    EXPECT_EQ(t.form.windowTitle().toStdString(), "Blink    X11  Y12    XPos 7    YPos 8 Number of Image 1 File Name " +
                                                      t.w[1]->Bild->FileInfo.GetFileName());

    // Stopped within the same instant as the first tick: no rate to show.
    t.form.BlinkImages1Click();
    kp::TimerClock::Advance(303);
    t.form.Stopblinking1Click();
    EXPECT_EQ(t.form.Frequencywas1->text(), " Frequency of blinking was :");
}

TEST(BlinkForm, OffsetsShiftTheImagesAndClicksReadPositions)
{
    BlinkFixture t;
    t.w[0]->ShiftX = 120.7L;
    t.w[1]->ShiftY = 3;
    t.form.BlinkImages1Click();
    // ShiftY is 3, so 7 of the 10 rows remain: row 6 is the last of the picture and row 7 is
    // background.
    t.form.Timer1Timer(); // image 2, drawn 3 rows up
    EXPECT_EQ(t.ShownIndex(0, 6), 20);
    EXPECT_EQ(t.ShownIndex(0, 7), 0);

    t.form.Shiftright1Click();
    t.form.Shiftright1Click();
    // Two clicks of 100 add up to 200. This offset comes on top of the image's own shift, which is
    // 0 for the third image.
    t.form.Timer1Timer(); // image 3 at +200
    EXPECT_EQ(t.ShownIndex(200, 0), 30);
    EXPECT_EQ(t.ShownIndex(199, 0), 0);
    t.form.Shifttodefaultposition1Click();
    t.form.Timer1Timer(); // image 1 at its own 120
    EXPECT_EQ(t.ShownIndex(120, 0), 10);
    EXPECT_EQ(t.ShownIndex(119, 0), 0);

    t.form.FormMouseDown(Qt::LeftButton, Qt::NoModifier, 500, 17);
    // The click is turned into a place in the image: 500 - 120.7 = 379.3, cut to 379.
    EXPECT_EQ(t.form.XPos, 379);
    EXPECT_EQ(t.form.YPos, 17);

    // Shift + click steps by hand, at y = 0.
    t.form.FormMouseDown(Qt::LeftButton, Qt::ShiftModifier, 5, 5);
    EXPECT_EQ(t.form.CurrentIndex, 1);
    // The second image still has ShiftY 3, yet its tenth row is visible, because a step by hand
    // does not move the picture up.
    EXPECT_EQ(t.ShownIndex(0, 9), 20);
    EXPECT_EQ(t.form.CurrentFileName, t.w[1]->Bild->FileInfo.GetFileName());

    // A new step changes the captions, not the offset.
    t.f.dialogs.inputAnswers = {"250"};
    t.form.Shift1->trigger();
    EXPECT_EQ(t.form.ShiftRight1->text(), "Shift Right 250");
    EXPECT_EQ(t.form.ShiftLeft1->text(), "Shift Left 250");
    EXPECT_EQ(static_cast<double>(t.form.BlinkShift), 0.0);
    ASSERT_EQ(t.f.dialogs.calls.size(), 1u);
    EXPECT_EQ(t.f.dialogs.calls[0].caption, "Put in Number of Pixels to shift right ");
    EXPECT_EQ(t.f.dialogs.calls[0].text, " Pixel x  ");
    // The answer offered is a fixed 300, not the step in force, which was 100.
    EXPECT_EQ(t.f.dialogs.calls[0].def, "300");

    // An offset beyond 3000 holds the blink.
    t.form.BlinkShift = 3001;
    const int index = t.form.CurrentIndex;
    t.form.Timer1Timer();
    EXPECT_EQ(t.form.CurrentIndex, index);
}

TEST(BlinkForm, FrequencyAnswersOutsideTheRangeAreRefused)
{
    BlinkFixture t;
    // Each refused answer gives one message and leaves the old rate in the caption; the reset
    // keeps the messages of one answer from counting for the next.
    for (const char* bad : {"0", "-1", "2000"}) {
        t.f.dialogs.Reset();
        t.f.dialogs.inputAnswers = {bad};
        t.form.ChoseFrequency1->trigger();
        EXPECT_EQ(t.f.dialogs.Messages(), (std::vector<std::string>{BlinkFrequencyRefused})) << bad;
        EXPECT_EQ(t.form.ChoseFrequency1->text(), " Chose Frequency  3.30");
    }
    t.f.dialogs.Reset();
    t.f.dialogs.inputAnswers = {"x"};
    t.form.ChoseFrequency1->trigger(); // the conversion error ends the command
    EXPECT_EQ(t.f.dialogs.Messages().size(), 1u);
    EXPECT_EQ(static_cast<double>(t.form.Frequency), static_cast<double>(3.3L));

    t.f.dialogs.Reset();
    t.f.dialogs.inputAnswers = {"5"};
    t.form.ChoseFrequency1->trigger();
    EXPECT_EQ(t.f.dialogs.calls.at(0).caption, "Put in Frequency of blinking (<10) ");
    EXPECT_EQ(t.f.dialogs.calls.at(0).text, " in Hz ");
    EXPECT_EQ(t.form.ChoseFrequency1->text(), " Chose Frequency  5.00");
    // The new rate reaches the timer at once, without a new start: 1000 / 5 = 200.
    EXPECT_EQ(t.form.Timer1.Interval(), 200);
}

TEST(BlinkForm, EmptyOrChangedImageListStopsSafely)
{
    BlinkFixture t;
    std::vector<TFormBildausschnitt*> none;
    t.form.ImageList = &none;
    // Nothing started yet: stepping, redrawing and stopping do not crash.
    t.form.FormMouseDown(Qt::LeftButton, Qt::ShiftModifier, 1, 1);
    t.form.Drawlastimagenew1->trigger();
    t.form.StopBlinking1->trigger();
    t.form.BlinkImages1->trigger();
    t.form.FalseColor1->trigger();
    // Of the five commands above, three report the empty list and two stay silent.
    EXPECT_EQ(t.f.dialogs.Messages(), (std::vector<std::string>(3, " No images in the image List ")));
    EXPECT_EQ(t.form.Blinking, 0);

    // A window closes while blinking: the frame empties the image list.
    t.f.dialogs.Reset();
    t.form.ImageList = &t.f.frame->ImageList;
    t.form.BlinkImages1Click();
    t.form.Timer1Timer();
    t.w[2]->close();
    ft::ProcessEvents();
    // Drops what the closing itself may have reported, so that the message found below comes from
    // the tick.
    t.f.dialogs.Reset();
    t.form.Timer1Timer();
    // The timer must go off with the first tick on an empty list, or the same message would come
    // back with every interval.
    EXPECT_FALSE(t.form.Timer1.Enabled());
    EXPECT_EQ(t.f.dialogs.Messages(), (std::vector<std::string>{" No images in the image List "}));
    // The picture last shown stays valid for a redraw.
    t.form.Drawlastimagenew1Click();
    // One tick had shown the second image, index 20. The redraw needs no entry of the list for it,
    // while the file name is cleared.
    EXPECT_EQ(t.ShownIndex(0, 0), 20);
    EXPECT_EQ(t.form.CurrentFileName, "");
}

TEST(BlinkForm, FalseColourUsesTheFirstThreeImagesAsBlueGreenRed)
{
    // Five images are open, but the first three supply the channels: 245 capped to 240 for blue,
    // then 20 and 30.
    BlinkFixture t(5);
    t.Picture(0, 245);
    t.form.FalseColor1Click();
    const QRgb c = t.form.Screen().pixel(3, 3);
    EXPECT_EQ(qBlue(c), 240);
    EXPECT_EQ(qGreen(c), 20);
    EXPECT_EQ(qRed(c), 30);

    // With one image there is nothing for green and red, and both stay 0.
    BlinkFixture one(1);
    one.form.FalseColor1Click();
    const QRgb d = one.form.Screen().pixel(3, 3);
    EXPECT_EQ(qBlue(d), 10);
    EXPECT_EQ(qGreen(d), 0);
    EXPECT_EQ(qRed(d), 0);

    // An RGB32 bitmap holds colours and no palette indices, so it cannot fill a channel and is
    // refused with a message.
    one.w[0]->DisplayBitmap = QImage(4, 4, QImage::Format_RGB32);
    one.form.FalseColor1Click();
    EXPECT_EQ(
        one.f.dialogs.Messages(),
        (std::vector<std::string>{" Error in TBlinkForm1::FalseColor1Click(TObject *Sender), wrong BitMap Format "}));
}

TEST(BlinkForm, HelpShowsTheFixedText)
{
    BlinkFixture t(1);
    t.form.Help1->trigger();
    EXPECT_EQ(t.f.dialogs.Messages(), (std::vector<std::string>{BlinkHelpText()}));
}

} // namespace
