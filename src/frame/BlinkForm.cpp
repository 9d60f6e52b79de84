/*
 * Shows the display bitmaps of a list of image windows in turn, at a chosen rate, or combines up
 * to three of them into one colour picture. A timer tick copies the empty BackgroundBitmap to
 * WorkBitmap, draws the next window's bitmap on it, shifted, and hands it to ShowOnForm, whose
 * copy paintEvent puts on the screen. ImageCount is taken from ImageList when blinking or false
 * colour is started, and WindowAt gives no window once the list's length differs from it. The menu
 * entries and mouse events change the shifts, the rate and the current index that later drawings
 * use.
 */
#include "frame/BlinkForm.h"

#include "files/Palette.h"
#include "frame/BlinkLogic.h"
#include "frame/FormBildausschnitt.h"
#include "platform/Dialogs.h"
#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr const char* NoImages = " No images in the image List ";
constexpr const char* WrongFormat = " Error in TBlinkForm1::FalseColor1Click(TObject *Sender), wrong BitMap Format ";
constexpr const char* FrequencyWasCaption = " Frequency of blinking was :";

std::string Fixed2(long double v)
{
    return kp::FixedStr(v, 15, 2);
}

// Accepts null, since callers pass the result of WindowAt directly; a window without an image
// gives an empty path too.
std::string PathOf(const TFormBildausschnitt* w)
{
    return w && w->Bild ? w->Bild->FileInfo.GetFileName() : std::string();
}

} // namespace

TBlinkForm1::TBlinkForm1(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("BlinkForm1");
    // Without tracking, moves would arrive only while a button is held, and the read-out in the
    // title would stand still.
    setMouseTracking(true);
    setWindowState(Qt::WindowMaximized);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    auto item = [this](const char* name, const char* caption, void (TBlinkForm1::*handler)()) {
        QAction* a = PopupMenu1->addAction(QString::fromLatin1(caption));
        a->setObjectName(name);
        // An entry without a handler, such as Frequencywas1, only displays text.
        if (handler)
            connect(a, &QAction::triggered, this, [this, handler] { kp::Guarded([&] { (this->*handler)(); }); });
        return a;
    };
    BlinkImages1 = item("BlinkImages1", "Blink Images", &TBlinkForm1::BlinkImages1Click);
    StopBlinking1 = item("StopBlinking1", "Stop Blinking", &TBlinkForm1::Stopblinking1Click);
    FalseColor1 = item("FalseColor1", "FalseColor", &TBlinkForm1::FalseColor1Click);
    PopupMenu1->addSeparator();
    ShiftRight1 = item("ShiftRight1", "Shift Right (100)", &TBlinkForm1::Shiftright1Click);
    ShiftLeft1 = item("ShiftLeft1", "Shift Left (100)", &TBlinkForm1::Shiftleft1Click);
    Shifttodefaultposition1 =
        item("Shifttodefaultposition1", "Shift to default position", &TBlinkForm1::Shifttodefaultposition1Click);
    Shift1 = item("Shift1", "Shift ? ...", &TBlinkForm1::Shift1Click);
    PopupMenu1->addSeparator();
    ChoseFrequency1 = item("ChoseFrequency1", "Chose Frequency", &TBlinkForm1::ChoseFrequency1Click);
    Frequencywas1 = item("Frequencywas1", "Frequency was:", nullptr);
    PopupMenu1->addSeparator();
    Drawlastimagenew1 = item("Drawlastimagenew1", "Draw image new", &TBlinkForm1::Drawlastimagenew1Click);
    PopupMenu1->addSeparator();
    Help1 = item("Help1", " Help", &TBlinkForm1::Help1Click);

    Timer1.SetEnabled(false);
    Timer1.OnTimer = [this] { Timer1Timer(); };
    // Comes after the menu is built, because FormCreate sets the captions of its entries.
    kp::Guarded([this] { FormCreate(); });
}

TBlinkForm1::~TBlinkForm1()
{
    // The timer's callback holds this, so it is switched off before the members go.
    Timer1.SetEnabled(false);
}

