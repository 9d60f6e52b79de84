/*
 * Edits a working set of astrometry settings and keeps it in step with the controls, the settings
 * text and the record of the attached image. A change in an edit is checked against its row in
 * Fields; GetVariablesFromControls then gathers the controls into Model.Working and passes it on.
 * SetVariablesInControls goes the other way, with SettingsGuard raised so that the filling does
 * not set off the handlers. The drive lists and folders stay outside Model.Working and live in
 * their widgets from FormCreate to FormDestroy. The free functions at the end switch the form
 * between image records.
 */
#include "astrometry/forms/FormSettAstrom.h"

#include "astrometry/SettAstromLists.h"
#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"
#include "platform/qt/LineEditControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char* const GuideListFile = "set/driveguidelist.ini";
const char* const GscListFile = "set/drivegsclist.ini";
const char* const UsnoListFile = "set/driveUSNOList.ini";
const char* const GuideFolderFile = "set/settpathguide.ini";
const char* const QuarnelFolderFile = "set/settpathlastfilequarnel.ini";

// Turns a callable into a slot that runs under kp::Guarded. The callable is captured by value,
// because the slot outlives the helper in BuildControls that creates it. The slot takes no
// arguments, so Qt drops those of the signal.
template <class F> auto Handler(F f)
{
    return [f] { kp::Guarded(f); };
}

QLabel* Label(QWidget* parent, const char* text)
{
    return new QLabel(QString::fromLatin1(text), parent);
}

std::vector<std::string> Entries(const QListWidget* list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(kp::FromQ(list->item(i)->text()));
    return out;
}

void Fill(QListWidget* list, const std::vector<std::string>& entries)
{
    list->clear();
    for (const std::string& e : entries)
        list->addItem(kp::ToQ(e));
}

void AddEntry(QListWidget* list, const QLineEdit* edit)
{
    list->addItem(edit->text());
}

void DeleteEntry(QListWidget* list)
{
    const int row = list->currentRow();
    // takeItem hands ownership to the caller, so the item has to be deleted here. A current row
    // alone is not enough, since Qt can keep a current item that is not selected.
    if (row >= 0 && list->currentItem() && list->currentItem()->isSelected())
        delete list->takeItem(row);
}

// Moves the selected entry by step rows; past either end nothing happens. The target counts in the
// list after the removal, which suits both directions: in A, B, C, moving A by 1 first leaves B,
// C, and inserting at 1 gives B, A, C. The moved entry becomes current again, so repeated clicks
// carry it further.
void MoveEntry(QListWidget* list, int step)
{
    const int row = list->currentRow();
    if (row < 0 || !list->currentItem()->isSelected())
        return;
    const int to = row + step;
    if (to < 0 || to >= list->count())
        return;
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(to, item);
    list->setCurrentRow(to);
}

std::string ListFile(const char* name)
{
    return kp::ProgramFile(name);
}

// A search dialog's request; the start folder "c:" is the home folder here.
kp::FileDialogRequest Search(const char* title, const char* filter, const char* fileName = "")
{
    kp::FileDialogRequest r;
    r.title = title;
    r.filter = filter;
    r.fileName = fileName;
    r.initialDir = kp::PathFromQ(QDir::homePath());
    return r;
}

// Asks for a file but hands back only the folder of the first one chosen. On a cancel or an empty
// choice it returns false and folder keeps its value.
bool Choose(const kp::FileDialogRequest& request, std::string& folder)
{
    std::vector<std::string> files;
    if (!kp::dialogs().OpenDialog(request, files) || files.empty())
        return false;
    folder = FolderOf(files.front());
    return true;
}

} // namespace

// One checked edit: its long-double or integer field, the hard limits, the
// warning band and the fallback of an accepted text that still is no integer.
struct TFormSettAstrom::Field {
    QLineEdit* TFormSettAstrom::*edit;
    long double TSettAstromVar::*real;
    int32_t TSettAstromVar::*integer;
    long double min, max, warnLow, warnHigh;
    int fallback;
    bool decimal; // a decimal number; otherwise an integer
};

