/*
 * Reads and colours a line edit, with the widget's palette as the only store of the colour.
 */
#include "platform/qt/LineEditControl.h"

#include "platform/qt/Latin1.h"

#include <QLineEdit>
#include <QPalette>

std::string TLineEditControl::GetText() const
{
    return kp::FromQ(edit_->text());
}

void TLineEditControl::SetColor(uint32_t rgb)
{
    QPalette p = edit_->palette();
    p.setColor(QPalette::Base, QColor::fromRgb(rgb));
    edit_->setPalette(p);
}

uint32_t TLineEditControl::ColorOf(const QLineEdit* edit)
{
    // The mask drops the alpha byte: 0xFFFFFFFF becomes 0xFFFFFF.
    return edit->palette().color(QPalette::Base).rgb() & 0xFFFFFFu;
}
