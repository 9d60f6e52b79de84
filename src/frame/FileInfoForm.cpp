/*
 * Builds and runs a window that lists the items of one image header, lets the user edit them and
 * hands them back to the image or to files. SetFileInfo copies a header into WorkFileInfo,
 * Button1Click turns that copy into listing_ and into the text of RichEdit1, and a mouse press in
 * that text selects the item which Button40Click changes. The handlers work on the copy, mostly
 * listing it again when done; only Button35Click passes it on to the header it came from.
 * SecondFileInfo takes the results of the two copy commands and can be swapped with the working
 * copy. The two functions at the end tie menu actions of the main frame and of an image window to
 * this window and to the FITS header viewer.
 */
#include "frame/FileInfoForm.h"

#include "frame/FileInfoLogic.h"
#include "frame/FormBildausschnitt.h"
#include "frame/FrameCommandsLogic.h"
#include "frame/HelpLogic.h"
#include "frame/HelpViewer.h"
#include "frame/OstraneForm.h"
#include "frame/ShowFitsHeader.h"
#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"
#include "platform/qt/LineEditControl.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

#include <filesystem>

using kp::FromQ;
using kp::ToQ;

namespace {

// Wraps f in a callable without arguments, so that the checked flag sent by clicked and triggered
// is dropped by Qt. f is held by value: the connection lives on after BuildForm or ConnectItem has
// returned, so f must not capture their locals by reference.
template <class F> auto Handler(F f)
{
    return [f] { kp::Guarded(f); };
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* text = "")
{
    auto* e = new QLineEdit(QString::fromLatin1(text), parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Equal text is enough, even for a file that does not exist. Otherwise the file system decides, so
// two spellings or a link to one file count as the same. With ec given, equivalent reports a
// missing path as false instead of throwing, and the two then count as different.
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return a == b || std::filesystem::equivalent(a, b, ec);
}

// The size goes to the selected text, if there is any, and to text inserted afterwards at the
// cursor. Text already in the document and not selected keeps its size, which is why Button1Click
// calls this before it inserts the listing.
void SetPointSize(QTextEdit* edit, qreal points)
{
    QTextCharFormat format;
    format.setFontPointSize(points);
    edit->textCursor().mergeCharFormat(format);
    edit->mergeCurrentCharFormat(format);
}

} // namespace

// parameters_ is filled before the body runs because FormCreate searches it. BuildForm must come
// before FormCreate, which hides buttons that have to exist by then.
TFileInfoForm::TFileInfoForm(std::vector<std::string> parameters, QWidget* parent)
    : QWidget(parent, Qt::Window), parameters_(std::move(parameters))
{
    setObjectName("FileInfoForm");
    BuildForm();
    FormCreate();
}

TFileInfoForm::~TFileInfoForm() = default;

void TFileInfoForm::BuildForm()
{
    // Qt holds back the resize event of a window that is not yet visible until it is shown.
    // resizeEvent lists WorkFileInfo, which is still null here and is made only in FormCreate, so
    // nothing in BuildForm may show the window.
    resize(753, 544);
    auto* top = new QVBoxLayout(this);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    top->setMenuBar(MainMenu1);
    // Adds a menu entry whose object name is the given name and whose action runs the member
    // function h. A null h gives an entry that does nothing. Most entries share their handler with
    // a button, so a change in such a handler acts on both.
    auto item = [this](QMenu* m, const char* name, const char* caption, void (TFileInfoForm::*h)()) {
        QAction* a = m->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (h)
            connect(a, &QAction::triggered, this, Handler([this, h] { (this->*h)(); }));
        return a;
    };
    QMenu* file = MainMenu1->addMenu("&File_FileInfo");
    item(file, "Load1", "Load", &TFileInfoForm::Button2Click);
    item(file, "LoadDefaultFile1", "Load Default File", &TFileInfoForm::Button17Click);
    item(file, "Save1", "Save", &TFileInfoForm::Button39Click);
    item(file, "Saveas1", "Save as", &TFileInfoForm::Button3Click);
    file->addSeparator();
    item(file, "Saveastextfile1", "Save as text file", &TFileInfoForm::Button4Click);
    file->addSeparator();
    item(file, "Print1", "Print", &TFileInfoForm::Button10Click);
    file->addSeparator();
    item(file, "Hide1", "Hide", &TFileInfoForm::Button5Click);
    QMenu* edit = MainMenu1->addMenu("Edit_FileInfo");
    item(edit, "Copy1", "Copy", &TFileInfoForm::Copy1Click);
    item(edit, "Copyall1", "Copy all", &TFileInfoForm::Copyall1Click);
    QMenu* help = MainMenu1->addMenu("Help_FileInfo");
    item(help, "Help2", "Help", &TFileInfoForm::Help2Click);
    // A plain QWidget does nothing on Escape, unlike a QDialog, so the key is tied to the same
    // handler as the Hide button.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, Handler([this] { Button5Click(); }));

    // The selected item, its value and the change command.
    Label13 = MakeLabel(this, "Label13", "If anythin is changed, press button , to update the file");
    Button35 = MakeButton(this, "Button35", "update File");
    auto* row0 = new QHBoxLayout;
    row0->addWidget(Label13);
    row0->addWidget(Button35);
    row0->addStretch();
    top->addLayout(row0);

    Edit13 = MakeEdit(this, "Edit13");
    // Button40Click takes the item's name from this field, so the user may not type in it. The
    // name comes from a press in the listing or from Button8Click, which puts "Note" here.
    Edit13->setReadOnly(true);
    Edit13->setStyleSheet("background-color: silver");
    Label3 = MakeLabel(this, "Label3", "=");
    QFont big = Label3->font();
    big.setPointSize(16);
    Label3->setFont(big);
    Edit14 = MakeEdit(this, "Edit14");
    Button40 = MakeButton(this, "Button40", "Change");
    Button5 = MakeButton(this, "Button5", "Hide");
    auto* row1 = new QHBoxLayout;
    row1->addWidget(Edit13);
    row1->addWidget(Label3);
    row1->addWidget(Edit14, 1);
    row1->addWidget(Button40);
    row1->addStretch();
    row1->addWidget(Button5);
    top->addLayout(row1);

    Label5 = MakeLabel(this, "Label5", "");
    Label4 = MakeLabel(this, "Label4", "Message:");
    Label6 = MakeLabel(this, "Label6", "");
    top->addWidget(Label5);
    top->addWidget(Label4);
    top->addWidget(Label6);

    auto* middle = new QHBoxLayout;
    top->addLayout(middle, 1);

    auto* left = new QVBoxLayout;
    for (const char* t : {"In this form the file info can be viewed.", "Some items may be changed . (carfuly !!)",
                          "To change an item click it in text field .",
                          "and change it in the edit fild and press Change", "Then save the file"})
        left->addWidget(new QLabel(QString::fromLatin1(t), this));
    Button1 = MakeButton(this, "Button1", "Show FileInfo / Update");
    Button2 = MakeButton(this, "Button2", "Load File Info");
    Button17 = MakeButton(this, "Button17", "Load Default file");
    Button3 = MakeButton(this, "Button3", "Save File Info as");
    Button39 = MakeButton(this, "Button39", "save");
    Button4 = MakeButton(this, "Button4", "Save to text file");
    Button10 = MakeButton(this, "Button10", "Print File Info");
    for (QPushButton* b : {Button1, Button2, Button17, Button3, Button39, Button4, Button10})
        left->addWidget(b);
    left->addStretch();
    middle->addLayout(left);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setAcceptRichText(false);
    RichEdit1->setReadOnly(true);
    // Without wrapping, one text block takes one line on the screen, so what the user sees as a
    // line matches one entry of listing_.
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit1->setMinimumSize(345, 385);
    // A QTextEdit gets its mouse events on the viewport, not on the widget itself, so the filter
    // has to sit there for eventFilter to see the presses.
    RichEdit1->viewport()->installEventFilter(this);
    middle->addWidget(RichEdit1, 1);

    auto* tools = new QGridLayout;
    int r = 0;
    // Places one row of the tool grid and moves r on, so the order of the calls is the order on
    // the screen. A null b leaves the right column empty, as under the "Mid Exposure Time"
    // heading.
    auto pair = [&](QWidget* a, QWidget* b) {
        tools->addWidget(a, r, 0);
        if (b)
            tools->addWidget(b, r, 1);
        ++r;
    };
    Edit2 = MakeEdit(this, "Edit2");
    Edit3 = MakeEdit(this, "Edit3");
    pair(new QLabel("Name", this), new QLabel("Value", this));
    pair(Edit2, Edit3);
    Button6 = MakeButton(this, "Button6", "Get");
    Button7 = MakeButton(this, "Button7", "Set");
    pair(Button6, Button7);
    Button9 = MakeButton(this, "Button9", "add minutes");
    Button14 = MakeButton(this, "Button14", "add seconds");
    pair(Button9, Button14);
    Button13 = MakeButton(this, "Button13", "Time, Date (begin)at line number");
    Edit4 = MakeEdit(this, "Edit4", "400");
    pair(Button13, Edit4);
    Edit5 = MakeEdit(this, "Edit5");
    Edit6 = MakeEdit(this, "Edit6");
    pair(Edit5, Edit6);
    pair(new QLabel("Mid Exposure Time", this), nullptr);
    Edit7 = MakeEdit(this, "Edit7");
    Edit8 = MakeEdit(this, "Edit8");
    pair(Edit7, Edit8);
    Button28 = MakeButton(this, "Button28", "Get Sec Per Line");
    Button8 = MakeButton(this, "Button8", "Change sec per line");
    pair(Button28, Button8);
    Button31 = MakeButton(this, "Button31", "Get Ra at line");
    Button32 = MakeButton(this, "Button32", "Get Dec at column");
    pair(Button31, Button32);
    Button33 = MakeButton(this, "Button33", "Get Ra Begin");
    Button34 = MakeButton(this, "Button34", "Set Ra Begin");
    pair(Button33, Button34);
    Button25 = MakeButton(this, "Button25", "Image Size in Bytes");
    Button18 = MakeButton(this, "Button18", "Get File Name");
    pair(Button25, Button18);
    Button26 = MakeButton(this, "Button26", "Insert Item");
    Button29 = MakeButton(this, "Button29", "Add new items");
    pair(Button26, Button29);
    // The expert buttons.
    pair(new QLabel("Set :", this), nullptr);
    Button11 = MakeButton(this, "Button11", "Compressed");
    Button12 = MakeButton(this, "Button12", "Not Compressed");
    pair(Button11, Button12);
    Button27 = MakeButton(this, "Button27", "Get Size");
    Button19 = MakeButton(this, "Button19", "Set File Name");
    pair(Button27, Button19);
    Button20 = MakeButton(this, "Button20", "Set Ext");
    Button21 = MakeButton(this, "Button21", "Set Path");
    pair(Button20, Button21);
    Button22 = MakeButton(this, "Button22", "Set Name");
    Button23 = MakeButton(this, "Button23", "Set Drive");
    pair(Button22, Button23);
    Button24 = MakeButton(this, "Button24", "Set Name/Ext");
    Button30 = MakeButton(this, "Button30", "Swap 1 , 2");
    pair(Button24, Button30);
    Button15 = MakeButton(this, "Button15", "copy part");
    Button16 = MakeButton(this, "Button16", "Copy rect");
    pair(Button15, Button16);
    // The calls to pair fill rows 0 to 19, so r is 20 here. Row 20 stays empty and takes all spare
    // height, and r becomes 21, the row of Button36, which is thereby pushed to the bottom.
    tools->setRowStretch(r++, 1);
    Button36 = MakeButton(this, "Button36", "Expert");
    Button36->setMaximumWidth(50);
    tools->addWidget(Button36, r, 1, Qt::AlignRight | Qt::AlignBottom);
    middle->addLayout(tools);

    // A new button needs an entry here as well as its MakeButton call; without it the button
    // appears but does nothing when clicked.
    const std::pair<QPushButton*, void (TFileInfoForm::*)()> clicks[] = {
        {Button1, &TFileInfoForm::Button1Click},   {Button2, &TFileInfoForm::Button2Click},
        {Button3, &TFileInfoForm::Button3Click},   {Button4, &TFileInfoForm::Button4Click},
        {Button5, &TFileInfoForm::Button5Click},   {Button6, &TFileInfoForm::Button6Click},
        {Button7, &TFileInfoForm::Button7Click},   {Button8, &TFileInfoForm::Button8Click},
        {Button9, &TFileInfoForm::Button9Click},   {Button10, &TFileInfoForm::Button10Click},
        {Button11, &TFileInfoForm::Button11Click}, {Button12, &TFileInfoForm::Button12Click},
        {Button13, &TFileInfoForm::Button13Click}, {Button14, &TFileInfoForm::Button14Click},
        {Button15, &TFileInfoForm::Button15Click}, {Button16, &TFileInfoForm::Button16Click},
        {Button17, &TFileInfoForm::Button17Click}, {Button18, &TFileInfoForm::Button18Click},
        {Button19, &TFileInfoForm::Button19Click}, {Button20, &TFileInfoForm::Button20Click},
        {Button21, &TFileInfoForm::Button21Click}, {Button22, &TFileInfoForm::Button22Click},
        {Button23, &TFileInfoForm::Button23Click}, {Button24, &TFileInfoForm::Button24Click},
        {Button25, &TFileInfoForm::Button25Click}, {Button26, &TFileInfoForm::Button26Click},
        {Button27, &TFileInfoForm::Button27Click}, {Button28, &TFileInfoForm::Button28Click},
        {Button29, &TFileInfoForm::Button29Click}, {Button30, &TFileInfoForm::Button30Click},
        {Button31, &TFileInfoForm::Button31Click}, {Button32, &TFileInfoForm::Button32Click},
        {Button33, &TFileInfoForm::Button33Click}, {Button34, &TFileInfoForm::Button34Click},
        {Button35, &TFileInfoForm::Button35Click}, {Button36, &TFileInfoForm::Button36Click},
        {Button39, &TFileInfoForm::Button39Click}, {Button40, &TFileInfoForm::Button40Click},
    };
    for (const auto& [button, h] : clicks) {
        // A structured binding cannot be captured by a lambda before C++20, so the member pointer
        // is first copied into an ordinary variable.
        auto handler = h;
        connect(button, &QPushButton::clicked, this, Handler([this, handler] { (this->*handler)(); }));
    }

    OpenDialog1.filter = "st7|*.st7";
    OpenDialog1.defaultExt = "st7";
    OpenDialog1.fileName = "sat01.st7";
    SaveDialog1.filter = "st7|*.st7";
    // Button3Click replaces this name with that of the working header before it opens the dialog.
    SaveDialog1.fileName = "Unnamed.st7";
    SaveDialog2.filter = "text|*.txt";
    SaveDialog2.defaultExt = "txt";
    SaveDialog2.fileName = "unnamed.txt";
}

// Makes the three headers, which handlers and window events use without a null check, so this must
// have run before the window is first shown. OriginalFileInfo stays null until SetFileInfo gets a
// header, and until then Button35Click does nothing.
void TFileInfoForm::FormCreate()
{
    move(15, 20);
    WorkFileInfo = std::make_unique<TFileInfo>();
    SecondFileInfo = std::make_unique<TFileInfo>();
    SwapFileInfo = std::make_unique<TFileInfo>();
    OriginalFileInfo = nullptr;
    HideExpertButtons();
    // The button that asks for the access word is itself visible only when IsParameter answers 1
    // for that word among the program's parameters.
    Button36->setVisible(IsParameter(ExpertAccessWord(), parameters_) == 1);
}

// Replaces the working copy, so changes not yet put back or saved are lost. A null info leaves the
// former header and its owner in place. The listing is not renewed here; the caller does that, as
// ShowFileInfoWindow does.
void TFileInfoForm::SetFileInfo(TFileInfo* info, QObject* owner)
{
    if (!info)
        return;
    *WorkFileInfo = *info;
    OriginalFileInfo = info;
    originalOwner_ = owner;
    // A QPointer is null both when no owner was given and when the owner has been destroyed. This
    // flag tells the two apart for Button35Click.
    hasOwner_ = owner != nullptr;
}

void TFileInfoForm::SetCaption()
{
    setWindowTitle(ToQ(FileInfoCaption(*WorkFileInfo)));
}

// Rebuilds listing_ and the text from WorkFileInfo, and is called by other handlers after a
// change. Both must be renewed together, because a line number taken from the text is used as a
// position in listing_. The edit fields are left alone.
void TFileInfoForm::Button1Click()
{
    RichEdit1->clear();
    // Has to follow clear, which can reset the current character format and with it the size.
    SetPointSize(RichEdit1, 10);
    listing_ = FileInfoListing(*WorkFileInfo);
    std::string text;
    // Line breaks go between the entries only, so three entries give "a\nb\nc" and the blocks 0, 1
    // and 2. A break after the last one would add an empty block with no entry in listing_.
    for (size_t i = 0; i < listing_.size(); ++i)
        text += (i ? "\n" : "") + listing_[i];
    RichEdit1->insertPlainText(ToQ(text));
    // Inserting leaves the cursor at the end; going back to the start lets the listing show from
    // its first line.
    RichEdit1->moveCursor(QTextCursor::Start);
    SetCaption();
}

// viewportPos and cursorRect both use the viewport's coordinates, so they can be compared even
// when the text is scrolled. The result counts from 0, like listing_.
int TFileInfoForm::LineAt(const QPoint& viewportPos) const
{
    const QTextCursor c = RichEdit1->cursorForPosition(viewportPos);
    // The nearest line is taken only when the point lies on it, not below the last.
    if (viewportPos.y() > RichEdit1->cursorRect(c).bottom())
        return -1;
    return c.blockNumber();
}

// Shows the item on the pressed line in the edit fields and labels. The old messages and the
// colour of Edit14 are reset first, so that nothing of the item selected before stays beside the
// new one. A line of -1 is passed on to SelectListedItem like any other.
void TFileInfoForm::RichEdit1MouseDown(int line)
{
    Label4->clear();
    Label5->clear();
    Label6->clear();
    TLineEditControl(Edit14).SetColor(EditConfirm::clWhite);
    // Button8 is one of the expert buttons, but it also follows the selected item: hidden here, it
    // comes back only if the selection asks for it in ShowButton8, whether expert mode is on or
    // not.
    Button8->hide();
    const TItemSelection s = SelectListedItem(*WorkFileInfo, listing_, line);
    Edit13->setText(ToQ(s.Name));
    Edit14->setText(ToQ(s.Value));
    Label4->setText(ToQ(s.Message));
    Label5->setText(ToQ(s.Explanation));
    Button8->setVisible(s.ShowButton8);
}

// Hands over the edit field itself and not just its text, so ChangeFileInfoItem can work on the
// control. After UnknownDeclined and UnknownMissing the listing is left as it stands; every other
// result renews it.
void TFileInfoForm::Button40Click()
{
    TLineEditControl value(Edit14);
    const TChangeResult r = ChangeFileInfoItem(*WorkFileInfo, FromQ(Edit13->text()), value);
    if (r != TChangeResult::UnknownDeclined && r != TChangeResult::UnknownMissing)
        Button1Click();
}

// Loads a chosen file into the working copy; a cancelled dialog leaves the copy as it was.
// OriginalFileInfo is not changed, so a later "update File" hands the loaded header to the image
// that SetFileInfo was last given.
void TFileInfoForm::Button2Click()
{
    std::vector<std::string> files;
    if (kp::dialogs().OpenDialog(OpenDialog1, files) && !files.empty()) {
        WorkFileInfo->ReadFileInfo(files.front());
        SetCaption();
    }
    Button1Click();
}

void TFileInfoForm::Button17Click()
{
    WorkFileInfo->LoadDefaultFileInfo();
    SetCaption();
    Button1Click();
}

void TFileInfoForm::Button39Click()
{
    WorkFileInfo->AskSaveFileInfo(1);
}

void TFileInfoForm::Button3Click()
{
    SaveDialog1.fileName = WorkFileInfo->GetFileName();
    std::string chosen;
    if (!kp::dialogs().SaveDialog(SaveDialog1, chosen) || chosen.empty())
        return;
    std::error_code ec;
    // The conditions run from left to right and the question comes last, so it is asked only for
    // an existing file other than the header's own. A new name, or the same file under another
    // spelling, is written without asking.
    if (std::filesystem::exists(chosen, ec) && !SameFile(chosen, WorkFileInfo->GetFileName()) &&
        !AskWarning(" Do you realy want to save this File Info to an other ST-7 file ? The other file may be "
                    "destroyed.(it can not be acessed) ?"))
        return;
    WorkFileInfo->WriteFileInfo(chosen, 1);
    SetCaption();
}

void TFileInfoForm::Button35Click()
{
    // Without a header from SetFileInfo there is nothing to update. If an owner was given and has
    // since been destroyed, OriginalFileInfo may point to freed memory and must not be used. A
    // header given without an owner is written as is, so its caller has to keep it alive.
    if (!OriginalFileInfo || (hasOwner_ && originalOwner_.isNull()))
        return;
    CopyBackFileInfo(*WorkFileInfo, *OriginalFileInfo);
}

// Saves the text as it stands in RichEdit1, not the header itself, so the file holds what was last
// listed.
void TFileInfoForm::Button4Click()
{
    std::string chosen;
    if (!kp::dialogs().SaveDialog(SaveDialog2, chosen) || chosen.empty())
        return;
    // Only a file is overwritten: anything else the writer refuses unasked.
    if (kp::FileExists(chosen) && !AskWarning(" File exists, overwrite ?"))
        return;
    std::string text;
    // Each line, the last one too, gets a carriage return and line feed: "a\nb" becomes
    // "a\r\nb\r\n". An empty listing still splits into one empty string and gives a single empty
    // line.
    for (const QString& line : RichEdit1->toPlainText().split('\n'))
        text += FromQ(line) + "\r\n";
    const kp::TWriteResult written = kp::WriteWholeFile(chosen, text);
    if (!written)
        kp::ShowMessage(written.Message("Can not write file " + chosen));
}

void TFileInfoForm::Button10Click()
{
    SetPointSize(RichEdit1, 14);
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) {
        printer.setDocName(QString());
        RichEdit1->document()->print(&printer);
    }
    // Goes back to the 10 points Button1Click uses, also when the print dialog was cancelled.
    SetPointSize(RichEdit1, 10);
}

