/*
 * Drives the observation report form the way a user would, by setting its fields and calling its
 * click handlers, and checks the 80-column lines, texts and files that come out. Defaults files
 * are read when the form is constructed and written back when it closes, so they have to be in the
 * program folder before a form exists. Measured rows reach the form through a pointer to a list;
 * choosing an entry fills the fields, the fields build a line, and added lines go to the objects
 * text and from there into the report. Messages and file choices go through scripted dialogs,
 * whose record is reset before a step whose messages are counted.
 */
#include "FrameTestSupport.h"

#include "frame/FormBildausschnitt.h"
#include "platform/Paths.h"
#include "report/MPCDetais.h"
#include "report/forms/ReportForm1.h"
#include "support/ReportSample.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

std::string T(const QLineEdit* e)
{
    return e->text().toStdString();
}

// CON1 and CON2 are separate keys here but both become CON lines in the report. The code B12
// differs from the XXX in the other file, so a test can tell which file a field was filled from.
const char* const DetaisFile = "COD=B12\r\nCON1=A. Observer, Somewhere\r\nCON2=[obs@example.org]\r\nOBS=A. Observer\r\n"
                               "MEA=B. Measurer\r\nTEL=0.3-m reflector + CCD\r\nNET=GSC-1.1\r\nACK=first night\r\n"
                               "AC2=other@example.org\r\nSaveAtEnd=1\r\n";

const char* const ObjectsFile = "ObservatoryCode=XXX\r\nNote1= \r\nNote2=C\r\nMagBand=R\r\nCreateACK=0\r\n";

// The defaults files in the program folder while a test runs, removed after.
struct DefaultsFiles {
    // One fixed folder that the form looks in by itself, so two of these objects must not live at
    // the same time: the first to go would remove the other's files.
    std::string folder = kp::ProgramFile("MPC_Defaults/");
    explicit DefaultsFiles(const std::string& objects = ObjectsFile, const std::string& detais = DetaisFile)
    {
        std::filesystem::create_directories(folder);
        // An empty text stands for a file that does not exist, which is how the tests ask for a
        // missing defaults file.
        if (!objects.empty())
            kt::WriteFile(folder + "RepObDe.ini", objects);
        if (!detais.empty())
            kt::WriteFile(folder + "MPCDetais.ini", detais);
    }
    // Removes the whole folder, including what a form wrote into it at its close. Read such files
    // back while this object is still alive.
    ~DefaultsFiles() { std::filesystem::remove_all(folder); }
};

