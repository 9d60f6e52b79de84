// EditConfirm's view of a QLineEdit: its text (Latin-1) and its background colour.
#pragma once
#include "platform/EditConfirm.h"

class QLineEdit;

class TLineEditControl : public TEditControl {
public:
    explicit TLineEditControl(QLineEdit* edit) : edit_(edit) {}
    std::string GetText() const override;
    void SetColor(uint32_t rgb) override;
    // The colour last set, as 0xRRGGBB (white when none was set).
    static uint32_t ColorOf(const QLineEdit* edit);

private:
    QLineEdit* edit_;
};