void TFileInfoForm::Help2Click()
{
    ShowHelpTopic(this, HelpFileInfoPage);
}

// Takes the selected text only; with no selection the clipboard keeps its content.
void TFileInfoForm::Copy1Click()
{
    RichEdit1->copy();
}

void TFileInfoForm::Copyall1Click()
{
    QApplication::clipboard()->setText(RichEdit1->toPlainText());
}

void TFileInfoForm::Button5Click()
{
    // Hidden, not minimised: without a window manager a minimised window
    // stays on the screen, and a window that refuses to close keeps the
    // program from ending. Showing it again lists the header anew.
    hide();
}

// ---------------------------------------------------------------- header tools

void TFileInfoForm::Button6Click()
{
    // Reads the working copy, so a change not yet put back into the image is already seen here.
    Edit3->setText(ToQ(WorkFileInfo->GetItem(FromQ(Edit2->text()))));
}

// Sets the item straight through SetItem after one general question, without going through
// ChangeFileInfoItem as Button40Click does.
void TFileInfoForm::Button7Click()
{
    if (AskWarning(" Do you realy want to change this ? "))
        WorkFileInfo->SetItem(FromQ(Edit2->text()), FromQ(Edit3->text()));
    Button1Click();
}

void TFileInfoForm::Button9Click()
{
    const std::string s = kp::dialogs().InputBox("Input number of minutes to add", "Minutes", "-60");
    // AddSecondsToStart takes seconds, so the minutes are multiplied by 60: the offered -60
    // becomes -3600, one hour back.
    AddSecondsToStart(*WorkFileInfo, FileInfoCalcTime, kp::StrToFloat(s) * 60);
    Button1Click();
}

