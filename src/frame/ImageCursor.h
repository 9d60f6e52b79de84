// What the image window draws over its display area while the mouse moves:
// the rubber-band selection and the cursor magnifier. Both sit on a transparent
// layer above the picture, so the next rendering of the band never has to
// restore what lay under them.
#pragma once
#include "frame/CursorLogic.h"

#include <QImage>
#include <QWidget>

class TCursorOverlay : public QWidget {
public:
    explicit TCursorOverlay(QWidget* display);

    bool RubberShown = false;
    TRect Rubber;
    bool MagnifierShown = false;
    TRect MagnifierRect;
    QImage Magnifier;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The 3x cursor magnifier on the display picture.
class TCurZoom {
public:
    // picture: the window's 8-bit display picture; target: the layer drawn on.
    TCurZoom(const QImage* picture, TCursorOverlay* target);

    TCurZoomPlace Place;
    QImage SourceBitmap;    // 31 x 31
    QImage MagnifiedBitmap; // 93 x 93, with the red cross and frame
    TCursorOverlay* Target;

    int X() const { return Place.X; }
    int Y() const { return Place.Y; }
    void Show(int x, int y, int w, int h);
    void Hide();

private:
    const QImage* picture_;
};
