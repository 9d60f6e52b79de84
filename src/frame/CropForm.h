// The crop dialog: the rectangle of a part of the image, for the part writer
// and the picture export. One instance lives with the frame and is shown
// modally by each use; the slider, the check boxes and the Charon folder keep
// their state between uses.
#pragma once
#include "files/BildN.h"
#include "platform/Dialogs.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class TOstraneForm;

class TCropForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TCropForm1(QWidget* parent = nullptr);

    // --- Controls ---
    QLabel* Label1;
    QLineEdit* Edit3; // Top
    QLineEdit* Edit4; // Bottom
    QLineEdit* Edit1; // Left
    QLineEdit* Edit2; // Right
    QLabel* Label11;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QPushButton* Button3;
    QCheckBox* CheckBox1;
    QSlider* TrackBar1;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QCheckBox* CheckBox2;
    QPushButton* Button7;
    QLineEdit* Edit5;
    QLabel* Label10;
    QPushButton* Button1;
    QPushButton* Button2;
    kp::FileDialogRequest OpenDialog1;

    // --- Fields ---
    int ImageWidth = 0;
    int ImageHeight = 0;
    int Rotate = 0;
    int ShowRotate = 0;
    TRect EditRect;
    TRect ScreenRect;
    TRect ScreenSelRect;
    TRect ImageSelRect;

    void SetImageWidth(int w);
    void SetImageHeight(int h);
    // Shows the dialog modally: 1 OK, 2 Cancel (also when closed).
    int ShowModal();

    // Shows or hides the Charon options together.
    void ShowCharonOptions(bool show);

    // --- Handlers ---
    void FormCreate();
    void FormActivate();
    void FormDeactivate();
    void Edit3Change();
    void Edit4Change() { Edit3Change(); }
    void TrackBar1Change();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button3Click();
    void Button7Click();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void RefreshEdits();
};

// The frame's one crop dialog, made on first use.
TCropForm1& CropForm1(TOstraneForm& frame);