void TFileInfoForm::Button14Click()
{
    const std::string s = kp::dialogs().InputBox("Input number of seconds to add", "seconds", "60");
    AddSecondsToStart(*WorkFileInfo, FileInfoCalcTime, kp::StrToFloat(s));
    Button1Click();
}

// Fills two pairs of fields for one line, first its date and time, then those of the middle of the
// exposure. Both calls write into the same two strings, so the first pair must be shown before the
// second call.
void TFileInfoForm::Button13Click()
{
    const int line = LineNumberOf(FromQ(Edit4->text()));
    std::string date, time;
    WorkFileInfo->GetDateTimeAtLine(date, time, line);
    Edit5->setText(ToQ(date));
    Edit6->setText(ToQ(time));
    WorkFileInfo->GetMidExposureDateTimeAtLine(date, time, line);
    Edit7->setText(ToQ(date));
    Edit8->setText(ToQ(time));
}

void TFileInfoForm::Button28Click()
{
    kp::ShowMessage(SecPerLineText(*WorkFileInfo));
}

void TFileInfoForm::Button31Click()
{
    const int line = LineNumberOf(kp::dialogs().InputBox(" Input Line Number ", " input ", "0"));
    kp::ShowMessage(RaAtLineText(*WorkFileInfo, line));
}

