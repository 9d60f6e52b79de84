// The zoom window: 60 x 60 pixels around the last right click on an image
// window, each shown as a 6 x 6 block in the display's grey levels. It lives as
// long as the frame; closing it only minimises it.
#pragma once
#include <QImage>
#include <QMdiSubWindow>

class QLabel;
class QPushButton;
class TFormBildausschnitt;
class TOstraneForm;

class TFormZoom : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit TFormZoom(TOstraneForm* frame);

    QLabel* Image1;
    QLabel* Label1; // the caption of the image window shown
    QLabel* Label2;
    QPushButton* Button1;
    QImage ZoomBitmap; // 361 x 361, 8-bit, the palette of bin/grau_mark.bmp

    // Fills the window from the image window's click position (its "Zoom").
    void Fill(TFormBildausschnitt& window);
    void Button1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TOstraneForm* frame_;
};
