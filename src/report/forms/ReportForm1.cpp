/*
 * Builds the report window and runs it. The detail fields feed the header text in RichEdit1, and
 * the objects page feeds the observation lines in RichEditObjects; a change in either makes
 * RichTextChange join both into RichEditReport, the text that is saved, printed and copied. An
 * observation passes from the edits through Button1Click into OpticalFormat and Edit12, and from
 * there into the objects text. Measured rows are looked up in ReportList again before they are
 * used. The pages, menus and connections have to exist before FormCreate reads the two defaults
 * files and fills them in.
 */
#include "report/forms/ReportForm1.h"

#include "platform/HandlerGuard.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"
#include "platform/qt/PrintTarget.h"
#include "report/ObjectsPage.h"
#include "report/ReportFiles.h"
#include "report/ReportTexts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>

using kp::FromQ;
using kp::ToQ;

namespace {

const char* const HelpText =
    " This Form can be used to create a Report \nPage Detais: put in the Detais of the observatory and so \n"
    " Objects: The mesured Minor Planets are shown in a list and \n     can be added to the report \n"
    "     make some changes at that side if nessesary \n Detais Text: only to show the Detais in the Report \n"
    " Objects Text: only to show the Minor Planets in the Report\n"
    " Report : The Report to be send to the Minor Planet Center \n"
    "     use: Copy Report to copy the Report to the Clippbord \n     or save the Report ";

std::string Text(const QLineEdit* e)
{
    return FromQ(e->text());
}
void SetText(QLineEdit* e, const std::string& s)
{
    e->setText(ToQ(s));
}

std::string Fixed(long double v, int decimals)
{
    return kp::FixedStr(v, 18, decimals);
}

// Only a file that is surely not there holds nothing to lose: one that
// cannot even be looked at may well be there.
bool SurelyAbsent(const std::string& path)
{
    std::error_code ec;
    // The error code overload reports trouble through the returned type instead of throwing; a
    // path that is barred to the program does not give not_found and so counts as present. A link
    // is not followed, so one whose target is gone counts as present too.
    return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
}

bool AskYesNoCancel(const std::string& text)
{
    return kp::dialogs().MessageBox(text, "Confirm", kp::TButtons::YesNoCancel, kp::TIcon::Question) == kp::mrYes;
}

kp::FileDialogRequest Request(const char* name, const char* filter, const char* ext)
{
    kp::FileDialogRequest r;
    r.fileName = name;
    r.filter = filter;
    r.defaultExt = ext;
    return r;
}

// Hands the widget back with its own type, so that creating, naming and storing it fit into one
// expression.
template <class W> W* Named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The wait cursor for the life of a batch command.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each one set needs its own restore. The destructor
    // does that even when an exception ends the command.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Decides whether TakeRow puts a name into the number or the designation field. "433" is a number;
// "1998 SF36" starts with a digit but is no whole number, gets the default 0 and so counts as a
// designation, as do "0" and an empty name. The test of the first character keeps out signs and
// leading blanks.
bool NameIsNumber(const std::string& name)
{
    if (name.empty() || name[0] < '0' || name[0] > '9')
        return false;
    return kp::StrToIntDef(name, 0) > 0;
}

// Uses only the fraction of the day. For 26.1234567 the fraction gives 10666658.88 ms, rounded to
// 10666659, which splits into 2 h, 57 min and 46659 ms: "2:57:46.659". Hours, minutes and whole
// seconds are not padded with zeros.
std::string TimeOfDayText(long double dayValue)
{
    // Rounded to the millisecond before it is split, so that 59.9996 s carries
    // into the minute instead of reading 60.000; the time stays within its day.
    const double day = static_cast<double>(dayValue);
    // An infinity or a NaN would reach llround below, whose result is then unspecified, so it is
    // turned into a conversion error first.
    if (!std::isfinite(day))
        throw kp::EConvertError("invalid time of day");
    // Going by floor and not by truncation keeps the fraction in the day's range for negative
    // values too: -0.25 gives 0.75.
    const double f = day - std::floor(day);
    int64_t ms = std::llround(f * 86400000.0);
    // A fraction just below 1 can round to 86400000 ms, which would read as 24 hours; it is held
    // at 23:59:59.999.
    ms = std::min<int64_t>(ms, 86400000 - 1);
    const int64_t h = ms / 3600000;
    const int64_t m = ms / 60000 % 60;
    const int64_t sms = ms % 60000;
    // The three decimals are put out digit by digit so that leading zeros survive: 7 ms reads
    // ".007", not ".7".
    return kp::IntToStr(h) + ":" + kp::IntToStr(m) + ":" + kp::IntToStr(sms / 1000) + "." +
           std::string(1, static_cast<char>('0' + sms / 100 % 10)) + static_cast<char>('0' + sms / 10 % 10) +
           static_cast<char>('0' + sms % 10);
}

// ---------------------------------------------------------------------------
// Building the window
// ---------------------------------------------------------------------------

TReportForm1::TReportForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("ReportForm1");
    setWindowTitle("ReportForm");
    setProperty("helpContext", 2);
    resize(759, 531);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel("File Name"));
    Edit4FileName = Named(new QLineEdit("Edit4FileName"), "Edit4FileName");
    Edit4FileName->setReadOnly(true);
    Edit4FileName->setStyleSheet("background-color: lightgray");
    fileRow->addWidget(Edit4FileName);
    layout->addLayout(fileRow);

    PageControl1 = Named(new QTabWidget, "PageControl1");
    TabSheetReport = Named(new QWidget, "TabSheet1");
    TabSheetDetais = Named(new QWidget, "TabSheet2");
    TabSheet3 = Named(new QWidget, "TabSheet3");
    TabSheetDetaisText = Named(new QWidget, "TabSheet4");
    TabSheetObjectsText = Named(new QWidget, "TabSheet5");
    PageControl1->addTab(TabSheetReport, "Report");
    PageControl1->addTab(TabSheetDetais, "Detais");
    PageControl1->addTab(TabSheet3, "Objects");
    PageControl1->addTab(TabSheetDetaisText, "Detais Text");
    PageControl1->addTab(TabSheetObjectsText, "Objects Text");
    layout->addWidget(PageControl1);
    setCentralWidget(central);

    // The text pages are made before BuildMenus, which hands RichEditReport and RichEditObjects to
    // EditMenuItems as the targets of its actions.
    RichEditReport = BuildTextPage(TabSheetReport, "RichEditReport", "The Report");
    RichEdit1 = BuildTextPage(TabSheetDetaisText, "RichEdit1", "The Detais in the Report");
    RichEditObjects = BuildTextPage(TabSheetObjectsText, "RichEditObjects", "The Minor Planets in the Report");
    BuildDetaisPage();
    BuildObjectsPage();
    BuildMenus();

    OpenDialog1 = Request("test.txt", "txt|*.txt", "txt");
    SaveDialogD1 = Request("test.txt", "txt|*.txt", "txt");
    OpenDialog2 = Request("MPCDetais.ini", "ini|*.ini", "ini");
    OpenDialog3 = Request("MPCDetaisSample.ini", "ini|*.ini", "ini");
    SaveDialog2 = Request("MPCDetais.ini", "ini|*.ini", "ini");
    OpenDialogObj = Request("RepObDe.ini", "ini|*.ini", ".ini");
    SaveDialogObj = Request("RepObDe.ini", "ini|*.ini", "ini");

    // Chosen before currentChanged is connected, so PageControl1Change does not run for this first
    // page.
    PageControl1->setCurrentWidget(TabSheetObjectsText);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { kp::Guarded([this] { PageControl1Change(); }); });
    // Both connections must stand before FormCreate, which writes the header lines into RichEdit1
    // and counts on this signal to bring them into the report.
    connect(RichEdit1, &QPlainTextEdit::textChanged, this, &TReportForm1::RichTextChange);
    connect(RichEditObjects, &QPlainTextEdit::textChanged, this, &TReportForm1::RichTextChange);

    FormCreate();
}