void TFileInfoForm::Button32Click()
{
    const int column = LineNumberOf(kp::dialogs().InputBox(" Input Column Number ", " input ", "0"));
    kp::ShowMessage(DecAtColumnText(*WorkFileInfo, column));
}

void TFileInfoForm::Button33Click()
{
    kp::ShowMessage(RaBeginText(*WorkFileInfo));
}

void TFileInfoForm::Button34Click()
{
    const long double x = kp::StrToFloat(kp::dialogs().InputBox(" Ra begin ", " input ", "15.0"));
    WorkFileInfo->SetRaBegin(static_cast<double>(x));
    Button1Click();
}

void TFileInfoForm::Button25Click()
{
    kp::ShowMessage(ImageSizeText(*WorkFileInfo));
}

void TFileInfoForm::Button18Click()
{
    kp::ShowMessage(FileNamePartsText(*WorkFileInfo));
}

void TFileInfoForm::Button26Click()
{
    // The offered text shows the form expected, a name and a value joined by "=". Only an accepted
    // box inserts it; the listing is renewed either way.
    std::string item = "Default_Item=123";
    if (kp::dialogs().InputQuery(" Insert Item ", " Insert ", item))
        WorkFileInfo->InsertItem(item);
    Button1Click();
}

void TFileInfoForm::Button29Click()
{
    WorkFileInfo->AddNewItems();
    Button1Click();
}