// Files that cannot be read while a form starts: mode 0, and as root an
// unprivileged effective user, whom mode 0 refuses.
class UnreadableWhileStarting {
public:
    explicit UnreadableWhileStarting(std::vector<std::string> paths) : paths_(std::move(paths))
    {
        // The modes are changed before the user is, because afterwards the process would no longer
        // have the right to change files that belong to root.
        for (const std::string& p : paths_)
            std::filesystem::permissions(p, std::filesystem::perms::none);
        if (::geteuid() == 0) {
            // Only the effective user changes. The real user stays root, which is what allows
            // Restore to switch back.
            EXPECT_EQ(::seteuid(65534), 0);
            root_ = true;
        }
    }
    // Can be called early and runs once more from the destructor. Root is taken back first, since
    // the modes of root's files can be changed only then; once that has worked, root_ is false and
    // the second call merely sets the same modes again. The files must still exist at both calls.
    void Restore()
    {
        if (root_ && ::seteuid(0) == 0)
            root_ = false;
        for (const std::string& p : paths_)
            std::filesystem::permissions(p, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    ~UnreadableWhileStarting() { Restore(); }

private:
    std::vector<std::string> paths_;
    bool root_ = false;
};

// A base class is constructed before the members of the class derived from it, so the application
// exists before the form, a widget, is created.
struct AppFirst {
    AppFirst() { ft::EnsureApplication(); }
};

// A form that has started with both defaults files in place. The order of the members matters: the
// dialogs come first to catch messages from the start, then the files, then the form that reads
// them.
struct ReportFixture : AppFirst {
    kp::ScopedScriptedDialogs dialogs;
    DefaultsFiles files;
    TReportForm1 form;
    TReportList list;

    // Adds a measured row to the list only; the form shows it after the next ShowList. Angles are
    // in degrees, and day 3.25 is 6 o'clock on the 3rd. The row is returned so that a test can
    // change single values, such as the magnitude.
    std::shared_ptr<TAStarOutputReport> AddRow(const std::string& name, long double ra, long double dec)
    {
        auto row = std::make_shared<TAStarOutputReport>();
        row->ObjectName = name;
        row->ImageFile = "/data/n1.fit";
        row->RA = ra;
        row->Dec = dec;
        row->XP = 100.25;
        row->YP = 2000.5;
        row->Year = 2001;
        row->Month = 2;
        row->Day = 3.25;
        row->MagCalc = 17.42;
        list.push_back(row);
        return row;
    }
    void ShowList()
    {
        form.ReportList = &list;
        form.Button4Click();
    }
    // Only marks the entries. The fields are filled by ListBox1Click, which a test calls itself
    // afterwards.
    void Select(std::initializer_list<int> rows)
    {
        form.ListBox1->clearSelection();
        for (int r : rows)
            form.ListBox1->item(r)->setSelected(true);
    }
    std::vector<std::string> Objects() const { return TReportForm1::LinesOf(form.RichEditObjects).Lines(); }
};

TEST(ReportForm, StartTakesBothDefaultsFilesAndTheDetaisCodeWins)
{
    ReportFixture f;
    EXPECT_TRUE(f.dialogs.Messages().empty());
    EXPECT_EQ(T(f.form.Edit1COD), "B12");
    EXPECT_EQ(T(f.form.Edit11), "B12"); // the details' code, read after RepObDe.ini's
    EXPECT_EQ(T(f.form.Edit1ACK), "first night");
    EXPECT_FALSE(f.form.CheckBox4->isChecked());
    const std::vector<std::string> detais = TReportForm1::LinesOf(f.form.RichEdit1).Lines();
    ASSERT_GE(detais.size(), 3u);
    EXPECT_EQ(detais[0], "COD B12");
    EXPECT_EQ(detais[1], "CON A. Observer, Somewhere");
    EXPECT_EQ(detais[2], "CON [obs@example.org]");
    // No object line has been added yet, so the report consists of the details alone.
    EXPECT_EQ(TReportForm1::LinesOf(f.form.RichEditReport).Lines(), detais);
    EXPECT_EQ(f.form.PageControl1->tabText(f.form.PageControl1->currentIndex()).toStdString(), "Objects Text");

    // Typing in either code field mirrors into the other.
    f.form.Edit11->setText("J95");
    EXPECT_EQ(T(f.form.Edit1COD), "J95");
}

TEST(ReportForm, StartWithANewAcknowledgementAndWithMissingFiles)
{
    ft::EnsureApplication();
    {
        kp::ScopedScriptedDialogs dialogs;
        DefaultsFiles files("CreateACK=1\r\n");
        TReportForm1 form;
        // The other file holds "first night", so a text that begins with "Created " proves that
        // CreateACK=1 replaced it. The size check makes sure that something follows those 8
        // characters.
        EXPECT_EQ(T(form.Edit1ACK).rfind("Created ", 0), 0u);
        EXPECT_GT(T(form.Edit1ACK).size(), 12u);
        EXPECT_TRUE(dialogs.Messages().empty());
    }
    {
        // No RepObDe.ini: one error, the objects page keeps its first texts,
        // and the details are read all the same, so the close keeps them.
        kp::ScopedScriptedDialogs dialogs;
        DefaultsFiles files("", DetaisFile);
        {
            TReportForm1 form;
            EXPECT_EQ(dialogs.Messages().size(), 1u);
            EXPECT_EQ(T(form.Edit1COD), "B12");
            EXPECT_EQ(T(form.Edit1CON1), "A. Observer, Somewhere");
            EXPECT_EQ(T(form.Edit11), "B12");
            EXPECT_EQ(T(form.Edit3), " ");
            EXPECT_EQ(form.OpenDialog1.initialDir, kp::ProgramFile("MPC_Reports/"));
            // The save at the close depends on this box. Were it off, FormDestroy would write
            // nothing and the checks on the file below would pass without proving anything.
            ASSERT_TRUE(form.CheckBox2->isChecked());
            form.FormDestroy();
        }
        MPCDetais written;
        written.LoadFromFile(files.folder + "MPCDetais.ini");
        EXPECT_EQ(written.COD, "B12");
        EXPECT_EQ(written.CON1, "A. Observer, Somewhere");
        EXPECT_EQ(written.OBS, "A. Observer");
    }
    {
        // Defaults files that cannot be read are left as they are, at the close
        // and when "Load Report" saves the settings, each with a message.
        kp::ScopedScriptedDialogs dialogs;
        DefaultsFiles files;
        const std::string detais = files.folder + "MPCDetais.ini", objects = files.folder + "RepObDe.ini";
        {
            UnreadableWhileStarting unreadable({detais, objects});
            TReportForm1 form;
            // The files can be read and written again before any save is tried. What keeps them
            // unchanged below is therefore the form's memory of the failed read, not the file
            // mode.
            unreadable.Restore();
            EXPECT_EQ(dialogs.Messages().size(), 2u);
            EXPECT_EQ(T(form.Edit1COD), "XXX");
            ASSERT_TRUE(form.CheckBox2->isChecked() && form.CheckBox3->isChecked());
            const std::vector<std::string> leftAlone = {
                " " + detais + " could not be read at the start and is left as it is ",
                " " + objects + " could not be read at the start and is left as it is "};
            dialogs.Reset();
            // No to saving the report, Yes to saving the settings. The Yes is what leads to the
            // two messages about files left alone.
            dialogs.boxAnswers = {kp::mrNo, kp::mrYes};
            dialogs.fileAnswers.push_back({}); // no report chosen
            form.Load1Click();
            EXPECT_EQ(dialogs.Messages(),
                      (std::vector<std::string>{" Save Report ? ", " Save Settings ? ", leftAlone[0], leftAlone[1]}));
            dialogs.Reset();
            form.FormDestroy();
            EXPECT_EQ(dialogs.Messages(), leftAlone);
        }
        EXPECT_EQ(kt::ReadFile(detais), DetaisFile);
        EXPECT_EQ(kt::ReadFile(objects), ObjectsFile);
    }
    {
        // No MPCDetais.ini: the details written at the end hold no edit's name.
        kp::ScopedScriptedDialogs dialogs;
        DefaultsFiles files(ObjectsFile, "");
        {
            TReportForm1 form;
            EXPECT_EQ(dialogs.Messages().size(), 1u);
            form.FormDestroy();
        }
        MPCDetais written;
        written.LoadFromFile(files.folder + "MPCDetais.ini");
        EXPECT_EQ(written.COD, "XXX");
        // An edit whose text was never set may show its own name. Those names must not end up in
        // the file as if they were observer data.
        for (const std::string* field : {&written.CON1, &written.CON2, &written.OBS, &written.MEA, &written.TEL,
                                         &written.NET, &written.ACK, &written.AC2})
            EXPECT_EQ(*field, "");
    }
}

TEST(ReportForm, ViewStringOfTheFirstFields)
{
    ReportFixture f;
    f.form.Edit11->setText("500");
    f.form.Button1Click();
    // The columns follow each other without separators. The day 26.123456 ends in column 32 and
    // the right ascension 18 20 29.630 starts in column 33, which is why the text reads
    // 26.12345618.
    EXPECT_EQ(T(f.form.Edit12), "00500         C2000 03 26.12345618 20 29.630+45 07 24.44         16.30R      500");
    EXPECT_EQ(T(f.form.Edit13), f.form.OpticalFormat.RulerUnits);
    EXPECT_EQ(T(f.form.Edit14), f.form.OpticalFormat.RulerTens);
}

TEST(ReportForm, ViewStringWithABadNumberRaisesAndKeepsTheLine)
{
    ReportFixture f;
    f.form.Button1Click();
    const std::string before = T(f.form.Edit12);
    f.form.Edit9->setText("4x");
    // The number is converted before the new line is stored, so a failed conversion leaves both
    // the shown line and the formatter's own line as they were.
    EXPECT_ANY_THROW(f.form.Button1Click());
    EXPECT_EQ(T(f.form.Edit12), before);
    EXPECT_EQ(f.form.OpticalFormat.Line, before);
}

// RadioButton1, 2 and 3 choose minor planet, comet and satellite; RadioButton11 and 12 choose
// whether the number in Edit1 or the designation in Edit2 counts. The field not chosen is ignored:
// "abc" is still in Edit1 when the second case reports a missing object.
TEST(ReportForm, ALineThatNamesNoObjectIsRefused)
{
    ReportFixture f;
    f.form.Button1Click();
    const std::string before = T(f.form.Edit12);
    const std::string objects = f.form.RichEditObjects->toPlainText().toStdString();
    // Each refused with its message, the line as it was and nothing added.
    struct Case {
        const char* name;
        QRadioButton* kind;
        bool numbered;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"no number", f.form.RadioButton1, true, "abc",
         " Number \"abc\" has no place in columns 1 - 5 of a minor planet line: the line is not built "},
        {"no designation", f.form.RadioButton1, false, "  ", NoObjectMessage},
        {"a name, no designation", f.form.RadioButton1, false, "433 Eros",
         " Designation \"433 Eros\" has no place in columns 6 - 12 of a minor planet line: the line is not built "},
        {"comet without designation", f.form.RadioButton2, false, "", NoObjectMessage},
        {"satellite number too large", f.form.RadioButton3, true, "1000",
         " Number \"1000\" has no place in columns 2 - 4 of a natural satellite line: the line is not built "},
    };
    for (const Case& c : cases) {
        c.kind->setChecked(true);
        (c.numbered ? f.form.RadioButton11 : f.form.RadioButton12)->setChecked(true);
        (c.numbered ? f.form.Edit1 : f.form.Edit2)->setText(c.typed);
        f.dialogs.Reset();
        EXPECT_FALSE(f.form.Button1Click()) << c.name;
        f.form.Button3Click();
        // Two equal messages, one from Button1Click and one from Button3Click, which builds the
        // line again before adding it and stops at the same refusal.
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>(2, c.message)) << c.name;
        EXPECT_EQ(T(f.form.Edit12), before) << c.name;
        EXPECT_EQ(f.form.RichEditObjects->toPlainText().toStdString(), objects) << c.name;
    }

