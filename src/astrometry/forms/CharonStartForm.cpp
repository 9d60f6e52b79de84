/*
 * Window that assembles the command line for an external astrometry program, starts that program,
 * and keeps a list of images to run it on. Edits to the image, object, position, time and drift
 * fields end in Button4Click, which packs the fields into TCharonParameters and writes the
 * resulting line to Edit3; Button1Click starts the program with whatever Edit3 then holds. Picking
 * a list row or handing over an image fills the same fields, so both take that same path.
 * Edit6Change and Button4Click call each other and rely on two flags to stop after one round. The
 * program path and its folder are read from a settings file at construction and written back at
 * destruction.
 */
#include "astrometry/forms/CharonStartForm.h"

#include "files/BildN.h"
#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/qt/Latin1.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <unistd.h>

namespace {

// Shared by the three hand-over methods at the end, so the text names GetImageParameter even when
// another of them was given the null image.
const char* const NoImage = " ABild==NULL in TCharonStartForm::GetImageParameter(TBildN *ABild) ";

// Wraps a slot body in kp::Guarded. f is captured by value because the connection outlives the
// temporary passed in. The result takes no arguments, which Qt accepts for signals that carry
// some, so one wrapper serves clicked, textChanged and toggled alike.
template <class F> auto Handler(F f)
{
    return [f] { kp::Guarded(f); };
}

// Reads the fields that hold paths, and Edit3; SetText is its counterpart. The object, coordinate
// and date fields go through kp::FromQ and kp::ToQ instead, so keep each field on one pair for
// both reading and writing.
std::string Text(const QLineEdit* e)
{
    return kp::PathFromQ(e->text());
}

void SetText(QLineEdit* e, const std::string& s)
{
    e->setText(kp::PathToQ(s));
}

std::string Degrees(long double v)
{
    return kp::FixedStr(v, 18, 7);
}

// X_OK asks whether the current user may execute the file, so a program copied without its execute
// permission is refused here with a message instead of failing at the start.
bool IsExecutableFile(const std::string& path)
{
    return kp::FileExists(path) && ::access(path.c_str(), X_OK) == 0;
}

std::string HomeFolder()
{
    return kp::PathFromQ(QDir::homePath());
}

} // namespace

// BuildControls must come first, because LoadSettings writes into the edits it creates. Saved
// values then replace the initial texts.
TCharonStartForm::TCharonStartForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("CharonStartForm");
    setWindowTitle("CharonStartForm");
    BuildControls();
    OpenDialog1.fileName = "Charon.exe";
    OpenDialog1.filter = "*.exe|*.exe";
    OpenDialog1.initialDir = HomeFolder();
    OpenDialog2.filter = "*.fit|*.fit|*.st7|*.st7";
    SaveDialog1.fileName = "stars.ini";
    SaveDialog1.filter = "*.ini|*.ini";
    SaveDialog1.overwritePrompt = true;
    OpenDialog3.fileName = "stars.ini";
    OpenDialog3.filter = "*.ini|*.ini";
    LoadSettings();
}

// The body runs before QWidget deletes the child widgets, so SaveSettings can still read the
// edits. Destructors are noexcept by default: an exception leaving this one would end the program,
// hence the guard.
TCharonStartForm::~TCharonStartForm()
{
    kp::Guarded([this] { FormDestroy(); });
}