// ---------------------------------------------------------------- expert buttons

void TFileInfoForm::Button11Click()
{
    if (!AskWarning(CompressedQuestion(true)))
        return;
    WorkFileInfo->SetCompressed(true);
    Button1Click();
}

void TFileInfoForm::Button12Click()
{
    if (!AskWarning(CompressedQuestion(false)))
        return;
    WorkFileInfo->SetCompressed(false);
    Button1Click();
}

void TFileInfoForm::Button27Click()
{
    kp::ShowMessage(ItemsSizeText(*WorkFileInfo));
}

// Shared by the handlers that set the whole file name or one part of it. get supplies the text
// offered in the box, and set receives whatever the box returns, with no check in between. The two
// must belong to the same part, as GetExt and SetExt do in Button20Click.
void TFileInfoForm::SetNamePart(const char* caption, const char* prompt, std::string (TFileInfo::*get)() const,
                                void (TFileInfo::*set)(const std::string&))
{
    const std::string text = kp::dialogs().InputBox(caption, prompt, ((*WorkFileInfo).*get)());
    ((*WorkFileInfo).*set)(text);
    Button1Click();
}

void TFileInfoForm::Button19Click()
{
    SetNamePart(" Set File Name ", " like /home/observer/images/image.st7 ", &TFileInfo::GetFileName,
                &TFileInfo::SetFileName);
}

