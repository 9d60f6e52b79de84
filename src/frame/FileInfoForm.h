// The file-information window: lists one header's items, explains and changes
// them under checks, puts the header back into the image in memory or writes
// it into a file; around it the header tools and the hidden expert buttons.
// It works on its own copy, WorkFileInfo, never on the image's header itself.
#pragma once
#include "files/CalcTime.h"
#include "files/FileInfo.h"
#include "platform/Dialogs.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTextEdit;
class TOstraneForm;
class TFormBildausschnitt;

class TFileInfoForm : public QWidget {
    Q_OBJECT
public:
    // parameters: the command line from parameter 0 (the program's path) on.
    explicit TFileInfoForm(std::vector<std::string> parameters, QWidget* parent = nullptr);
    ~TFileInfoForm() override;

    // Copies info into WorkFileInfo and keeps the pointer; owner is the object
    // whose life bounds info's (the image window), so that "update File" never
    // writes into a freed header.
    void SetFileInfo(TFileInfo* info, QObject* owner = nullptr);

    // --- Fields ---
    TFileInfo* OriginalFileInfo = nullptr;
    std::unique_ptr<TFileInfo> WorkFileInfo;
    std::unique_ptr<TFileInfo> SecondFileInfo;
    std::unique_ptr<TFileInfo> SwapFileInfo;
    TCalcTime FileInfoCalcTime;

    // --- Components ---
    QMenuBar* MainMenu1;
    QTextEdit* RichEdit1;
    QLineEdit *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit13, *Edit14;
    QLabel *Label3, *Label4, *Label5, *Label6, *Label13;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8, *Button9, *Button10;
    QPushButton *Button11, *Button12, *Button13, *Button14, *Button15, *Button16, *Button17, *Button18, *Button19;
    QPushButton *Button20, *Button21, *Button22, *Button23, *Button24, *Button25, *Button26, *Button27, *Button28;
    QPushButton *Button29, *Button30, *Button31, *Button32, *Button33, *Button34, *Button35, *Button36, *Button39;
    QPushButton* Button40;
    kp::FileDialogRequest OpenDialog1;
    kp::FileDialogRequest SaveDialog1;
    kp::FileDialogRequest SaveDialog2;

    // --- Handlers (Part of the window) ---
    void FormCreate();
    void Button1Click();
    // line: the listed line under the mouse, -1 below the last line.
    void RichEdit1MouseDown(int line);
    void Button40Click();
    void Button2Click();
    void Button17Click();
    void Button39Click();
    void Button3Click();
    void Button35Click();
    void Button4Click();
    void Button10Click();
    void Copy1Click();
    void Copyall1Click();
    void Help2Click();
    void Button5Click();

    // --- Header tools and expert mode ---
    void Button6Click();
    void Button7Click();
    void Button9Click();
    void Button14Click();
    void Button13Click();
    void Button28Click();
    void Button31Click();
    void Button32Click();
    void Button33Click();
    void Button34Click();
    void Button25Click();
    void Button18Click();
    void Button26Click();
    void Button29Click();
    void Button11Click();
    void Button12Click();
    void Button27Click();
    void Button19Click();
    void Button20Click();
    void Button21Click();
    void Button22Click();
    void Button23Click();
    void Button24Click();
    void Button30Click();
    void Button15Click();
    void Button16Click();
    void Button8Click();
    void Button36Click();
    void HideExpertButtons();
    void ShowExpertButtons();

    // The listed line at a point of RichEdit1's viewport, -1 below the last.
    int LineAt(const QPoint& viewportPos) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void SetCaption();
    std::vector<QPushButton*> ExpertButtons() const;
    // Replaces one part of the file name through an input box.
    void SetNamePart(const char* caption, const char* prompt, std::string (TFileInfo::*get)() const,
                     void (TFileInfo::*set)(const std::string&));

    std::vector<std::string> parameters_;
    std::vector<std::string> listing_;
    QPointer<QObject> originalOwner_;
    bool hasOwner_ = false;
};

// Wiring: the frame's "ShowFileInfo" and "Show Fits File Info", and the image
// window's "Show File Info" and "Show File Info - only FITS".
void ConnectFileInfoCommands(TOstraneForm& frame);
void ConnectFileInfoWindowCommands(TFormBildausschnitt& window, TOstraneForm& frame);
