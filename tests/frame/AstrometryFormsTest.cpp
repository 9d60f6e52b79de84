// The astrometry results window and the astrometry settings form, alone and
// as the frame and its image windows use them.
#include "FrameTestSupport.h"

#include "astrometry/Foto.h"
#include "astrometry/forms/FormAstrometrie.h"
#include "astrometry/forms/FormSettAstrom.h"
#include "frame/FormBildausschnitt.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"
#include "platform/qt/LineEditControl.h"
#include "platform/qt/PrintTarget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds a path in a folder of its own below the program folder and creates that folder on each
// call, so the caller can write at once. Nothing deletes the files at the end, so a test that
// wants proof of a new file must remove the old one first.
std::string Temp(const std::string& name)
{
    const std::string dir = kp::ProgramFile("astroforms");
    kp::ForceDirectories(dir);
    return dir + "/" + name;
}

// Reads the raw bytes, so that line ends and a closing zero byte take part in the comparison.
// EXPECT_TRUE is needed because the ASSERT macros return without a value and would not compile
// here; after a failed read the caller goes on with what b holds.
std::string Bytes(const std::string& path)
{
    std::string b;
    EXPECT_TRUE(kp::ReadWholeFile(path, b)) << path;
    return b;
}

TEST(FormAstrometrie, SaveLoadClearAndResize)
{
    ft::EnsureApplication();
    kp::ScopedScriptedDialogs dialogs;
    TFormAstrometrie form;
    EXPECT_EQ(form.windowTitle(), "Astrometrie");
    // The list is far wider than the window and keeps this width; the resizing below must change
    // its height alone.
    EXPECT_EQ(form.ListBox1->width(), 1600);
    EXPECT_TRUE(QFontInfo(form.ListBox1->font()).fixedPitch());

    TFoto foto;
    foto.Results.Add(" a= 0.000150000");
    // \xB0 is the Latin-1 degree sign. The space after it also ends the hex escape, which would go
    // on taking any hex digits that followed.
    foto.Results.Add("            Name;   \xB0 ");
    foto.Results.Add("    ");
    // The last argument decides about showing: with false the list and the title are filled while
    // the window stays hidden.
    ShowAstrometryResults(form, foto, "/data/m1.fit", false);
    EXPECT_EQ(form.windowTitle(), "Astrometrie , File :/data/m1.fit");
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(form.ListBox1->count(), 3);

    // Saved with CR LF and the degree sign as one byte; an existing file is replaced.
    const std::string file = Temp("listing.txt");
    // The old text has 63 bytes and the listing 47, so a save that overwrote the start without
    // cutting the file would leave 16 stray bytes.
    kp::WriteWholeFile(file, "old text that is longer than the listing itself, by far, surely");
    // A file dialog takes its answer from this queue, so the answer has to be pushed before the
    // action is triggered. An empty entry stands for Cancel.
    dialogs.fileAnswers.push_back({file});
    form.SaveasTextFile1->trigger();
    EXPECT_EQ(Bytes(file), " a= 0.000150000\r\n            Name;   \xB0 \r\n    \r\n");

    form.ClearListBox11->trigger();
    EXPECT_EQ(form.ListBox1->count(), 0);
    dialogs.fileAnswers.push_back({file});
    form.LoadfromFile1->trigger();
    // The way back gives three lines again: the CR LF after the last one does not become a fourth,
    // empty line, and the line of four blanks keeps its blanks.
    EXPECT_EQ(form.Lines(), foto.Results.Lines());

    // A file that cannot be read: the error box, the list as it was.
    dialogs.fileAnswers.push_back({Temp("missing.txt")});
    form.LoadfromFile1->trigger();
    // The messages are counted from the start of the test, so a total of one also shows that the
    // save and the load before it were silent.
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(form.ListBox1->count(), 3);
    // Cancel does nothing.
    dialogs.fileAnswers.push_back({});
    form.SaveasTextFile1->trigger();

    form.ClearListBox11->trigger();
    const std::string empty = Temp("empty.txt");
    dialogs.fileAnswers.push_back({empty});
    form.SaveasTextFile1->trigger();
    // An empty list gives a file of no bytes, without even a line end.
    EXPECT_EQ(Bytes(empty), "");

    // Qt holds back the resize event of a hidden widget until it is shown, so the window has to be
    // visible before the list can follow its size.
    form.show();
    form.resize(638, 130);
    ft::ProcessEvents();
    // The list takes the height of the form less 80, but here that would be 130 - 80 = 50, and 60
    // is expected instead. At 450 the difference of 370 applies.
    EXPECT_EQ(form.ListBox1->height(), 60);
    form.resize(638, 450);
    ft::ProcessEvents();
    EXPECT_EQ(form.ListBox1->height(), form.height() - 80);
    EXPECT_EQ(form.ListBox1->width(), 1600);

    // Hidden first, so that being visible afterwards must come from the last argument, now true.
    form.hide();
    ShowAstrometryResults(form, foto, "/data/m2.fit", true);
    EXPECT_TRUE(form.isVisible());
    form.close();
    EXPECT_FALSE(form.isVisible());
}

