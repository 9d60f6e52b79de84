/*
 * Drives the start form for Charon through the real windows, with a small shell script started in
 * place of Charon. The tests that start it point the form at the script, let a window command or a
 * list click fill the fields, press Button1 and compare the recorded lines with the expected
 * argument list. Dialog answers are queued in the fixture before the click or trigger that uses
 * them up. The other tests cover a start that fails, the settings file over the life of a fixture,
 * and list lines that go out to a file and come back.
 */
#include "FrameTestSupport.h"

#include "astrometry/forms/CharonStartForm.h"
#include "frame/CropForm.h"
#include "frame/FormBildausschnitt.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

using Args = std::vector<std::string>;

// A stand-in for Charon: records its working folder and arguments, one a
// line, into record.txt beside it; the file appears whole by a rename.
struct StandIn {
    // Must stay the first member, because the initializers of the two paths below call it.
    kt::TempDir dir;
    std::string program = dir.file("charon");
    std::string record = dir.file("record.txt");
    StandIn()
    {
        // The quoted "$@" keeps an argument with blanks on one line, so an option split in two
        // shows up as an extra line. The working folder goes first and starts the file afresh; the
        // arguments are appended after it.
        kt::WriteFile(program, "#!/bin/sh\n"
                               "out=\"$(dirname \"$0\")/record\"\n"
                               "pwd > \"$out.tmp\"\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\n"
                               "mv \"$out.tmp\" \"$out.txt\"\n");
        ::chmod(program.c_str(), 0755);
    }
    // The working folder and the arguments of the start.
    Args Wait()
    {
        // qWaitFor keeps the event loop running while it waits, for up to 20 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(record); }, 20000));
        const std::string text = kt::ReadFile(record);
        // Removed so that a later Wait() can only see the record of a new start.
        std::filesystem::remove(record);
        Args lines;
        // Each line ends at its newline, so an empty argument would still count as an empty entry.
        size_t from = 0;
        for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
            lines.push_back(text.substr(from, nl - from));
        return lines;
    }
};

TCharonStartForm& Form(ft::FrameFixture& f)
{
    return *f.frame->CharonStartForm;
}

// Points the form at the stand-in, as "Search" would.
void UseStandIn(ft::FrameFixture& f, const StandIn& s)
{
    // The answer has to be queued before the click, since the click opens the file dialog that
    // takes it.
    f.dialogs.fileAnswers.push_back({s.program});
    Form(f).Button2->click();
}

// Expected coordinates go through the program's own formatter with seven decimals, so the option
// text is compared character by character.
std::string Deg(long double v)
{
    return kp::FixedStr(v, 18, 7);
}

TEST(CharonStart, StartCharonHandsTheImageOverAsOneArgumentPerOption)
{
    StandIn charon;
    kt::TempDir dir;
    std::filesystem::create_directory(dir.file("my images"));
    // The blank in the folder name shows whether the path still arrives as a single argument.
    const std::string path = dir.file("my images/img.st7");
    ft::WriteSbig(path, 40, 30, [](int, int) { return uint16_t(100); });
    ft::FrameFixture f;
    f.Open({path});
    TFormBildausschnitt* w = f.Windows().at(0);
    TFileInfo& info = w->Bild->FileInfo;
    info.AddNewItems();
    info.SetRightAscension(105.6702773);
    info.SetDeclination(-22.75373201);
    // The text after the date looks like an option of its own. It has to stay inside the -b
    // argument, joined with the time by a blank, so the record below has five lines and not more.
    info.SetDate("08/28/95 -o evil");
    info.SetTimeObs("03:14:16.00");
    UseStandIn(f, charon);
    Form(f).CheckBox2->setChecked(true);
    f.dialogs.Reset();

    QAction* item = w->findChild<QAction*>("StartCharon1");
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    TCharonStartForm& form = Form(f);
    EXPECT_TRUE(form.isVisible());
    // The form shows the program's folder with a closing slash; the folder recorded by pwd comes
    // without one.
    EXPECT_EQ(kp::PathFromQ(form.Edit11->text()), charon.dir.path() + "/");
    EXPECT_EQ(kp::PathFromQ(form.Edit9->text()), path);
    // The precondition for the ticked box below, which in turn gives the closing -d.
    ASSERT_GT(info.GetSecondsPerLine(), 0); // a drift scan
    EXPECT_TRUE(form.CheckBox1->isChecked());
    form.Button1->click();
    // The working folder comes first, then the arguments in order. The declination -22.75373201 is
    // handed over with seven decimals, as -22.7537320.
    EXPECT_EQ(charon.Wait(),
              (Args{charon.dir.path(), path, "-p105.6702773,-22.7537320", "-b08/28/95 -o evil 03:14:16.00", "-d"}));
    EXPECT_TRUE(f.dialogs.Messages().empty());
}