void TBlinkForm1::FormCreate()
{
    TickCount = 0;
    ShiftStep = 100;
    BlinkShift = 0;
    CurrentShiftX = 0;
    CurrentIndex = 0;
    CurrentFileName.clear();
    Frequency = 3.3L;
    StopTime = 0;
    ImageCount = 0;
    XPos = YPos = 0;
    Blinking = 0;

    const QImage bmp(kp::PathToQ(kp::ProgramFile("bin/grau_mark.bmp")));
    // A file that cannot be read gives a null image, which fails this test like one of another
    // format; the built-in palette then takes its place.
    if (bmp.format() == QImage::Format_Indexed8 && bmp.colorTable().size() == 256) {
        palette_ = bmp.colorTable();
    } else {
        for (uint32_t c : DefaultPalette())
            palette_.push_back(c);
    }
    // Null bitmaps mean that nothing has been drawn yet; ShowCurrent and Drawlastimagenew1Click
    // test for this.
    WorkBitmap = QImage();
    BackgroundBitmap = QImage();
    FalseColorBitmap = QImage();
    SetCaptions();
    setWindowTitle(" Blink    Press right Mouse Button to start");
}

void TBlinkForm1::SetCaptions()
{
    ChoseFrequency1->setText(kp::ToQ(" Chose Frequency  " + Fixed2(Frequency)));
    const std::string step = kp::IntToStr(BlinkPixels(ShiftStep));
    ShiftRight1->setText(kp::ToQ("Shift Right " + step));
    ShiftLeft1->setText(kp::ToQ("Shift Left " + step));
}

void TBlinkForm1::ClearBitmap(QImage& bitmap) const
{
    // A QImage with a side of 0 would be null and count as not drawn, so each side is at least 1.
    const int w = std::max(1, width()), h = std::max(1, height());
    // The bitmap's identity chooses its format: the colour picture needs 32-bit pixels for its
    // channels, the others hold palette indices.
    if (&bitmap == &FalseColorBitmap) {
        bitmap = QImage(w, h, QImage::Format_RGB32);
        bitmap.fill(0xFF000000u);
    } else {
        bitmap = QImage(w, h, QImage::Format_Indexed8);
        bitmap.setColorTable(palette_);
        bitmap.fill(0); // index 0 is black
    }
}

TFormBildausschnitt* TBlinkForm1::WindowAt(int index) const
{
    // The index is only good for the list that was counted. A window added or removed since then
    // makes the lengths differ, and the caller gets null.
    if (!ImageList || ImageCount <= 0 || static_cast<int>(ImageList->size()) != ImageCount)
        return nullptr;
    if (index < 0 || index >= ImageCount)
        return nullptr;
    return (*ImageList)[static_cast<size_t>(index)];
}

void TBlinkForm1::ListChanged()
{
    // Stopped before the message, so that no further tick reports the same thing while it is up.
    Timer1.SetEnabled(false);
    kp::ShowMessage(NoImages);
}

void TBlinkForm1::DrawOnWork(const QImage& picture, int x, int y)
{
    if (picture.isNull() || WorkBitmap.isNull())
        return;
    // An indexed picture is taken with its indices as they are; another format is first mapped to
    // palette_, the colour table of WorkBitmap.
    const QImage src = picture.format() == QImage::Format_Indexed8
                           ? picture
                           : picture.convertToFormat(QImage::Format_Indexed8, palette_);
    BlitIndices(WorkBitmap.bits(), WorkBitmap.width(), WorkBitmap.height(), WorkBitmap.bytesPerLine(), src.constBits(),
                src.width(), src.height(), src.bytesPerLine(), x, y);
}

void TBlinkForm1::ShowOnForm(const QImage& picture)
{
    // The form keeps its own converted copy, so later work on WorkBitmap shows only after the next
    // call. update() asks for a paint event and does not paint here.
    screen_ = picture.convertToFormat(QImage::Format_RGB32);
    update();
}

void TBlinkForm1::ShowCurrent(TFormBildausschnitt* w, bool shiftUp)
{
    // Bitmaps can still be null here: FalseColor1Click sets ImageCount before it refuses a wrong
    // format, so a shift click can then find a window though nothing was cleared yet.
    if (WorkBitmap.isNull() || BackgroundBitmap.isNull()) {
        ClearBitmap(WorkBitmap);
        ClearBitmap(BackgroundBitmap);
    }
    WorkBitmap = BackgroundBitmap.copy();
    CurrentBitmap = w->FinishDisplayBitmap();
    CurrentShiftX = w->ShiftX;
    DrawOnWork(CurrentBitmap, BlinkPixels(CurrentShiftX + BlinkShift), shiftUp ? -BlinkPixels(w->ShiftY) : 0);
    ShowOnForm(WorkBitmap);
}

// ---------------------------------------------------------------------------