TReportForm1::~TReportForm1() = default;

QPlainTextEdit* TReportForm1::BuildTextPage(QWidget* page, const char* name, const char* label)
{
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label));
    row->addWidget(new QLabel("Should not be edited"));
    row->addStretch();
    layout->addLayout(row);
    auto* text = Named(new QPlainTextEdit, name);
    // A fixed font without wrapping keeps the columns of the 80-character observation lines under
    // each other and each line on one row.
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(text);
    return text;
}

void TReportForm1::BuildDetaisPage()
{
    auto* grid = new QGridLayout(TabSheetDetais);
    struct Field {
        QLineEdit** edit;
        const char* name;
        const char* label;
    };
    // Holds the addresses of the member pointers, so that the loop can create each edit and store
    // it in its member. The order here is the order of the rows on the page.
    const Field fields[] = {
        {&Edit1COD, "Edit1COD", "observatory code"},
        {&Edit1CON1, "Edit1CON1", "contact details"},
        {&Edit1CON2, "Edit1CON2", "contact detais (e-mail)"},
        {&Edit1OBS, "Edit1OBS", "observers"},
        {&Edit1MEA, "Edit1MEA", "measurers"},
        {&Edit1TEL, "Edit1TEL", "telescope"},
        {&Edit1NET, "Edit1NET", "catalogue(s) "},
        {&Edit1ACK, "Edit1ACK", "acknowledge "},
        {&Edit1AC2, "Edit1AC2", "another e-mail address"},
    };
    int row = 0;
    for (const Field& f : fields) {
        // Empty until the details file fills them: a name as text would be
        // written back as a header line at the end.
        *f.edit = Named(new QLineEdit(), f.name);
        (*f.edit)->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        grid->addWidget(new QLabel(f.label), row, 0);
        grid->addWidget(*f.edit, row, 1, 1, 3);
        ++row;
    }
    // Set before textChanged is connected at the end of this function. Edit1CODChange writes to
    // Edit11, which does not exist until BuildObjectsPage has run.
    Edit1COD->setText("XXX");
    Edit1Line = Named(new QLineEdit("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
                      "Edit1Line");
    Edit2Line = Named(new QLineEdit("11111111112222222222333333333344444444445555555555666666666677777777778888888888"),
                      "Edit2Line");
    for (QLineEdit* e : {Edit1Line, Edit2Line}) {
        e->setReadOnly(true);
        e->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        grid->addWidget(e, row++, 1, 1, 3);
    }
    CheckBox2 = Named(new QCheckBox("Save as default at the end of the program"), "CheckBox2");
    CheckBox2->setChecked(true);
    CheckBox4 = Named(new QCheckBox("New Acknowledge at Program Start"), "CheckBox4");
    CheckBox4->setChecked(true);
    grid->addWidget(CheckBox2, row, 1);
    grid->addWidget(CheckBox4, row++, 2);
    Button2Detais = Named(new QPushButton("Update Report form Edit Fields"), "Button2Detais");
    Button2 = Named(new QPushButton("Read Edit Fields form the Report"), "Button2");
    Button6 = Named(new QPushButton("Clear Edit Fields"), "Button6");
    Button7 = Named(new QPushButton("New Acknowledge form Time and Date"), "Button7");
    grid->addWidget(Button2Detais, row, 0);
    grid->addWidget(Button2, row, 1);
    grid->addWidget(Button6, row, 2);
    grid->addWidget(Button7, row, 3);
    grid->setRowStretch(row + 1, 1);

    connect(Button2Detais, &QPushButton::clicked, this, [this] { kp::Guarded([this] { UpdateReport1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { kp::Guarded([this] { GetEditFieldsformReport1Click(); }); });
    connect(Button6, &QPushButton::clicked, this, [this] { kp::Guarded([this] { ClearEditFields1Click(); }); });
    connect(Button7, &QPushButton::clicked, this, [this] { kp::Guarded([this] { Button7Click(); }); });
    connect(Edit1COD, &QLineEdit::textChanged, this, [this] { kp::Guarded([this] { Edit1CODChange(); }); });
}

void TReportForm1::BuildObjectsPage()
{
    auto* grid = new QGridLayout(TabSheet3);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto edit = [](const char* name, const char* text) { return Named(new QLineEdit(text), name); };
    auto combo = [](const char* name, const std::vector<const char*>& entries, const char* text) {
        auto* c = Named(new QComboBox, name);
        c->setEditable(true);
        for (const char* e : entries)
            c->addItem(QString::fromLatin1(e));
        // Set while nothing is connected to the combo box yet, so this starting text does not
        // overwrite the edit beside it.
        c->setEditText(QString::fromLatin1(text));
        return c;
    };

    Edit11 = edit("Edit11", "500");
    // Radio buttons exclude each other within one parent. A box of its own keeps the choice
    // between number and designation apart from the object kind and the digits.
    auto* group5 = Named(new QGroupBox, "GroupBox5");
    RadioButton11 = Named(new QRadioButton("number"), "RadioButton11");
    RadioButton12 = Named(new QRadioButton("designation"), "RadioButton12");
    RadioButton11->setChecked(true);
    {
        auto* l = new QHBoxLayout(group5);
        l->addWidget(RadioButton11);
        l->addWidget(RadioButton12);
    }
    Edit1 = edit("Edit1", "500");
    Edit2 = edit("Edit2", "A00001");
    CheckBox1 = Named(new QCheckBox("Discovery Asterisk"), "CheckBox1");
    Edit3 = edit("Edit3", " ");
    ComboBox2 = combo("ComboBox2",
                      {"       blank",
                       "A  earlier approximate position inferior",
                       "a  sense of motion ambiguous",
                       "B  bright sky/black or dark plate",
                       "b  bad seeing",
                       "C  correction to earlier position",
                       "c  crowded star field",
                       "D  declination uncertain",
                       "d  diffuse image",
                       "E  at or near edge of plate",
                       "F  faint image",
                       "f  involved with emulsion or plate flaw",
                       "G  poor guiding",
                       "g  no guiding",
                       "H  hand measurement of CCD image",
                       "I  involved with star",
                       "i  inkdot measured",
                       "J  J2000.0 rereduction of previously-reported position",
                       "M  measurement difficult",
                       "N  near edge of plate, measurement uncertain",
                       "O  image out of focus",
                       "o  plate measured in one direction only",
                       "P  position uncertain",
                       "p  poor image",
                       "R  right ascension uncertain",
                       "r  poor distribution of reference stars",
                       "S  poor sky",
                       "s  streaked image",
                       "T  time uncertain",
                       "t  trailed image",
                       "U  uncertain image",
                       "u  unconfirmed image",
                       "V  very faint image",
                       "W  weak image",
                       "w  weak solution",
                       " ",
                       " ",
                       " "},
                      "   blank");
    Edit4 = edit("Edit4", "C");
    ComboBox1 = combo("ComboBox1",
                      {"C CCD", "P Photographic (default if column is blank)", "E Encoder",
                       "T Meridian or transit circle", "M Micrometer ", "R Radar observation",
                       "S Satellite observation ", "A converted from B1950.0", "X", " ", " ", " ", " ", " ", " "},
                      "C CCD");
    Edit15 = edit("Edit15", "R");
    ComboBox3 = combo("ComboBox3",
                      {"R", "V", "   photographic", "N nuclear (comet)", "T  total (comet)", " ", " ", " ", " ", " ",
                       " ", " ", " ", "", ""},
                      "R");
    Edit5 = edit("Edit5", "2000");
    Edit6 = edit("Edit6", "03");
    Edit7 = edit("Edit7", "26.1234567");
    Label36 = Named(new QLabel, "Label36");
    Edit8 = edit("Edit8", "275.12345678");
    Edit9 = edit("Edit9", "45.1234567");
    Edit10 = edit("Edit10", "16.3");
    Label23 = Named(new QLabel("Planet Identifier"), "Label23");
    Edit16 = edit("Edit16", "J");
    ComboBox4 =
        combo("ComboBox4", {"J Jupiter ", "S Saturn ", "U Uranus ", "N Neptune ", " ", " ", " ", " ", " ", " ", " "},
              "J Jupiter ");
    Label24 = Named(new QLabel("Orbit Type"), "Label24");
    Edit17 = edit("Edit17", "C");
    ComboBox5 =
        combo("ComboBox5",
              {"C long-period comet", "P short-period comet", "D for a 'defunct' comet", "X uncertain comet",
               "A minor planet given a cometary designation. ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " "},
              "C long-period comet");

    // Creates a group of radio buttons and stores each through the address of its member pointer.
    // The names are matched to the items by position, so both lists need the same length and
    // order.
    auto radios = [](const char* name, const char* title, std::vector<std::pair<QRadioButton**, const char*>> items,
                     const std::vector<const char*>& names) {
        auto* g = Named(new QGroupBox(QString::fromLatin1(title)), name);
        auto* l = new QVBoxLayout(g);
        for (size_t i = 0; i < items.size(); ++i) {
            *items[i].first = Named(new QRadioButton(QString::fromLatin1(items[i].second)), names[i]);
            l->addWidget(*items[i].first);
        }
        return g;
    };
    QGroupBox* group1 =
        radios("GroupBox1", "Object",
               {{&RadioButton1, "Minor Planet"}, {&RadioButton2, "Comet"}, {&RadioButton3, "Natural Satellite"}},
               {"RadioButton1", "RadioButton2", "RadioButton3"});
    QGroupBox* group2 = radios("GroupBox2", "Digits RA", {{&RadioButton4, "12.12"}, {&RadioButton5, "12.123"}},
                               {"RadioButton4", "RadioButton5"});
    QGroupBox* group4 = radios("GroupBox4", "Digits DEC", {{&RadioButton6, "12.1"}, {&RadioButton7, "12.12"}},
                               {"RadioButton6", "RadioButton7"});
    QGroupBox* group6 =
        radios("GroupBox6", "Digits Mag",
               {{&RadioButton8, "12"}, {&RadioButton9, "12.1"}, {&RadioButton10, "12.12"}, {&RadioButton13, "No mag"}},
               {"RadioButton8", "RadioButton9", "RadioButton10", "RadioButton13"});
    // These four are checked before any toggled signal is connected, so none of the kind handlers
    // runs here; the call of RadioButton1Click at the end makes up for it.
    RadioButton1->setChecked(true);
    RadioButton5->setChecked(true);
    RadioButton7->setChecked(true);
    RadioButton10->setChecked(true);

    Edit12 = edit("Edit12", "");
    Edit13 = edit("Edit13", "");
    Edit14 = edit("Edit14", "");
    for (QLineEdit* e : {Edit12, Edit13, Edit14})
        e->setFont(fixed);
    Button1 = Named(new QPushButton("View String"), "Button1");
    Button3 = Named(new QPushButton("Add to the Report"), "Button3");
    Button8 = Named(new QPushButton("Info to the Object"), "Button8");
    ListBox1 = Named(new QListWidget, "ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    Button4 = Named(new QPushButton("View List"), "Button4");
    Button5 = Named(new QPushButton("Add all to the report"), "Button5");
    CheckBox3 = Named(new QCheckBox("Save as default at the end of the program"), "CheckBox3");
    CheckBox3->setChecked(true);

    // Left: the fields of one observation; right: the list of measured objects.
    int r = 0;
    // Adds one row and moves r on. A row whose label must be hidden later passes its own QLabel
    // (Label23, Label24) instead of a text, since a label made here is not kept in any member.
    auto labelled = [&](const char* label, QWidget* a, QWidget* b = nullptr, QLabel* lab = nullptr) {
        grid->addWidget(lab ? lab : new QLabel(QString::fromLatin1(label)), r, 0);
        grid->addWidget(a, r, 1);
        if (b)
            grid->addWidget(b, r, 2);
        ++r;
    };
    labelled("Observatory Code", Edit11);
    grid->addWidget(group5, r++, 0, 1, 3);
    labelled("number", Edit1);
    labelled("designation", Edit2);
    grid->addWidget(CheckBox1, r++, 1);
    labelled("note1", Edit3, ComboBox2);
    labelled("note2", Edit4, ComboBox1);
    labelled("mag Band", Edit15, ComboBox3);
    labelled("year", Edit5);
    labelled("month", Edit6);
    labelled("day", Edit7, Label36);
    labelled("RA", Edit8);
    labelled("DEC", Edit9);
    labelled("mag", Edit10);
    labelled("", Edit16, ComboBox4, Label23);
    labelled("", Edit17, ComboBox5, Label24);
    auto* groups = new QHBoxLayout;
    for (QGroupBox* g : {group1, group2, group4, group6})
        groups->addWidget(g);
    grid->addLayout(groups, r++, 0, 1, 3);
    // The rows used so far: the object list on the right spans just these, in columns 3 to 5,
    // while the three text lines below take all six columns.
    const int fieldRows = r;
    grid->addWidget(Edit12, r++, 0, 1, 6);
    grid->addWidget(Edit13, r++, 0, 1, 6);
    grid->addWidget(Edit14, r++, 0, 1, 6);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button3, Button8})
        buttons->addWidget(b);
    grid->addLayout(buttons, r++, 0, 1, 3);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel("List of the mesured Objects"));
    {
        auto* heads = new QHBoxLayout;
        heads->addWidget(new QLabel("File Name"));
        heads->addWidget(new QLabel("Name"));
        right->addLayout(heads);
    }
    right->addWidget(ListBox1);
    right->addWidget(new QLabel("Use left and right mouse Button"));
    {
        auto* row = new QHBoxLayout;
        auto* press = new QLabel("Press first !!");
        press->setStyleSheet("color: red");
        row->addWidget(press);
        row->addWidget(Button4);
        row->addWidget(Button5);
        right->addLayout(row);
    }
    right->addWidget(CheckBox3);
    grid->addLayout(right, 0, 3, fieldRows, 3);

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    QAction* addSel = Named(PopupMenu1->addAction("Add all selected to the report"), "Addtothereport1");
    PopupMenu1->addSeparator();
    QAction* clearSel = Named(PopupMenu1->addAction("Clear all selected in the ListBox"), "Clear2");
    QAction* clearTot = Named(PopupMenu1->addAction("Clear all selected totaly"), "Clearselectedtotaly1");
    connect(addSel, &QAction::triggered, this, [this] { kp::Guarded([this] { Addtothereport1Click(); }); });
    connect(clearSel, &QAction::triggered, this, [this] { kp::Guarded([this] { Clear2Click(); }); });
    connect(clearTot, &QAction::triggered, this, [this] { kp::Guarded([this] { Clearselectedtotaly1Click(); }); });
    // The position arrives in the coordinates of the list's viewport, so it is the viewport that
    // has to map it to the screen.
    connect(ListBox1, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(p)); });

    connect(Button1, &QPushButton::clicked, this, [this] { kp::Guarded([this] { Button1Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { kp::Guarded([this] { Button3Click(); }); });
    connect(Button8, &QPushButton::clicked, this, [this] { kp::Guarded([this] { Button8Click(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { kp::Guarded([this] { Button4Click(); }); });
    connect(Button5, &QPushButton::clicked, this, [this] { kp::Guarded([this] { Button5Click(); }); });
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { kp::Guarded([this] { ListBox1Click(); }); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { kp::Guarded([this] { ListBox1DblClick(); }); });
    connect(Edit7, &QLineEdit::textChanged, this, [this] { kp::Guarded([this] { Edit7Change(); }); });
    connect(Edit11, &QLineEdit::textChanged, this, [this] { kp::Guarded([this] { Edit11Change(); }); });
    const std::pair<QComboBox*, QLineEdit*> combos[] = {
        {ComboBox1, Edit4}, {ComboBox2, Edit3}, {ComboBox3, Edit15}, {ComboBox4, Edit16}, {ComboBox5, Edit17}};
    for (const auto& [c, e] : combos) {
        // A structured binding cannot be captured by a lambda in C++17, hence the plain copy of
        // the pointer.
        QLineEdit* target = e;
        // Only the first character goes into the edit: "C CCD" gives "C", and "   photographic"
        // gives a blank. An empty entry empties the edit.
        connect(c, &QComboBox::currentTextChanged, this,
                [target](const QString& text) { target->setText(text.isEmpty() ? QString() : text.left(1)); });
    }
    // The signal toggled also comes when the program checks the button, as SetPageValues does, and
    // not only on a click. It fires for the button going off as well, so only the one going on
    // acts.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton1Click();
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton2Click();
    });
    connect(RadioButton3, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton3Click();
    });
    // RadioButton1 was checked before its signal was connected. Without this call the planet and
    // orbit type fields would stay visible for a minor planet until the kind is changed.
    RadioButton1Click();
    // Edit7 likewise got its text before its connection, so the time beside it has to be filled in
    // once by hand.
    Edit7Change();
}

// Fills a menu with the seven editing commands for one text page. The object names are matched to
// the captions by position, so the order of the caller's names matters and not their wording: the
// first name always belongs to Copy.
void TReportForm1::EditMenuItems(QMenu* menu, QPlainTextEdit* text, const char* const names[7])
{
    const char* captions[7] = {"Copy", "Paste", "Clear", "Cut", "Copy all", "Select all", "Clear all"};
    QAction* a[7];
    for (int i = 0; i < 7; ++i)
        a[i] = Named(menu->addAction(QString::fromLatin1(captions[i])), names[i]);
    connect(a[0], &QAction::triggered, text, &QPlainTextEdit::copy);
    connect(a[1], &QAction::triggered, text, &QPlainTextEdit::paste);
    // textCursor() returns a copy of the cursor, but removing the selection through it still
    // changes the document. Unlike Cut, this leaves the clipboard alone.
    connect(a[2], &QAction::triggered, text, [text] { text->textCursor().removeSelectedText(); });
    connect(a[3], &QAction::triggered, text, &QPlainTextEdit::cut);
    // QPlainTextEdit copies only what is selected, so everything is selected first, and it stays
    // selected afterwards.
    connect(a[4], &QAction::triggered, text, [text] {
        text->selectAll();
        text->copy();
    });
    connect(a[5], &QAction::triggered, text, &QPlainTextEdit::selectAll);
    connect(a[6], &QAction::triggered, text, &QPlainTextEdit::clear);
}

void TReportForm1::BuildMenus()
{
    // Adds an entry that calls a member function under the guard. The inner lambda takes the
    // member pointer by value, because it runs long after this function and its locals are gone.
    auto item = [this](QMenu* menu, const char* name, const char* caption, void (TReportForm1::*handler)()) {
        QAction* a = Named(menu->addAction(QString::fromLatin1(caption)), name);
        connect(a, &QAction::triggered, this,
                [this, handler] { kp::Guarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    QMenuBar* bar = menuBar();
    FileMenu = Named(bar->addMenu("File    "), "File1");
    item(FileMenu, "Save1", "Save Reprot", &TReportForm1::Save1Click);
    item(FileMenu, "Load1", "Load Report", &TReportForm1::Load1Click);
    FileMenu->addSeparator();
    // The three entries are kept in an array so that PageControl1Change can enable them only on
    // the details pages; the objects' entries below work the same way for theirs.
    DetaisDefaultsItems[0] =
        item(FileMenu, "Saveasdefault1", "Detais: Defaults: Save as default", &TReportForm1::Saveasdefault1Click);
    DetaisDefaultsItems[1] =
        item(FileMenu, "Loaddefaultfile1", "Detais: Defaults: Load default file", &TReportForm1::Loaddefaultfile1Click);
    DetaisDefaultsItems[2] =
        item(FileMenu, "Loadexamplefile1", "Detais: Defaults: Load example file", &TReportForm1::Loadexamplefile1Click);
    FileMenu->addSeparator();
    ObjectsDefaultsItems[0] = item(FileMenu, "ObjectsDefaultsSaveasdefault1", "Objects: Defaults: Save as default",
                                   &TReportForm1::ObjectsDefaultsSaveasdefault1Click);
    ObjectsDefaultsItems[1] = item(FileMenu, "ObjectsDefaultsLoaddefatuts1", "Objects: Defaults: Load defatuts",
                                   &TReportForm1::ObjectsDefaultsLoaddefatuts1Click);
    ObjectsDefaultsItems[2] = item(FileMenu, "ObjectsDefaultsSettodefaults1", "Objects: Defaults: Set to defaults",
                                   &TReportForm1::ObjectsDefaultsSettodefaults1Click);
    FileMenu->addSeparator();
    item(FileMenu, "print1", "Print Report", &TReportForm1::print1Click);

    EditDetaisMenu = Named(bar->addMenu("Edit_Detais "), "EditDetais1");
    item(EditDetaisMenu, "Clearall1", "Clear all", &TReportForm1::Clearall1Click);
    item(EditDetaisMenu, "ClearReport1", "Clear the Detais in the Report", &TReportForm1::ClearReport1Click);
    item(EditDetaisMenu, "ClearEditFields1", "Clear Edit Fields", &TReportForm1::ClearEditFields1Click);
    EditDetaisMenu->addSeparator();
    item(EditDetaisMenu, "UpdateReport1", "Update Report from Edit Fields", &TReportForm1::UpdateReport1Click);
    item(EditDetaisMenu, "GetEditFieldsformReport1", "Get Edit Fields form Report",
         &TReportForm1::GetEditFieldsformReport1Click);
    item(EditDetaisMenu, "Update1", "New Acknowledge from Time and Date", &TReportForm1::Button7Click);

    EditReportMenu = Named(bar->addMenu("Edit_Report      "), "EditReport1");
    static const char* const reportNames[7] = {"Selectall1", "Paste1",     "Clear1",   "CutselectedText1",
                                               "Copyall1",   "Selectall2", "Clearall3"};
    EditMenuItems(EditReportMenu, RichEditReport, reportNames);

    // A command of the bar itself, without a sub-menu.
    CopyReport1 = Named(bar->addAction("Copy_Report  "), "CopyReport1");
    connect(CopyReport1, &QAction::triggered, this, [this] { kp::Guarded([this] { CopyReport1Click(); }); });

    EditObjectsTextMenu = Named(bar->addMenu(" Edit_Objects_Text  "), "EditObjectsText1");
    static const char* const objectNames[7] = {"Copy1",    "Paste2",     "ClearallObjects1", "Cut1",
                                               "Copyall2", "Selectall3", "Clearall2"};
    EditMenuItems(EditObjectsTextMenu, RichEditObjects, objectNames);

    HelpMenu = Named(bar->addMenu("Help"), "Help1");
    item(HelpMenu, "Help2", "Help", &TReportForm1::Help2Click);
}

// ---------------------------------------------------------------------------
// Start and end
// ---------------------------------------------------------------------------

void TReportForm1::FormCreate()
{
    const std::string defaults = MPCDefaultsFolder();
    const std::string reports = MPCReportsFolder();
    OpenDialogObj.initialDir = defaults;
    SaveDialogObj.initialDir = defaults;
    ObjectsDefaultsPath = ::ObjectsDefaultsPath();
    // Cleared before any text is set: RichTextChange, Edit11Change and Edit1CODChange read these
    // flags as soon as the fields below are filled.
    CopyingToObjects = CopyingToDetais = Loading = false;
    // A file that is not there holds nothing to lose; one that is there but
    // could not be read is left as it is. Without the objects' defaults the
    // page keeps its first texts, and the details are read all the same.
    objectsFileKnown_ = SurelyAbsent(ObjectsDefaultsPath);
    try {
        // Loaded into a list of its own, so that a failed read leaves ObjectsDefaults as it was.
        kp::TStringList read;
        read.LoadFromFile(ObjectsDefaultsPath);
        ObjectsDefaults = read;
        objectsFileKnown_ = true;
        ObjectsDefaultsFromStringList();
    } catch (const std::exception& e) {
        kp::ShowException(e);
    }
    OpenDialog3.initialDir = defaults;
    OpenDialog2.initialDir = defaults;
    OpenDialog1.initialDir = reports;
    SaveDialog2.initialDir = defaults;
    SaveDialogD1.initialDir = reports;
    detaisFileKnown_ = SurelyAbsent(MPCDetaisPath());
    try {
        Detais.LoadFromFile(MPCDetaisPath());
    } catch (const std::exception& e) {
        kp::ShowException(e);
        // Ends here without touching the header text: RichEdit1 stays empty, and detaisFileKnown_
        // keeps the value that SurelyAbsent gave it.
        return;
    }
    detaisFileKnown_ = true;
    // Filling Edit1COD also copies the code to Edit11. As the objects' defaults were read first, a
    // different observatory code from the details file replaces theirs on both pages.
    DetaisToEditFields();
    UpdateReport1Click();
    // CheckBox4 sits on the details page, but its state comes from CreateACK in the objects'
    // defaults. That file therefore has to be read before this point.
    if (CheckBox4->isChecked())
        SetText(Edit1ACK, NewAcknowledge());
    // The header lines exist by now, so when only the acknowledge text changed, only its line is
    // rewritten.
    UpdateReport1Click();
}

// Guards a defaults file that was there at the start but could not be read: writing would replace
// settings nobody has seen. The flag known is true once the file was read or written, or was
// absent at the start; a file that has disappeared since then has nothing left to lose either.
bool TReportForm1::MayWriteDefaults(const std::string& path, bool known) const
{
    if (known || SurelyAbsent(path))
        return true;
    kp::ShowMessage(" " + path + " could not be read at the start and is left as it is ");
    return false;
}

void TReportForm1::SaveDetaisDefaults()
{
    // The edits are taken over before the check, so Detais matches the page even when the file is
    // left alone.
    EditFieldsToDetais();
    if (!MayWriteDefaults(MPCDetaisPath(), detaisFileKnown_))
        return;
    Detais.SaveToFile(MPCDetaisPath());
    detaisFileKnown_ = true;
}

void TReportForm1::SaveObjectsDefaults()
{
    ObjectsDefaultsToStringList();
    if (!MayWriteDefaults(ObjectsDefaultsPath, objectsFileKnown_))
        return;
    SaveLinesToFile(ObjectsDefaults, ObjectsDefaultsPath);
    // Reached only after a successful write, since SaveLinesToFile throws otherwise. From then on
    // the file holds this program's own settings and may be written again.
    objectsFileKnown_ = true;
}

void TReportForm1::FormDestroy()
{
    // Each of the two saves has its own check box and its own guard, so that trouble with the
    // details file does not stop the objects' defaults from being saved.
    if (CheckBox2->isChecked())
        kp::Guarded([this] { SaveDetaisDefaults(); });
    if (CheckBox3->isChecked())
        kp::Guarded([this] { SaveObjectsDefaults(); });
}

void TReportForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // PageControl1Change fills the list only when the page changes. A window shown again with the
    // objects page already in front would otherwise keep the entries of an older ReportList.
    if (PageControl1->currentWidget() == TabSheet3)
        kp::Guarded([this] { Button4Click(); });
}

void TReportForm1::PageControl1Change()
{
    const QWidget* page = PageControl1->currentWidget();
    const bool detais = page == TabSheetDetais || page == TabSheetDetaisText;
    const bool objects = page == TabSheet3 || page == TabSheetObjectsText;
    // Disabling a menu's own action greys the whole menu in the bar, so its entries need no
    // handling of their own.
    EditDetaisMenu->menuAction()->setEnabled(detais);
    for (QAction* a : DetaisDefaultsItems)
        a->setEnabled(detais);
    for (QAction* a : ObjectsDefaultsItems)
        a->setEnabled(objects);
    EditReportMenu->menuAction()->setEnabled(page == TabSheetReport);
    EditObjectsTextMenu->menuAction()->setEnabled(page == TabSheetObjectsText);
    if (page == TabSheet3)
        Button4Click();
}

void TReportForm1::Help2Click()
{
    kp::ShowMessage(HelpText);
}

// ---------------------------------------------------------------------------
// Objects page
// ---------------------------------------------------------------------------

bool TReportForm1::Button1Click()
{
    // Built on a copy, so that a field that is no number leaves the line as it was.
    OpticalFormat1 f;
    f.ClearLine();
    f.DigitsRA = RadioButton4->isChecked() ? 2 : 3;
    f.DigitsDEC = RadioButton6->isChecked() ? 1 : 2;
    // The last case, -1, stands for RadioButton13, "No mag".
    f.DigitsMAG = RadioButton8->isChecked() ? 0 : RadioButton9->isChecked() ? 1 : RadioButton10->isChecked() ? 2 : -1;
    f.ObjectKind = RadioButton2->isChecked()   ? OpticalFormat1::COMETS
                   : RadioButton3->isChecked() ? OpticalFormat1::NATURAL_SATELLITES
                                               : OpticalFormat1::MINOR_PLANETS;
    const bool numbered = RadioButton11->isChecked();
    if (numbered)
        f.SetNumber(Text(Edit1));
    else
        f.SetProvisionalDesignation(Text(Edit2));
    // Called for every kind: SetDiscovery, SetPlanet and SetOrbitType each act for one kind only,
    // so no test of the kind is needed here.
    f.SetDiscovery(CheckBox1->isChecked());
    f.SetNote1(Text(Edit3));
    f.SetNote2(Text(Edit4));
    f.SetYear(Text(Edit5));
    f.SetMonth(Text(Edit6));
    f.SetDay(kp::StrToFloat(Text(Edit7)));
    f.SetRA(kp::StrToFloat(Text(Edit8)));
    f.SetDec(kp::StrToFloat(Text(Edit9)));
    f.SetMagnitude(kp::StrToFloat(Text(Edit10)));
    // Comes after SetMagnitude, because a line without a magnitude carries no band either.
    f.SetBand(Text(Edit15));
    f.SetObservatoryCode(Text(Edit11));
    // An unnumbered satellite's designation names its planet itself.
    if (numbered)
        f.SetPlanet(Text(Edit16));
    // "C/2019 Y4" carries its orbit type itself.
    if (numbered || !OrbitTypeOfDesignation(Text(Edit2)))
        f.SetOrbitType(Text(Edit17));
    // Returning false leaves Edit12 with the line built before. Callers must therefore check the
    // result before they append what Edit12 holds.
    if (!f.Refusal.empty()) {
        kp::ShowMessage(f.Refusal);
        return false;
    }
    if (NamesNoObject(f.Line)) {
        kp::ShowMessage(NoObjectMessage);
        return false;
    }
    // Only the line and the choices it was built with are taken over. From here on
    // OpticalFormat.Line is the last line that was built without a refusal, and Button8Click cuts
    // its coordinates from it.
    OpticalFormat.ObjectKind = f.ObjectKind;
    OpticalFormat.DigitsRA = f.DigitsRA;
    OpticalFormat.DigitsDEC = f.DigitsDEC;
    OpticalFormat.DigitsMAG = f.DigitsMAG;
    OpticalFormat.Line = f.Line;
    SetText(Edit12, OpticalFormat.Line);
    SetText(Edit13, OpticalFormat.RulerUnits);
    SetText(Edit14, OpticalFormat.RulerTens);
    return true;
}

void TReportForm1::Button3Click()
{
    if (!Button1Click())
        return;
    kp::TStringList objects = LinesOf(RichEditObjects);
    // The text is replaced only when the line was new. Pressing the button twice for the same
    // observation adds it once and rebuilds the report once.
    if (AppendObservationLine(objects, Text(Edit12)))
        SetLines(RichEditObjects, objects);
}

// Fills the list box and entryRows_ together, so that entry i of the one always belongs to entry i
// of the other. Null rows are left out of both, so an entry's index may differ from the row's
// place in ReportList: from {a, null, b}, entry 1 is b.
void TReportForm1::Button4Click()
{
    ListBox1->clear();
    entryRows_.clear();
    if (!ReportList)
        return;
    for (const auto& row : *ReportList) {
        if (!row)
            continue;
        // After the loop this is the last row listed, so Button8Click describes that one until an
        // entry is clicked.
        CurrentReport = row;
        entryRows_.push_back(row);
        ListBox1->addItem(ToQ(row->ImageFile + "  " + row->ObjectName));
    }
}

std::shared_ptr<TAStarOutputReport> TReportForm1::Live(const std::weak_ptr<TAStarOutputReport>& weak) const
{
    // Two tests are needed: the row may be gone altogether, or it may still be held somewhere
    // although it was taken out of ReportList. The shared pointer returned keeps the row alive
    // while the caller works with it.
    std::shared_ptr<TAStarOutputReport> row = weak.lock();
    if (!row || !ReportList || std::find(ReportList->begin(), ReportList->end(), row) == ReportList->end())
        return nullptr;
    return row;
}

std::shared_ptr<TAStarOutputReport> TReportForm1::RowOfEntry(int index) const
{
    // The index is checked against entryRows_, not against the list box, since that is the vector
    // it is about to read.
    if (index < 0 || index >= static_cast<int>(entryRows_.size()))
        return nullptr;
    return Live(entryRows_[static_cast<size_t>(index)]);
}

// The indices come out in ascending order. ListBox1Click takes the first as the topmost entry, and
// both clear commands walk the result backwards.
std::vector<int> TReportForm1::SelectedEntries() const
{
    std::vector<int> rows;
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

// Copies a measured row into the edits, from which Button1Click then builds the line. The radio
// button set at the end decides whether the number or the designation is used, so with clearOther
// false an old text in the other field does no harm to the line.
void TReportForm1::TakeRow(const TAStarOutputReport& row, bool clearOther)
{
    // Six decimals of a degree are 0.00024 s of right ascension and 0.0036 arc seconds of
    // declination, finer than the last places of the line, 0.001 s and 0.01 arc seconds.
    SetText(Edit8, Fixed(row.RA, 6));
    SetText(Edit9, Fixed(row.Dec, 6));
    SetText(Edit5, kp::IntToStr(row.Year));
    SetText(Edit6, kp::IntToStr(row.Month));
    // Nine decimals of a day are less than 0.0001 s, enough for the milliseconds that Edit7Change
    // shows beside the field as soon as this text is set.
    SetText(Edit7, Fixed(row.Day, 9));
    SetText(Edit10, Fixed(row.MagCalc, 6));
    if (NameIsNumber(row.ObjectName)) {
        SetText(Edit1, row.ObjectName);
        if (clearOther)
            Edit2->clear();
        RadioButton11->setChecked(true);
    } else {
        SetText(Edit2, row.ObjectName);
        if (clearOther)
            Edit1->clear();
        RadioButton12->setChecked(true);
    }
}

void TReportForm1::ListBox1Click()
{
    const std::vector<int> selected = SelectedEntries();
    if (!selected.empty()) {
        // With several entries selected only the topmost is shown. An entry whose row has left
        // ReportList gives null, and the edits then keep their texts.
        if (std::shared_ptr<TAStarOutputReport> row = RowOfEntry(selected.front())) {
            CurrentReport = row;
            TakeRow(*row, true);
        }
    }
    Button1Click();
}

void TReportForm1::ListBox1DblClick()
{
    // Button3Click works from the edits and knows nothing of the list, so the row has to be put
    // into them first.
    ListBox1Click();
    Button3Click();
}

// Gathers the new lines in a local list and writes the text page once at the end, because each
// SetLines on it rebuilds the whole report. A row that is gone or whose line is refused is
// skipped, and the loop goes on with the next.
void TReportForm1::AddEntries(const std::vector<int>& entries)
{
    kp::TStringList objects = LinesOf(RichEditObjects);
    bool added = false;
    auto flush = [&] {
        if (added)
            SetLines(RichEditObjects, objects);
    };
    try {
        for (int i : entries) {
            std::shared_ptr<TAStarOutputReport> row = RowOfEntry(i);
            if (!row)
                continue;
            CurrentReport = row;
            TakeRow(*row, false);
            if (!Button1Click())
                continue;
            // The append has to stand on the left: with added first, the short circuit of || would
            // skip every append after the first success.
            added = AppendObservationLine(objects, Text(Edit12)) || added;
        }
    } catch (...) {
        // An edit that holds no number ends the loop by an exception. The lines added up to then
        // are still written before the error goes on to the caller.
        flush();
        throw;
    }
    flush();
}

void TReportForm1::Button5Click()
{
    WaitCursor wait;
    // Takes every entry by its index, selected or not, and lets AddEntries leave out rows that no
    // longer exist.
    std::vector<int> all(static_cast<size_t>(ListBox1->count()));
    for (int i = 0; i < ListBox1->count(); ++i)
        all[static_cast<size_t>(i)] = i;
    AddEntries(all);
}

void TReportForm1::Addtothereport1Click()
{
    AddEntries(SelectedEntries());
}

void TReportForm1::Clear2Click()
{
    const std::vector<int> selected = SelectedEntries();
    // From the last to the first: removing entry 1 would move entry 3 to place 2 and spoil the
    // remaining indices. ReportList is not touched, so the next Button4Click lists these rows
    // again.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        // takeItem only takes the item out of the list box and leaves its ownership to the caller,
        // hence the delete.
        delete ListBox1->takeItem(*it);
        entryRows_.erase(entryRows_.begin() + *it);
    }
}

void TReportForm1::Clearselectedtotaly1Click()
{
    const std::vector<int> selected = SelectedEntries();
    bool deleted = false;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        if (std::shared_ptr<TAStarOutputReport> row = RowOfEntry(*it)) {
            // RowOfEntry has just found this row in ReportList, so find cannot return end() here,
            // which erase must not be given.
            ReportList->erase(std::find(ReportList->begin(), ReportList->end(), row));
            deleted = true;
        }
        // The entry goes even when its row had already left ReportList; the list box and
        // entryRows_ shrink together to stay in step.
        delete ListBox1->takeItem(*it);
        entryRows_.erase(entryRows_.begin() + *it);
    }
    // Done whichever row was deleted, so Button8Click asks for a choice until another entry is
    // clicked or the list is filled again.
    if (deleted)
        CurrentReport.reset();
}

void TReportForm1::Button8Click()
{
    const std::shared_ptr<TAStarOutputReport> row = Live(CurrentReport);
    if (!row) {
        kp::ShowMessage(" No Object in the list box is chosen ");
        return;
    }
    // The time follows the text in Edit7, which may have been changed by hand, while the year,
    // month and day below come from the row itself.
    const std::string time = "Time  " + TimeOfDayText(kp::StrToFloat(Text(Edit7)));
    // The two cuts at its end are columns 33-44 and 45-56 counted from 0, that is substr(32, 12)
    // and substr(44, 12). They show the last line built, which may differ from the row's own
    // values.
    const std::string& line = OpticalFormat.Line;
    kp::ShowMessage(" Additional Informations to the chosen object:   \n Name: " + row->ObjectName +
                    " \n Object is form image, FileName: " + row->ImageFile + "\n x - pos (at pixel:) " +
                    Fixed(row->XP, 6) + "\n y - pos (at pixel:) " + Fixed(row->YP, 6) + "\n Mid exposure time " + time +
                    "\n Mid exposure time   Year" + kp::IntToStr(row->Year) + "   Month " + kp::IntToStr(row->Month) +
                    "   Day " + Fixed(row->Day, 6) + "\n RA   : " + Fixed(row->RA, 6) +
                    "\n DEC  : " + Fixed(row->Dec, 6) + "\n Mag : " + Fixed(row->MagCalc, 4) +
                    "\n RA  :  " + line.substr(32, 12) + "\n DEC :  " + line.substr(44, 12) + "\n");
}

void TReportForm1::Edit7Change()
{
    // Shows the fraction of the day as a time: "26.5" gives "MidExTime 12:0:0.000".
    Label36->setText(ToQ("MidExTime " + TimeOfDayText(kp::StrToFloat(Text(Edit7)))));
}

void TReportForm1::Edit11Change()
{
    // Keeps the two code fields from answering each other. Typing in Edit11 sets CopyingToDetais
    // and fills Edit1COD, whose handler runs at once, sees the flag and returns. Without it the
    // text would be set back into the field being typed in, and QLineEdit::setText moves the
    // cursor to the end.
    if (CopyingToObjects)
        return;
    CopyingToDetais = true;
    Edit1COD->setText(Edit11->text());
    CopyingToDetais = false;
}

void TReportForm1::Edit1CODChange()
{
    if (CopyingToDetais)
        return;
    CopyingToObjects = true;
    Edit11->setText(Edit1COD->text());
    CopyingToObjects = false;
}

void TReportForm1::ApplyObjectKind(int kind)
{
    CheckBox1->setVisible(kind == 0);
    // The asterisk is switched off as well as hidden, so that it does not come back checked when
    // the kind returns to minor planet.
    if (kind != 0)
        CheckBox1->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Label23, Edit16, ComboBox4})
        w->setVisible(kind == 2);
    for (QWidget* w : std::initializer_list<QWidget*>{Label24, Edit17, ComboBox5})
        w->setVisible(kind == 1);
}

void TReportForm1::RadioButton1Click()
{
    ApplyObjectKind(0);
}
void TReportForm1::RadioButton2Click()
{
    ApplyObjectKind(1);
}
void TReportForm1::RadioButton3Click()
{
    ApplyObjectKind(2);
}

// ---------------------------------------------------------------------------
// Objects-page defaults
// ---------------------------------------------------------------------------

TObjectsPage TReportForm1::PageValues() const
{
    TObjectsPage p;
    p.ObservatoryCode = Text(Edit11);
    p.Note1 = Text(Edit3);
    p.Note2 = Text(Edit4);
    p.MagBand = Text(Edit15);
    p.ObjectKind = RadioButton2->isChecked() ? 1 : RadioButton3->isChecked() ? 2 : 0;
    p.DigitsRA = RadioButton4->isChecked() ? 2 : 3;
    p.DigitsDEC = RadioButton6->isChecked() ? 1 : 2;
    p.DigitsMAG = RadioButton8->isChecked() ? 0 : RadioButton9->isChecked() ? 1 : RadioButton10->isChecked() ? 2 : -1;
    p.SaveAtEnd = CheckBox3->isChecked();
    // The check box is on the details page but is saved with the objects' defaults, under
    // CreateACK.
    p.CreateACK = CheckBox4->isChecked();
    return p;
}

void TReportForm1::SetPageValues(const TObjectsPage& p)
{
    // Also reaches Edit1COD on the details page through Edit11Change.
    SetText(Edit11, p.ObservatoryCode);
    SetText(Edit3, p.Note1);
    SetText(Edit4, p.Note2);
    SetText(Edit15, p.MagBand);
    QRadioButton* kind[] = {RadioButton1, RadioButton2, RadioButton3};
    if (p.ObjectKind >= 0 && p.ObjectKind <= 2) {
        kind[p.ObjectKind]->setChecked(true);
        // Called directly because toggled is not sent when the button is already checked; the
        // visible fields then match the kind in either case.
        ApplyObjectKind(p.ObjectKind);
    }
    (p.DigitsRA == 2 ? RadioButton4 : RadioButton5)->setChecked(true);
    (p.DigitsDEC == 1 ? RadioButton6 : RadioButton7)->setChecked(true);
    // Whatever is not 0, 1 or 2 selects "No mag", the button that PageValues reads back as -1.
    QRadioButton* mag = p.DigitsMAG == 0   ? RadioButton8
                        : p.DigitsMAG == 1 ? RadioButton9
                        : p.DigitsMAG == 2 ? RadioButton10
                                           : RadioButton13;
    mag->setChecked(true);
    CheckBox3->setChecked(p.SaveAtEnd);
    CheckBox4->setChecked(p.CreateACK);
}

void TReportForm1::SetObjectsDefaultsList()
{
    ::SetObjectsDefaultsList(ObjectsDefaults);
}

void TReportForm1::ObjectsDefaultsFromStringList()
{
    // Starts from what the page shows now, because a choice missing from the list or not
    // recognised keeps the value it finds here.
    TObjectsPage page = PageValues();
    ::ObjectsDefaultsFromStringList(ObjectsDefaults, page);
    SetPageValues(page);
}

void TReportForm1::ObjectsDefaultsToStringList()
{
    ::ObjectsDefaultsToStringList(PageValues(), ObjectsDefaults);
}

void TReportForm1::ObjectsDefaultsSaveasdefault1Click()
{
    std::string path;
    if (!kp::dialogs().SaveDialog(SaveDialogObj, path))
        return;
    ObjectsDefaultsToStringList();
    SaveLinesToFile(ObjectsDefaults, path);
    // A copy saved elsewhere says nothing about the standard file. Only writing that very file
    // allows the save at the end of the program to replace it.
    if (kp::SameFile(path, ObjectsDefaultsPath))
        objectsFileKnown_ = true;
}

void TReportForm1::ObjectsDefaultsLoaddefatuts1Click()
{
    std::vector<std::string> files;
    if (!kp::dialogs().OpenDialog(OpenDialogObj, files) || files.empty())
        return;
    // Read into a local list first: if the file cannot be read, the exception leaves both
    // ObjectsDefaults and the page unchanged.
    kp::TStringList read;
    read.LoadFromFile(files.front());
    ObjectsDefaults = read;
    if (kp::SameFile(files.front(), ObjectsDefaultsPath))
        objectsFileKnown_ = true;
    ObjectsDefaultsFromStringList();
}

void TReportForm1::ObjectsDefaultsSettodefaults1Click()
{
    SetObjectsDefaultsList();
    // The built-in lines have no CreateACK, which reads as off, so this command also unchecks
    // CheckBox4 on the details page. Their observatory code XXX reaches the details page too.
    ObjectsDefaultsFromStringList();
}

// ---------------------------------------------------------------------------
// Details page and texts
// ---------------------------------------------------------------------------

kp::TStringList TReportForm1::LinesOf(const QPlainTextEdit* text)
{
    kp::TStringList lines;
    const std::string all = FromQ(text->toPlainText());
    // An empty page means no lines, not one empty line. Otherwise JoinReport would put a blank
    // line in front of the observations when there are no details.
    if (all.empty())
        return lines;
    size_t start = 0;
    for (;;) {
        const size_t end = all.find('\n', start);
        // Empty lines are kept: "a", a blank line and "b" give three entries, and a text that ends
        // in a line break gives an empty last one.
        lines.Add(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

void TReportForm1::SetLines(QPlainTextEdit* text, const kp::TStringList& lines)
{
    std::string all;
    for (int i = 0; i < lines.Count(); ++i) {
        // The break goes between lines and not after the last one. With one at the end LinesOf
        // would read an extra empty line, and the text would grow with each pass through the two
        // functions.
        if (i > 0)
            all += '\n';
        all += lines[i];
    }
    // Setting the text sends textChanged, so for RichEdit1 and RichEditObjects the report is
    // rebuilt before this call returns, unless Loading is set.
    text->setPlainText(ToQ(all));
}

void TReportForm1::EditFieldsToDetais()
{
    Detais.COD = Text(Edit1COD);
    Detais.CON1 = Text(Edit1CON1);
    Detais.CON2 = Text(Edit1CON2);
    Detais.OBS = Text(Edit1OBS);
    Detais.MEA = Text(Edit1MEA);
    Detais.TEL = Text(Edit1TEL);
    Detais.NET = Text(Edit1NET);
    Detais.ACK = Text(Edit1ACK);
    Detais.AC2 = Text(Edit1AC2);
    Detais.SaveAtEnd = CheckBox2->isChecked() ? "1" : "0";
}

void TReportForm1::DetaisToEditFields()
{
    SetText(Edit1COD, Detais.COD);
    SetText(Edit1CON1, Detais.CON1);
    SetText(Edit1CON2, Detais.CON2);
    SetText(Edit1OBS, Detais.OBS);
    SetText(Edit1MEA, Detais.MEA);
    SetText(Edit1TEL, Detais.TEL);
    SetText(Edit1NET, Detais.NET);
    SetText(Edit1ACK, Detais.ACK);
    SetText(Edit1AC2, Detais.AC2);
    CheckBox2->setChecked(Detais.SaveAtEnd == "1");
}

void TReportForm1::GetEditFieldsFromReport()
{
    // The edits are taken over first because a field without a line in the text keeps what Detais
    // holds. It thus keeps the text on the page.
    EditFieldsToDetais();
    ::GetEditFieldsFromReport(LinesOf(RichEdit1), Detais);
    DetaisToEditFields();
}

std::string TReportForm1::NewAcknowledge() const
{
    // Date and time follow the system's own format, so the wording differs from one computer to
    // another.
    const QLocale locale = QLocale::system();
    return "Created " + FromQ(locale.toString(QDate::currentDate(), QLocale::ShortFormat)) + " " +
           FromQ(locale.toString(QTime::currentTime(), QLocale::LongFormat));
}

// Carries the edits into Detais, from there into the header text and, through RichTextChange, into
// the report. The present lines of RichEdit1 are passed along so that lines typed by hand stay in
// their places.
void TReportForm1::UpdateReport1Click()
{
    EditFieldsToDetais();
    SetLines(RichEdit1, BuildDetaisText(Detais, LinesOf(RichEdit1)));
}

void TReportForm1::GetEditFieldsformReport1Click()
{
    Detais.Clear();
    // The edits must be emptied too, and not only Detais: GetEditFieldsFromReport starts by
    // copying the edits back, which would revive the old texts of fields that have no line.
    DetaisToEditFields();
    GetEditFieldsFromReport();
}

void TReportForm1::Clearall1Click()
{
    if (!AskYesNoCancel(" Clears all input fileds and the Report.\n Are you shure? "))
        return;
    // Empties the header text only. The observation lines stay, and the report is rebuilt from
    // them alone.
    RichEdit1->clear();
    Detais.Clear();
    DetaisToEditFields();
}

void TReportForm1::ClearReport1Click()
{
    if (AskYesNoCancel(" Clears the Report.\n Are you shure? "))
        RichEdit1->clear();
}

void TReportForm1::ClearEditFields1Click()
{
    if (!AskYesNoCancel(" Clears all input fileds .\n Are you shure? "))
        return;
    Detais.Clear();
    DetaisToEditFields();
}

void TReportForm1::Button7Click()
{
    SetText(Edit1ACK, NewAcknowledge());
    UpdateReport1Click();
}

void TReportForm1::Saveasdefault1Click()
{
    std::string path;
    if (!kp::dialogs().SaveDialog(SaveDialog2, path))
        return;
    // Taken over only after a path was chosen, so a cancelled dialog leaves Detais as it was.
    EditFieldsToDetais();
    Detais.SaveToFile(path);
    if (kp::SameFile(path, MPCDetaisPath()))
        detaisFileKnown_ = true;
}

void TReportForm1::LoadDetaisFile(const kp::FileDialogRequest& request)
{
    std::vector<std::string> files;
    if (!kp::dialogs().OpenDialog(request, files) || files.empty())
        return;
    // A file that cannot be read leaves by an exception here, before the edits or the header text
    // are changed.
    Detais.LoadFromFile(files.front());
    if (kp::SameFile(files.front(), MPCDetaisPath()))
        detaisFileKnown_ = true;
    DetaisToEditFields();
    UpdateReport1Click();
}

void TReportForm1::Loaddefaultfile1Click()
{
    LoadDetaisFile(OpenDialog2);
}
void TReportForm1::Loadexamplefile1Click()
{
    LoadDetaisFile(OpenDialog3);
}

bool TReportForm1::SaveReport()
{
    std::string path;
    if (!kp::dialogs().SaveDialog(SaveDialogD1, path))
        return false;
    if (!ConfirmOverwriteReport(path))
        return false;
    // Brings changes in the detail fields that were not yet carried over into the report. The
    // signal chain runs at once, so RichEditReport is up to date on the next line; text typed
    // directly into the report page is replaced by this.
    UpdateReport1Click();
    SaveReportFile(LinesOf(RichEditReport), path);
    // Reached only when the write succeeded, so the name shown is that of a file that was really
    // written.
    SetText(Edit4FileName, path);
    return true;
}

void TReportForm1::Save1Click()
{
    SaveReport();
}

void TReportForm1::Load1Click()
{
    if (AskYesNoCancel(" Save Report ? "))
        SaveReport();
    // Asked before anything is loaded, because the detail fields are about to be replaced by those
    // of the new report.
    if (AskYesNoCancel(" Save Settings ? ")) {
        SaveDetaisDefaults();
        SaveObjectsDefaults();
    }
    std::vector<std::string> files;
    if (!kp::dialogs().OpenDialog(OpenDialog1, files) || files.empty())
        return;
    // Read first: a file that cannot be read leaves the report as it was.
    kp::TStringList report;
    report.LoadFromFile(files.front());

    // Stops RichTextChange while the three texts are emptied and filled one after the other.
    // Otherwise clearing RichEdit1 would already rebuild the report from half of its parts.
    Loading = true;
    // Resets the flag on every way out, an exception included. If it stayed set, later changes
    // would no longer reach the report.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{Loading};
    RichEditReport->clear();
    RichEdit1->clear();
    RichEditObjects->clear();
    // Emptied along with the edits, so that a field without a line in the new report does not keep
    // the text of the previous one.
    Detais.Clear();
    DetaisToEditFields();
    // Shows the file as it was read. The two parts filled in below join to the same lines, so the
    // report needs no rebuilding afterwards.
    SetLines(RichEditReport, report);
    SetText(Edit4FileName, files.front());
    kp::TStringList detais, objects;
    SortReportLines(report, detais, objects);
    SetLines(RichEdit1, detais);
    SetLines(RichEditObjects, objects);
    GetEditFieldsFromReport();
}

void TReportForm1::print1Click()
{
    QPrinter printer;
    printer.setDocName(Edit4FileName->text());
    // False means that no target was chosen, and nothing is printed.
    if (!kp::ChoosePrintTarget(printer, "report.pdf", MPCReportsFolder()))
        return;
    RichEditReport->document()->print(&printer);
}

void TReportForm1::RichTextChange()
{
    if (Loading)
        return;
    // Replaces the whole report with the details followed by the objects. RichEditReport has no
    // textChanged connection of its own, so this does not call itself again.
    SetLines(RichEditReport, JoinReport(LinesOf(RichEdit1), LinesOf(RichEditObjects)));
}

void TReportForm1::CopyReport1Click()
{
    // copy() takes only the selection, so the whole text is selected first; it stays marked
    // afterwards.
    RichEditReport->selectAll();
    RichEditReport->copy();
}