// EditChange addresses these rows by number, so their order is tied to the change handlers and to
// the line fields at 5 and 6. A row has either real or integer set, never both. MaxPixelValue is
// the mixed case: entered as an integer but stored as a long double. For example, 70000 in Edit4
// lies inside the hard limits of 100 and 1000000 but above the warning band, which ends at 65000.
const TFormSettAstrom::Field TFormSettAstrom::Fields[11] = {
    {&TFormSettAstrom::Edit1, &TSettAstromVar::MinMagGSC, nullptr, -3, 23, 6, 15, 0, true},
    {&TFormSettAstrom::Edit2, &TSettAstromVar::MaxMagGSC, nullptr, -3, 23, 8, 20, 0, true},
    {&TFormSettAstrom::Edit3, &TSettAstromVar::MaxPosError, nullptr, 0.01L, 4, 0.2L, 0.8L, 0, true},
    {&TFormSettAstrom::Edit4, &TSettAstromVar::MaxPixelValue, nullptr, 100, 1000000, 5000, 65000, 64000, false},
    {&TFormSettAstrom::Edit5, nullptr, &TSettAstromVar::BoxSizeCentroid, 1, 555, 1, 55, 11, false},
    {&TFormSettAstrom::Edit6, nullptr, &TSettAstromVar::FirstLineImage, 0, 1000000000, 0, 1000000000, 0, false},
    {&TFormSettAstrom::Edit7, nullptr, &TSettAstromVar::LastLineImage, 0, 1000000000, 0, 1000000000, 1000000000, false},
    {&TFormSettAstrom::Edit8, nullptr, &TSettAstromVar::KindOfFit, 1, 30, 1, 10, 1, false},
    {&TFormSettAstrom::Edit9, nullptr, &TSettAstromVar::MaxNumberRefStars, 3, 400000, 20, 20000, 1, false},
    {&TFormSettAstrom::Edit14, nullptr, &TSettAstromVar::SqAperture, 1, 65, 1, 15, 7, false},
    {&TFormSettAstrom::Edit15, nullptr, &TSettAstromVar::SqApertureAnnulus, 1, 65, 1, 15, 4, false},
};

// quarnelPath may be null; otherwise its string must outlive the form, because Edit16Change writes
// through it. BuildControls comes first, since FormCreate fills the widgets it makes.
TFormSettAstrom::TFormSettAstrom(std::string* quarnelPath, QWidget* parent)
    : QWidget(parent, Qt::Window), quarnelPath_(quarnelPath)
{
    setObjectName("FormSettAstrom");
    setWindowTitle("Settings Astrometrie");
    BuildControls();
    FormCreate();
}

// The child widgets still exist while this body runs, as QWidget's destructor deletes them later;
// FormDestroy depends on that to read the lists and paths.
TFormSettAstrom::~TFormSettAstrom()
{
    kp::Guarded([this] { FormDestroy(); });
}