void TCharonStartForm::BuildControls()
{
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    int row = 0;
    // Puts a label in column 0 and the edit in column 1 but leaves row alone, so that the caller
    // can still add a button to column 2 of the same row. The caller advances row: Edit2 and
    // Button2 share row 0, and the row++ in Button2's line moves Edit4 to row 1.
    auto edit = [&](QLineEdit*& e, const char* name, const char* label, const char* text, bool grey = false) {
        e = new QLineEdit(QString::fromLatin1(text), this);
        e->setObjectName(name);
        if (grey)
            e->setStyleSheet("background-color: #c0c0c0");
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(e, row, 1);
    };
    // Only creates the button and returns it; the caller chooses the layout, since some go into
    // the grid and others into the button rows.
    auto button = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(name);
        return b;
    };

    edit(Edit2, "Edit2", "charon.exe", "c:\\guidedn\\charon.exe");
    grid->addWidget(button(Button2, "Button2", "Search"), row++, 2);
    edit(Edit4, "Edit4", "path", "c:\\guidedn");
    ++row;
    edit(Edit11, "Edit11", "path (short file name)", "Edit11", true);
    ++row;
    edit(Edit5, "Edit5", "Object", "gsc 1895 575");
    RadioButton1 = new QRadioButton("Object", this);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton1->setChecked(true);
    grid->addWidget(RadioButton1, row++, 2);
    edit(Edit1, "Edit1", "RA", "105.6702773000");
    RadioButton2 = new QRadioButton("Position", this);
    RadioButton2->setObjectName("RadioButton2");
    grid->addWidget(RadioButton2, row++, 2);
    edit(Edit7, "Edit7", "DEC", "22.7537320100");
    ++row;
    edit(Edit6, "Edit6", "Image file", "C:\\GuideDN\\jup_part.fit");
    grid->addWidget(button(Button3, "Button3", "Search image file"), row++, 2);
    edit(Edit9, "Edit9", "Short file name", "Edit9", true);
    ++row;
    edit(Edit8, "Edit8", "Date and Time", "28/8/1995 3:14:16 ");
    CheckBox2 = new QCheckBox("Add time and date", this);
    CheckBox2->setObjectName("CheckBox2");
    grid->addWidget(CheckBox2, row++, 2);
    CheckBox1 = new QCheckBox("drift scan image", this);
    CheckBox1->setObjectName("CheckBox1");
    grid->addWidget(CheckBox1, row++, 1);

    top->addWidget(new QLabel("Parameter to call Charon", this));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName("Edit3");
    top->addWidget(Edit3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button(Button1, "Button1", "Start Charon"));
    buttons->addWidget(button(Button4, "Button4", "Get Parameter"));
    buttons->addWidget(button(Button5, "Button5", "No Parameter"));
    top->addLayout(buttons);

    top->addWidget(new QLabel("Click on the file you want to open with Charon", this));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    top->addWidget(ListBox1, 1);
    auto* list = new QHBoxLayout;
    list->addWidget(button(Button6, "Button6", "Add to ListBox"));
    list->addWidget(button(Button7, "Button7", "Save ListBox "));
    list->addWidget(button(Button8, "Button8", "Load ListBox"));
    list->addWidget(button(Button9, "Button9", "Clear"));
    top->addLayout(list);

    // Connected after all controls exist: the initial setChecked above would otherwise run
    // Button4Click while Edit3 and other pointers are not yet set.
    connect(Button1, &QPushButton::clicked, this, Handler([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Handler([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, Handler([this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, Handler([this] { Button4Click(); }));
    connect(Button5, &QPushButton::clicked, this, Handler([this] { Button5Click(); }));
    connect(Button6, &QPushButton::clicked, this, Handler([this] { Button6Click(); }));
    connect(Button7, &QPushButton::clicked, this, Handler([this] { Button7Click(); }));
    connect(Button8, &QPushButton::clicked, this, Handler([this] { Button8Click(); }));
    connect(Button9, &QPushButton::clicked, this, Handler([this] { Button9Click(); }));
    connect(Edit4, &QLineEdit::textChanged, this, Handler([this] { Edit4Change(); }));
    connect(Edit6, &QLineEdit::textChanged, this, Handler([this] { Edit6Change(); }));
    // Every other field rebuilds the command line, so Edit3 follows them.
    for (QLineEdit* e : {Edit1, Edit5, Edit7, Edit8})
        connect(e, &QLineEdit::textChanged, this, Handler([this] { Button4Click(); }));
    for (QCheckBox* b : {CheckBox1, CheckBox2})
        connect(b, &QCheckBox::toggled, this, Handler([this] { Button4Click(); }));
    // A switch between the two radio buttons emits toggled twice, once off and once on. Reacting
    // to the "on" signal alone rebuilds the command line once, after the new choice is in place.
    for (QRadioButton* b : {RadioButton1, RadioButton2})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                kp::Guarded([this] { Button4Click(); });
        });
    // Activation covers the keyboard. A mouse action may emit both signals; the second call just
    // writes the same values again.
    connect(ListBox1, &QListWidget::itemClicked, this, Handler([this] { ListBox1Click(); }));
    connect(ListBox1, &QListWidget::itemActivated, this, Handler([this] { ListBox1Click(); }));
}

// ActivationChange arrives when the window loses activation as well as when it gains it;
// isActiveWindow picks out the gain.
void TCharonStartForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        kp::Guarded([this] { FormActivate(); });
}

// FormActivate may run twice here, once through changeEvent and once directly. That does no harm,
// as it only recomputes Edit11.
void TCharonStartForm::ShowForm()
{
    show();
    raise();
    activateWindow();
    // Offscreen and under some window managers activation never comes.
    FormActivate();
}

// ---------------------------------------------------------------------------
// Settings

void TCharonStartForm::LoadSettings()
{
    SettingsFileName = kp::ProgramFile("SetStartCharon.ini");
    // The first start has no file yet: the fields keep their initial texts.
    if (!kp::FileExists(SettingsFileName))
        return;
    try {
        Settings.LoadFromFile(SettingsFileName);
    } catch (const kp::EFOpenError&) {
        kp::ShowMessage(" Can not open file:" + SettingsFileName);
        return;
    }
    // This can trigger Edit4Change while Edit2 still holds its initial text, so an Edit11 value
    // made now is provisional. The next activation derives it again from the saved program path.
    SetText(Edit4, Settings.Values("PathCharon"));
    SetText(Edit2, Settings.Values("CharonExe"));
}

void TCharonStartForm::SaveSettings()
{
    Settings.SetValue("PathCharon", Text(Edit4));
    Settings.SetValue("CharonExe", Text(Edit2));
    const kp::TWriteResult written = Settings.SaveToFile(SettingsFileName);
    if (!written)
        kp::ShowMessage(written.Message(" Can not save file:" + SettingsFileName));
}

// The flag is set before saving, so a second call does nothing even if the first one was cut short
// by an exception.
void TCharonStartForm::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    SaveSettings();
}

// ---------------------------------------------------------------------------
// Short names and the command line

std::string TCharonStartForm::GetShortFileName(const std::string& fullPath)
{
    // Returns the path unchanged when the file exists and an empty string when it doesn't. The
    // folder is a side result in ShortDir, which a missing file leaves at its previous value. Both
    // the program path and the image path pass through here, so ShortDir belongs to whichever
    // existing file was looked up last.
    if (!kp::FileExists(fullPath))
        return "";
    ShortDir = kp::ExtractFilePath(fullPath);
    return fullPath;
}

void TCharonStartForm::FormActivate()
{
    // Called for its effect on ShortDir; the returned path is not needed. The lookup must stand
    // directly before the use of ShortDir, because an image lookup may have changed it since.
    GetShortFileName(Text(Edit2));
    SetText(Edit11, ShortDir);
}

void TCharonStartForm::Edit4Change()
{
    // The text of Edit4 itself is not used: Edit11 is derived from the program path in Edit2.
    FormActivate();
}

TCharonParameters TCharonStartForm::Parameters() const
{
    TCharonParameters p;
    // Edit9, not Edit6: it is empty when the image file does not exist, so Edit6Change must have
    // run before the parameters are taken.
    p.ImagePath = Text(Edit9);
    p.ByObject = RadioButton1->isChecked();
    p.Object = kp::FromQ(Edit5->text());
    p.Ra = kp::FromQ(Edit1->text());
    p.Dec = kp::FromQ(Edit7->text());
    p.AddTime = CheckBox2->isChecked();
    p.DateTime = kp::FromQ(Edit8->text());
    p.Drift = CheckBox1->isChecked();
    return p;
}

// Refreshes Edit9, then rebuilds the command line unless Button4Click is the caller and will do
// that itself. Example: a new image path arrives with both flags false; Edit9 is set, inEdit6_
// becomes true, and Button4Click skips its call back here and writes Edit3 once. Without the flags
// the two methods would call each other endlessly.
void TCharonStartForm::Edit6Change()
{
    SetText(Edit9, GetShortFileName(Text(Edit6)));
    if (inButton4_)
        return;
    inEdit6_ = true;
    Button4Click();
    inEdit6_ = false;
}

void TCharonStartForm::Button4Click()
{
    // When started from elsewhere, Edit9 is refreshed first, so the file's existence is checked
    // again at each rebuild. inButton4_ makes Edit6Change return before it would call back.
    if (!inEdit6_) {
        inButton4_ = true;
        Edit6Change();
        inButton4_ = false;
    }
    SetText(Edit3, CharonCommandLine(Parameters()));
}

void TCharonStartForm::Button5Click()
{
    Edit3->clear();
}

void TCharonStartForm::Button1Click()
{
    const std::string program = Text(Edit2);
    if (!IsExecutableFile(program)) {
        kp::ShowMessage(" Can not start Charon, no program file:" + program);
        return;
    }
    // Working folder of the new process: Edit11 if it names an existing folder, otherwise the
    // folder of the program.
    std::string folder = Text(Edit11);
    if (!kp::DirectoryExists(folder))
        folder = kp::ExtractFileDir(program);
    // Edit3 is taken as it stands, so changes made by hand, or its clearing by Button5Click, count
    // until a field change rebuilds it.
    if (!kp::StartDetached(program, SplitWindowsCommandLine(Text(Edit3)), folder))
        kp::ShowMessage(" Can not start Charon:" + program);
}

// ---------------------------------------------------------------------------
// Search dialogs and the list

void TCharonStartForm::Button2Click()
{
    std::vector<std::string> files;
    if (!kp::dialogs().OpenDialog(OpenDialog1, files) || files.empty())
        return;
    // Edit2 before Edit4: Edit2 has no change handler, and it is the change of Edit4 that
    // recomputes Edit11 from Edit2.
    SetText(Edit2, files.front());
    SetText(Edit4, kp::ExtractFileDir(files.front()));
}

void TCharonStartForm::Button3Click()
{
    std::vector<std::string> files;
    if (!kp::dialogs().OpenDialog(OpenDialog2, files) || files.empty())
        return;
    SetText(Edit6, files.front());
}

void TCharonStartForm::Button6Click()
{
    // The path comes from Edit6 because the one inside Parameters() is empty when the image file
    // is missing.
    ListBox1->addItem(kp::PathToQ(CharonListLine(Text(Edit6), Parameters())));
}

void TCharonStartForm::Button7Click()
{
    std::string file;
    if (!kp::dialogs().SaveDialog(SaveDialog1, file))
        return;
    kp::TStringList lines;
    for (int i = 0; i < ListBox1->count(); ++i)
        lines.Add(kp::PathFromQ(ListBox1->item(i)->text()));
    const kp::TWriteResult written = lines.SaveToFile(file);
    if (!written)
        kp::ShowMessage(written.Message(" Can not save file:" + file));
}

void TCharonStartForm::Button8Click()
{
    std::vector<std::string> files;
    if (!kp::dialogs().OpenDialog(OpenDialog3, files) || files.empty())
        return;
    // Read into a separate list first, so a file that can't be opened leaves the shown list
    // untouched. A successful load replaces the rows instead of appending to them.
    kp::TStringList lines;
    try {
        lines.LoadFromFile(files.front());
    } catch (const kp::EFOpenError&) {
        kp::ShowMessage(" Can not open file:" + files.front());
        return;
    }
    ListBox1->clear();
    for (const std::string& line : lines.Lines())
        ListBox1->addItem(kp::PathToQ(line));
}

void TCharonStartForm::Button9Click()
{
    ListBox1->clear();
}

void TCharonStartForm::ListBox1Click()
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty())
        return;
    TCharonListEntry e;
    // A line that can't be parsed leaves all fields as they are.
    if (!ParseCharonListLine(kp::PathFromQ(selected.front()->text()), e))
        return;
    // Only the fields of the chosen kind are filled; an object row leaves the RA and DEC texts
    // alone, and a position row leaves the object name.
    if (e.HasObject) {
        RadioButton1->setChecked(true);
        CheckBox1->setChecked(e.Drift);
        Edit5->setText(kp::ToQ(e.Object));
    } else {
        RadioButton2->setChecked(true);
        CheckBox1->setChecked(e.Drift);
        Edit1->setText(kp::ToQ(e.Ra));
        Edit7->setText(kp::ToQ(e.Dec));
    }
    SetText(Edit6, e.ImagePath);
}