TEST(CharonStart, TheCropOptionStartsCharonWithThePartJustWritten)
{
    StandIn charon;
    kt::TempDir dir;
    const std::string path = dir.file("img.fit");
    ft::WriteFits(path, 16, 40, 30);
    ft::FrameFixture f;
    f.Open({path});
    TFormBildausschnitt* w = f.Windows().at(0);
    UseStandIn(f, charon);
    f.dialogs.Reset();

    // The command does not return until the crop form is closed, so the fields must be filled from
    // inside the form's own event loop. The timer is set before the trigger and fires there.
    TCropForm1* crop = &CropForm1(*f.frame);
    QTimer::singleShot(0, crop, [crop, &dir] {
        crop->Edit1->setText("5");
        crop->Edit3->setText("5");
        crop->Edit2->setText("25");
        crop->Edit4->setText("20");
        // This option and the folder in Edit5 make the command bring up the start form once the
        // part is written.
        crop->CheckBox2->setChecked(true);
        crop->Edit5->setText(kp::PathToQ(dir.path()));
        crop->Button1->click();
    });
    const std::string part = dir.file("part.fit");
    // The confirmation takes this answer before the save dialog takes the file name.
    f.dialogs.boxAnswers.push_back(kp::mrOk);
    f.dialogs.fileAnswers.push_back({part});
    w->findChild<QAction*>("SavepartofimageasST7file1")->trigger();
    ASSERT_FALSE(f.dialogs.Messages().empty());
    EXPECT_EQ(f.dialogs.Messages().back(), "  Ready ");
    TCharonStartForm& form = Form(f);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(kp::PathFromQ(form.Edit6->text()), part);
    form.Button1->click();
    // The position is that of the part just written, as the image object remembers it, and not one
    // typed into the form.
    EXPECT_EQ(charon.Wait(),
              (Args{charon.dir.path(), part, "-p" + Deg(w->Bild->LastWrittenRA) + "," + Deg(w->Bild->LastWrittenDec)}));
}

TEST(CharonStart, ASliceLineClickedInTheListStartsCharonWithThatSlice)
{
    StandIn charon;
    kt::TempDir dir;
    const std::string path = dir.file("img.st7");
    ft::WriteSbig(path, 30, 800, [](int, int y) { return static_cast<uint16_t>(1000 + y); });
    ft::FrameFixture f;
    f.Open({path});
    TFormBildausschnitt* w = f.Windows().at(0);
    w->OneStar->SetCameraValues(0.5L, 30, 0.009L, 0.009L, 30, 800);
    w->OneStar->SetRefStar(15, 100, 150, 20);
    f.frame->ImageList = {w};
    UseStandIn(f, charon);
    TCharonStartForm& form = Form(f);
    // An older line must survive: the slices are appended after it, so the first of them is item 1
    // and not item 0.
    form.ListBox1->addItem("left over from before");
    f.dialogs.Reset();

    f.dialogs.inputAnswers = {"10", "200", "20"};
    f.dialogs.boxAnswers.push_back(kp::mrOk);
    f.dialogs.fileAnswers.push_back({dir.file("slim.st7")});
    w->findChild<QAction*>("SliceallimagesfromimageList1")->trigger();
    ASSERT_EQ(f.dialogs.Messages().back(), "  Ready ");
    // Slicing only fills the list. The form stays hidden until ShowForm() below, which the mouse
    // click needs to hit a laid-out row.
    EXPECT_FALSE(form.isVisible());
    ASSERT_GE(form.ListBox1->count(), 2);
    // The chosen name slim.st7 gets a number before its extension, so the first slice is
    // slim10.st7.
    const std::string slice = dir.file("slim10.st7");
    EXPECT_EQ(kp::PathFromQ(form.ListBox1->item(1)->text()).rfind(slice + "= -p", 0), 0u);

    form.ShowForm();
    QListWidgetItem* line = form.ListBox1->item(1);
    // A real mouse event on the viewport, so the connection from the list to its handler is tested
    // too; visualItemRect gives viewport coordinates.
    QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, form.ListBox1->visualItemRect(line).center());
    EXPECT_TRUE(form.RadioButton2->isChecked());
    EXPECT_EQ(kp::PathFromQ(form.Edit6->text()), slice);
    // The expected values are read from the list line itself. The declination is trimmed because
    // the parser can leave a blank after it.
    TCharonListEntry e;
    ASSERT_TRUE(ParseCharonListLine(kp::PathFromQ(line->text()), e));
    form.Button1->click();
    ASSERT_TRUE(e.Drift);
    EXPECT_EQ(charon.Wait(), (Args{charon.dir.path(), slice, "-p" + e.Ra + "," + kp::Trim(e.Dec), "-d"}));
}