void TFormSettAstrom::BuildControls()
{
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    // The helpers below place widgets in the current row. Only heading moves on by itself, so the
    // other rows end with an explicit ++row. A label with its edit takes two columns, a check box
    // spans two and a heading all four.
    int row = 0;
    auto edit = [&](QLineEdit*& e, const char* name, const char* label, int column) {
        e = new QLineEdit(this);
        e->setObjectName(name);
        grid->addWidget(Label(this, label), row, column);
        grid->addWidget(e, row, column + 1);
    };
    auto box = [&](QCheckBox*& b, const char* name, const char* caption, int column) {
        b = new QCheckBox(QString::fromLatin1(caption), this);
        b->setObjectName(name);
        // Without this, the Window colour that TychoGscColours puts in the palette would not be
        // painted.
        b->setAutoFillBackground(true);
        grid->addWidget(b, row, column, 1, 2);
    };
    auto heading = [&](const char* text) { grid->addWidget(Label(this, text), row++, 0, 1, 4); };

    heading("to navigate in the image and to find GSC stars:");
    box(CheckBox1, "CheckBox1", "Use Plate Constants", 0);
    box(CheckBox2, "CheckBox2", "Use never Plate Constants", 2);
    ++row;
    heading("Filters, selecting Stars form the GSC:");
    edit(Edit1, "Edit1", "min mag", 0);
    edit(Edit2, "Edit2", "max mag", 2);
    ++row;
    edit(Edit3, "Edit3", "max pos error, arc sec, form the GSC", 0);
    edit(Edit4, "Edit4", "max pixel value in the image", 2);
    ++row;
    box(CheckBox3, "CheckBox3", "Use GSC_ACT", 0);
    box(CheckBox4, "CheckBox4", "? Read Tycho (only form Guide CD", 2);
    ++row;
    box(CheckBox5, "CheckBox5", "ReadGSC", 0);
    ++row;
    heading("Selecting GSC stars only in a part of the image:");
    edit(Edit6, "Edit6", "First line (y) in the image", 0);
    edit(Edit7, "Edit7", "Last line (y) in the image", 2);
    ++row;
    edit(Edit5, "Edit5", "Box Size (centroid/PSF)", 0);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->addItems({"PSF", "Centroid"});
    grid->addWidget(Label(this, "Algorithm for centroid"), row, 2);
    grid->addWidget(ComboBox1, row, 3);
    ++row;
    edit(Edit8, "Edit8", "Order of fit (1=linear fit  try 3-8)", 0);
    edit(Edit9, "Edit9", "Max number of reference stars", 2);
    ++row;
    heading("Photometry");
    edit(Edit14, "Edit14", "Aperture diameter", 0);
    edit(Edit15, "Edit15", "annulus", 2);
    ++row;
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName("ComboBox2");
    // The item index is itself the value stored in MesureMag, so the order of these items must
    // stay: the first entry is 0, the second 1.
    ComboBox2->addItems({"Fast / PSF", "Square Aperture"});
    grid->addWidget(Label(this, "Mesure mag:"), row, 0);
    grid->addWidget(ComboBox2, row, 1);
    box(CheckBox7, "CheckBox7", "Calculate Mid Ex time by RA", 2);
    CheckBox7->setToolTip("Calculate mid exposure time by the RA of the object, ( only for fixed telescope)");
    ++row;
    edit(Edit10, "Edit10", "Path Guide", 0);
    Button1 = new QPushButton("search", this);
    Button1->setObjectName("Button1");
    grid->addWidget(Button1, row, 2);
    ++row;
    edit(Edit16, "Edit16", "path Quarnel \\set", 0);
    ButtonQuarnel = new QPushButton("search", this);
    ButtonQuarnel->setObjectName("ButtonQuarnel");
    grid->addWidget(ButtonQuarnel, row, 2);
    ++row;

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    top->addWidget(PageControl1);
    // Builds one tab with a list, an edit and five buttons in the order search, add, delete, up,
    // down. The name tables passed in and the unpacking of the button arrays after the calls rely
    // on this order.
    auto page = [&](const char* title, const char* label, QListWidget*& list, QLineEdit*& e, const char* listName,
                    const char* editName, QPushButton*(&buttons)[5], const char* const(&names)[5],
                    const char* addCaption, const char* extraLabel) {
        auto* w = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(w);
        v->addWidget(Label(w, label));
        list = new QListWidget(w);
        list->setObjectName(listName);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        v->addWidget(list);
        if (extraLabel)
            v->addWidget(Label(w, extraLabel));
        e = new QLineEdit(w);
        e->setObjectName(editName);
        v->addWidget(e);
        auto* h = new QHBoxLayout;
        v->addLayout(h);
        const char* captions[5] = {"search", addCaption, "del", "up", "down"};
        for (int i = 0; i < 5; ++i) {
            buttons[i] = new QPushButton(captions[i], w);
            buttons[i]->setObjectName(names[i]);
            h->addWidget(buttons[i]);
        }
        PageControl1->addTab(w, QString::fromLatin1(title));
    };
    QPushButton* guide[5];
    QPushButton* gsc[5];
    QPushButton* usno[5];
    static const char* const guideNames[5] = {"Button59", "Button20", "Button21", "Button22", "Button23"};
    static const char* const gscNames[5] = {"Button60", "Button2", "Button3", "Button4", "Button5"};
    static const char* const usnoNames[5] = {"Button61", "Button7", "Button8", "Button9", "Button10"};
    page("Dirves Guide", "Drives Guide CD", ListBox2, Edit13, "ListBox2", "Edit13", guide, guideNames, "add", nullptr);
    page("Drives GSC", "Drives /Path GSC CDs / files", ListBox3, Edit11, "ListBox3", "Edit11", gsc, gscNames, "Add",
         nullptr);
    page("Drives USNO", "Drives which contains USNO CDs", ListBox1, Edit12, "ListBox1", "Edit12", usno, usnoNames,
         "Add", "or files");
    Button59 = guide[0], Button20 = guide[1], Button21 = guide[2], Button22 = guide[3], Button23 = guide[4];
    Button60 = gsc[0], Button2 = gsc[1], Button3 = gsc[2], Button4 = gsc[3], Button5 = gsc[4];
    Button61 = usno[0], Button7 = usno[1], Button8 = usno[2], Button9 = usno[3], Button10 = usno[4];

    using T = TFormSettAstrom;
    auto onToggle = [this](QCheckBox* b, void (T::*h)()) {
        connect(b, &QCheckBox::toggled, this, Handler([this, h] { (this->*h)(); }));
    };
    onToggle(CheckBox1, &T::CheckBox1Click);
    onToggle(CheckBox2, &T::CheckBox2Click);
    onToggle(CheckBox3, &T::CheckBox3Click);
    onToggle(CheckBox4, &T::CheckBox4Click);
    onToggle(CheckBox5, &T::CheckBox5Click);
    onToggle(CheckBox7, &T::CheckBox7Click);
    auto onEdit = [this](QLineEdit* e, void (T::*h)()) {
        connect(e, &QLineEdit::textChanged, this, Handler([this, h] { (this->*h)(); }));
    };
    onEdit(Edit1, &T::Edit1Change);
    onEdit(Edit2, &T::Edit2Change);
    onEdit(Edit3, &T::Edit3Change);
    onEdit(Edit4, &T::Edit4Change);
    onEdit(Edit5, &T::Edit5Change);
    onEdit(Edit6, &T::Edit6Change);
    onEdit(Edit7, &T::Edit7Change);
    onEdit(Edit8, &T::Edit8Change);
    onEdit(Edit9, &T::Edit9Change);
    onEdit(Edit14, &T::Edit14Change);
    onEdit(Edit15, &T::Edit15Change);
    onEdit(Edit16, &T::Edit16Change);
    // activated fires on a user's choice but not on setCurrentIndex, so filling the form does not
    // call these two handlers.
    connect(ComboBox1, &QComboBox::activated, this, Handler([this] { ComboBox1Click(); }));
    connect(ComboBox2, &QComboBox::activated, this, Handler([this] { ComboBox2Click(); }));
    auto onClick = [this](QPushButton* b, void (T::*h)()) {
        connect(b, &QPushButton::clicked, this, Handler([this, h] { (this->*h)(); }));
    };
    onClick(Button1, &T::Button1Click);
    onClick(ButtonQuarnel, &T::ButtonQuarnelClick);
    onClick(Button59, &T::Button59Click);
    onClick(Button20, &T::Button20Click);
    onClick(Button21, &T::Button21Click);
    onClick(Button22, &T::Button22Click);
    onClick(Button23, &T::Button23Click);
    onClick(Button60, &T::Button60Click);
    onClick(Button2, &T::Button2Click);
    onClick(Button3, &T::Button3Click);
    onClick(Button4, &T::Button4Click);
    onClick(Button5, &T::Button5Click);
    onClick(Button61, &T::Button61Click);
    onClick(Button7, &T::Button7Click);
    onClick(Button8, &T::Button8Click);
    onClick(Button9, &T::Button9Click);
    onClick(Button10, &T::Button10Click);
}