    // Designations typed unpacked are packed into the line; a comet's own
    // orbit type wins over the orbit-type field.
    f.form.RadioButton1->setChecked(true);
    f.form.RadioButton12->setChecked(true);
    f.form.Edit2->setText("1998 SF36");
    EXPECT_TRUE(f.form.Button1Click());
    // In J98S36F the J stands for the century 19, then come the year 98, the half-month S, the
    // cycle count 36 and the second letter F.
    EXPECT_EQ(T(f.form.Edit12).substr(0, 12), "     J98S36F");
    f.form.Edit2->setText("2019 AB620");
    EXPECT_TRUE(f.form.Button1Click());
    // Two characters can hold cycle counts up to 619, as z9. From 620 on the extended form is
    // used: an underscore, J for year 19, the half-month A and four digits, where B in cycle 620
    // is number 1.
    EXPECT_EQ(T(f.form.Edit12).substr(0, 12), "     _JA0001");
    f.form.RadioButton2->setChecked(true);
    f.form.Edit17->setText("P");
    f.form.Edit2->setText("C/2019 Y4");
    EXPECT_TRUE(f.form.Button1Click());
    // The orbit type goes into column 5 and the packed designation into columns 6 - 12. Edit17
    // still says P, but the C typed in front of the designation is used.
    EXPECT_EQ(T(f.form.Edit12).substr(0, 12), "    CK19Y040");
    f.form.RadioButton3->setChecked(true);
    f.form.Edit2->setText("S/2000 J 11");
    EXPECT_TRUE(f.form.Button1Click());
    EXPECT_EQ(T(f.form.Edit12).substr(0, 12), "    SK00J110");
    EXPECT_EQ(T(f.form.Edit12).size(), 80u);
}