void TBlinkForm1::BlinkImages1Click()
{
    ImageCount = ImageList ? static_cast<int>(ImageList->size()) : 0;
    if (ImageCount == 0) {
        kp::ShowMessage(NoImages);
        return;
    }
    // Stopblinking1Click leaves this at 1, so the mouse read-out goes on working over the picture
    // left standing.
    Blinking = 1;
    CurrentBitmap = (*ImageList)[0]->FinishDisplayBitmap();
    ClearBitmap(WorkBitmap);
    ClearBitmap(BackgroundBitmap);
    WorkBitmap = BackgroundBitmap.copy();
    Frequencywas1->setText(FrequencyWasCaption);
    TickCount = 0;
    // A negative StartTime marks a run that has shown no first picture; stopping then gives a
    // StopTime of 0.
    StartTime = -1;
    if (!BlinkFrequencyValid(Frequency))
        Frequency = 3.3L;
    Timer1.SetInterval(BlinkInterval(Frequency));
    CurrentFileName.clear();
    setWindowTitle(kp::ToQ("  Blink   - is blinking     " + kp::IntToStr(ImageCount) + " Images "));
    Timer1.SetEnabled(true);
}

void TBlinkForm1::Timer1Timer()
{
    TickCount += 1;
    // While the shift holds, the picture and the index stay as they are, but the tick has already
    // been counted.
    if (BlinkShiftHolds(CurrentShiftX, BlinkShift))
        return;
    TFormBildausschnitt* w = WindowAt(BlinkNextIndex(CurrentIndex, ImageCount));
    if (!w) {
        ListChanged();
        return;
    }
    // The index moves on only once its window is known to exist, so a changed list leaves it
    // alone.
    CurrentIndex = BlinkNextIndex(CurrentIndex, ImageCount);
    // Starting from the empty background wipes the previous picture, which would otherwise show
    // wherever the next one does not cover it.
    WorkBitmap = BackgroundBitmap.copy();
    CurrentBitmap = w->FinishDisplayBitmap();
    CurrentShiftX = w->ShiftX;
    DrawOnWork(CurrentBitmap, BlinkPixels(CurrentShiftX + BlinkShift), -BlinkPixels(w->ShiftY));
    ShowOnForm(WorkBitmap);
    if (TickCount == 1)
        StartTime = kp::TimerClock::Now();
}

void TBlinkForm1::Stopblinking1Click()
{
    // Converting before the division keeps the fraction: a difference of 2500 gives 2.5. The rate
    // must be worked out before TickCount is reset below.
    StopTime = StartTime >= 0 ? static_cast<long double>(kp::TimerClock::Now() - StartTime) / 1000 : 0;
    Timer1.SetEnabled(false);
    if (const auto rate = BlinkMeasuredFrequency(TickCount, StopTime))
        Frequencywas1->setText(kp::ToQ(" Frequency of blinking was : " + Fixed2(*rate)));
    else
        Frequencywas1->setText(FrequencyWasCaption);
    TickCount = 0;
    // The path is looked up only now that one picture stands still; it is cleared when blinking
    // starts.
    CurrentFileName = PathOf(WindowAt(CurrentIndex));
}

void TBlinkForm1::ChoseFrequency1Click()
{
    const std::string answer = kp::dialogs().InputBox("Put in Frequency of blinking (<10) ", " in Hz ", "3.3");
    const long double f = kp::StrToFloat(answer);
    // The check comes before the assignment, so a refused value leaves the rate and the timer as
    // they were.
    if (!BlinkFrequencyValid(f)) {
        kp::ShowMessage(BlinkFrequencyRefused);
        return;
    }
    Frequency = f;
    Timer1.SetInterval(BlinkInterval(Frequency));
    ChoseFrequency1->setText(kp::ToQ(" Chose Frequency  " + Fixed2(Frequency)));
}

void TBlinkForm1::Shiftright1Click()
{
    // Nothing is drawn here: the new shift shows at the next tick, at a shift click or through
    // Drawlastimagenew1Click. Repeated clicks add up.
    BlinkShift += BlinkPixels(ShiftStep);
}

void TBlinkForm1::Shiftleft1Click()
{
    BlinkShift -= BlinkPixels(ShiftStep);
}

void TBlinkForm1::Shifttodefaultposition1Click()
{
    BlinkShift = 0;
}

void TBlinkForm1::Shift1Click()
{
    const std::string answer = kp::dialogs().InputBox("Put in Number of Pixels to shift right ", " Pixel x  ", "300");
    // This sets the step of later left and right shifts and their captions; the picture itself
    // does not move yet.
    ShiftStep = kp::StrToFloat(answer);
    SetCaptions();
}