TEST(CharonStart, AFailedStartIsReported)
{
    kt::TempDir dir;
    ft::FrameFixture f;
    TCharonStartForm& form = Form(f);
    f.dialogs.Reset();
    // Two ways to fail with the same message: a path with no file, and a file that exists but was
    // never given the execute bit.
    const std::string notExecutable = dir.file("charon.exe");
    kt::WriteFile(notExecutable, "MZ");
    for (const std::string& program : {dir.file("missing"), notExecutable}) {
        form.Edit2->setText(kp::PathToQ(program));
        form.Button1->click();
        EXPECT_EQ(f.dialogs.Messages().back(), " Can not start Charon, no program file:" + program);
    }
}

TEST(CharonStart, SettingsAreReadAtStartAndWrittenAtExit)
{
    // Without the file, the fixture below goes through a first start.
    const std::string ini = kp::ProgramFile("SetStartCharon.ini");
    std::filesystem::remove(ini);
    {
        ft::FrameFixture f;
        // A first start shows no error box.
        for (const std::string& m : f.dialogs.Messages())
            EXPECT_EQ(m.find("SetStartCharon"), std::string::npos) << m;
    }
    // The settings are written when the fixture goes out of scope, so the file can only be checked
    // after the closing brace.
    EXPECT_EQ(kt::ReadFile(ini), "PathCharon=c:\\guidedn\r\nCharonExe=c:\\guidedn\\charon.exe\r\n");

    // The key in lower case is still found, and it is written back as CharonExe. The unknown line
    // Other=1 must pass through untouched.
    kt::WriteFile(ini, "Other=1\r\ncharonexe=/opt/charon/charon\r\n");
    {
        ft::FrameFixture f;
        TCharonStartForm& form = Form(f);
        EXPECT_EQ(form.Edit2->text(), "/opt/charon/charon");
        EXPECT_EQ(form.Edit4->text(), ""); // missing key: empty field
    }
    // The empty field loses its line; other lines stay.
    EXPECT_EQ(kt::ReadFile(ini), "Other=1\r\nCharonExe=/opt/charon/charon\r\n");
    // Leaves no settings behind for fixtures created later.
    std::filesystem::remove(ini);
}

TEST(CharonStart, ListLinesAreAddedSavedLoadedAndReadBack)
{
    kt::TempDir dir;
    ft::FrameFixture f;
    TCharonStartForm& form = Form(f);
    // The name holds "-p" and a comma, which also occur in the options, so reading the line back
    // must not split inside the file name.
    const std::string image = dir.file("a-p,b.fit");
    kt::WriteFile(image, "");
    form.Edit6->setText(kp::PathToQ(image));
    form.RadioButton2->setChecked(true);
    form.Edit1->setText("105.6702773");
    form.Edit7->setText("22.7537320");
    form.CheckBox1->setChecked(true);
    // The command line puts a blank between file and options, while a list line puts "= " there.
    EXPECT_EQ(kp::PathFromQ(form.Edit3->text()), image + " -p105.6702773,22.7537320 -d");
    form.Button6->click();
    // The other radio button replaces the position by a star name with -o; the name is the one the
    // form already holds.
    form.RadioButton1->setChecked(true);
    form.CheckBox1->setChecked(false);
    form.Button6->click();
    ASSERT_EQ(form.ListBox1->count(), 2);
    EXPECT_EQ(kp::PathFromQ(form.ListBox1->item(1)->text()), image + "= -ogsc 1895 575");

    f.dialogs.fileAnswers.push_back({dir.file("stars.ini")});
    // Save, clear, load: the empty list in between proves that the two lines come from the file.
    form.Button7->click();
    form.Button9->click();
    EXPECT_EQ(form.ListBox1->count(), 0);
    f.dialogs.fileAnswers.push_back({dir.file("stars.ini")});
    form.Button8->click();
    ASSERT_EQ(form.ListBox1->count(), 2);

    // Overwritten first, so that the value checked below can only come from the list line.
    form.Edit1->setText("0");
    form.ListBox1->setCurrentRow(0);
    form.ListBox1Click();
    EXPECT_EQ(form.Edit1->text(), "105.6702773");
    // The blank before -d stays with the declination when the line is taken apart.
    EXPECT_EQ(form.Edit7->text(), "22.7537320 ");
    EXPECT_TRUE(form.CheckBox1->isChecked());
    EXPECT_EQ(kp::PathFromQ(form.Edit6->text()), image);
    form.Button5->click();
    EXPECT_EQ(form.Edit3->text(), "");
}

} // namespace
