// The display area of an image window: paints the exposed part of the window's
// 8-bit picture in its palette's colours, white below the rendered rows, and a
// dark red line just below the last row.
#pragma once
#include "files/Palette.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <functional>

class TImageView : public QWidget {
public:
    TImageView(const QImage* picture, const TPalette* palette, QWidget* parent = nullptr);

    int Rows = 0; // rendered rows of the picture
    int Cols = 0; // its columns
    // Called with the columns about to be painted, so that the picture's owner
    // maps those it has not mapped yet; unset when the picture is whole.
    std::function<void(int from, int to)> MapColumns;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool PaintIntoDevice(QPainter& p, const QRegion& region);

    const QImage* picture_;
    const TPalette* palette_;
    QImage buffer_; // screen colours of the part being painted
};