void TFormSettAstrom::FormCreate()
{
    Confirm = std::make_unique<EditConfirm>();
    Model.Attached = nullptr;
    Model.AttachedLast = nullptr;
    Model.SettingsFileName = "set/settast.ini";
    kp::Guarded([this] {
        LoadStringList();
        StringListToVariables();
        SetImageLinesToDefault();
        Model.KeepFileSettings();
    });
    SetVariablesInControls();
    Fill(ListBox2, ReadListFile(ListFile(GuideListFile)));
    Fill(ListBox1, ReadListFile(ListFile(UsnoListFile)));
    Fill(ListBox3, ReadListFile(ListFile(GscListFile)));
    // SetVariablesInControls has lowered the guard, so it is raised again. Edit16Change does not
    // test it: a stored folder therefore reaches *quarnelPath_ right here, at creation.
    SettingsGuard = 1;
    Edit10->setText(kp::PathToQ(ReadFolderFile(ListFile(GuideFolderFile))));
    Edit16->setText(kp::PathToQ(ReadFolderFile(ListFile(QuarnelFolderFile))));
    SettingsGuard = 0;
}

// Writes the lists, the folders and the changed settings. The flag is set before the writing, so a
// later call, such as the one from the destructor, does nothing, even if this one broke off in the
// middle.
void TFormSettAstrom::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    kp::ForceDirectories(kp::ProgramFile("set"));
    // An emptied list leaves its file as it was.
    const std::pair<const QListWidget*, const char*> lists[] = {
        {ListBox2, GuideListFile}, {ListBox3, GscListFile}, {ListBox1, UsnoListFile}};
    for (const auto& [list, file] : lists)
        if (list->count() > 0)
            WriteListFile(ListFile(file), Entries(list));
    WriteFolderFile(ListFile(GuideFolderFile), kp::PathFromQ(Edit10->text()));
    WriteFolderFile(ListFile(QuarnelFolderFile), kp::PathFromQ(Edit16->text()));
    Model.SaveChangedSettings();
}

