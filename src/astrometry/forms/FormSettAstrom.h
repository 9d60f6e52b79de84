// The astrometry settings form: edits the settings record of one image window
// at a time through the working values of its TSettAstromModel, checks every
// number while it is typed, and keeps the drives of the Guide, GSC and USNO
// discs and the folders of Guide and Quarnel. No OK or Cancel: every accepted
// change goes at once into the working values, the settings list and the
// attached record. Files in set/ are written when the form is destroyed at
// the end of the program; set/settast.ini keeps every line that no change
// of the session touched.
#pragma once
#include "astrometry/SettAstromVar.h"
#include "platform/Dialogs.h"
#include "platform/EditConfirm.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

class TFormSettAstrom : public QWidget {
    Q_OBJECT
public:
    // quarnelPath: the program's QuarnelPath, kept equal to the Quarnel
    // folder field; may be null.
    explicit TFormSettAstrom(std::string* quarnelPath, QWidget* parent = nullptr);
    ~TFormSettAstrom() override;

    // --- Components ---
    QCheckBox* CheckBox1; // Use Plate Constants
    QCheckBox* CheckBox2; // Use never Plate Constants
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QCheckBox* CheckBox3; // Use GSC_ACT
    QComboBox* ComboBox1; // method
    QLineEdit* Edit8;
    QLineEdit* Edit9;
    QCheckBox* CheckBox4; // Read Tycho
    QCheckBox* CheckBox5; // ReadGSC
    QLineEdit* Edit14;
    QLineEdit* Edit15;
    QComboBox* ComboBox2; // photometry
    QCheckBox* CheckBox7; // mid exposure by RA
    QLineEdit* Edit10;    // folder of Guide
    QPushButton* Button1;
    QLineEdit* Edit16; // folder of Quarnel's lastfile.ini
    QPushButton* ButtonQuarnel;
    QTabWidget* PageControl1;
    QListWidget* ListBox2; // Guide-CD drives
    QLineEdit* Edit13;
    QPushButton *Button59, *Button20, *Button21, *Button22, *Button23;
    QListWidget* ListBox3; // GSC folders
    QLineEdit* Edit11;
    QPushButton *Button60, *Button2, *Button3, *Button4, *Button5;
    QListWidget* ListBox1; // USNO drives
    QLineEdit* Edit12;
    QPushButton *Button61, *Button7, *Button8, *Button9, *Button10;

    // --- Fields ---
    TSettAstromModel Model; // working values, settings list, attached records
    int SettingsGuard = 0;
    std::unique_ptr<EditConfirm> Confirm;

    // --- Operations on the working values, list and record ---
    void SetStringListToDefault() { Model.SetStringListToDefault(); }
    void SetVariablesToDefault() { Model.SetVariablesToDefault(); }
    void SetImageLinesToDefault() { Model.SetImageLinesToDefault(); }
    void VariablesToStringList() { Model.VariablesToStringList(); }
    void StringListToVariables() { Model.StringListToVariables(); }
    void LoadStringList() { Model.LoadStringList(); }
    void SaveStringList() { Model.SaveStringList(); }
    void LoadStringList(const std::string& fileName) { Model.LoadStringList(fileName); }
    void SaveStringList(const std::string& fileName) { Model.SaveStringList(fileName); }
    void SetSettAstromVar(TSettAstromVar* record) { Model.SetSettAstromVar(record); }
    void GetVariablesFromSettAstromVar() { Model.GetVariablesFromSettAstromVar(); }
    void SetVariablesInSettAstromVar() { Model.SetVariablesInSettAstromVar(); }

    void SetVariablesInControls();
    void GetVariablesFromControls();
    // The caption after a record was attached for an image window.
    void SetImageCaption(const std::string& windowCaption);

    // What other commands read.
    std::vector<std::string> GuideDrives() const;
    std::vector<std::string> GscFolders() const;
    std::vector<std::string> UsnoDrives() const;
    std::string GuideFolder() const;

    // --- Handlers ---
    void FormCreate();
    // Writes the files in set/; runs once (the destructor runs it otherwise).
    void FormDestroy();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox4Click();
    void CheckBox5Click();
    void CheckBox7Click();
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();
    void Edit5Change();
    void Edit6Change();
    void Edit7Change();
    void Edit8Change();
    void Edit9Change();
    void Edit14Change();
    void Edit15Change();
    void ComboBox1Click();
    void ComboBox2Click();
    void Edit16Change();
    void Button1Click();
    void ButtonQuarnelClick();
    void Button59Click();
    void Button20Click();
    void Button21Click();
    void Button22Click();
    void Button23Click();
    void Button60Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button61Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();

private:
    struct Field;
    static const Field Fields[11];
    // The check of one field: 1 accepted (value parsed into the working
    // values when take is set), 0 refused.
    int CheckField(const Field& field, bool take);
    void EditChange(int index);
    void TychoGscColours();
    void BuildControls();

    std::string* quarnelPath_;
    bool destroyed_ = false;
};

// A new image window's record: a copy of the record the form has attached,
// or the record defaults filled from set/settast.ini (image lines 0 to
// 1000000000); either way it becomes the attached record. Returns the record
// attached before it.
TSettAstromVar* AttachNewImageSettings(TFormSettAstrom& form, TSettAstromVar& record);
// A window that fails to open lets go of its record while it is still the
// attached one: the record attached before (none included) is attached again
// and the form shows its values.
void WithdrawImageSettings(TFormSettAstrom& form, const TSettAstromVar& record, TSettAstromVar* before);
// An image window closes: unless the program is closing, the form lets go
// of its record when that is the one attached last.
void ReleaseImageSettings(TFormSettAstrom& form, const TSettAstromVar& record, int programClosing);
