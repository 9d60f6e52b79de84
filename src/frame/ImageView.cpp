#include "frame/ImageView.h"

#include "frame/DisplayLogic.h"

#include <QPaintEvent>
#include <QPainter>

TImageView::TImageView(const QImage* picture, const TPalette* palette, QWidget* parent)
    : QWidget(parent), picture_(picture), palette_(palette)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect exposed = event->rect();
    p.fillRect(exposed, Qt::white);
    const int rows = std::min(Rows, picture_->height());
    const int cols = std::min(Cols, picture_->width());
    const QRect part = exposed & QRect(0, 0, cols, rows);
    if (!part.isEmpty() && picture_->format() == QImage::Format_Indexed8) {
        if (buffer_.width() < part.width() || buffer_.height() < part.height())
            buffer_ = QImage(std::max(buffer_.width(), part.width()), std::max(buffer_.height(), part.height()),
                             QImage::Format_RGB32);
        IndicesToScreen(picture_->constBits(), picture_->bytesPerLine(), part.x(), part.y(), part.width(),
                        part.height(), *palette_, reinterpret_cast<uint32_t*>(buffer_.bits()),
                        buffer_.bytesPerLine() / 4);
        p.drawImage(part.topLeft(), buffer_, QRect(0, 0, part.width(), part.height()));
    }
    if (rows < height() && cols > 0) {
        // The class library's line leaves out its end point: columns 0 .. cols - 1.
        p.setPen(QColor(79, 0, 0));
        p.drawLine(0, rows, cols - 1, rows);
    }
}