void TBlinkForm1::Drawlastimagenew1Click()
{
    // Nothing was shown yet: nothing to draw again.
    if (WorkBitmap.isNull() || BackgroundBitmap.isNull())
        return;
    WorkBitmap = BackgroundBitmap.copy();
    // Uses the bitmap and window shift of the last drawing with the present BlinkShift, which is
    // how a changed shift appears on a stopped picture. The vertical shift of the window is not
    // applied.
    DrawOnWork(CurrentBitmap, BlinkPixels(CurrentShiftX + BlinkShift), 0);
    ShowOnForm(WorkBitmap);
    CurrentFileName = PathOf(WindowAt(CurrentIndex));
}

void TBlinkForm1::FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    // Every left click sets the reference point for the read-out; with Shift held it also steps to
    // the next picture.
    XPos = BlinkPixels(x - CurrentShiftX);
    YPos = y;
    if (!(modifiers & Qt::ShiftModifier))
        return;
    const int next = BlinkNextIndex(CurrentIndex, ImageCount);
    TFormBildausschnitt* w = WindowAt(next);
    if (!w) {
        ListChanged();
        return;
    }
    CurrentIndex = next;
    ShowCurrent(w, false);
    CurrentFileName = PathOf(w);
}

void TBlinkForm1::FormMouseMove(int x, int y)
{
    if (Blinking == 1)
        setWindowTitle(kp::ToQ(BlinkReadOut(x, y, XPos, YPos, CurrentIndex, CurrentFileName)));
}

void TBlinkForm1::FalseColor1Click()
{
    ImageCount = ImageList ? static_cast<int>(ImageList->size()) : 0;
    if (ImageCount == 0) {
        kp::ShowMessage(NoImages);
        return;
    }
    const int m = std::min(ImageCount, 3);
    // All formats are checked before a bitmap is touched, so a refusal leaves the picture on the
    // form unchanged.
    for (int i = 0; i < m; ++i) {
        const QImage& b = (*ImageList)[static_cast<size_t>(i)]->DisplayBitmap;
        if (b.isNull() || b.depth() != 8) {
            kp::ShowMessage(WrongFormat);
            return;
        }
    }
    CurrentBitmap = (*ImageList)[0]->FinishDisplayBitmap();
    ClearBitmap(WorkBitmap);
    ClearBitmap(FalseColorBitmap);
    ClearBitmap(BackgroundBitmap);
    WorkBitmap = BackgroundBitmap.copy();
    Frequencywas1->setText(FrequencyWasCaption);
    TickCount = 0;
    CurrentFileName.clear();
    for (int i = 0; i < m; ++i) {
        TFormBildausschnitt* w = (*ImageList)[static_cast<size_t>(i)];
        CurrentBitmap = w->FinishDisplayBitmap();
        CurrentShiftX = w->ShiftX;
        DrawOnWork(CurrentBitmap, BlinkPixels(CurrentShiftX + BlinkShift), -BlinkPixels(w->ShiftY));
        // One row of indices fills channel i of one row of 32-bit pixels; the smaller sizes keep
        // both rows within their bitmaps.
        const int cols = std::min(WorkBitmap.width(), FalseColorBitmap.width());
        const int rows = std::min(WorkBitmap.height(), FalseColorBitmap.height());
        for (int y = 0; y < rows; ++y)
            SetFalseColorChannel(reinterpret_cast<uint32_t*>(FalseColorBitmap.scanLine(y)), WorkBitmap.constScanLine(y),
                                 cols, i);
    }
    ShowOnForm(FalseColorBitmap);
}

void TBlinkForm1::Help1Click()
{
    kp::ShowMessage(BlinkHelpText());
}

void TBlinkForm1::FormDeactivate()
{
    Timer1.SetEnabled(false);
}

// ---------------------------------------------------------------------------

void TBlinkForm1::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The kept picture has the size the form had when it was made, so a form enlarged since then
    // shows black beyond it.
    p.fillRect(rect(), Qt::black);
    if (!screen_.isNull())
        p.drawImage(0, 0, screen_);
}

void TBlinkForm1::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    kp::Guarded([&] { FormMouseDown(e->button(), e->modifiers(), pos.x(), pos.y()); });
    QWidget::mousePressEvent(e);
}

void TBlinkForm1::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    kp::Guarded([&] { FormMouseMove(pos.x(), pos.y()); });
    QWidget::mouseMoveEvent(e);
}

void TBlinkForm1::contextMenuEvent(QContextMenuEvent* e)
{
    PopupMenu1->exec(e->globalPos());
}

void TBlinkForm1::changeEvent(QEvent* e)
{
    // The event comes on gaining and on losing activation; only the loss stops the timer, and
    // coming back does not restart it.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow())
        kp::Guarded([this] { FormDeactivate(); });
    QWidget::changeEvent(e);
}