void TFileInfoForm::Button20Click()
{
    SetNamePart(" Set File Ext ", " like  .txt ", &TFileInfo::GetExt, &TFileInfo::SetExt);
}

void TFileInfoForm::Button21Click()
{
    SetNamePart(" Set File Path ", " like /home/observer/images/ ", &TFileInfo::GetPath, &TFileInfo::SetPath);
}

void TFileInfoForm::Button22Click()
{
    SetNamePart(" Set File Name Part ", " file ", &TFileInfo::GetName, &TFileInfo::SetName);
}

void TFileInfoForm::Button23Click()
{
    SetNamePart(" Set Drive ", " like i:   ", &TFileInfo::GetDrive, &TFileInfo::SetDrive);
}

void TFileInfoForm::Button24Click()
{
    SetNamePart(" Set File Name/Ext ", " file.txt", &TFileInfo::GetNameExt, &TFileInfo::SetNameExt);
}

// Exchanges the contents of the two headers through SwapFileInfo; the pointers stay as they are.
// Pressed before anything was copied into SecondFileInfo, it makes the header created in
// FormCreate the working one, and a second press brings the former one back.
void TFileInfoForm::Button30Click()
{
    *SwapFileInfo = *WorkFileInfo;
    *WorkFileInfo = *SecondFileInfo;
    *SecondFileInfo = *SwapFileInfo;
    Button1Click();
}