// ---------------------------------------------------------------------------
// Hand-overs

void TCharonStartForm::GetImageParameter(TBildN* image)
{
    if (!image) {
        kp::ShowMessage(NoImage);
        return;
    }
    const TFileInfo& info = image->FileInfo;
    Edit1->setText(kp::ToQ(Degrees(info.GetRightAscension())));
    Edit7->setText(kp::ToQ(Degrees(info.GetDeclination())));
    SetText(Edit6, info.GetFileName());
    if (info.GetSecondsPerLine() > 0)
        CheckBox1->setChecked(true);
    Edit8->setText(kp::ToQ(info.GetDate() + " " + info.GetTimeObs()));
    RadioButton2->setChecked(true);
    // Needed although the setters above have handlers: setText and setChecked emit nothing when
    // the value is unchanged, and Edit3 may have been cleared or edited by hand.
    Button4Click();
}

// Like GetImageParameter, but takes the values recorded in the LastWritten members instead of
// those in FileInfo.
void TCharonStartForm::GetImageParameterOfImage(TBildN* image)
{
    if (!image) {
        kp::ShowMessage(NoImage);
        return;
    }
    Edit1->setText(kp::ToQ(Degrees(image->LastWrittenRA)));
    Edit7->setText(kp::ToQ(Degrees(image->LastWrittenDec)));
    SetText(Edit6, image->LastWrittenFileName);
    if (image->LastWrittenIsDrift)
        CheckBox1->setChecked(true);
    Edit8->setText(kp::ToQ(image->LastWrittenDate + " " + image->LastWrittenTimeObs));
    RadioButton2->setChecked(true);
    Button4Click();
}

void TCharonStartForm::GetImageParameterOfSlice(TBildN* image, const std::string& fileName)
{
    if (!image) {
        kp::ShowMessage(NoImage);
        return;
    }
    // Goes straight to the list and leaves the fields and Edit3 unchanged. The name comes from the
    // caller, while position and drift state come from the LastWritten members, so call this
    // before the image writes another file.
    ListBox1->addItem(
        kp::PathToQ(CharonSliceLine(fileName, image->LastWrittenRA, image->LastWrittenDec, image->LastWrittenIsDrift)));
}