void TFormSettAstrom::SetVariablesInControls()
{
    // setText and setChecked emit their change signals at once. With the guard down, the first of
    // them would make GetVariablesFromControls read controls that are not filled yet and overwrite
    // Model.Working, from which the rest is still to be taken through w.
    SettingsGuard = 1;
    const TSettAstromVar& w = Model.Working;
    Edit1->setText(kp::ToQ(kp::FixedStr(w.MinMagGSC, 4, 2)));
    Edit2->setText(kp::ToQ(kp::FixedStr(w.MaxMagGSC, 4, 2)));
    Edit3->setText(kp::ToQ(kp::FixedStr(w.MaxPosError, 4, 2)));
    // Edit4 takes whole numbers, so the fraction is cut off: 65000.7 shows as 65000. The test
    // before the cast keeps infinities, NaN and values beyond the 64-bit range, about 9.22e18, out
    // of a conversion that C++ leaves undefined; these go through FloatToStr.
    const long double pixel = std::trunc(w.MaxPixelValue);
    Edit4->setText(kp::ToQ(std::isfinite(pixel) && std::fabs(pixel) < 9e18L ? kp::IntToStr(static_cast<int64_t>(pixel))
                                                                            : kp::FloatToStr(pixel)));
    Edit5->setText(QString::number(w.BoxSizeCentroid));
    Edit6->setText(QString::number(w.FirstLineImage));
    Edit7->setText(QString::number(w.LastLineImage));
    Edit8->setText(QString::number(w.KindOfFit));
    Edit9->setText(QString::number(w.MaxNumberRefStars));
    Edit14->setText(QString::number(w.SqAperture));
    Edit15->setText(QString::number(w.SqApertureAnnulus));
    CheckBox1->setChecked(w.UsePlateConstants != 0);
    CheckBox2->setChecked(w.NeverUsePlateConstants != 0);
    CheckBox3->setChecked(w.UseGSC_ACT != 0);
    CheckBox4->setChecked(w.ReadTycho != 0);
    CheckBox5->setChecked(w.ReadGSC != 0);
    CheckBox7->setChecked(w.MidExByRa != 0);
    ComboBox1->setCurrentIndex(AlgorithmToItem(w.AlgorithmToMesure, ComboBox1->count()));
    ComboBox2->setCurrentIndex(w.MesureMag >= 0 && w.MesureMag < ComboBox2->count() ? w.MesureMag : -1);
    SettingsGuard = 0;
}