void TFileInfoForm::Button15Click()
{
    const int first = kp::StrToInt(kp::dialogs().InputBox("Input number of the first line", " number", "510"));
    const int last = kp::StrToInt(kp::dialogs().InputBox("Input number of the last line", " number", "1000"));
    // CheckPartRange returns null for a usable range and otherwise the text that says why not, in
    // which case nothing is copied.
    if (const char* refusal = CheckPartRange(*WorkFileInfo, first, last)) {
        kp::ShowMessage(refusal);
        return;
    }
    // The result goes into SecondFileInfo, so the listing that follows still shows the working
    // header. Button30 brings the copy into view. The form keeps ownership of the header it
    // passes.
    WorkFileInfo->CopyPartFileInfo(first, last, SecondFileInfo.get());
    Button1Click();
}

void TFileInfoForm::Button16Click()
{
    // The rectangle is fixed and not asked for. As with the part copy, the result lands in
    // SecondFileInfo.
    WorkFileInfo->CopyRectFileInfo(50, 500, 300, 700, SecondFileInfo.get());
    Button1Click();
}

// The typed text is turned into a number before the question is put, but the header changes only
// if the user agrees.
void TFileInfoForm::Button8Click()
{
    const std::string text = kp::dialogs().InputBox("Change sec per line", " Put in sec per line like 0.12",
                                                    kp::FloatToStr(WorkFileInfo->GetSecondsPerLine()));
    const long double x = kp::StrToFloat(text);
    if (AskWarning(" Do you realy want change this ? This information is needed by astrometrie programs like "
                   "charon. You also must change the effective exposure time. "))
        WorkFileInfo->SetSecondsPerLine(static_cast<double>(x));
    Button1Click();
    // Puts the item "Note" and its present value into the edit fields, also after a refusal, so
    // that the next press on "Change" acts on the note.
    Edit13->setText("Note");
    Edit14->setText(ToQ(WorkFileInfo->Items.Values("Note")));
}

void TFileInfoForm::Button36Click()
{
    // A password field: the word typed is never echoed, and a cancel counts
    // as the box's default text, which is no access word.
    std::string word;
    if (!kp::dialogs().PasswordQuery("Access word", " Only to test the program", word))
        word = "*****";
    // The right word shows the buttons for as long as this window object exists, since
    // HideExpertButtons is called only from FormCreate. Button8 is the exception: the next press
    // in the listing decides about it again.
    if (word == ExpertAccessWord())
        ShowExpertButtons();
    else
        kp::ShowMessage(" Wrong password ");
}

