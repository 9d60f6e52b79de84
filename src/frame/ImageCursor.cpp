// The image window's mouse and keyboard read-out, its selection, the magnifier
// and the small window commands.
#include "frame/ImageCursor.h"

#include "frame/MenuItems.h"

#include "astrometry/OneStar.h"
#include "frame/BlinkForm.h"
#include "frame/ChartForm.h"
#include "frame/FormBildausschnitt.h"
#include "frame/FrameCommands.h"
#include "frame/HelpLogic.h"
#include "frame/HelpViewer.h"
#include "frame/ImageListForm.h"
#include "frame/ImageView.h"
#include "frame/OstraneForm.h"
#include "frame/ValueTableForm.h"
#include "frame/ZoomForm.h"
#include "platform/Dialogs.h"
#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <stdexcept>

// A see-through layer over the picture. Mouse events pass through it to the display below, and
// what is drawn here never changes the picture's own pixels.
TCursorOverlay::TCursorOverlay(QWidget* display) : QWidget(display)
{
    setObjectName("CursorOverlay");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(display->rect());
}

// Draws from the public fields that the magnifier and the mouse handler fill in; they must call
// update() after a change. The outline comes last and so lies on top of the magnifier.
void TCursorOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (MagnifierShown && !Magnifier.isNull())
        p.drawImage(QPoint(MagnifierRect.Left, MagnifierRect.Top), Magnifier);
    if (RubberShown) {
        // A focus rectangle: a dotted outline that shows on any grey.
        const QRect r = QRect(QPoint(Rubber.Left, Rubber.Top), QPoint(Rubber.Right, Rubber.Bottom)).normalized();
        // XOR with white inverts the pixels below.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        // QRect built from two points includes both, and drawRect paints one pixel beyond width
        // and height. For corners 10 and 20 the width is 11, reduced to 10, and the pixels 10 to
        // 20 are painted.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// Both pointers are only borrowed: the picture and the overlay must outlive this object.
TCurZoom::TCurZoom(const QImage* picture, TCursorOverlay* target)
    : SourceBitmap(31, 31, QImage::Format_RGB32), MagnifiedBitmap(93, 93, QImage::Format_RGB32), Target(target),
      picture_(picture)
{
}

// Place works out the area to copy and where the magnifier goes; when it returns false, the
// overlay keeps what it shows. Otherwise the area is copied, enlarged, given its cross and frame,
// and handed to the overlay.
void TCurZoom::Show(int x, int y, int w, int h)
{
    if (!Place.Show(x, y, w, h))
        return;
    const TRect& a = Place.AreaRect;
    // QImage::copy fills whatever lies beyond the picture with pixel value 0, so an area reaching
    // over the edge still has its full size.
    QImage area = picture_->copy(a.Left, a.Top, a.Width(), a.Height()).convertToFormat(QImage::Format_RGB32);
    SourceBitmap = area.scaled(31, 31, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // 93 is 3 * 31, so each source pixel becomes a block of 3 by 3; the fast transformation keeps
    // the blocks sharp instead of blending them.
    MagnifiedBitmap = SourceBitmap.scaled(93, 93, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    {
        // The inner scope ends the painter before the finished image is handed to the overlay.
        QPainter p(&MagnifiedBitmap);
        p.setPen(QColor(255, 0, 0));
        // Each line stops short of its end point (the painter draws both ends):
        // the cross keeps its gap around the centre and the frame's sides meet
        // without overlapping.
        for (const TRect& l : MagnifierLines()) {
            // A line from 10 to 40 is drawn to 39, one from 40 to 10 down to 11; where both ends
            // agree nothing is taken off.
            const int dx = l.Right > l.Left ? -1 : (l.Right < l.Left ? 1 : 0);
            const int dy = l.Bottom > l.Top ? -1 : (l.Bottom < l.Top ? 1 : 0);
            p.drawLine(l.Left, l.Top, l.Right + dx, l.Bottom + dy);
        }
    }
    Target->Magnifier = MagnifiedBitmap;
    Target->MagnifierRect = Place.DestRect;
    Target->MagnifierShown = true;
    Target->update();
}

// Repaints only when Place reports a change, so repeated calls cost nothing.
void TCurZoom::Hide()
{
    if (Place.Hide()) {
        Target->MagnifierShown = false;
        Target->update();
    }
}

namespace {

QAction* FindItem(QObject* root, const char* name)
{
    return root->findChild<QAction*>(QString::fromLatin1(name));
}

// The hidden cursor item a key of the number pad with Ctrl stands for, or
// null. With Num Lock off the same keys arrive as the pad's arrows. The main
// keyboard's digits and arrows are other keys and move nothing.
const char* KeypadCursorItem(const QKeyEvent& e)
{
    // Apart from the keypad flag, Ctrl must be the only modifier: Ctrl+Shift with a keypad key is
    // refused, and so is Ctrl with a key lacking the flag.
    if ((e.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier || !(e.modifiers() & Qt::KeypadModifier))
        return nullptr;
    switch (e.key()) {
    case Qt::Key_8:
    case Qt::Key_Up:
        return "up2";
    case Qt::Key_2:
    case Qt::Key_Down:
        return "down2";
    case Qt::Key_4:
    case Qt::Key_Left:
        return "left2";
    case Qt::Key_6:
    case Qt::Key_Right:
        return "right2";
    default:
        return nullptr;
    }
}

// Sees the keys of the whole program (X11 reports no keypad shortcut, and a
// focused edit reads Ctrl+arrow as a word step) and takes those meant for
// the cross of its window.
class TKeypadCursorKeys : public QObject {
public:
    // The window is also the parent, so the filter is deleted with it and window_ can not dangle.
    explicit TKeypadCursorKeys(QWidget* window) : QObject(window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Both types are sent as QKeyEvent, which the cast below relies on.
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        const char* item = KeypadCursorItem(*static_cast<QKeyEvent*>(event));
        // The filter sees the keys of all windows, so it acts only when the receiver is its own
        // window or lies inside it. Receivers that are not widgets give a null w and are let
        // through; the key is then caught when it reaches the widget.
        if (!item || !w || (w != window_ && !window_->isAncestorOf(w)))
            return false;
        // Taking the override keeps the key from any shortcut; the press itself
        // then moves the cross once.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            if (QAction* a = FindItem(window_, item))
                a->trigger();
        // Both events are consumed, so a focused edit field does not move its text cursor too.
        return true;
    }

private:
    QWidget* window_;
};

} // namespace

// ---------------------------------------------------------------------------

void TFormBildausschnitt::ConnectCursor()
{
    // The overlay must exist before the magnifier, which keeps a pointer to it.
    CursorOverlay = new TCursorOverlay(Image1);
    CurZoom = std::make_unique<TCurZoom>(&DisplayBitmap, CursorOverlay);
    // Without tracking, Qt reports moves only while a button is held, and the read-out would stand
    // still.
    Image1->setMouseTracking(true);
    Image1->installEventFilter(this);

    connect(CheckBox1, &QCheckBox::toggled, this, [this] { kp::Guarded([this] { CheckBox1Click(); }); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { kp::Guarded([this] { PopupMenu1Popup(); }); });

    WireWindowCommands(*this, {
                                  {"up2", &TFormBildausschnitt::up2Click},
                                  {"down2", &TFormBildausschnitt::down2Click},
                                  {"left2", &TFormBildausschnitt::left2Click},
                                  {"right2", &TFormBildausschnitt::right2Click},
                                  {"CopyPartinBitmap1", &TFormBildausschnitt::CopyPartinBitmap1Click},
                                  {"AddallImagestoImageList1", &TFormBildausschnitt::AddallImagestoImageList1Click},
                                  {"ViewImageList1", &TFormBildausschnitt::ViewImageList1Click},
                                  {"Blink1", &TFormBildausschnitt::Blink1Click},
                                  {"clear1", &TFormBildausschnitt::clear1Click},
                                  {"SaveFileInfo1", &TFormBildausschnitt::SaveFileInfo1Click},
                                  {"Opent7tInfo1", &TFormBildausschnitt::Opent7tInfo1Click},
                                  {"Zoom1", &TFormBildausschnitt::Zoom1Click},
                                  {"Werte1", &TFormBildausschnitt::Werte1Click},
                                  {"Chart31", &TFormBildausschnitt::Chart31Click},
                                  {"Help1", &TFormBildausschnitt::Help1Click},
                                  {"Help2", &TFormBildausschnitt::Help2Click},
                                  {"Help3", &TFormBildausschnitt::Help3Click},
                                  {"Help4", &TFormBildausschnitt::Help4Click},
                                  {"Help5", &TFormBildausschnitt::Help5Click},
                              });
    // Ctrl with the keypad digits. The shortcuts name the keys; the keys
    // themselves are taken by TKeypadCursorKeys.
    const std::pair<const char*, Qt::Key> keys[] = {
        {"up2", Qt::Key_8}, {"down2", Qt::Key_2}, {"left2", Qt::Key_4}, {"right2", Qt::Key_6}};
    // In the same order as keys, since one index serves both: up, down, left, right.
    const Qt::Key arrows[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
    for (size_t i = 0; i < 4; ++i) {
        QAction* a = FindItem(this, keys[i].first);
        if (!a)
            continue;
        // Two sequences for each item, one for the digit with Num Lock on and one for the arrow
        // with it off.
        a->setShortcuts({QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | keys[i].second),
                         QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | arrows[i])});
        // Limits the shortcut to the window that holds the focus; several image windows carry the
        // same keys.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a); // the menu holding them is never shown
    }
    qApp->installEventFilter(new TKeypadCursorKeys(this));
}

// Mouse events on the picture are handled and then passed on with false, so the display still gets
// them. Events not returned here go to the base class.
bool TFormBildausschnitt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1) {
        if (event->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint p = e->position().toPoint();
            kp::Guarded([&] { Image1MouseMove(e->buttons(), p.x(), p.y()); });
            return false;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint p = e->position().toPoint();
            kp::Guarded([&] { Image1MouseDown(e->button(), p.x(), p.y()); });
            return false;
        }
        // Keeps the overlay as large as the picture, otherwise drawing would be cut off at the old
        // size.
        if (event->type() == QEvent::Resize && CursorOverlay)
            CursorOverlay->setGeometry(Image1->rect());
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void TFormBildausschnitt::BandRendered()
{
    // The magnifier and the outline never become part of the picture.
    if (CurZoom)
        CurZoom->Hide();
    if (CursorOverlay && CursorOverlay->RubberShown) {
        CursorOverlay->RubberShown = false;
        CursorOverlay->update();
    }
}

// The common path for the mouse and for the keypad steps, which call it with no button. It updates
// the magnifier, then the selection outline, then the read-out of position, pixel value and sky
// coordinates.
void TFormBildausschnitt::Image1MouseMove(Qt::MouseButtons buttons, int x, int y)
{
    if (CheckBox1->isChecked()) {
        // The magnifier copies from the display bitmap, so that is completed first.
        FinishDisplayBitmap();
        CurZoom->Show(x, y, Image1->width(), Image1->height());
    }
    TRect erase, draw;
    // The overlay repaints itself as a whole, so only the new outline has to be passed to it.
    if (Mark.MouseMove((buttons & Qt::LeftButton) != 0, x, y, erase, draw)) {
        CursorOverlay->Rubber = draw;
        CursorOverlay->RubberShown = true;
        CursorOverlay->update();
    }
    // Blanked first so that no old number remains: when the pixel has no value, Label10 stays
    // blank.
    Label6->setText(QString(17, ' '));
    Label7->setText(QString(17, ' '));
    Label10->setText(QString(17, ' '));
    Label6->setText(QString::number(x));
    // y counts from the top of the part on display, so its first line is added: y = 20 with
    // FirstLine 500 shows 520. The sum is made in 64 bits.
    Label7->setText(QString::number(static_cast<int64_t>(y) + Bild->FirstLine));
    uint16_t value = 0;
    // BeyondBuffer ends the handler after the message, without sky coordinates. NoValue only
    // leaves the value blank and goes on.
    switch (ReadOutPixel(Bild->Pixels, Bild->PixelCapacity, Bild->BandPixels, ImageWidth(), x, y, value)) {
    case TReadOut::BeyondBuffer:
        kp::ShowMessage(" Error in void __fastcall TFormBildausschnitt::Image1MouseMove(TObject *Sender, save all, "
                        "exit program ");
        return;
    case TReadOut::NoValue:
        break;
    case TReadOut::Value:
        Label10->setText(QString::number(value));
        break;
    }
    // Sky coordinates need a valid reference. If the conversion does not return 1, the labels keep
    // their previous texts.
    if (OneStar && OneStar->RefValid) {
        long double ra = 0, dec = 0;
        if (CataloguePixelToSky(*OneStar, ScanEquator(Bild->FileInfo), x, static_cast<long double>(y) + Bild->FirstLine,
                                ra, dec) == 1) {
            Label15->setText(kp::ToQ(RaText(ra)));
            Label16->setText(kp::ToQ(DecText(dec)));
            Label14->setVisible(OneStar->GetPlate() != 0);
        }
    }
}

void TFormBildausschnitt::Image1MouseDown(Qt::MouseButton button, int x, int y)
{
    // Mark is told of every press, with a flag for the left button, so it can tell the start of a
    // selection from other clicks.
    Mark.MouseDown(button == Qt::LeftButton, x, y);
    if (button == Qt::RightButton) {
        // At the pointer, so that the menu does not cover the star clicked on.
        PopupMenu1->popup(Image1->mapToGlobal(QPoint(x, y)));
        // popup() returns without waiting for a choice, so the position is set before an item's
        // command can run. PopupMenu1Popup, however, runs inside popup(), before these two lines,
        // and must not rely on the new position.
        ClickX = x;
        ClickY = y;
    }
}

// Runs each time just before the menu appears, so the mark is brought up to date from the window's
// state at that moment.
void TFormBildausschnitt::PopupMenu1Popup()
{
    if (Bild->Background == 0)
        SetDefaultMark(FindItem(PopupMenu1, "Background2"), true);
}

// Unticking removes the magnifier at once; ticking draws nothing until the next move supplies a
// position.
void TFormBildausschnitt::CheckBox1Click()
{
    if (!CheckBox1->isChecked())
        CurZoom->Hide();
}

// The four steps start from the magnifier's stored position and go through the mouse handler by
// one pixel. Lines count downwards, so up is y - 1. Passing no button keeps a step from drawing
// out a selection.
void TFormBildausschnitt::up2Click()
{
    Image1MouseMove(Qt::NoButton, CurZoom->X(), CurZoom->Y() - 1);
}
void TFormBildausschnitt::down2Click()
{
    Image1MouseMove(Qt::NoButton, CurZoom->X(), CurZoom->Y() + 1);
}
void TFormBildausschnitt::left2Click()
{
    Image1MouseMove(Qt::NoButton, CurZoom->X() - 1, CurZoom->Y());
}
void TFormBildausschnitt::right2Click()
{
    Image1MouseMove(Qt::NoButton, CurZoom->X() + 1, CurZoom->Y());
}

// There are three outcomes: a null image for a selection that is too small, an exception for an
// empty rectangle or a failed copy, otherwise the cut-out. Right and Bottom are exclusive here, so
// 10 to 60 is 50 pixels wide.
QImage TFormBildausschnitt::SelectedPart()
{
    if (Mark.IsTooSmall(10))
        return {};
    const TRect r = Mark.GetRect();
    const int w = r.Right - r.Left;
    const int h = r.Bottom - r.Top;
    // Must be caught before copy(), which takes a rectangle of 0 by 0 to mean the whole picture.
    if (w <= 0 || h <= 0)
        throw std::runtime_error("empty part");
    QImage part = FinishDisplayBitmap().copy(r.Left, r.Top, w, h);
    if (part.isNull())
        throw std::runtime_error("no memory");
    return part;
}

void TFormBildausschnitt::CopyPartinBitmap1Click()
{
    QImage part;
    try {
        part = SelectedPart();
    } catch (const std::exception&) {
        kp::ShowMessage("Fehler beim Kopieren des Bildes in die Zwischenablage!");
        return;
    }
    // Too small a selection is not an error: the clipboard keeps its content and no message
    // appears.
    if (part.isNull())
        return;
    // The palette of the program's grey scale, as the display shows it.
    const QImage paletteImage(kp::PathToQ(kp::ProgramFile("bin/grau_mark.bmp")));
    // The colour table is replaced only by one with at least 256 entries, so that each 8-bit pixel
    // value has a colour. If the file can not be loaded, the cut-out keeps its own table.
    if (!paletteImage.isNull() && paletteImage.colorCount() >= 256)
        part.setColorTable(paletteImage.colorTable());
    QGuiApplication::clipboard()->setImage(part);
}

void TFormBildausschnitt::AddallImagestoImageList1Click()
{
    // The assignment below replaces the whole image list; entries gathered before are not kept.
    if (!ImageList || !OpenWindows)
        return;
    *ImageList = *OpenWindows;
    GotoLine(Bild->FirstLine);
}

void TFormBildausschnitt::ViewImageList1Click()
{
    Label17->setVisible(false);
    TImageListForm1* list = frame_->ImageListForm1;
    if (!list)
        return;
    // The form is given its lists and the calling window before it is shown, so it never appears
    // with those of an earlier caller.
    list->OpenWindows = OpenWindows;
    list->ImageList = ImageList;
    list->CallingWindow = this;
    list->show();
    GotoLine(Bild->FirstLine);
}

void TFormBildausschnitt::Blink1Click()
{
    TBlinkForm1* blink = frame_->BlinkForm1;
    if (!blink)
        return;
    blink->ImageList = ImageList;
    blink->show();
}

// The label is hidden even when the list was already empty or absent.
void TFormBildausschnitt::clear1Click()
{
    if (ImageList && !ImageList->empty())
        ImageList->clear();
    Label17->setVisible(false);
}

void TFormBildausschnitt::SaveFileInfo1Click()
{
    Bild->FileInfo.AskSaveFileInfo(1);
}

void TFormBildausschnitt::Opent7tInfo1Click()
{
    // The info file is looked for beside the image under the same base name: "m31.fit" leads to
    // "m31.t7t".
    OpenInfoFile(*frame_, kp::ChangeFileExt(Bild->FileInfo.GetFileName(), ".t7t"));
}

// This and the next two commands let the target form fetch its data from this window; if the frame
// has no such form, the command does nothing.
void TFormBildausschnitt::Zoom1Click()
{
    if (frame_->FormZoom)
        frame_->FormZoom->Fill(*this);
}

void TFormBildausschnitt::Werte1Click()
{
    if (frame_->FormWerte)
        frame_->FormWerte->Fill(*this);
}

void TFormBildausschnitt::Chart31Click()
{
    if (frame_->ChartForm1a)
        frame_->ChartForm1a->Fill(*this);
}

// The first two help commands open pages in the help window, the other three show short texts at
// the mouse pointer. The pop-up takes plain text, so "\n" is what breaks a line there.
void TFormBildausschnitt::Help1Click()
{
    ShowHelpTopic(this, HelpBlinkPage);
}
void TFormBildausschnitt::Help2Click()
{
    ShowHelpTopic(this, HelpAstromPage);
}
void TFormBildausschnitt::Help3Click()
{
    ShowHelpPopup(this,
                  " Press the big up-down buttons to scroll in the image \n the small up-down buttons can be used "
                  "to change the number of pixels you scroll every time (values*100) ");
}
void TFormBildausschnitt::Help4Click()
{
    ShowHelpPopup(this, " Input background, is used to display the image ");
}
void TFormBildausschnitt::Help5Click()
{
    ShowHelpPopup(this, " Input range, is used to display the image ");
}