TEST(FormAstrometrie, PrintsInTheListingsFixedFont)
{
    ft::EnsureApplication();
    kp::ScopedScriptedDialogs dialogs;
    TFormAstrometrie form;
    form.SetLines({"* GSC 1 ;   10.00 ;", "  Obj   ;  100.00 ;"});
    // With a file name set, the listing is printed into that file without a dialog, which is why
    // the count of dialog calls further down is still one.
    form.PrintFileName = kp::PathToQ(Temp("listing.pdf"));
    std::filesystem::remove(kp::PathFromQ(form.PrintFileName));
    form.Print1->trigger();
    EXPECT_TRUE(dialogs.Messages().empty());
    // The size shows that a file was written by this run; the text is checked through RichEdit1,
    // which gets the lines joined by line feeds.
    EXPECT_GT(kp::FileSize(kp::PathFromQ(form.PrintFileName)), 100);
    EXPECT_EQ(form.RichEdit1->toPlainText(), "* GSC 1 ;   10.00 ;\n  Obj   ;  100.00 ;");
    EXPECT_TRUE(QFontInfo(form.RichEdit1->document()->defaultFont()).fixedPitch());

    // No printer on the system: the listing goes to a PDF file the user names.
    form.PrintFileName.clear();
    // The printer query is a replaceable function shared by the program, so the present one is
    // kept here for the last line to put back.
    const auto had = kp::HasDefaultPrinter;
    kp::HasDefaultPrinter = [] { return false; };
    const std::string pdf = Temp("noprinter.pdf");
    std::filesystem::remove(pdf);
    // The first print takes the file name, the second the empty answer, which cancels it.
    dialogs.fileAnswers = {{pdf}, {}};
    form.Print1->trigger();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, kp::DialogCall::Save);
    EXPECT_EQ(dialogs.calls[0].caption, "No printer: print to a PDF file");
    EXPECT_GT(kp::FileSize(pdf), 100);
    // Without this the file of the first print would still be there, and the check after the
    // cancelled one could not hold.
    std::filesystem::remove(pdf);
    form.Print1->trigger(); // cancelled: nothing is printed
    EXPECT_FALSE(kp::FileExists(pdf));
    kp::HasDefaultPrinter = had;
}