// The one list behind both hiding and showing, so a new expert button has to be added only here.
std::vector<QPushButton*> TFileInfoForm::ExpertButtons() const
{
    return {Button11, Button12, Button27, Button19, Button20, Button21, Button22,
            Button23, Button24, Button30, Button15, Button16, Button8};
}

void TFileInfoForm::HideExpertButtons()
{
    for (QPushButton* b : ExpertButtons())
        b->hide();
}

void TFileInfoForm::ShowExpertButtons()
{
    for (QPushButton* b : ExpertButtons())
        b->show();
}

// ---------------------------------------------------------------- window events

void TFileInfoForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Listing again scrolls back to the top and drops the selection on every change of size. The
    // call goes through Guarded like the signal handlers, as Qt does not support exceptions that
    // leave an event handler.
    kp::Guarded([this] { Button1Click(); });
}

// Runs when a hidden window is shown again, so the listing reflects the working copy of that
// moment.
void TFileInfoForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    kp::Guarded([this] { Button1Click(); });
}

void TFileInfoForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // This event comes both when the window gains and when it loses activation; isActiveWindow
    // picks the first case.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        Button35->show();
        Label13->show();
    }
}

// Looks at the press without consuming it: the base class returns false, so RichEdit1 still sets
// its cursor and can start a selection for "Copy". Any mouse button counts, while the second press
// of a double click is another event type and is ignored.
bool TFileInfoForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == RichEdit1->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        kp::Guarded([this, pos] { RichEdit1MouseDown(LineAt(pos)); });
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- wiring

namespace {

QAction* ActionOf(QObject& root, const char* name)
{
    return root.findChild<QAction*>(QString::fromLatin1(name));
}

// Looks up the action by object name among all descendants of root, enables it and connects f. A
// name that is not found is skipped silently. Qt removes the connection when context is destroyed,
// so pointers to context captured in f are not used after that. Calling this twice for one action
// would run f twice per click.
template <class F> void ConnectItem(QObject& root, const char* name, QObject* context, F f)
{
    if (QAction* a = ActionOf(root, name)) {
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, context, Handler(f));
    }
}

// A window already shown gets no show event: list the new header all the same.
void ShowFileInfoWindow(TFileInfoForm& form)
{
    form.showMaximized();
    form.Button1Click();
}

} // namespace

void ConnectFileInfoCommands(TOstraneForm& frame)
{
    TOstraneForm* f = &frame;
    ConnectItem(frame, "ShowFileInfo1", f, [f] {
        TFrameFiles files{*f->LoaderImage, f->CalibrationLines, f->OpenDialog1, f->CurrentFileName};
        // Must come before SetFileInfo, which copies the header as it is at that moment. With any
        // result but Read, the window keeps the header it had.
        if (ReadHeaderForFileInfo(files) != THeaderRead::Read || !f->FileInfoForm)
            return;
        f->FileInfoForm->SetFileInfo(&f->LoaderImage->FileInfo, f);
        ShowFileInfoWindow(*f->FileInfoForm);
    });
    ConnectItem(frame, "ShowFitsFileInfo1", f, [f] {
        if (f->ShowFitsForm)
            PrepareShowFits(*f->ShowFitsForm, f->LoaderImage->FileInfo.GetFileName());
    });
}

// The image window is both the context of the connections and the owner given to SetFileInfo. Once
// it is destroyed its menu handlers are gone, and "update File" no longer writes to its header.
// Bild and the target windows are tested at each click, as they may be null then.
void ConnectFileInfoWindowCommands(TFormBildausschnitt& window, TOstraneForm& frame)
{
    TFormBildausschnitt* w = &window;
    TOstraneForm* f = &frame;
    ConnectItem(window, "N9", w, [w, f] {
        if (!f->FileInfoForm || !w->Bild)
            return;
        w->Bild->CloseFile();
        f->FileInfoForm->SetFileInfo(&w->Bild->FileInfo, w);
        ShowFileInfoWindow(*f->FileInfoForm);
    });
    ConnectItem(window, "ShowFileInfoonlyFits1", w, [w, f] {
        if (!f->ShowFitsForm || !w->Bild)
            return;
        // The viewer is given only a file name, so changes held in memory do not reach it unless
        // they are stored first. Answering No still opens the viewer, with the header as it is on
        // disk.
        if (kp::dialogs().MessageBox(" Store file info ? (FITS viewer reads header from the disk) ", "Confirm",
                                     kp::TButtons::YesNo, kp::TIcon::Question) == kp::mrYes)
            w->Bild->FileInfo.AskSaveFileInfo(1);
        PrepareShowFits(*f->ShowFitsForm, w->Bild->FileInfo.GetFileName());
    });
}
