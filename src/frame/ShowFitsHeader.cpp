/*
 * Builds the header window in code and drives it from its buttons. Button1Click reads a file's
 * cards into Memo1 and the fields, sets FileLoaded and then runs both checks. Saving takes its
 * lines from the memo, but passes FitsFileName as the source file together with HeaderBytes, so
 * that number has to match the header now on disk; Save renews it after overwriting that file. The
 * helpers report failure by a text, a flag or a negative count, which the handlers turn into
 * message boxes.
 */
#include "frame/ShowFitsHeader.h"

#include "frame/FileInfoLogic.h"
#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <filesystem>

using kp::FromQ;
using kp::ToQ;

namespace {

// Wraps a callable so that a signal runs it through kp::Guarded. The closure captures f by value
// because it outlives the connect call that made it.
template <class F> auto Handler(F f)
{
    return [f] { kp::Guarded(f); };
}

constexpr uint32_t Grey = 0x808080;
constexpr uint32_t Red = 0xFF0000;

} // namespace

TShowFitsForm::TShowFitsForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("ShowFitsForm");
    setWindowTitle("Show Fits file header");
    resize(654, 499);
    auto* top = new QVBoxLayout(this);
    auto* labels = new QHBoxLayout;
    auto label = [this, labels](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setObjectName(QString::fromLatin1(name));
        labels->addWidget(l);
        return l;
    };
    Label1 = label("Label1", "");
    Label2 = label("Label2", "");
    Label3 = label("Label3", "");
    Label4 = label("Label4", "");
    Label5 = label("Label5", " ========");
    labels->addStretch();
    top->addLayout(labels);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setPlainText("Memo1");
    top->addWidget(Memo1, 1);

    auto* buttons = new QHBoxLayout;
    // The handler comes in as a member pointer, so all eight buttons share one guarded connection.
    // With this as the context object, Qt drops the connection when the form is destroyed.
    auto button = [this, buttons](const char* name, const char* caption, void (TShowFitsForm::*h)()) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, Handler([this, h] { (this->*h)(); }));
        return b;
    };
    Button1 = button("Button1", "Open", &TShowFitsForm::Button1Click);
    Button2 = button("Button2", "Save", &TShowFitsForm::Button2Click);
    Button3 = button("Button3", "Save as", &TShowFitsForm::Button3Click);
    Button4 = button("Button4", "Check Header", &TShowFitsForm::Button4Click);
    Button5 = button("Button5", "Check Fits file", &TShowFitsForm::Button5Click);
    Button6 = button("Button6", "Help", &TShowFitsForm::Button6Click);
    Button7 = button("Button7", "Save header as text file", &TShowFitsForm::Button7Click);
    Button8 = button("Button8", "Hide", &TShowFitsForm::Button8Click);
    top->addLayout(buttons);
    // These four need a loaded file, so they stay out of sight until Button1Click has read one and
    // shows them.
    for (QPushButton* b : {Button2, Button3, Button4, Button5})
        b->hide();

    // Connected only now because Memo1Click writes to Label2 and reads Memo1; both must exist
    // before the first caret signal.
    connect(Memo1, &QPlainTextEdit::cursorPositionChanged, this, Handler([this] { Memo1Click(); }));

    SaveDialog1.defaultExt = "fit";
    SaveDialog1.fileName = "unnamed";
    SaveDialog1.filter = "*.fit|*.fit";
    SaveDialog1.overwritePrompt = true;
    FormCreate();
}

void TShowFitsForm::FormCreate()
{
    move(20, 25);
    FileLoaded = 0;
}

// The colour is padded to six hex digits: 0x0000FF becomes "#0000ff", whereas an unpadded "#ff"
// would be no valid style sheet colour. The number is kept as well, so Label5Color need not parse
// the style.
void TShowFitsForm::SetLabel5Color(uint32_t rgb)
{
    label5Color_ = rgb;
    Label5->setStyleSheet(QString("color: #%1").arg(rgb, 6, 16, QChar('0')));
}

// Takes one string per text block. A QTextDocument keeps one empty block even when it has no text,
// so a single empty line is returned as an empty list.
std::vector<std::string> TShowFitsForm::MemoLines() const
{
    std::vector<std::string> lines;
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next())
        lines.push_back(FromQ(b.text()));
    if (lines.size() == 1 && lines[0].empty())
        lines.clear();
    return lines;
}

void TShowFitsForm::Button1Click()
{
    SetLabel5Color(Grey);
    Memo1->clear();
    std::vector<std::string> files;
    if (!kp::dialogs().OpenDialog(OpenDialog1, files) || files.empty())
        return;
    const std::string& path = files.front();
    TFitsCards cards;
    if (!ReadFitsCards(path, cards)) {
        kp::ShowMessage("Can not read file " + path);
        return;
    }
    FitsFileName = path;
    setWindowTitle(kp::PathToQ(path));
    std::string text;
    // The line break goes before each card but the first. Two cards give "A\nB" and thus two memo
    // lines; a break after the last card would add an empty third line, which MemoLines would hand
    // to the checks and to saving.
    for (size_t i = 0; i < cards.Lines.size(); ++i)
        text += (i ? "\n" : "") + cards.Lines[i];
    Memo1->setPlainText(ToQ(text));
    // Every Open describes its own file: values its header lacks read 0.
    Naxis1 = cards.Naxis1;
    Naxis2 = cards.Naxis2;
    Bitpix = cards.Bitpix;
    LineCount = static_cast<int>(cards.Lines.size());
    HeaderBytes = FitsHeaderBytes(LineCount);
    Label1->setText(ToQ(" lines: " + kp::IntToStr(LineCount)));
    Label3->setText(ToQ(" Header Size " + kp::IntToStr(HeaderBytes)));
    FileLoaded = 1;
    for (QPushButton* b : {Button4, Button5, Button2, Button3})
        b->show();
    // The checks come last because they read what was just set: the first takes the memo's lines,
    // the second the name, sizes and counts in the fields. Each shows its own message, so a
    // successful Open ends with two.
    Button4Click();
    Button5Click();
}

