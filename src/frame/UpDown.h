// An up-down control tied to an edit: a click takes the edit's number as the
// position, moves it by Increment within Min..Max (no wrap), writes it back
// into the edit and then runs OnClick.
// The edit may show any text in between (the scroll commands write numbers
// outside the range into it).
#pragma once
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

class TUpDown : public QWidget {
    Q_OBJECT
public:
    enum TUDBtnType { btNext, btPrev };

    TUpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent = nullptr);

    int Min, Max, Position, Increment = 1;
    // A click of one of the two buttons.
    void Click(TUDBtnType button);
    std::function<void(TUDBtnType)> OnClick;

    QToolButton* UpButton;
    QToolButton* DownButton;

private:
    QLineEdit* associate_;
};
