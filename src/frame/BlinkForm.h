// The blink window: shows the display pictures of the image list's windows one
// after the other, each at its window's synchronised offset, steps through them
// by hand, reads out click positions and composes up to three of them into one
// false-colour picture. Everything runs from its pop-up menu.
#pragma once
#include "platform/qt/Timer.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QMenu;
class TFormBildausschnitt;

class TBlinkForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TBlinkForm1(QWidget* parent = nullptr);
    ~TBlinkForm1() override;

    // --- Components ---
    QMenu* PopupMenu1;
    QAction* BlinkImages1;
    QAction* StopBlinking1;
    QAction* FalseColor1;
    QAction* ShiftRight1;
    QAction* ShiftLeft1;
    QAction* Shifttodefaultposition1;
    QAction* Shift1;
    QAction* ChoseFrequency1;
    QAction* Frequencywas1;
    QAction* Drawlastimagenew1;
    QAction* Help1;
    kp::TTimer Timer1;

    // --- Fields ---
    QImage CurrentBitmap;    // shares the last shown window's picture; never dangles
    QImage WorkBitmap;       // 8-bit, the palette of bin/grau_mark.bmp
    QImage BackgroundBitmap; // 8-bit
    QImage FalseColorBitmap; // 32-bit 0xFFRRGGBB
    int TickCount = 0;
    long double ShiftStep = 100;
    long double BlinkShift = 0;
    long double CurrentShiftX = 0;
    int CurrentIndex = 0;
    std::string CurrentFileName;
    long double Frequency = 3.3L;
    int64_t StartTime = -1;                                 // TimerClock ms of the first tick; -1 none yet
    long double StopTime = 0;                               // seconds from the first tick to the stop
    std::vector<TFormBildausschnitt*>* ImageList = nullptr; // the frame's; set by "Blink"
    int ImageCount = 0;
    int XPos = 0;
    int YPos = 0;
    int Blinking = 0;

    // --- Handlers ---
    void BlinkImages1Click();
    void Stopblinking1Click();
    void FalseColor1Click();
    void Shiftright1Click();
    void Shiftleft1Click();
    void Shifttodefaultposition1Click();
    void Shift1Click();
    void ChoseFrequency1Click();
    void Drawlastimagenew1Click();
    void Help1Click();
    void Timer1Timer();
    void FormDeactivate();
    void FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void FormMouseMove(int x, int y);

    // What the form shows now.
    const QImage& Screen() const { return screen_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void FormCreate();
    void SetCaptions();
    void ClearBitmap(QImage& bitmap) const;
    // The window at a position of the image list as it is now; null when the
    // list is gone, empty or shorter, or changed size since the start.
    TFormBildausschnitt* WindowAt(int index) const;
    // Stops the timer and tells the user the list no longer holds the images.
    void ListChanged();
    void DrawOnWork(const QImage& picture, int x, int y);
    void ShowOnForm(const QImage& picture);
    // One image: the window at CurrentIndex drawn at y (the step and redraw).
    void ShowCurrent(TFormBildausschnitt* w, bool shiftUp);

    QList<QRgb> palette_;
    QImage screen_;
};