// Checks the text as it stands in the memo, edits not yet saved included. An empty result means no
// complaint.
void TShowFitsForm::Button4Click()
{
    const std::string msg = CheckFitsHeaderLines(MemoLines(), kp::ProgramFile("set/"));
    kp::ShowMessage(msg.empty() ? std::string(" Header ok ") : msg);
}

// Checks the file on disk, not the memo: edits count only after they are saved. The opened flag
// keeps a file that could not be opened apart from one that was read and found faulty.
void TShowFitsForm::Button5Click()
{
    bool opened = false;
    const std::string msg = CheckFitsFileBytes(FitsFileName, Naxis1, Naxis2, Bitpix, HeaderBytes, LineCount, opened);
    if (!opened) {
        kp::ShowMessage(" Can not open file");
        return;
    }
    kp::ShowMessage(msg.empty() ? std::string(" Fits file ok ") : msg);
}

// Serves both save buttons. The source is FitsFileName in either case, and that name stays after
// saving to another file, so a later plain save still goes to the file that was opened.
void TShowFitsForm::Save(bool saveAs)
{
    if (!FileLoaded)
        return;
    std::string target = FitsFileName;
    // A plain save skips the dialog through the short circuit. For "Save as" the dialog is handed
    // target already holding the current name, and a cancelled or empty choice writes nothing.
    if (saveAs && (!kp::dialogs().SaveDialog(SaveDialog1, target) || target.empty()))
        return;
    const std::vector<std::string> lines = MemoLines();
    std::string message;
    const int cards = SaveFitsHeader(FitsFileName, target, lines, HeaderBytes, message);
    if (cards < 0) {
        kp::ShowMessage(message);
        return;
    }
    std::error_code ec;
    // equivalent finds the same file behind a differently spelled path or a link. The overload
    // with ec returns false on an error instead of throwing, so the save is still reported.
    if (target == FitsFileName || std::filesystem::equivalent(target, FitsFileName, ec)) {
        // The file now has the new header: later saves and checks use its size.
        int n = 0;
        // Counts the lines before the first one that starts with "END". With END at index 9 the
        // loop stops at n = 9 and LineCount becomes 10; lines after END are not counted. Without
        // an END line the count is one more than the memo's lines.
        while (n < static_cast<int>(lines.size()) && lines[static_cast<size_t>(n)].compare(0, 3, "END") != 0)
            ++n;
        LineCount = n + 1;
        HeaderBytes = FitsHeaderBytes(LineCount);
        Label1->setText(ToQ(" lines: " + kp::IntToStr(LineCount)));
        Label3->setText(ToQ(" Header Size " + kp::IntToStr(HeaderBytes)));
    }
    kp::ShowMessage("Lines Stored " + kp::IntToStr(cards));
}

void TShowFitsForm::Button2Click()
{
    Save(false);
}

void TShowFitsForm::Button3Click()
{
    Save(true);
}

void TShowFitsForm::Button6Click()
{
    kp::ShowMessage(ShowFitsHelpText);
}

// Exports the memo's lines through a dialog of its own. FitsFileName and the header sizes stay as
// they are, so the export does not redirect later saves.
void TShowFitsForm::Button7Click()
{
    if (!FileLoaded)
        return;
    std::string target;
    if (!kp::dialogs().SaveDialog(SaveDialog2, target) || target.empty())
        return;
    std::string message;
    const int n = WriteFitsHeaderText(MemoLines(), target, message);
    if (n < 0) {
        kp::ShowMessage(message);
        return;
    }
    kp::ShowMessage("Lines Stored " + kp::IntToStr(n));
}

// Despite the button's caption the window is minimised, not hidden; the memo and the loaded file's
// fields are kept.
void TShowFitsForm::Button8Click()
{
    showMinimized();
}

// The column counts from 0 and the line from 1: a caret at the very start reads " x 0 y 1".
void TShowFitsForm::Memo1Click()
{
    const QTextCursor c = Memo1->textCursor();
    Label2->setText(ToQ(" x " + kp::IntToStr(c.positionInBlock()) + " y " + kp::IntToStr(c.blockNumber() + 1)));
}

void PrepareShowFits(TShowFitsForm& form, const std::string& path)
{
    form.showMaximized();
    form.OpenDialog1.fileName = path;
    form.OpenDialog1.initialDir = kp::ExtractFilePath(path);
    // Red lasts until the next click on Open: Button1Click turns the label grey before its dialog
    // appears, so even a cancelled dialog ends the red.
    form.SetLabel5Color(Red);
}