// A settings form on a fresh program folder, its set/ files removed first.
struct SettingsFixture {
    // The order of the members matters. The scripted dialogs must stand before the form is built,
    // as its constructor may already show a message. The form is given a pointer to quarnel and
    // writes its files at its end; members are destroyed in reverse order, so the form goes while
    // quarnel and the dialogs still exist.
    kp::ScopedScriptedDialogs dialogs;
    std::string quarnel;
    std::unique_ptr<TFormSettAstrom> form;
    // keepFiles chooses which start is played: false removes the files for a first start, true
    // leaves those an earlier fixture wrote, for the next start.
    SettingsFixture(bool keepFiles = false)
    {
        ft::EnsureApplication();
        if (!keepFiles)
            for (const char* f : {"set/settast.ini", "set/driveguidelist.ini", "set/drivegsclist.ini",
                                  "set/driveUSNOList.ini", "set/settpathguide.ini", "set/settpathlastfilequarnel.ini"})
                std::filesystem::remove(kp::ProgramFile(f));
        // The constructor reads the files, so the removal has to be done by now. A file that is
        // not there is no error for remove.
        form = std::make_unique<TFormSettAstrom>(&quarnel);
    }
    void Type(QLineEdit* e, const char* text) { e->setText(text); }
    static uint32_t Color(const QLineEdit* e) { return TLineEditControl::ColorOf(e); }
};

TEST(FormSettAstrom, FirstStartUsesTheDefaultList)
{
    SettingsFixture f;
    // The form was built in the fixture, so its message is there before the form is used.
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{" Can not open " + kp::ProgramFile("set/settast.ini") +
                                                             " - using defaults for Settings "});
    TFormSettAstrom& s = *f.form;
    EXPECT_EQ(s.windowTitle(), "Settings Astrometrie");
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(s.Edit1->text(), "9.00");
    EXPECT_EQ(s.Edit2->text(), "16.00");
    EXPECT_EQ(s.Edit3->text(), "0.40");
    EXPECT_EQ(s.Edit4->text(), "64000");
    EXPECT_EQ(s.Edit5->text(), "11");
    EXPECT_EQ(s.Edit6->text(), "0"); // not the list's 510
    EXPECT_EQ(s.Edit7->text(), "1000000000");
    EXPECT_EQ(s.Edit8->text(), "1");
    EXPECT_EQ(s.Edit9->text(), "10000");
    EXPECT_EQ(s.ComboBox1->currentIndex(), -1); // method 0 has no item
    EXPECT_EQ(s.ComboBox2->currentText(), "Square Aperture");
    EXPECT_TRUE(s.CheckBox3->isChecked());
    EXPECT_FALSE(s.CheckBox4->isChecked());
    // No record is attached until one is handed to the form, as the next test does.
    EXPECT_EQ(s.Model.Attached, nullptr);
}

