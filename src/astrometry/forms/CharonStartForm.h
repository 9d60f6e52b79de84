// The Charon start form: composes Charon's command line from an image (its
// path, the object or the position, date and time, the drift-scan flag),
// keeps a list of such lines (one per slice after slicing), remembers where
// Charon is installed in SetStartCharon.ini in the program folder, and starts
// Charon as a program with an argument list. Made once at start; read at
// creation, written when it is destroyed at the end of the program.
#pragma once
#include "astrometry/CharonStart.h"
#include "platform/Dialogs.h"
#include "platform/StringList.h"

#include <QWidget>

#include <string>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TBildN;

class TCharonStartForm : public QWidget {
    Q_OBJECT
public:
    explicit TCharonStartForm(QWidget* parent = nullptr);
    ~TCharonStartForm() override;

    // --- Controls ---
    QLineEdit* Edit2;           // charon.exe
    QLineEdit* Edit4;           // path
    QLineEdit* Edit11;          // path (short file name): the working folder of the start
    QRadioButton* RadioButton1; // Object
    QLineEdit* Edit5;
    QRadioButton* RadioButton2; // Position
    QLineEdit* Edit1;           // RA
    QLineEdit* Edit7;           // DEC
    QLineEdit* Edit6;           // Image file
    QLineEdit* Edit9;           // Short file name
    QLineEdit* Edit8;           // Date and Time
    QCheckBox* CheckBox2;       // Add time and date
    QCheckBox* CheckBox1;       // drift scan image
    QLineEdit* Edit3;           // Parameter to call Charon
    QListWidget* ListBox1;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8, *Button9;
    kp::FileDialogRequest OpenDialog1; // Charon's program
    kp::FileDialogRequest OpenDialog2; // the image
    kp::FileDialogRequest SaveDialog1; // list file
    kp::FileDialogRequest OpenDialog3; // list file

    // --- Fields ---
    kp::TStringList Settings;
    std::string SettingsFileName;
    std::string ShortDir;

    // --- Hand-overs from the image window ---
    void GetImageParameter(TBildN* image);
    // From the part of the image written last.
    void GetImageParameterOfImage(TBildN* image);
    // Appends the list line of the slice just written to fileName.
    void GetImageParameterOfSlice(TBildN* image, const std::string& fileName);
    // Shows the form without waiting.
    void ShowForm();

    // Without 8.3 names the full path stands in; "" when the file does not
    // exist (ShortDir then keeps its value).
    std::string GetShortFileName(const std::string& fullPath);
    void LoadSettings();
    void SaveSettings();

    // --- Handlers ---
    void FormActivate();
    void FormDestroy();
    void Edit4Change();
    void Edit6Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void ListBox1Click();

protected:
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();
    TCharonParameters Parameters() const;
    bool inButton4_ = false;
    bool inEdit6_ = false;
    bool destroyed_ = false;
};
