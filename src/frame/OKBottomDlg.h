// The background dialog: shows a measured sky background and deviation,
// proposes a display background and range from them, and collects the
// answers in its fields; the calling command applies them. Created once at
// start and reused, so its boxes and factor carry over between uses.
#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TOKBottomDlg : public QDialog {
    Q_OBJECT
public:
    explicit TOKBottomDlg(QWidget* parent = nullptr);

    // Fills the dialog before it is shown (background b, deviation d).
    void SetBackground(double b, double d);

    void CheckBox1Click();
    void CheckBox3Click();
    void OKBtnClick();
    void CancelBtnClick();

    // Closing the dialog in any way other than OK answers as Cancel does.
    void reject() override;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox1;
    QLabel* Label5;
    QLineEdit* Edit1;
    QCheckBox* CheckBox3;
    QLineEdit* Edit3;
    QLabel* Label6;
    QLineEdit* Edit2;
    QCheckBox* CheckBox4;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // --- Answers, in order ---
    int BackgroundForDisplay = -1; // -1: none
    int RangeForDisplay = -1;      // -1: none
    double MeasuredBackground = 0;
    double MeasuredDeviation = 0;
    int UseForAstrometry = 0;
    int UpdateDisplay = 0;
};