TEST(FormSettAstrom, FieldChecksGoIntoWorkingValuesListAndRecord)
{
    SettingsFixture f;
    TFormSettAstrom& s = *f.form;
    TSettAstromVar record;
    // Fills the record from the settings and attaches it to the form; from then on accepted edits
    // reach it.
    AttachNewImageSettings(s, record);
    ASSERT_EQ(s.Model.Attached, &record);
    EXPECT_EQ(record.MinMagGSC, 9);
    EXPECT_EQ(record.BoxSizeCentroid, 11);

    struct Case {
        QLineEdit* edit;
        const char* text;
        uint32_t color;
    } cases[] = {
        {s.Edit1, "24", EditConfirm::clRed},      {s.Edit1, "16", EditConfirm::clYellow},
        {s.Edit8, "0", EditConfirm::clRed},       {s.Edit8, "12", EditConfirm::clYellow},
        {s.Edit9, "2", EditConfirm::clRed},       {s.Edit9, "3", EditConfirm::clYellow},
        {s.Edit4, "65000", EditConfirm::clWhite}, {s.Edit5, "abc", EditConfirm::clRed},
    };
    // A yellow value is still taken, a red one is not. In the first three fields the refused value
    // comes before the accepted one, so the record ends at 16, 12 and 3; abc is the one text for
    // its field and leaves BoxSizeCentroid at 11.
    for (const Case& c : cases) {
        f.Type(c.edit, c.text);
        EXPECT_EQ(f.Color(c.edit), c.color) << c.edit->objectName().toStdString() << " " << c.text;
    }
    EXPECT_EQ(s.Model.Working.MinMagGSC, 16);
    EXPECT_EQ(record.MinMagGSC, 16);
    EXPECT_EQ(record.KindOfFit, 12);
    EXPECT_EQ(record.MaxNumberRefStars, 3);
    EXPECT_EQ(record.MaxPixelValue, 65000);
    EXPECT_EQ(record.BoxSizeCentroid, 11);
    // The list holds the values as text: the magnitude 16 becomes 16.00, while a whole-number
    // setting has no decimals.
    EXPECT_EQ(s.Model.List.Values("MinMagGSC"), "16.00");
    EXPECT_EQ(s.Model.List.Values("MaxPixelValue"), "65000");

    // The method combo through its tables; the photometry combo by index.
    s.ComboBox1->setCurrentIndex(1);
    // Qt emits activated for a choice by the user and not for a change of index from code, so the
    // signal is sent by hand.
    emit s.ComboBox1->activated(1);
    EXPECT_EQ(record.AlgorithmToMesure, 11);
    EXPECT_EQ(s.Model.List.Values("AlgorithmToMesure"), "11");
    s.ComboBox2->setCurrentIndex(0);
    emit s.ComboBox2->activated(0);
    EXPECT_EQ(record.MesureMag, 0);

    // Tycho and GSC both off: both yellow; one on: both white.
    s.CheckBox5->setChecked(false);
    // CheckBox4 is off by default, so switching CheckBox5 off leaves neither catalogue chosen.
    EXPECT_EQ(s.CheckBox4->palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_EQ(s.CheckBox5->palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_EQ(record.ReadGSC, 0);
    s.CheckBox4->setChecked(true);
    EXPECT_EQ(s.CheckBox5->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(record.ReadTycho, 1);
    s.CheckBox1->setChecked(true);
    EXPECT_EQ(record.UsePlateConstants, 1);

    // Filling the controls writes nothing into the record.
    const TSettAstromVar before = record;
    s.Model.Working.MinMagGSC = 5;
    s.Model.Working.AlgorithmToMesure = 0;
    s.SetVariablesInControls();
    EXPECT_EQ(s.Edit1->text(), "5.00");
    EXPECT_EQ(s.ComboBox1->currentIndex(), -1);
    EXPECT_EQ(record.MinMagGSC, before.MinMagGSC);
    // Only the first-start messages: of the form and of the window's load.
    const std::vector<std::string> messages = f.dialogs.Messages();
    EXPECT_EQ(messages.size(), 2u);
    for (const std::string& m : messages)
        EXPECT_NE(m.find("using defaults for Settings"), std::string::npos) << m;
}

TEST(FormSettAstrom, SearchesAndListButtons)
{
    SettingsFixture f;
    TFormSettAstrom& s = *f.form;
    // Searches on the GSC page add the folder and the root of a GSC disc.
    for (const char* file :
         {"K:\\Gsc\\N0000\\0001.gsc", "K:\\GSC\\N0000\\0001.gsc", "D:\\data\\1.gsc", "/media/cd/GSC/N0000/0001.GSC"})
        f.dialogs.fileAnswers.push_back({file});
    for (int i = 0; i < 4; ++i)
        s.Button60->click();
    EXPECT_EQ(s.GscFolders(),
              (std::vector<std::string>{"K:\\Gsc\\N0000\\", "K:\\Gsc\\", "K:\\GSC\\N0000\\", "k:\\gsc\\", "D:\\data\\",
                                        "/media/cd/GSC/N0000/", "/media/cd/GSC/"}));
    f.dialogs.fileAnswers.push_back({"K:\\ZONE0000.ACC"});
    s.Button61->click();
    f.dialogs.fileAnswers.push_back({"/media/usno1/zone0000.acc"});
    s.Button61->click();
    // A path with a drive letter is cut down to the letter, one without it to its folder with the
    // closing slash.
    EXPECT_EQ(s.UsnoDrives(), (std::vector<std::string>{"K", "/media/usno1/"}));
    f.dialogs.fileAnswers.push_back({});
    s.Button59->click(); // cancelled: nothing
    EXPECT_TRUE(s.GuideDrives().empty());
    f.dialogs.fileAnswers.push_back({"/opt/guide/slew.dat"});
    s.Button1->click();
    EXPECT_EQ(s.GuideFolder(), "/opt/guide/");
    f.dialogs.fileAnswers.push_back({"/home/obs/quarnel/set/lastfile.ini"});
    s.ButtonQuarnel->click();
    // The form writes through the pointer it got when it was built, so the caller's string changes
    // at once; the file name is cut off.
    EXPECT_EQ(f.quarnel, "/home/obs/quarnel/set/");

    // add (empty and repeated texts too), up, down, del on the Guide page.
    for (const char* t : {"E:\\", "F:\\", "", "F:\\"}) {
        s.Edit13->setText(t);
        s.Button20->click();
    }
    s.ListBox2->setCurrentRow(1);
    s.Button22->click(); // up
    EXPECT_EQ(s.GuideDrives(), (std::vector<std::string>{"F:\\", "E:\\", "", "F:\\"}));
    s.Button22->click(); // already first
    s.Button23->click(); // down
    s.Button23->click();
    EXPECT_EQ(s.GuideDrives(), (std::vector<std::string>{"E:\\", "", "F:\\", "F:\\"}));
    s.ListBox2->setCurrentRow(1);
    s.Button21->click(); // del
    EXPECT_EQ(s.GuideDrives(), (std::vector<std::string>{"E:\\", "F:\\", "F:\\"}));
}

TEST(FormSettAstrom, FilesAtTheEndAndAtTheNextStart)
{
    {
        // The end of this block destroys the form, which writes the files; they can be read after
        // the closing brace and not before.
        SettingsFixture f;
        f.form->Edit13->setText("G:\\");
        f.form->Button20->click();
        f.form->Edit11->setText("/data/gsc/");
        f.form->Button2->click();
        f.form->Edit10->setText("/opt/a-long-folder-of-guide/");
        f.form->Edit16->setText("/q/");
        // Set past Edit1 on purpose: the 9.50 found in the file shows that the working values are
        // saved, not the text of the field.
        f.form->Model.Working.MinMagGSC = 9.5L;
    }
    EXPECT_EQ(Bytes(kp::ProgramFile("set/driveguidelist.ini")), "G:\\\r\n");
    // The path is stored with a closing zero byte. It is added as a character, because a zero
    // inside a literal would end the string there.
    EXPECT_EQ(Bytes(kp::ProgramFile("set/settpathguide.ini")), std::string("/opt/a-long-folder-of-guide/") + '\0');
    EXPECT_FALSE(kp::FileExists(kp::ProgramFile("set/driveUSNOList.ini"))); // empty lists write nothing
    kp::TStringList saved;
    saved.LoadFromFile(kp::ProgramFile("set/settast.ini"));
    EXPECT_EQ(saved.Values("MinMagGSC"), "9.50");
    EXPECT_EQ(saved[0], "valid=123456");

    {
        // The files of the first block are kept, so this start finds its settings and shows no
        // message.
        SettingsFixture f(true);
        EXPECT_TRUE(f.dialogs.Messages().empty());
        EXPECT_EQ(f.form->Edit1->text(), "9.50");
        EXPECT_EQ(f.form->GuideDrives(), std::vector<std::string>{"G:\\"});
        EXPECT_EQ(f.form->GscFolders(), std::vector<std::string>{"/data/gsc/"});
        EXPECT_EQ(f.quarnel, "/q/");
        // A shorter folder and an emptied list.
        f.form->Edit10->setText("/g/");
        f.form->ListBox2->setCurrentRow(0);
        f.form->Button21->click();
    }
    // The emptied list wrote nothing, so the file still holds the entry of the first session, and
    // the next start brings it back.
    EXPECT_EQ(Bytes(kp::ProgramFile("set/driveguidelist.ini")), "G:\\\r\n");
    SettingsFixture f(true);
    // The new folder is shorter than the one stored before; no rest of the longer text may come
    // back with it.
    EXPECT_EQ(f.form->GuideFolder(), "/g/");
    EXPECT_EQ(f.form->GuideDrives(), std::vector<std::string>{"G:\\"});
}

TEST(AstrometryForms, FrameCreatesThemAndImageWindowsShareTheirSettings)
{
    ft::FrameFixture fx;
    TOstraneForm& frame = *fx.frame;
    ASSERT_NE(frame.FormAstrometrie, nullptr);
    ASSERT_NE(frame.FormSettAstrom, nullptr);
    EXPECT_FALSE(frame.FormAstrometrie->isVisible());
    EXPECT_FALSE(frame.FormSettAstrom->isVisible());
    TFormSettAstrom& s = *frame.FormSettAstrom;

    const std::string a = Temp("a.st7"), b = Temp("b.st7");
    ft::WriteSbig(a, 40, 30, [](int x, int y) { return static_cast<uint16_t>(100 + x + y); });
    ft::WriteSbig(b, 40, 30, [](int x, int y) { return static_cast<uint16_t>(200 + x + y); });
    fx.Open({a});
    ASSERT_EQ(fx.Windows().size(), 1u);
    TFormBildausschnitt& w1 = *fx.Windows()[0];
    ASSERT_TRUE(w1.SettAstromVar);
    // Opening an image attaches the record of its window, so the form now edits this image's
    // settings.
    EXPECT_EQ(s.Model.Attached, w1.SettAstromVar.get());
    EXPECT_EQ(s.windowTitle(), "Settings Astrometrie, image : " + w1.windowTitle());
    EXPECT_EQ(w1.SettAstromVar->MinMagGSC, 9); // from the default file
    s.Edit1->setText("12.5");
    EXPECT_EQ(w1.SettAstromVar->MinMagGSC, 12.5L);

    // A second window copies the attached record, valid included.
    w1.SettAstromVar->valid = 123456;
    fx.Open({b});
    ASSERT_EQ(fx.Windows().size(), 2u);
    TFormBildausschnitt& w2 = *fx.Windows()[1];
    EXPECT_EQ(s.Model.Attached, w2.SettAstromVar.get());
    // 12.5 was typed for the first window and the default is 9, so this value can come from the
    // attached record alone.
    EXPECT_EQ(w2.SettAstromVar->MinMagGSC, 12.5L);
    EXPECT_EQ(s.windowTitle(), "Settings Astrometrie, image : " + w2.windowTitle());

    // Closing the window attached first keeps the form's record; closing the
    // one attached last lets it go.
    w1.close();
    // The events are run before the check, so that what the closing sets off has taken place.
    ft::ProcessEvents();
    EXPECT_EQ(s.Model.Attached, w2.SettAstromVar.get());
    w2.close();
    ft::ProcessEvents();
    EXPECT_EQ(s.Model.Attached, nullptr);
    EXPECT_EQ(s.Model.AttachedLast, nullptr);
}

} // namespace

namespace {

// A bad key, the marker among them: one message names the file and the key,
// every other key keeps its value, and the end of the session writes only
// the marker, where it is missing.
TEST(AstrometryForms, OneBadSettingTakesItsDefaultAndTheFileKeepsTheRest)
{
    // The keys that are good in each case. A case puts its marker and MinMagGSC before them, so it
    // differs from the others in those two lines alone.
    const std::string rest = "MaxMagGSC=15.5\r\nMaxPosError=0.6\r\n"
                             "MaxPixelValue=60000\r\nNeverUsePlateConstants=0\r\nBoxSizeCentroid=13\r\n"
                             "UseGSC_ACT=1\r\nAlgorithmToMesure=1\r\nKindOfFit=2\r\nMaxNumberRefStars=12000\r\n"
                             "ReadTycho=0\r\nReadGSC=1\r\nSqAperture=9\r\nSqApertureAnnulus=5\r\nMesureMag=1\r\n"
                             "FirstLineImage=510\r\nLastLineImage=900000\r\nMidExByRa=0\r\n";
    const std::string path = kp::ProgramFile("set/settast.ini");
    struct Case {
        const char* name;
        std::string settings;
        std::string message;
        std::string atExit;
    } const cases[] = {
        {"a magnitude that is no number", "valid=123456\r\nMinMagGSC=abc\r\n" + rest,
         "MinMagGSC=abc in " + path + " is not a number; the default 9.00 is used",
         "valid=123456\r\nMinMagGSC=abc\r\n" + rest},
        {"no marker", "MinMagGSC=9.0\r\n" + rest, "valid is missing in " + path + "; the default 123456 is used",
         "MinMagGSC=9.0\r\n" + rest + "valid=123456\r\n"},
        {"a wrong marker", "valid=1\r\nMinMagGSC=9.0\r\n" + rest,
         "valid=1 in " + path + " is not 123456; the default 123456 is used", "valid=1\r\nMinMagGSC=9.0\r\n" + rest},
    };
    for (const Case& c : cases) {
        // Adds the name of the case to a failure message, since the checks are the same for each
        // case.
        SCOPED_TRACE(c.name);
        {
            // The frame starts on the settings of the case. The inner block ends the session, so
            // that the file can be compared as the exit leaves it.
            ft::FrameFixture fx({}, 610, false, c.settings);
            const std::string a = Temp("bad-setting.st7");
            ft::WriteSbig(a, 40, 30, [](int x, int y) { return static_cast<uint16_t>(100 + x + y); });
            fx.Open({a});
            ASSERT_EQ(fx.Windows().size(), 1u);
            const TSettAstromVar& r = *fx.Windows()[0]->SettAstromVar;
            TFormSettAstrom& s = *fx.frame->FormSettAstrom;

            // Other messages of the frame do not count here. Form and window both use the file,
            // yet the bad key may be reported once and not twice.
            std::vector<std::string> mine;
            for (const std::string& m : fx.dialogs.Messages())
                if (m.find("settast.ini") != std::string::npos || m.find("TFormSettAstrom") != std::string::npos)
                    mine.push_back(m);
            EXPECT_EQ(mine, std::vector<std::string>{c.message});
            // The window and the form work on the same values: the file's.
            EXPECT_EQ(r.MinMagGSC, 9);
            EXPECT_EQ(r.MaxMagGSC, 15.5L);
            // Compared as long double: where that type is wider than double, a value that had
            // passed through a double would differ from 0.6L.
            EXPECT_EQ(r.MaxPosError, 0.6L);
            EXPECT_EQ(r.MaxPixelValue, 60000);
            EXPECT_EQ(r.BoxSizeCentroid, 13);
            EXPECT_EQ(r.KindOfFit, 2);
            EXPECT_EQ(r.MaxNumberRefStars, 12000);
            EXPECT_EQ(r.MesureMag, 1);
            // The file says 510, but the record starts at 0, just as Edit6 shows 0 on a first
            // start.
            EXPECT_EQ(r.FirstLineImage, 0);
            EXPECT_EQ(s.Edit1->text(), "9.00");
            EXPECT_EQ(s.Edit2->text(), "15.50");
            EXPECT_EQ(s.Edit8->text(), "2");
            EXPECT_EQ(s.Edit9->text(), "12000");
        }
        // Nothing changed in the session: the file is as the user wrote it.
        EXPECT_EQ(Bytes(path), c.atExit);
    }
}

} // namespace
