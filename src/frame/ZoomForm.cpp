/*
 * Enlarges a patch of an image window into an indexed bitmap shown on a label. The constructor
 * gives the bitmap its palette; Fill gets palette indices from ZoomPatch, using the frame's
 * display range, and paints them as blocks. The caption stored in Label1 is the link back: the
 * button and the close event both minimise this window and use that text to bring the image window
 * up again.
 */
#include "frame/ZoomForm.h"

#include "files/Palette.h"
#include "frame/CursorLogic.h"
#include "frame/FormBildausschnitt.h"
#include "frame/OstraneForm.h"
#include "platform/Dialogs.h"
#include "platform/HandlerGuard.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QMdiArea>
#include <QPixmap>
#include <QPushButton>

#include <cstring>

namespace {

// Takes the colours of the bitmap file only if it loads as an 8-bit image with at least 256
// colours, so that every byte value has an entry; otherwise the built-in palette serves.
QList<QRgb> ProgramPalette()
{
    const QImage image(kp::PathToQ(kp::ProgramFile("bin/grau_mark.bmp")));
    if (!image.isNull() && image.format() == QImage::Format_Indexed8 && image.colorCount() >= 256)
        return image.colorTable();
    QList<QRgb> table;
    for (uint32_t c : DefaultPalette())
        table.push_back(c);
    return table;
}

} // namespace

TFormZoom::TFormZoom(TOstraneForm* frame) : QMdiSubWindow(nullptr), frame_(frame)
{
    setObjectName("FormZoom");
    setWindowTitle("Zoom");
    auto* body = new QWidget(this);
    Image1 = new QLabel(body);
    Image1->setObjectName("Image1");
    Image1->setGeometry(8, 8, 361, 361);
    Label1 = new QLabel(body);
    Label1->setObjectName("Label1");
    QFont f = Label1->font();
    f.setPixelSize(16);
    Label1->setFont(f);
    Label1->setGeometry(380, 8, 230, 40);
    Label1->setWordWrap(true);
    Label2 = new QLabel("Zoom 6 x 6", body);
    Label2->setObjectName("Label2");
    Label2->setGeometry(380, 56, 200, 20);
    Button1 = new QPushButton("Hide", body);
    Button1->setObjectName("Button1");
    Button1->setGeometry(380, 340, 75, 25);
    setWidget(body);
    resize(620, 470);

    ZoomBitmap = QImage(361, 361, QImage::Format_Indexed8);
    ZoomBitmap.setColorTable(ProgramPalette());
    // The blocks cover 6 * 60 = 360 pixels each way, so the last row and column keep this index 0.
    ZoomBitmap.fill(0);
    Image1->setPixmap(QPixmap::fromImage(ZoomBitmap));

    connect(Button1, &QPushButton::clicked, this, [this] { kp::Guarded([this] { Button1Click(); }); });
}

void TFormZoom::Fill(TFormBildausschnitt& window)
{
    // Set before the patch is computed: after an error the window shows the new caption over the
    // old picture, and Button1Click still finds the image window.
    Label1->setText(window.windowTitle());
    show();
    // Activated before it is restored: the area would maximise a window that
    // takes over from a maximised one.
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
    showNormal();
    resize(560, 450);
    const TBildN& b = *window.Bild;
    TZoomPatch patch;
    if (!ZoomPatch(b.Pixels, std::min(b.BandPixels, b.PixelCapacity), window.ImageWidth(), window.ClickX, window.ClickY,
                   frame_->DisplayRange.Background, frame_->DisplayRange.Range, patch)) {
        kp::ShowMessage(" Error in TFormBildausschnitt::Zoom1Click(TObject *Sender) , save all, exit program ");
        return;
    }
    for (int j = 0; j < ZoomSide; ++j) {
        uint8_t row[6 * ZoomSide];
        for (int i = 0; i < ZoomSide; ++i)
            std::memset(row + 6 * i, patch.Index[static_cast<size_t>(j * ZoomSide + i)], 6);
        for (int k = 0; k < 6; ++k)
            std::memcpy(ZoomBitmap.scanLine(6 * j + k), row, sizeof row);
    }
    // The label holds a pixmap of its own, so changes to ZoomBitmap show only after this.
    Image1->setPixmap(QPixmap::fromImage(ZoomBitmap));
}

void TFormZoom::Button1Click()
{
    showMinimized();
    // The image window the patch came from, found by its whole caption: a part
    // of it would also match the windows numbered 10 and up.
    const QString caption = Label1->text();
    for (QMdiSubWindow* sub : frame_->Children())
        if (sub != this && sub->windowTitle() == caption) {
            sub->show();
            sub->showMaximized();
        }
}

void TFormZoom::closeEvent(QCloseEvent* event)
{
    // Refused before the handler runs, so the window stays whatever the handler does.
    event->ignore();
    kp::Guarded([this] { Button1Click(); });
}
