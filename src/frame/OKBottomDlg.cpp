/*
 * Builds a modal dialog in code and turns a measured background and deviation into proposed
 * display values. SetBackground stores the measurement and fills the edits; two of the boxes
 * refill or empty their edit when toggled. OK copies the widgets into the answer fields, while
 * Cancel goes through reject(), which first puts the answers back to none. Either way the fields
 * are settled before the dialog closes.
 */
#include "frame/OKBottomDlg.h"

#include "frame/RangeLogic.h"
#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/qt/Latin1.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QCheckBox* MakeBox(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QCheckBox(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Set before the constructor connects the boxes, so no handler runs while the dialog is still
    // being built.
    b->setChecked(true);
    return b;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* text)
{
    auto* e = new QLineEdit(QString::fromLatin1(text), parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

std::string Text(const QLineEdit* e)
{
    return kp::FromQ(e->text());
}

} // namespace

TOKBottomDlg::TOKBottomDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("OKBottomDlg");
    setWindowTitle("Dialog");
    setModal(true);
    resize(430, 280);

    Label1 = MakeLabel(this, "Label1", "Background");
    Label2 = MakeLabel(this, "Label2", "Devation");
    Label3 = MakeLabel(this, "Label3", "Label3Background");
    Label4 = MakeLabel(this, "Label4", "Label4Devation");
    CheckBox2 = MakeBox(this, "CheckBox2", "Use background for astrometry");
    CheckBox1 = MakeBox(this, "CheckBox1", "Use background for display");
    Label5 = MakeLabel(this, "Label5", "Display, Background");
    Edit1 = MakeEdit(this, "Edit1", "");
    CheckBox3 = MakeBox(this, "CheckBox3", "* Devation for range");
    Edit3 = MakeEdit(this, "Edit3", "8");
    Edit3->setMaximumWidth(40);
    Label6 = MakeLabel(this, "Label6", "Display, Range");
    Edit2 = MakeEdit(this, "Edit2", "");
    CheckBox4 = MakeBox(this, "CheckBox4", "Update Display");
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Abbrechen", this);
    CancelBtn->setObjectName("CancelBtn");

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label3, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Label4, 1, 1, 1, 2);
    grid->addWidget(CheckBox2, 2, 0, 1, 3);
    grid->addWidget(CheckBox1, 3, 0, 1, 3);
    grid->addWidget(Label5, 4, 0);
    grid->addWidget(Edit1, 4, 1, 1, 2);
    auto* factor = new QHBoxLayout;
    factor->addWidget(Edit3);
    factor->addWidget(CheckBox3);
    factor->addStretch();
    grid->addLayout(factor, 5, 0, 1, 3);
    grid->addWidget(Label6, 6, 0);
    grid->addWidget(Edit2, 6, 1, 1, 2);
    grid->addWidget(CheckBox4, 7, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 8, 0, 1, 3);

    // toggled also fires when code changes the box, so the edit follows the box whoever switches
    // it.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { kp::Guarded([this] { CheckBox1Click(); }); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { kp::Guarded([this] { CheckBox3Click(); }); });
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        kp::Guarded([this] { OKBtnClick(); });
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
}

// With b = 1000, d = 20 and a factor read as 8, the edits propose 1000 and 160. A box that is off
// leaves its edit empty. The measurement is kept because the box handlers compute from it later.
void TOKBottomDlg::SetBackground(double b, double d)
{
    MeasuredBackground = b;
    Label3->setText(kp::ToQ(kp::FixedStr(b, 12, 4)));
    Edit1->setText(CheckBox1->isChecked() ? kp::ToQ(kp::IntToStr(IntegerPart(b))) : QString());
    const int f = RangeFactor(Text(Edit3));
    MeasuredDeviation = d;
    Label4->setText(kp::ToQ(kp::FixedStr(d, 12, 4)));
    Edit2->setText(CheckBox3->isChecked() ? kp::ToQ(kp::IntToStr(IntegerPart(f * d))) : QString());
}

void TOKBottomDlg::CheckBox1Click()
{
    // Switching the box on proposes the background plus one deviation.
    Edit1->setText(CheckBox1->isChecked() ? kp::ToQ(kp::IntToStr(IntegerPart(MeasuredBackground + MeasuredDeviation)))
                                          : QString());
}

void TOKBottomDlg::CheckBox3Click()
{
    // The factor is read only here and in SetBackground. Changing 8 to 5 in Edit3 leaves a range
    // of 160 standing; switching the box off and on again then gives 100 for a deviation of 20.
    const int f = RangeFactor(Text(Edit3));
    Edit2->setText(CheckBox3->isChecked() ? kp::ToQ(kp::IntToStr(IntegerPart(f * MeasuredDeviation))) : QString());
}

void TOKBottomDlg::OKBtnClick()
{
    // Each text goes in together with the box that governs it, and OkAnswers settles the values.
    const TBackgroundAnswers a = OkAnswers(CheckBox1->isChecked(), Text(Edit1), CheckBox3->isChecked(), Text(Edit2),
                                           CheckBox2->isChecked(), CheckBox4->isChecked());
    BackgroundForDisplay = a.BackgroundForDisplay;
    RangeForDisplay = a.RangeForDisplay;
    UseForAstrometry = a.UseForAstrometry;
    UpdateDisplay = a.UpdateDisplay;
}

void TOKBottomDlg::CancelBtnClick()
{
    RangeForDisplay = -1;
    BackgroundForDisplay = -1;
    UseForAstrometry = 0;
    UpdateDisplay = 0;
}

void TOKBottomDlg::reject()
{
    // The answers are reset before the base class ends exec(), so a caller that resumes finds
    // nothing left from an earlier OK.
    CancelBtnClick();
    QDialog::reject();
}
