#include "frame/ImageView.h"

#include "frame/DisplayLogic.h"

#include <cmath>

#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

TImageView::TImageView(const QImage* picture, const TPalette* palette, QWidget* parent)
    : QWidget(parent), picture_(picture), palette_(palette)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The screen colours straight into the painter's 32-bit image (the window's
// backing store) when it is one and is only shifted: saves a picture-sized
// copy on every scroll step. False when the painter needs the general path.
bool TImageView::PaintIntoDevice(QPainter& p, const QRegion& region)
{
    QPaintEngine* engine = p.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    const QTransform t = p.deviceTransform();
    if (!device || device->devType() != QInternal::Image || t.type() > QTransform::TxTranslate ||
        t.dx() != std::trunc(t.dx()) || t.dy() != std::trunc(t.dy()))
        return false;
    QImage& target = *static_cast<QImage*>(device);
    const QImage::Format f = target.format();
    if ((f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) ||
        target.devicePixelRatio() != 1.0)
        return false;
    const QPoint shift(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    const int stride = static_cast<int>(target.bytesPerLine() / 4);
    uint32_t* pixels = reinterpret_cast<uint32_t*>(target.bits());
    for (const QRect& r : region) {
        const QRect on = r.translated(shift) & target.rect();
        if (on.isEmpty())
            continue;
        IndicesToScreen(picture_->constBits(), picture_->bytesPerLine(), on.x() - shift.x(), on.y() - shift.y(),
                        on.width(), on.height(), *palette_, pixels + static_cast<int64_t>(on.y()) * stride + on.x(),
                        stride);
    }
    return true;
}

void TImageView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect exposed = event->rect();
    const int rows = std::min(Rows, picture_->height());
    const int cols = std::min(Cols, picture_->width());
    QRect part = exposed & QRect(0, 0, cols, rows);
    if (picture_->format() != QImage::Format_Indexed8)
        part = QRect();
    if (MapColumns && !part.isEmpty())
        MapColumns(part.left(), part.right() + 1);
    // White only where the picture does not cover: a scroll step repaints the whole area.
    for (const QRect& r : QRegion(exposed) - QRegion(part))
        p.fillRect(r, Qt::white);
    if (!part.isEmpty() && !PaintIntoDevice(p, event->region() & part)) {
        if (buffer_.width() < part.width() || buffer_.height() < part.height())
            buffer_ = QImage(std::max(buffer_.width(), part.width()), std::max(buffer_.height(), part.height()),
                             QImage::Format_RGB32);
        IndicesToScreen(picture_->constBits(), picture_->bytesPerLine(), part.x(), part.y(), part.width(),
                        part.height(), *palette_, reinterpret_cast<uint32_t*>(buffer_.bits()),
                        buffer_.bytesPerLine() / 4);
        p.drawImage(part.topLeft(), buffer_, QRect(0, 0, part.width(), part.height()));
    }
    if (rows < height() && cols > 0) {
        // A line under the picture, as wide as the picture: columns 0 .. cols - 1
        // (the painter draws both end points).
        p.setPen(QColor(79, 0, 0));
        p.drawLine(0, rows, cols - 1, rows);
    }
}
