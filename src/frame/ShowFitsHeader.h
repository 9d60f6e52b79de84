// The FITS header viewer: shows a FITS file's cards as text, lets the user
// edit them, checks them against the keyword lists in set/ and the file's
// size and padding, and writes them back around the file's data.
#pragma once
#include "platform/Dialogs.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TShowFitsForm : public QWidget {
    Q_OBJECT
public:
    explicit TShowFitsForm(QWidget* parent = nullptr);

    // --- Fields ---
    std::string FitsFileName;
    int64_t HeaderBytes = 0;
    int Naxis1 = 0;
    int Naxis2 = 0;
    int Bitpix = 0;
    int LineCount = 0;
    int FileLoaded = 0;

    // --- Components ---
    QPlainTextEdit* Memo1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8;
    kp::FileDialogRequest OpenDialog1;
    kp::FileDialogRequest SaveDialog1;
    kp::FileDialogRequest SaveDialog2;

    // --- Handlers ---
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    // The caret read-out of the five memo events.
    void Memo1Click();

    // Label5's colour as 0xRRGGBB.
    void SetLabel5Color(uint32_t rgb);
    uint32_t Label5Color() const { return label5Color_; }
    std::vector<std::string> MemoLines() const;

private:
    void Save(bool saveAs);
    uint32_t label5Color_ = 0;
};

// The commands that hand a file to the viewer: shown maximised, the open
// dialog preset to the file and its folder, Label5 red; nothing is read.
void PrepareShowFits(TShowFitsForm& form, const std::string& path);