// Checks one edit against its limits and returns 1 if the text is accepted, 0 if not. With take
// set, an accepted value also goes into Model.Working, while a rejected one leaves the former
// value there.
int TFormSettAstrom::CheckField(const Field& field, bool take)
{
    QLineEdit* e = this->*field.edit;
    TLineEditControl control(e);
    if (field.decimal) {
        long double v = 0;
        if (!Confirm->CheckLongDouble(control, v, field.min, field.max, 1, field.warnLow, field.warnHigh))
            return 0;
        if (take)
            Model.Working.*field.real = kp::StrToFloat(kp::FromQ(e->text()));
        return 1;
    }
    int v = 0;
    if (!Confirm->CheckInt(control, v, field.min, field.max, 1, field.warnLow, field.warnHigh))
        return 0;
    if (take) {
        // The value is read again from the edit's text, not from v. If an accepted text does not
        // parse, the row's fallback is stored, 11 in the case of Edit5.
        const int parsed = kp::StrToIntDef(kp::FromQ(e->text()), field.fallback);
        if (field.integer)
            Model.Working.*field.integer = parsed;
        else
            Model.Working.*field.real = parsed;
    }
    return 1;
}

// Takes over the edits and check boxes together, not just the one that changed, then updates the
// settings text and, if there is one, the attached record. The combo boxes are not read here:
// their handlers must put the choice in Model.Working before calling this.
void TFormSettAstrom::GetVariablesFromControls()
{
    for (const Field& f : Fields)
        CheckField(f, true);
    TSettAstromVar& w = Model.Working;
    w.UsePlateConstants = CheckBox1->isChecked() ? 1 : 0;
    w.NeverUsePlateConstants = CheckBox2->isChecked() ? 1 : 0;
    w.UseGSC_ACT = CheckBox3->isChecked() ? 1 : 0;
    w.ReadTycho = CheckBox4->isChecked() ? 1 : 0;
    w.ReadGSC = CheckBox5->isChecked() ? 1 : 0;
    w.MidExByRa = CheckBox7->isChecked() ? 1 : 0;
    VariablesToStringList();
    if (Model.Attached)
        SetVariablesInSettAstromVar();
}

void TFormSettAstrom::EditChange(int index)
{
    if (SettingsGuard)
        return;
    // This is only a check and stores nothing; the call below goes through all eleven rows again
    // and stores those that pass.
    const bool accepted = CheckField(Fields[index], false) == 1;
    // The two line fields are taken whatever their check says.
    if (accepted || index == 5 || index == 6)
        GetVariablesFromControls();
}

// The number is the edit's row in Fields, not the number in its name: Edit1 is row 0, while Edit14
// and Edit15 are rows 9 and 10.
void TFormSettAstrom::Edit1Change()
{
    EditChange(0);
}
void TFormSettAstrom::Edit2Change()
{
    EditChange(1);
}
void TFormSettAstrom::Edit3Change()
{
    EditChange(2);
}
void TFormSettAstrom::Edit4Change()
{
    EditChange(3);
}
void TFormSettAstrom::Edit5Change()
{
    EditChange(4);
}
void TFormSettAstrom::Edit6Change()
{
    EditChange(5);
}
void TFormSettAstrom::Edit7Change()
{
    EditChange(6);
}
void TFormSettAstrom::Edit8Change()
{
    EditChange(7);
}
void TFormSettAstrom::Edit9Change()
{
    EditChange(8);
}
void TFormSettAstrom::Edit14Change()
{
    EditChange(9);
}
void TFormSettAstrom::Edit15Change()
{
    EditChange(10);
}

