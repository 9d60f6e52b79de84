// The report window: the measured objects of the frame's report list become
// 80-column observation lines on the "Objects" page, the header details are
// kept on the "Detais" page, and the report is the two texts joined.
//
// Rows of the report list are shared; the window keeps only weak references
// and finds a row in the list again before it uses it, so a row that a new
// solution replaced or that was deleted is never read.
#pragma once
#include "astrometry/ReportRows.h"
#include "platform/Dialogs.h"
#include "platform/StringList.h"
#include "report/MPCDetais.h"
#include "report/Objects.h"

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
struct TObjectsPage;

// Where a row's object name goes: true for the number field (a name that is
// a whole number above 0), false for the designation field. A name that
// starts with a digit but is no whole number ("1998 SF36") is a designation.
bool NameIsNumber(const std::string& name);
// "H:M:S.sss" of the fraction of a day, H and M without leading zeros.
std::string TimeOfDayText(long double day);

class TReportForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TReportForm1(QWidget* parent = nullptr);
    ~TReportForm1() override;

    // --- Fields ---
    MPCDetais Detais;
    kp::TStringList ObjectsDefaults;
    std::string ObjectsDefaultsPath;
    TReportList* ReportList = nullptr; // the frame's, not owned
    std::weak_ptr<TAStarOutputReport> CurrentReport;
    bool CopyingToObjects = false;
    bool CopyingToDetais = false;
    bool Loading = false;
    OpticalFormat1 OpticalFormat;

    // --- Components ---
    QTabWidget* PageControl1;
    QWidget* TabSheetReport;
    QWidget* TabSheetDetais;
    QWidget* TabSheet3; // "Objects"
    QWidget* TabSheetDetaisText;
    QWidget* TabSheetObjectsText;
    QLineEdit* Edit4FileName;

    // Objects page
    QLineEdit* Edit11;
    QRadioButton* RadioButton11;
    QRadioButton* RadioButton12;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QCheckBox* CheckBox1;
    QLineEdit* Edit3;
    QComboBox* ComboBox2;
    QLineEdit* Edit4;
    QComboBox* ComboBox1;
    QLineEdit* Edit15;
    QComboBox* ComboBox3;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QLabel* Label36;
    QLineEdit* Edit8;
    QLineEdit* Edit9;
    QLineEdit* Edit10;
    QLabel* Label23;
    QLineEdit* Edit16;
    QComboBox* ComboBox4;
    QLabel* Label24;
    QLineEdit* Edit17;
    QComboBox* ComboBox5;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QRadioButton* RadioButton5;
    QRadioButton* RadioButton6;
    QRadioButton* RadioButton7;
    QRadioButton* RadioButton8;
    QRadioButton* RadioButton9;
    QRadioButton* RadioButton10;
    QRadioButton* RadioButton13;
    QLineEdit* Edit12;
    QLineEdit* Edit13;
    QLineEdit* Edit14;
    QPushButton* Button1;
    QPushButton* Button3;
    QPushButton* Button8;
    QListWidget* ListBox1;
    QMenu* PopupMenu1;
    QPushButton* Button4;
    QPushButton* Button5;
    QCheckBox* CheckBox3;

    // Details page
    QLineEdit* Edit1COD;
    QLineEdit* Edit1CON1;
    QLineEdit* Edit1CON2;
    QLineEdit* Edit1OBS;
    QLineEdit* Edit1MEA;
    QLineEdit* Edit1TEL;
    QLineEdit* Edit1NET;
    QLineEdit* Edit1ACK;
    QLineEdit* Edit1AC2;
    QLineEdit* Edit1Line;
    QLineEdit* Edit2Line;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox4;
    QPushButton* Button2Detais;
    QPushButton* Button2;
    QPushButton* Button6;
    QPushButton* Button7;

    // Texts
    QPlainTextEdit* RichEdit1;       // details text
    QPlainTextEdit* RichEditObjects; // objects text
    QPlainTextEdit* RichEditReport;  // report text

    // Menus
    QMenu* FileMenu;
    QMenu* EditDetaisMenu;
    QMenu* EditReportMenu;
    QAction* CopyReport1;
    QMenu* EditObjectsTextMenu;
    QMenu* HelpMenu;
    QAction* DetaisDefaultsItems[3];
    QAction* ObjectsDefaultsItems[3];

    // Dialogs
    kp::FileDialogRequest OpenDialog1, SaveDialogD1, OpenDialog2, OpenDialog3, SaveDialog2, OpenDialogObj,
        SaveDialogObj;

    // --- Start and end ---
    void FormCreate();
    // At the end of the program: the defaults files the user asked for.
    void FormDestroy();

    // --- Objects page ---
    bool Button1Click(); // View String; false when the line names no object (refused)
    void Button3Click(); // Add to the Report
    void Button4Click(); // View List
    void ListBox1Click();
    void ListBox1DblClick();
    void Button5Click();
    void Addtothereport1Click();
    void Clear2Click();
    void Clearselectedtotaly1Click();
    void Button8Click(); // Info to the Object
    void Edit7Change();
    void Edit11Change();
    void Edit1CODChange();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void PageControl1Change();
    void Help2Click();

    // --- Objects-page defaults ---
    void SetObjectsDefaultsList();
    void ObjectsDefaultsFromStringList();
    void ObjectsDefaultsToStringList();
    void ObjectsDefaultsSaveasdefault1Click();
    void ObjectsDefaultsLoaddefatuts1Click();
    void ObjectsDefaultsSettodefaults1Click();

    // --- Details page and texts ---
    void EditFieldsToDetais();
    void DetaisToEditFields();
    void GetEditFieldsFromReport();
    std::string NewAcknowledge() const;
    void UpdateReport1Click();
    void GetEditFieldsformReport1Click();
    void Clearall1Click();
    void ClearReport1Click();
    void ClearEditFields1Click();
    void Button7Click();
    void Saveasdefault1Click();
    void Loaddefaultfile1Click();
    void Loadexamplefile1Click();
    void Save1Click();
    void Load1Click();
    void print1Click();
    void RichTextChange();
    void CopyReport1Click();

    // The lines of a text and back.
    static kp::TStringList LinesOf(const QPlainTextEdit* text);
    static void SetLines(QPlainTextEdit* text, const kp::TStringList& lines);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildObjectsPage();
    void BuildDetaisPage();
    QPlainTextEdit* BuildTextPage(QWidget* page, const char* name, const char* label);
    void BuildMenus();
    void EditMenuItems(QMenu* menu, QPlainTextEdit* text, const char* const names[7]);
    // The row an entry or CurrentReport stands for, when it is still in the list.
    std::shared_ptr<TAStarOutputReport> Live(const std::weak_ptr<TAStarOutputReport>& row) const;
    std::shared_ptr<TAStarOutputReport> RowOfEntry(int index) const;
    // Takes the row into the page; clearOther empties the other name field.
    void TakeRow(const TAStarOutputReport& row, bool clearOther);
    // Adds the line of each entry to the objects text, the report text rebuilt once.
    void AddEntries(const std::vector<int>& entries);
    std::vector<int> SelectedEntries() const;
    void ApplyObjectKind(int kind);
    TObjectsPage PageValues() const;
    void SetPageValues(const TObjectsPage& page);
    void LoadDetaisFile(const kp::FileDialogRequest& request);
    // Saves the report; false when nothing was written.
    bool SaveReport();
    // Whether one of the two defaults files may be written: not when a file
    // stands there that the window never read nor wrote (known false); then a
    // message names it.
    bool MayWriteDefaults(const std::string& path, bool known) const;
    // The details to MPC_Defaults/MPCDetais.ini, the objects page to
    // ObjectsDefaultsPath, each when MayWriteDefaults lets it.
    void SaveDetaisDefaults();
    void SaveObjectsDefaults();

    std::vector<std::weak_ptr<TAStarOutputReport>> entryRows_;
    // MPCDetais.ini and RepObDe.ini hold what the window read or wrote, or
    // were not there at the start.
    bool detaisFileKnown_ = false;
    bool objectsFileKnown_ = false;
};
