/*
 * Two small arrow buttons step a whole number shown in an associated line edit and keep it from
 * Min to Max; both run Click, which updates the edit before it calls OnClick.
 */
#include "frame/UpDown.h"

#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/qt/Latin1.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TUpDown::TUpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent)
    : QWidget(parent), Min(min), Max(max), Position(position), associate_(associate)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    UpButton = new QToolButton(this);
    UpButton->setArrowType(Qt::UpArrow);
    DownButton = new QToolButton(this);
    DownButton->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {UpButton, DownButton}) {
        b->setFixedSize(16, 11);
        b->setAutoRepeat(true);
        layout->addWidget(b);
    }
    connect(UpButton, &QToolButton::clicked, this, [this] { Click(btNext); });
    connect(DownButton, &QToolButton::clicked, this, [this] { Click(btPrev); });
}

void TUpDown::Click(TUDBtnType button)
{
    kp::Guarded([&] {
        // Text typed since the last click takes precedence; if it is no integer, the stored
        // Position is used.
        if (associate_)
            Position = kp::StrToIntDef(kp::FromQ(associate_->text()), Position);
        // std::clamp requires that Min does not exceed Max.
        Position = std::clamp(Position, Min, Max);
        // The sum is formed in long long so it cannot overflow int before clamping: 9 plus 5 with
        // Max 10 gives 10.
        const long long next = static_cast<long long>(Position) + (button == btNext ? Increment : -Increment);
        Position = static_cast<int>(std::clamp<long long>(next, Min, Max));
        if (associate_)
            associate_->setText(QString::number(Position));
        if (OnClick)
            OnClick(button);
    });
}