// CheckBox2, CheckBox3 and CheckBox7 forward to this handler. It need not know which box changed,
// since GetVariablesFromControls reads them all.
void TFormSettAstrom::CheckBox1Click()
{
    if (!SettingsGuard)
        GetVariablesFromControls();
}
void TFormSettAstrom::CheckBox2Click()
{
    CheckBox1Click();
}
void TFormSettAstrom::CheckBox3Click()
{
    CheckBox1Click();
}
void TFormSettAstrom::CheckBox7Click()
{
    CheckBox1Click();
}

// Marks both boxes yellow while neither is checked and turns them white as soon as one of them is.
// The colour depends on the pair, so a change in either box has to repaint both.
void TFormSettAstrom::TychoGscColours()
{
    const QColor c = CheckBox4->isChecked() || CheckBox5->isChecked() ? QColor(Qt::white) : QColor(Qt::yellow);
    for (QCheckBox* b : {CheckBox4, CheckBox5}) {
        QPalette p = b->palette();
        p.setColor(QPalette::Window, c);
        b->setPalette(p);
    }
}

void TFormSettAstrom::CheckBox4Click()
{
    if (SettingsGuard)
        return;
    GetVariablesFromControls();
    TychoGscColours();
}
void TFormSettAstrom::CheckBox5Click()
{
    CheckBox4Click();
}

void TFormSettAstrom::ComboBox1Click()
{
    if (SettingsGuard)
        return;
    // Stored before GetVariablesFromControls, which passes Model.Working on without reading the
    // combo box. A negative result keeps the former algorithm.
    const int algorithm = ItemToAlgorithm(ComboBox1->currentIndex());
    if (algorithm >= 0)
        Model.Working.AlgorithmToMesure = static_cast<int8_t>(algorithm);
    GetVariablesFromControls();
}

void TFormSettAstrom::ComboBox2Click()
{
    if (SettingsGuard)
        return;
    if (ComboBox2->currentIndex() >= 0)
        Model.Working.MesureMag = ComboBox2->currentIndex();
    GetVariablesFromControls();
}

// Passes each change of the path straight to the caller's string, without a check and regardless
// of SettingsGuard.
void TFormSettAstrom::Edit16Change()
{
    if (quarnelPath_)
        *quarnelPath_ = kp::PathFromQ(Edit16->text());
}

void TFormSettAstrom::SetImageCaption(const std::string& windowCaption)
{
    setWindowTitle(kp::ToQ("Settings Astrometrie, image : ") + kp::PathToQ(windowCaption));
}

// This and the next three readers take their answer from the widgets, so a change in a list or
// path counts at once, before FormDestroy has written it to a file.
std::vector<std::string> TFormSettAstrom::GuideDrives() const
{
    return Entries(ListBox2);
}
std::vector<std::string> TFormSettAstrom::GscFolders() const
{
    return Entries(ListBox3);
}
std::vector<std::string> TFormSettAstrom::UsnoDrives() const
{
    return Entries(ListBox1);
}
std::string TFormSettAstrom::GuideFolder() const
{
    return kp::PathFromQ(Edit10->text());
}

// --- Search buttons ---

void TFormSettAstrom::Button1Click()
{
    std::string folder;
    if (Choose(Search("Search for  slew.dat", "dat|*.dat", "slew.dat"), folder))
        Edit10->setText(kp::PathToQ(folder));
}

void TFormSettAstrom::ButtonQuarnelClick()
{
    std::string folder;
    if (Choose(Search("", "*.ini|*.ini", "lastfile.ini"), folder))
        Edit16->setText(kp::PathToQ(folder));
}

// Goes the same way as typing an entry and pressing add, so the folder found lands both in the
// edit and at the end of the list.
void TFormSettAstrom::Button59Click()
{
    std::string folder;
    if (!Choose(Search("Search a sample file to set drives for Guide CD", "lmp|*.lmp", "*.lmp"), folder))
        return;
    Edit13->setText(kp::PathToQ(folder));
    Button20Click();
}