TEST(ReportForm, KindsAndDesignations)
{
    ReportFixture f;
    // Comet: orbit type shown, asterisk hidden and cleared.
    f.form.CheckBox1->setChecked(true);
    f.form.RadioButton2->setChecked(true);
    EXPECT_FALSE(f.form.CheckBox1->isChecked());
    // The form is not shown in this test, so isVisible would be false for any field. isHidden
    // tells whether the field itself was hidden.
    EXPECT_FALSE(f.form.Edit17->isHidden());
    EXPECT_TRUE(f.form.Edit16->isHidden());
    f.form.RadioButton12->setChecked(true);
    f.form.Edit2->setText("1998 A1");
    f.form.Button1Click();
    // The designation 1998 A1 carries no orbit type of its own, so column 5 is filled from the
    // orbit-type field.
    EXPECT_EQ(T(f.form.Edit12).substr(4, 1), "C");

    // A satellite known only by its designation gets no planet letter.
    f.form.RadioButton3->setChecked(true);
    EXPECT_FALSE(f.form.Edit16->isHidden());
    f.form.Edit2->setText("S/2000 J 11");
    f.form.Button1Click();
    EXPECT_EQ(T(f.form.Edit12)[0], ' ');
    f.form.RadioButton11->setChecked(true);
    f.form.Edit1->setText("13");
    f.form.Button1Click();
    // A numbered satellite is written as planet letter, three digits and S in columns 1 - 5, so 13
    // becomes J013S. Without a number, column 1 stays blank as checked above.
    EXPECT_EQ(T(f.form.Edit12).substr(0, 5), "J013S");

    // Choosing a combo entry copies its first character.
    f.form.ComboBox5->setCurrentIndex(1);
    EXPECT_EQ(T(f.form.Edit17), "P");
}