void TFormSettAstrom::Button60Click()
{
    std::string folder;
    if (!Choose(Search("Search gsc files to set path or dirves to gsc files or CDs", "gsc|*.gsc", "*.gsc"), folder))
        return;
    // One folder can give several entries. They pass through Edit11 one by one, so the edit is
    // left showing the last of them.
    for (const std::string& entry : GscSearchEntries(folder)) {
        Edit11->setText(kp::PathToQ(entry));
        Button2Click();
    }
}

void TFormSettAstrom::Button61Click()
{
    std::string folder;
    if (!Choose(Search("Search a sample file to select a drive with the USNO CSs", "acc|*.acc", "*.acc"), folder))
        return;
    Edit12->setText(kp::PathToQ(UsnoSearchEntry(folder)));
    Button7Click();
}

// --- List buttons ---

void TFormSettAstrom::Button20Click()
{
    AddEntry(ListBox2, Edit13);
}
void TFormSettAstrom::Button21Click()
{
    DeleteEntry(ListBox2);
}
void TFormSettAstrom::Button22Click()
{
    MoveEntry(ListBox2, -1);
}
void TFormSettAstrom::Button23Click()
{
    MoveEntry(ListBox2, 1);
}
void TFormSettAstrom::Button2Click()
{
    AddEntry(ListBox3, Edit11);
}
void TFormSettAstrom::Button3Click()
{
    DeleteEntry(ListBox3);
}
void TFormSettAstrom::Button4Click()
{
    MoveEntry(ListBox3, -1);
}
void TFormSettAstrom::Button5Click()
{
    MoveEntry(ListBox3, 1);
}
void TFormSettAstrom::Button7Click()
{
    AddEntry(ListBox1, Edit12);
}
void TFormSettAstrom::Button8Click()
{
    DeleteEntry(ListBox1);
}
void TFormSettAstrom::Button9Click()
{
    MoveEntry(ListBox1, -1);
}
void TFormSettAstrom::Button10Click()
{
    MoveEntry(ListBox1, 1);
}

// --- The image windows' side ---

TSettAstromVar* AttachNewImageSettings(TFormSettAstrom& form, TSettAstromVar& record)
{
    // Kept for the caller, who can hand it to WithdrawImageSettings to undo the attachment. record
    // must not be the one already attached: the reset on the next line would wipe the values that
    // are then copied from it.
    TSettAstromVar* const before = form.Model.Attached;
    record = TSettAstromVar();
    if (before) {
        // A new image starts with the settings of the one attached before. The record is attached
        // before the values are read back, because GetVariablesFromSettAstromVar is not told which
        // record to use; the controls and the settings text follow from there.
        record = *before;
        form.SetSettAstromVar(&record);
        form.GetVariablesFromSettAstromVar();
        form.SetVariablesInControls();
        form.VariablesToStringList();
        return before;
    }
    form.SetSettAstromVar(&record);
    // Without a predecessor the values come from the stored settings and go from the form into the
    // record, the opposite direction to the branch above.
    kp::Guarded([&form] {
        form.LoadStringList();
        form.StringListToVariables();
        form.SetImageLinesToDefault();
        form.SetVariablesInSettAstromVar();
    });
    form.SetVariablesInControls();
    return before;
}

// Undoes AttachNewImageSettings; before is that function's return value and, if not null, must
// still exist. If another record has been attached since, nothing changes. With before null the
// form is merely detached and its controls keep their contents.
void WithdrawImageSettings(TFormSettAstrom& form, const TSettAstromVar& record, TSettAstromVar* before)
{
    if (form.Model.Attached != &record)
        return;
    form.SetSettAstromVar(before);
    if (before) {
        form.GetVariablesFromSettAstromVar();
        form.SetVariablesInControls();
        form.VariablesToStringList();
    }
}

// Releases the record only when programClosing is 0; with any other value the form is not touched
// at all.
void ReleaseImageSettings(TFormSettAstrom& form, const TSettAstromVar& record, int programClosing)
{
    if (programClosing == 0)
        form.Model.ReleaseSettAstromVar(&record);
}