TEST(ReportForm, RowsGoToTheRightNameField)
{
    struct Case {
        const char* name;
        bool number;
    };
    // A name is a number only if it is one as a whole and is above zero. "433 Eros" begins with a
    // number but is not one, so it goes to the designation field.
    const Case cases[] = {{"1234", true},      {"K98S36F", false}, {"1998 SF36", false},
                          {"433 Eros", false}, {"0", false},       {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(NameIsNumber(c.name), c.number) << c.name;

    ReportFixture f;
    f.AddRow("1234", 275.0, 45.0);
    f.AddRow("1998 SF36", 10.0, -5.5);
    f.ShowList();
    ASSERT_EQ(f.form.ListBox1->count(), 2);
    EXPECT_EQ(f.form.ListBox1->item(0)->text().toStdString(), "/data/n1.fit  1234");

    f.Select({0});
    f.form.ListBox1Click();
    EXPECT_TRUE(f.form.RadioButton11->isChecked());
    EXPECT_EQ(T(f.form.Edit12).substr(0, 5), "01234");
    EXPECT_EQ(T(f.form.Edit8), "275.000000");
    EXPECT_EQ(T(f.form.Edit7), "3.250000000");
    // Filling one name field empties the other, so no name from an earlier row is left behind.
    EXPECT_EQ(T(f.form.Edit2), "");

    f.Select({1});
    f.form.ListBox1Click();
    EXPECT_TRUE(f.form.RadioButton12->isChecked());
    EXPECT_EQ(T(f.form.Edit12).substr(0, 12), "     J98S36F");
    EXPECT_EQ(T(f.form.Edit1), "");

    // A row measured without a photometric zero point has no magnitude:
    // columns 66-71 stay blank, the band too.
    f.AddRow("2000", 10.0, -5.5)->MagCalc = 99.9L;
    f.ShowList();
    f.Select({2});
    f.form.ListBox1Click();
    //                                    1         2         3         4         5         6         7         8
    //                           12345678901234567890123456789012345678901234567890123456789012345678901234567890
    EXPECT_EQ(T(f.form.Edit12), "02000         C2001 02 03.25000000 40 00.000-05 30 00.00                     B12");
}

TEST(ReportForm, AddingLinesOnceEachAndTheReportFollows)
{
    ReportFixture f;
    f.form.Button3Click();
    f.form.Button3Click();
    EXPECT_EQ(f.Objects().size(), 1u);
    // Another magnitude makes another line. Equality is judged on the whole text of the line, not
    // on the object's name.
    f.form.Edit10->setText("16.4");
    f.form.Button3Click();
    ASSERT_EQ(f.Objects().size(), 2u);
    const std::vector<std::string> report = TReportForm1::LinesOf(f.form.RichEditReport).Lines();
    EXPECT_EQ(report.back(), f.Objects()[1]);
    EXPECT_EQ(report.front(), "COD B12");

    // Adding all rows adds a line per row, in list order, skipping equal lines.
    f.AddRow("1234", 275.0, 45.0);
    f.AddRow("1234", 275.0, 45.0);
    f.AddRow("2000", 276.0, 46.0);
    f.ShowList();
    f.form.Button5Click();
    // Two lines were there already. The two equal rows for 1234 add one and the row for 2000 adds
    // another, which makes four.
    ASSERT_EQ(f.Objects().size(), 4u);
    EXPECT_EQ(f.Objects()[2].substr(0, 5), "01234");
    EXPECT_EQ(f.Objects()[3].substr(0, 5), "02000");
    EXPECT_EQ(TReportForm1::LinesOf(f.form.RichEditReport).Lines().back(), f.Objects()[3]);
}

TEST(ReportForm, ListEntriesFollowTheirOwnRows)
{
    ReportFixture f;
    f.form.Button8Click();
    EXPECT_EQ(f.dialogs.Messages().back(), " No Object in the list box is chosen ");
    f.ShowList(); // empty list: nothing chosen still
    EXPECT_EQ(f.form.ListBox1->count(), 0);

    f.AddRow("100", 1.0, 1.0);
    f.AddRow("200", 2.0, 2.0);
    f.AddRow("300", 3.0, -2.5);
    f.ShowList();

    // Removing an entry from the list only: the next entry keeps its own row.
    f.Select({0});
    f.form.Clear2Click();
    // Clear2Click takes the entry out of the list box only; the frame's list keeps its three rows.
    // Entries and rows then no longer have the same positions, so an entry must not find its row
    // by its index.
    EXPECT_EQ(f.list.size(), 3u);
    f.Select({0});
    f.form.ListBox1Click();
    EXPECT_EQ(T(f.form.Edit1), "200");

    // Info: the current row's values and the line's angle columns.
    f.Select({1});
    f.form.ListBox1Click();
    f.dialogs.Reset();
    f.form.Button8Click();
    const std::string info = f.dialogs.Messages().at(0);
    EXPECT_NE(info.find(" Name: 300 \n"), std::string::npos);
    EXPECT_NE(info.find("\n Mid exposure time Time  6:0:0.000\n"), std::string::npos);
    EXPECT_NE(info.find("\n DEC  : -2.500000\n"), std::string::npos);
    EXPECT_NE(info.find("\n DEC :  -02 30 00.00\n"), std::string::npos);

    // A row that a new solution replaced is not used any more.
    f.list[2] = std::make_shared<TAStarOutputReport>(*f.list[2]);
    f.dialogs.Reset();
    f.form.Button8Click();
    EXPECT_EQ(f.dialogs.Messages().back(), " No Object in the list box is chosen ");

    // Deleting rows for good shrinks the frame's list.
    f.ShowList();
    // ShowList has put all three rows back into the box, so entries 0 and 2 are the rows 100 and
    // 300, and 200 is left.
    f.Select({0, 2});
    f.form.Clearselectedtotaly1Click();
    ASSERT_EQ(f.list.size(), 1u);
    EXPECT_EQ(f.list[0]->ObjectName, "200");
    ASSERT_EQ(f.form.ListBox1->count(), 1);
    f.form.Button8Click();
    EXPECT_EQ(f.dialogs.Messages().back(), " No Object in the list box is chosen ");
}

TEST(ReportForm, TimeOfDayLabel)
{
    ReportFixture f;
    f.form.Edit7->setText("26.5");
    // Only the fraction of the day counts: 26.5 is noon, whatever the day number.
    EXPECT_EQ(f.form.Label36->text().toStdString(), "MidExTime 12:0:0.000");
    // Seconds that round up carry into the minute; the time stays within its day.
    EXPECT_EQ(TimeOfDayText(0.75L + 1.0L / 1440), "18:1:0.000");
    // This is about 0.00001 s before midnight. Rounding to milliseconds would give 24:0:0.000, so
    // the text is held at the last millisecond of the day.
    EXPECT_EQ(TimeOfDayText(3.9999999999L), "23:59:59.999");
    f.dialogs.Reset();
    // Setting the text is enough to run the conversion. Here the error ends up as a message, while
    // Button1Click lets it out as an exception.
    f.form.Edit7->setText("x"); // no number: the conversion error is shown
    EXPECT_EQ(f.dialogs.Messages().size(), 1u);
}

TEST(ReportForm, ObjectsDefaultsSaveLoadAndReset)
{
    ReportFixture f;
    kt::TempDir dir;
    const std::string path = dir.file("RepObDe.ini");
    f.form.RadioButton2->setChecked(true);
    f.form.Edit3->setText("");
    f.form.RadioButton13->setChecked(true);
    f.dialogs.fileAnswers.push_back({path});
    f.form.ObjectsDefaultsSaveasdefault1Click();
    // Edit3 is empty, so no Note1 line is written at all.
    EXPECT_EQ(kt::ReadFile(path), "ObservatoryCode=B12\r\nNote2=C\r\nMagBand=R\r\nObjectType=2\r\nDigitsRA=3\r\n"
                                  "DigitsDEC=2\r\nDigitsMAG=-1\r\nSaveAtEnd=1\r\nCreateACK=0\r\n");

    f.form.ObjectsDefaultsSettodefaults1Click();
    EXPECT_EQ(T(f.form.Edit11), "XXX");
    EXPECT_EQ(T(f.form.Edit1COD), "XXX");
    EXPECT_TRUE(f.form.RadioButton1->isChecked());
    EXPECT_TRUE(f.form.RadioButton4->isChecked());
    EXPECT_TRUE(f.form.RadioButton6->isChecked());
    EXPECT_TRUE(f.form.RadioButton9->isChecked());
    EXPECT_TRUE(f.form.CheckBox3->isChecked());
    EXPECT_FALSE(f.form.CheckBox4->isChecked());
    // The reset puts a blank into Edit3. The file loaded next has no Note1 line, and the field
    // must become empty then and not keep this blank.
    EXPECT_EQ(T(f.form.Edit3), " ");

    f.dialogs.fileAnswers.push_back({path});
    f.form.ObjectsDefaultsLoaddefatuts1Click();
    EXPECT_TRUE(f.form.RadioButton2->isChecked());
    EXPECT_FALSE(f.form.Edit17->isHidden());
    EXPECT_TRUE(f.form.RadioButton13->isChecked());
    EXPECT_EQ(T(f.form.Edit3), "");

    // An unreadable file changes nothing.
    f.dialogs.fileAnswers.push_back({dir.file("missing.ini")});
    // The exception comes before any field is touched, so the comet choice from the load above is
    // still set.
    EXPECT_ANY_THROW(f.form.ObjectsDefaultsLoaddefatuts1Click());
    EXPECT_TRUE(f.form.RadioButton2->isChecked());
}

TEST(ReportForm, DetaisTextAndItsMessages)
{
    ReportFixture f;
    f.dialogs.Reset();
    for (QLineEdit* e : {f.form.Edit1COD, f.form.Edit1OBS, f.form.Edit1ACK, f.form.Edit1CON1})
        e->clear();
    f.form.UpdateReport1Click();
    // Four fields were emptied but only three are required: a missing first contact brings no
    // message. An empty field writes no line, so COD, OBS and ACK are absent from the text below.
    EXPECT_EQ(f.dialogs.Messages(),
              (std::vector<std::string>{"observatory code must be filled in ", "Observers must be filled in ",
                                        "acknowledge must be filled in "}));
    EXPECT_EQ(TReportForm1::LinesOf(f.form.RichEdit1).Lines(),
              (std::vector<std::string>{"CON [obs@example.org]", "MEA B. Measurer", "TEL 0.3-m reflector + CCD",
                                        "NET GSC-1.1", "AC2 other@example.org"}));
    // Read back: the one CON line fills the first contact field only.
    f.form.GetEditFieldsformReport1Click();
    EXPECT_EQ(T(f.form.Edit1CON1), "[obs@example.org]");
    EXPECT_EQ(T(f.form.Edit1CON2), "");
    EXPECT_EQ(T(f.form.Edit1MEA), "B. Measurer");
}

TEST(ReportForm, SaveAndLoadKeepEveryObservationLine)
{
    ReportFixture f;
    kt::TempDir dir;
    const std::string path = dir.file("r.txt");
    // A number, a comet and a satellite. The comet line begins with blanks and the satellite line
    // with a letter, so a load that knew observations by a leading digit would lose both.
    kp::TStringList objects;
    objects.Add("00433         C2001 02 03.25000 00 40 00.000+01 00 00.00         17.4 R      B12");
    objects.Add("    CK98A010  C2001 02 03.25000 00 40 00.000+01 00 00.00         17.4 R      B12");
    objects.Add("J013S         C2001 02 03.25000 00 40 00.000+01 00 00.00         17.4 R      B12");
    TReportForm1::SetLines(f.form.RichEditObjects, objects);
    f.dialogs.fileAnswers.push_back({path});
    f.form.Save1Click();
    const std::string saved = kt::ReadFile(path);
    EXPECT_EQ(saved.rfind("COD B12\r\nCON ", 0), 0u);
    EXPECT_NE(saved.find("J013S"), std::string::npos);
    EXPECT_EQ(T(f.form.Edit4FileName), path);

    // Saving onto it again and refusing leaves the file alone.
    f.dialogs.Reset();
    f.dialogs.fileAnswers.push_back({path});
    f.dialogs.boxAnswers.push_back(kp::mrNo);
    // Changed on purpose: had the file been written in spite of the No, its ACK line would differ
    // from the saved text.
    f.form.Edit1ACK->setText("changed");
    f.form.Save1Click();
    EXPECT_EQ(f.dialogs.Messages().back(), " Stoped ");
    EXPECT_EQ(kt::ReadFile(path), saved);

    // A load that cannot read its file leaves the texts as they were.
    const std::vector<std::string> before = TReportForm1::LinesOf(f.form.RichEditReport).Lines();
    f.dialogs.Reset();
    // The load first asks whether to save the report and then the settings; both are declined so
    // that nothing is written.
    f.dialogs.boxAnswers = {kp::mrNo, kp::mrNo};
    f.dialogs.fileAnswers.push_back({dir.file("none.txt")});
    EXPECT_ANY_THROW(f.form.Load1Click());
    EXPECT_EQ(TReportForm1::LinesOf(f.form.RichEditReport).Lines(), before);

    // Loading sorts the lines back; comet and satellite lines stay observations.
    TReportForm1::SetLines(f.form.RichEditObjects, {});
    f.dialogs.Reset();
    f.dialogs.boxAnswers = {kp::mrNo, kp::mrNo};
    f.dialogs.fileAnswers.push_back({path});
    f.form.Load1Click();
    EXPECT_EQ(f.Objects(), objects.Lines());
    EXPECT_EQ(T(f.form.Edit1OBS), "A. Observer");
    EXPECT_EQ(T(f.form.Edit1CON2), "[obs@example.org]");
    // The details now come from a loaded report. With this box off the close does not write them
    // over the user's own defaults.
    EXPECT_FALSE(f.form.CheckBox2->isChecked());
    EXPECT_EQ(TReportForm1::LinesOf(f.form.RichEditReport).Text(), saved);
}

TEST(ReportForm, ALoadedReportIsSavedBackLineForLine)
{
    // A report as users send it: three contact lines, BND, COM, NUM and a
    // header line typed by hand, then observations of three kinds.
    std::vector<std::string> lines = kt::SampleReportHeader();
    lines.insert(lines.end(), {
                                  //        1         2         3         4         5         6         7         8
                                  // 345678901234567890123456789012345678901234567890123456789012345678901234567890
                                  "00433         C2001 02 03.25000 00 40 00.000+01 00 00.00         17.4 R      B12",
                                  "    CK98A010  C2001 02 03.25000 00 40 00.000+01 00 00.00         17.4 R      B12",
                                  "J013S         C2001 02 03.25000 00 40 00.000+01 00 00.00         17.4 R      B12",
                              });
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    ReportFixture f;
    kt::TempDir dir;
    kt::WriteFile(dir.file("in.txt"), text);
    f.dialogs.boxAnswers = {kp::mrNo, kp::mrNo};
    f.dialogs.fileAnswers.push_back({dir.file("in.txt")});
    f.form.Load1Click();
    EXPECT_EQ(T(f.form.Edit1TEL), "0.3-m f/4 reflector + CCD");

    f.dialogs.Reset();
    f.dialogs.fileAnswers.push_back({dir.file("out.txt")});
    f.form.Save1Click();
    // The target does not exist yet, so there is no question about overwriting. The second save to
    // the same name below needs a Yes.
    EXPECT_TRUE(f.dialogs.Messages().empty());
    EXPECT_EQ(kt::ReadFile(dir.file("out.txt")), text);

    // A field edited: its line alone changes, in its place.
    f.form.Edit1TEL->setText("0.5-m");
    f.dialogs.Reset();
    f.dialogs.fileAnswers.push_back({dir.file("out.txt")});
    f.dialogs.boxAnswers.push_back(kp::mrYes);
    f.form.Save1Click();
    const size_t at = text.find("0.3-m f/4 reflector + CCD");
    // 25 is the length of the old telescope text. The rest of the file is compared as well, so a
    // header line that was moved, dropped or rewritten would be noticed.
    EXPECT_EQ(kt::ReadFile(dir.file("out.txt")), text.replace(at, 25, "0.5-m"));
}

TEST(ReportForm, MenusByPage)
{
    ReportFixture f;
    auto on = [&](QMenu* m) { return m->menuAction()->isEnabled(); };
    // No page has been changed yet, so all three menus are still enabled although the objects text
    // is the current page. The state in the table applies once the page changes.
    EXPECT_TRUE(on(f.form.EditDetaisMenu) && on(f.form.EditReportMenu) && on(f.form.EditObjectsTextMenu));
    struct Row {
        QWidget* page;
        bool detais, objects, report, objectsText;
    };
    // The first row is not the page shown at the start, and no page follows itself. Each row is
    // thus a real page change, without which the tab widget would send no signal.
    const Row rows[] = {{f.form.TabSheetDetais, true, false, false, false},
                        {f.form.TabSheet3, false, true, false, false},
                        {f.form.TabSheetObjectsText, false, true, false, true},
                        {f.form.TabSheetDetaisText, true, false, false, false},
                        {f.form.TabSheetReport, false, false, true, false}};
    for (const Row& r : rows) {
        f.form.PageControl1->setCurrentWidget(r.page);
        EXPECT_EQ(on(f.form.EditDetaisMenu), r.detais);
        EXPECT_EQ(f.form.DetaisDefaultsItems[1]->isEnabled(), r.detais);
        EXPECT_EQ(f.form.ObjectsDefaultsItems[2]->isEnabled(), r.objects);
        EXPECT_EQ(on(f.form.EditReportMenu), r.report);
        EXPECT_EQ(on(f.form.EditObjectsTextMenu), r.objectsText);
    }
}

TEST(ReportForm, CreateReportShowsTheFramesList)
{
    kt::TempDir dir;
    // Has to be in place before the menu item is triggered, because the form is created then and
    // reads its defaults at once.
    DefaultsFiles files;
    ft::FrameFixture f;
    const std::string image = dir.file("a.st7");
    ft::WriteSbig(image, 8, 6, [](int x, int y) { return static_cast<uint16_t>(x * y); });
    f.Open({image});
    ASSERT_EQ(f.Windows().size(), 1u);
    auto row = std::make_shared<TAStarOutputReport>();
    row->ObjectName = "433";
    f.frame->ReportList.push_back(row);
    QAction* item = f.Windows()[0]->findChild<QAction*>("CreateReport1");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_NE(f.frame->ReportForm1, nullptr);
    EXPECT_TRUE(f.frame->ReportForm1->isVisible());
    EXPECT_TRUE(f.frame->ReportForm1->isWindow());
    // The form points to the frame's own list and holds no copy, so rows measured later are in the
    // list it shows from.
    EXPECT_EQ(f.frame->ReportForm1->ReportList, &f.frame->ReportList);
    f.frame->ReportForm1->close(); // only hides
    // The frame keeps the form after the close, so triggering the item again brings the window
    // back.
    item->trigger();
    EXPECT_TRUE(f.frame->ReportForm1->isVisible());
}

} // namespace
