#include "FrameTestSupport.h"

#include "astrometry/forms/FormSettAstrom.h"
#include "files/BildN.h"
#include "files/FileInfo.h"
#include "frame/BlinkForm.h"
#include "frame/FileInfoForm.h"
#include "frame/FormBildausschnitt.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/qt/Latin1.h"
#include "platform/qt/Timer.h"
#include "report/MPCDetais.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

using ft::FrameFixture;

uint16_t Ramp(int x, int y)
{
    return static_cast<uint16_t>(100 + x + 7 * y);
}

std::string Caption(const TFormBildausschnitt* w)
{
    return kp::PathFromQ(w->windowTitle());
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::string cur;
    for (char c : kt::ReadFile(path)) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else
            cur += c;
    }
    if (!cur.empty())
        lines.push_back(cur);
    return lines;
}

const std::string NoHistoryMessage()
{
    return " Can not open " + kp::ProgramFile("set/history.ini");
}

TEST(Frame, StartsWithTheHistoryMessageAndOpensTheCommandLineAfterOneSecond)
{
    kt::TempDir dir;
    const std::string a = dir.file("a.st7"), b = dir.file("b.st7");
    ft::WriteSbig(a, 12, 9, Ramp);
    ft::WriteSbig(b, 12, 9, Ramp);
    FrameFixture f({a, dir.file("nosuchfile"), b});
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{NoHistoryMessage()});
    f.frame->StartTimers();
    kp::TimerClock::Advance(499);
    EXPECT_TRUE(f.popups.empty());
    kp::TimerClock::Advance(1);
    // The window list pops up half a second after start, at (20, 80).
    ASSERT_EQ(f.popups.size(), 1u);
    EXPECT_EQ(f.popups[0].pos, QPoint(20, 80));
    // The zoom and value-table windows are listed from the start.
    EXPECT_EQ(f.popups[0].entries, (std::vector<std::string>{"-", "Zoom", "Values", "-", "Open"}));
    kp::TimerClock::Advance(499);
    EXPECT_TRUE(f.Windows().empty());
    kp::TimerClock::Advance(1);
    const auto w = f.Windows();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(Caption(w[0]), a + "_Picture_1");
    EXPECT_EQ(Caption(w[1]), b + "_Picture_2");
    EXPECT_EQ(f.popups.size(), 3u); // once more after each opened file
    EXPECT_EQ(f.frame->History, (std::vector<std::string>{b, a}));
    EXPECT_EQ(f.frame->OpenDialog1.initialDir, dir.path() + "/");
    // The missing argument is named, and the others open all the same.
    EXPECT_EQ(f.dialogs.Messages(),
              (std::vector<std::string>{NoHistoryMessage(), NoSuchFileMessage(dir.file("nosuchfile"))}));
    kp::TimerClock::Advance(5000);
    EXPECT_EQ(f.Windows().size(), 2u); // the command line is opened once
}

TEST(Frame, FirstStartInAProgramFolderFilledFromDataShowsTheSampleAndNoMessage)
{
    ft::EnsureApplication();
    kt::TempDir home, images;
    const std::string previous = std::getenv("KESTRAVA_HOME");
    ::setenv("KESTRAVA_HOME", home.path().c_str(), 1);
    kp::ResetProgramFolder();
    // The program folder of a fresh clone: data/ copied into the build folder.
    std::filesystem::copy(std::string(KESTRAVA_SOURCE_DIR) + "/data", home.path(),
                          std::filesystem::copy_options::recursive);
    const std::string sample = images.file("drift_sample.st7");
    ASSERT_TRUE(kp::RunAndWait(std::string(KESTRAVA_BINARY_DIR) + "/make_sample", {sample, "64", "2000"}).ok());
    {
        kp::ScopedManualClock clock;
        kp::ScopedScriptedDialogs dialogs;
        TOstraneForm frame({sample});
        frame.ScreenHeightOverride = 610;
        frame.ExecPopup = [](QMenu*, const QPoint&) -> QAction* { return nullptr; };
        frame.CreateForms();
        frame.show();
        frame.StartTimers();
        kp::TimerClock::Advance(1000);
        ASSERT_EQ(frame.OpenWindows.size(), 1u);
        EXPECT_EQ(kp::PathFromQ(frame.OpenWindows[0]->windowTitle()), sample + "_Picture_1");
        for (const kp::DialogCall& c : dialogs.calls)
            ADD_FAILURE() << "a box at first start: " << c.caption << " / " << c.text;
        // The report window opens on the shipped details, empty for the
        // observer to fill (it says which ones the report needs).
        QAction* report = frame.OpenWindows[0]->findChild<QAction*>("CreateReport1");
        ASSERT_NE(report, nullptr);
        report->trigger();
        frame.close();
    }
    // Nothing the report window wrote comes back as a header line.
    MPCDetais details;
    details.LoadFromFile(kp::ProgramFile("MPC_Defaults/MPCDetais.ini"));
    EXPECT_EQ(details.CON1, "");
    EXPECT_EQ(details.OBS, "");
    ::setenv("KESTRAVA_HOME", previous.c_str(), 1);
    kp::ResetProgramFolder();
}

TEST(Frame, OpensFromTheDialogIntoMaximisedWindowsWithMergedMenus)
{
    kt::TempDir dir;
    std::vector<std::string> files;
    for (const char* n : {"a.st7", "b.st7", "c.st7"}) {
        files.push_back(dir.file(n));
        ft::WriteSbig(files.back(), 12, 9, Ramp);
    }
    FrameFixture f;
    f.Open(files);
    // The open dialog, then the focal-length question of each window (the
    // fixture's header has none).
    const auto& calls = f.dialogs.calls;
    const auto open = std::find_if(calls.begin(), calls.end(),
                                   [](const kp::DialogCall& c) { return c.kind == kp::DialogCall::Open; });
    ASSERT_NE(open, calls.end());
    EXPECT_EQ(std::count_if(open, calls.end(), [](const kp::DialogCall& c) { return c.kind == kp::DialogCall::Input; }),
              3);
    EXPECT_EQ(f.dialogs.calls.back().caption, "Fill in the focal length of the telescope in mm");
    const auto w = f.Windows();
    ASSERT_EQ(w.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Caption(w[i]), files[i] + "_Picture_" + std::to_string(i + 1));
        EXPECT_EQ(w[i]->CreatedByFrame, 1);
    }
    // One MDI child is maximised at a time: the one shown last.
    EXPECT_TRUE(w[2]->isMaximized());
    EXPECT_EQ(f.frame->MdiArea->activeSubWindow(), w[2]);
    EXPECT_EQ(f.frame->OpenWindows, w);
    EXPECT_EQ(f.popups.size(), 3u);
    EXPECT_EQ(f.popups.back().entries, (std::vector<std::string>{"-", "Zoom", "Values", files[0] + "_Picture_1", files[1] + "_Picture_2",
                                                                 files[2] + "_Picture_3", "-", "Open"}));
    EXPECT_EQ(f.frame->History.front(), files[2]);
    EXPECT_EQ(f.frame->OpenDialog1.initialDir, dir.path() + "/");
    EXPECT_EQ(f.frame->OpenDialog1.filterIndex, 4);
    EXPECT_TRUE(f.frame->OpenDialog1.multiSelect);

    // The active window's menus stand between the file menu and "&Windows".
    std::vector<std::string> bar;
    for (QAction* a : f.frame->menuBar()->actions())
        if (a->isVisible())
            bar.push_back(kp::FromQ(a->text()));
    EXPECT_EQ(bar, (std::vector<std::string>{"&A_File_Main", "&File_Image", "&Setting Image", "&Edit", "&GoTo_Image",
                                             "Astrometry", "Image List", "Extra", "&Windows", "&Help_Main"}));
    // The tabs carry the captions; the active window's tab is selected.
    ASSERT_EQ(f.frame->TabControl1->count(), 5); // after "Zoom" and "Values"
    EXPECT_EQ(f.frame->TabControl1->currentIndex(), 4);

    // Opening again counts on.
    f.Open({files[0]});
    EXPECT_EQ(Caption(f.Windows().back()), files[0] + "_Picture_4");
}

TEST(Frame, HistoryFileAfterOpeningAndReopening)
{
    kt::TempDir dir;
    std::vector<std::string> files;
    for (const char* n : {"A.st7", "B.st7", "C.st7", "D.st7"}) {
        files.push_back(dir.file(n));
        ft::WriteSbig(files.back(), 8, 4, Ramp);
    }
    const std::string& A = files[0];
    const std::string& B = files[1];
    const std::string& C = files[2];
    const std::string& D = files[3];
    {
        FrameFixture f;
        f.Open({D, C, B, A});
        EXPECT_EQ(f.frame->History, (std::vector<std::string>{A, B, C, D}));
        f.Open({C}); // third: changes places with the top entry
        EXPECT_EQ(f.frame->History, (std::vector<std::string>{C, B, A, D}));
        f.Open({C}); // already on top
        EXPECT_EQ(f.frame->History, (std::vector<std::string>{C, B, A, D}));
        // The submenu shows the entries; choosing one presets the dialog with it.
        ASSERT_EQ(f.frame->Opennew1->actions().size(), 4);
        f.dialogs.fileAnswers.push_back({});
        f.frame->Opennew1->actions()[2]->trigger();
        EXPECT_EQ(f.dialogs.calls.back().kind, kp::DialogCall::Open);
        EXPECT_EQ(f.dialogs.calls.back().def, A);
        f.frame->close();
    }
    const std::string history = kp::ProgramFile("set/history.ini");
    EXPECT_EQ(ReadLines(history), (std::vector<std::string>{C, B, A, D}));
    {
        FrameFixture f({}, 610, true);
        EXPECT_TRUE(f.dialogs.Messages().empty());
        EXPECT_EQ(f.frame->History, (std::vector<std::string>{C, B, A, D}));
        EXPECT_EQ(f.frame->OpenDialog1.fileName, C);
        EXPECT_EQ(f.frame->OpenDialog1.initialDir, dir.path() + "/");
    }
    // An empty first line loads but does not preset the dialog; a closing frame
    // without entries leaves an existing file as it is.
    kt::WriteFile(history, "\r\n" + B + "\r\n");
    {
        FrameFixture f({}, 610, true);
        EXPECT_EQ(f.frame->OpenDialog1.fileName, "");
        EXPECT_EQ(f.frame->History, (std::vector<std::string>{"", B}));
        f.frame->History.clear();
        f.frame->close();
    }
    EXPECT_EQ(kt::ReadFile(history), "\r\n" + B + "\r\n");
}

TEST(Frame, CompressedFileStopsTheCommand)
{
    kt::TempDir dir;
    const std::string a = dir.file("a.st7"), b = dir.file("b.st7"), c = dir.file("c.st7"), d = dir.file("d.st7");
    ft::WriteSbig(a, 8, 4, Ramp);
    ft::WriteSbig(b, 8, 4, Ramp);
    ft::WriteSbig(c, 8, 4, Ramp, true, 1);
    ft::WriteSbig(d, 8, 4, Ramp);
    FrameFixture f;
    f.frame->OpenDialog1.initialDir = "/earlier/";
    f.dialogs.Reset();
    f.Open({a, b, c, d});
    EXPECT_EQ(f.Windows().size(), 2u);
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"  Compressed Image ! Can not load compressed Image "});
    EXPECT_EQ(f.frame->History, (std::vector<std::string>{b, a}));
    EXPECT_EQ(f.frame->OpenDialog1.initialDir, "/earlier/");
}

TEST(Frame, UnreadableTruncatedAndRefusedFilesOpenNoWindow)
{
    kt::TempDir dir;
    const std::string tiny = dir.file("tiny.st7"), cut = dir.file("cut.st7"), fits8 = dir.file("bytes.fit");
    const std::string good = dir.file("good.st7");
    kt::WriteFile(tiny, std::string(100, 'x'));
    ft::WriteSbig(cut, 40, 700, Ramp, false, 300);
    ft::WriteFits(fits8, 8, 4, 3);
    ft::WriteSbig(good, 8, 4, Ramp);
    FrameFixture f;
    f.dialogs.Reset();
    f.Open({tiny, cut, fits8, good});
    const auto w = f.Windows();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(Caption(w[0]), good + "_Picture_1");
    const auto m = f.dialogs.Messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0], " Can not read File");
    EXPECT_EQ(m[1], " Error reading the image file " + cut +
                        " , the file is shorter than its header says, it is not opened ");
    EXPECT_NE(m[2].find("BITPIX"), std::string::npos) << m[2];
    EXPECT_NE(m[2].find('8'), std::string::npos) << m[2];
    EXPECT_EQ(f.frame->History, std::vector<std::string>{good});
    // Nothing was written to the refused files.
    EXPECT_EQ(kt::ReadFile(tiny), std::string(100, 'x'));
}

TEST(Frame, NoMemoryForTheBandOpensNoWindow)
{
    kt::TempDir dir;
    const std::string good = dir.file("good.st7");
    // 1,170,000 pixels: the loader's read fits the limit below; the window's
    // band reserve (its rows, one row more and 50,000 pixels) does not.
    ft::WriteSbig(good, 3000, 390, Ramp);
    FrameFixture f;
    f.dialogs.Reset();
    TBildN::ReserveLimit = 1200000;
    f.Open({good});
    TBildN::ReserveLimit = INT64_MAX;
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{" Can not allocate memory in Speicherz(long int Bildgr), "
                                                             "klassenN , save all, exit program "});
    EXPECT_TRUE(f.Windows().empty());
    EXPECT_TRUE(f.frame->OpenWindows.empty());
    EXPECT_TRUE(f.frame->History.empty());
    f.Open({good});
    ASSERT_EQ(f.Windows().size(), 1u);
    EXPECT_EQ(Caption(f.Windows()[0]), good + "_Picture_1"); // the refused one took no number
}

// An SBIG image whose window refuses it: the line time of its Note has a
// decimal comma and Shiftime is 0, so the window finds no number in it.
void WriteCommaNoteImage(const std::string& path)
{
    ft::WriteSbig(path, 8, 4, Ramp, false, -1, [](TFileInfo& fi) {
        fi.SetNote("Sekunden je Reihe 0.25");
        fi.SetShiftime(0);
    });
    std::string bytes = kt::ReadFile(path);
    const size_t at = bytes.find("Reihe 0.25");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 7] = ',';
    kt::WriteFile(path, bytes);
}

// The frame's own "&Open..." command, behind its handler guard as a click.
void OpenByMenu(FrameFixture& f, const std::vector<std::string>& paths)
{
    QAction* open = f.frame->findChild<QAction*>("FileOpenItem");
    ASSERT_NE(open, nullptr);
    f.dialogs.fileAnswers.push_back(paths);
    open->trigger();
}

std::string CommaNoteMessage(const std::string& path)
{
    return "Note=Sekunden je Reihe 0,25 in " + path + " is not a number";
}

TEST(Frame, AWindowThatFailsToOpenLeavesNothingBehind)
{
    kt::TempDir dir;
    const std::string bad = dir.file("comma.st7"), a = dir.file("a.st7"), b = dir.file("b.st7");
    WriteCommaNoteImage(bad);
    ft::WriteSbig(a, 8, 4, Ramp);
    ft::WriteSbig(b, 8, 4, Ramp);
    FrameFixture f;
    const TSettAstromModel& settings = f.frame->FormSettAstrom->Model;
    f.dialogs.Reset();
    // Refused first, with nothing attached before: the form keeps no record
    // of it, and the next window starts from the settings file, not from
    // freed memory.
    OpenByMenu(f, {bad});
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{CommaNoteMessage(bad)});
    EXPECT_EQ(settings.Attached, nullptr);
    EXPECT_TRUE(f.Windows().empty());
    EXPECT_TRUE(f.frame->OpenWindows.empty());
    EXPECT_TRUE(f.frame->History.empty());
    OpenByMenu(f, {a});
    ASSERT_EQ(f.Windows().size(), 1u);
    EXPECT_EQ(Caption(f.Windows()[0]), a + "_Picture_1");
    EXPECT_EQ(settings.Attached, f.Windows()[0]->SettAstromVar.get());

    // Refused among others of one command: the files after it open, the
    // record of the window before stays attached, and no number is taken.
    f.frame->FormSettAstrom->Model.Attached->MinMagGSC = 7.5;
    f.frame->FormSettAstrom->GetVariablesFromSettAstromVar();
    f.dialogs.Reset();
    OpenByMenu(f, {bad, b});
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{CommaNoteMessage(bad)});
    const auto w = f.Windows();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(Caption(w[1]), b + "_Picture_2");
    EXPECT_EQ(w[1]->SettAstromVar->MinMagGSC, 7.5L);
    EXPECT_EQ(f.frame->OpenWindows, w);
    EXPECT_EQ(f.frame->History, (std::vector<std::string>{b, a}));
}

TEST(Frame, AWindowThatFailsOnceShownGivesTheSettingsFormBackThePreviousRecord)
{
    kt::TempDir dir;
    const std::string a = dir.file("a.st7"), b = dir.file("b.st7");
    ft::WriteSbig(a, 8, 4, Ramp);
    ft::WriteSbig(b, 8, 4, Ramp);
    FrameFixture f;
    TFormSettAstrom& form = *f.frame->FormSettAstrom;
    OpenByMenu(f, {a});
    ASSERT_EQ(f.Windows().size(), 1u);
    TFormBildausschnitt* first = f.Windows()[0];
    first->SettAstromVar->MinMagGSC = 7.5;
    form.GetVariablesFromSettAstromVar();
    form.SetVariablesInControls();
    const std::string shown = kp::FromQ(form.Edit1->text());

    // The second window joins the form with a copy of the first one's record,
    // which is changed in the form before the window fails.
    f.frame->WindowRegistered = [&](TFormBildausschnitt& w) {
        EXPECT_EQ(form.Model.Attached, w.SettAstromVar.get());
        form.Edit1->setText("9.5");
        EXPECT_EQ(w.SettAstromVar->MinMagGSC, 9.5L);
        throw std::runtime_error(" the window fails ");
    };
    f.dialogs.Reset();
    OpenByMenu(f, {b});
    f.frame->WindowRegistered = nullptr;
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{" the window fails "});
    EXPECT_EQ(f.Windows(), std::vector<TFormBildausschnitt*>{first});
    EXPECT_EQ(f.frame->OpenWindows, std::vector<TFormBildausschnitt*>{first});
    EXPECT_EQ(f.frame->History, std::vector<std::string>{a});
    EXPECT_EQ(form.Model.Attached, first->SettAstromVar.get());
    EXPECT_EQ(first->SettAstromVar->MinMagGSC, 7.5L);
    EXPECT_EQ(form.Model.Working.MinMagGSC, 7.5L);
    EXPECT_EQ(kp::FromQ(form.Edit1->text()), shown);
    // The first window is in front again, with its menus.
    EXPECT_EQ(f.frame->MdiArea->activeSubWindow(), first);
    EXPECT_TRUE(first->isMaximized());
    EXPECT_TRUE(f.frame->menuBar()->actions().contains(first->MainMenu1.front()->menuAction()));

    // The next window takes the number the failed one gave back, and the
    // first one's record.
    OpenByMenu(f, {b});
    ASSERT_EQ(f.Windows().size(), 2u);
    EXPECT_EQ(Caption(f.Windows()[1]), b + "_Picture_2");
    EXPECT_EQ(f.Windows()[1]->SettAstromVar->MinMagGSC, 7.5L);
}

TEST(Frame, ACommandLineFileThatFailsToOpenDoesNotStopTheOthers)
{
    kt::TempDir dir;
    const std::string bad = dir.file("comma.st7"), good = dir.file("good.st7");
    WriteCommaNoteImage(bad);
    ft::WriteSbig(good, 8, 4, Ramp);
    FrameFixture f({bad, good});
    f.dialogs.Reset();
    f.frame->StartTimers();
    kp::TimerClock::Advance(1000);
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{CommaNoteMessage(bad)});
    const auto w = f.Windows();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(Caption(w[0]), good + "_Picture_1");
    EXPECT_EQ(f.frame->FormSettAstrom->Model.Attached, w[0]->SettAstromVar.get());
}

TEST(Frame, WhatIsNoRegularFileIsRefusedAtOnceByNameAndTheOthersOpen)
{
    kt::TempDir dir;
    // Each kind of name the reader of its kind refuses: a pipe read as FITS
    // and as SBIG, and a folder.
    kt::ScopedFifo fits(dir.file("pipe.fit")), sbig(dir.file("pipe.st7"));
    const std::string folder = dir.file("folder.fit"), good = dir.file("good.st7");
    std::filesystem::create_directory(folder);
    ft::WriteSbig(good, 8, 4, Ramp);
    const std::vector<std::string> refused{kp::NotRegularFileMessage(fits.path()),
                                           kp::NotRegularFileMessage(sbig.path()), kp::NotRegularFileMessage(folder)};
    {
        FrameFixture f;
        f.dialogs.Reset();
        OpenByMenu(f, {fits.path(), sbig.path(), folder, good});
        EXPECT_FALSE(fits.Fired()) << "the open waited on the pipe";
        EXPECT_EQ(f.dialogs.Messages(), refused);
        ASSERT_EQ(f.Windows().size(), 1u);
        EXPECT_EQ(Caption(f.Windows()[0]), good + "_Picture_1");
        EXPECT_EQ(f.frame->History, std::vector<std::string>{good});
    }
    FrameFixture f({fits.path(), sbig.path(), folder, good});
    f.dialogs.Reset();
    f.frame->StartTimers();
    kp::TimerClock::Advance(1000);
    EXPECT_EQ(f.dialogs.Messages(), refused);
    ASSERT_EQ(f.Windows().size(), 1u);
    EXPECT_EQ(Caption(f.Windows()[0]), good + "_Picture_1");
}

TEST(Frame, WindowListAndTabsChooseWindowsByIdentity)
{
    kt::TempDir dir;
    // Two files whose captions differ only after a '&', which must stay text.
    const std::string a = dir.file("x&1.st7"), b = dir.file("x&2.st7");
    ft::WriteSbig(a, 8, 4, Ramp);
    ft::WriteSbig(b, 8, 4, Ramp);
    FrameFixture f;
    f.Open({a, b});
    const auto w = f.Windows();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(f.frame->MdiArea->activeSubWindow(), w[1]);

    f.choices.push_back(kp::FromQ(QString(kp::PathToQ(a + "_Picture_1")).replace('&', "&&")));
    f.frame->ShowWindowList1Click();
    EXPECT_EQ(f.popups.back().pos, QPoint(50, 110));
    EXPECT_EQ(f.frame->MdiArea->activeSubWindow(), w[0]);
    EXPECT_TRUE(w[0]->isMaximized());
    EXPECT_TRUE(f.frame->WindowListMenu.isNull());

    // "Open" runs the open command.
    f.choices.push_back("Open");
    f.dialogs.fileAnswers.push_back({});
    const size_t calls = f.dialogs.calls.size();
    f.frame->ShowWindowList1Click();
    ASSERT_EQ(f.dialogs.calls.size(), calls + 1);
    EXPECT_EQ(f.dialogs.calls.back().kind, kp::DialogCall::Open);

    // A left click on a tab shows that window; a right click pops up the list.
    QTabBar* tabs = f.frame->TabControl1;
    ASSERT_EQ(tabs->count(), 4); // "Zoom", "Values" and the two images
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    EXPECT_EQ(f.frame->MdiArea->activeSubWindow(), w[1]);
    const size_t before = f.popups.size();
    QTest::mouseClick(tabs, Qt::RightButton, {}, tabs->tabRect(2).center());
    ASSERT_EQ(f.popups.size(), before + 1);
    EXPECT_EQ(f.popups.back().pos, QPoint(50, 110));
    EXPECT_EQ(f.frame->MdiArea->activeSubWindow(), w[1]);
}

TEST(Frame, TheEndLeavesNothingToWaitFor)
{
    kt::TempDir dir;
    const std::string a = dir.file("a.st7");
    ft::WriteSbig(a, 12, 9, Ramp);
    FrameFixture f;
    f.Open({a});
    f.frame->ImageList = f.Windows();
    f.frame->BlinkForm1->ImageList = &f.frame->ImageList;
    f.frame->BlinkForm1->BlinkImages1Click();
    ASSERT_TRUE(f.frame->BlinkForm1->Timer1.Enabled());
    // The file-information window open, as the frame's command shows it.
    f.dialogs.fileAnswers.push_back({a});
    f.frame->findChild<QAction*>("ShowFileInfo1")->trigger();
    ASSERT_TRUE(f.frame->FileInfoForm->isVisible());
    int ended = 0;
    QObject::connect(f.frame.get(), &TOstraneForm::Ended, [&] { ++ended; });
    EndApplicationWithFrame(*f.frame);
    f.dialogs.Reset();
    QTimer::singleShot(0, f.frame.get(), [&] { f.frame->close(); });
    // The bound only ends a loop that would otherwise never end.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(30000);
    EXPECT_EQ(QApplication::exec(), 0) << "the event loop went on after the end";
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(f.frame->FileInfoForm->isVisible());
    EXPECT_FALSE(f.frame->BlinkForm1->Timer1.Enabled());
    EXPECT_FALSE(f.frame->Timer1.Enabled() && f.frame->Timer1.Interval() > 0);
    EXPECT_FALSE(f.frame->Timer2.Enabled());
    // Each window asked its one question; nothing is left to fire later.
    EXPECT_EQ(f.dialogs.calls.size(), 1u);
    const size_t popups = f.popups.size();
    kp::TimerClock::Advance(60000);
    EXPECT_EQ(f.popups.size(), popups);
    EXPECT_EQ(f.dialogs.calls.size(), 1u);
}

TEST(Frame, ClosingAWindowAsksAndOnlyYesSaves)
{
    kt::TempDir dir;
    const std::string a = dir.file("a.st7"), b = dir.file("b.st7");
    ft::WriteSbig(a, 8, 4, Ramp);
    ft::WriteSbig(b, 8, 4, Ramp);
    const std::string original = kt::ReadFile(a);
    FrameFixture f;
    f.Open({a, b});
    auto w = f.Windows();
    ASSERT_EQ(w.size(), 2u);
    f.frame->ImageList = {w[0], w[1]};

    // The background edit changes the header item; No keeps the file as it was.
    w[0]->Edit3->setText("300");
    f.dialogs.Reset();
    f.dialogs.boxAnswers.push_back(kp::mrNo);
    w[0]->close();
    ft::ProcessEvents();
    ASSERT_GE(f.dialogs.calls.size(), 2u);
    EXPECT_EQ(f.dialogs.calls[0].kind, kp::DialogCall::Box);
    EXPECT_EQ(f.dialogs.calls[0].caption, " Do you want to save the File Info ");
    EXPECT_EQ(f.dialogs.calls[0].text, a);
    EXPECT_EQ(f.dialogs.calls[0].buttons, kp::TButtons::YesNo);
    EXPECT_EQ(f.dialogs.calls[1].text, "Image is closed, add open images to Image List again ");
    EXPECT_TRUE(f.frame->ImageList.empty());
    EXPECT_EQ(kt::ReadFile(a), original);
    EXPECT_EQ(f.Windows().size(), 1u);
    EXPECT_EQ(f.frame->OpenWindows.size(), 1u);
    EXPECT_TRUE(f.frame->Timer1.Enabled()); // the window list follows half a second later

    // Yes rewrites the header in place; the pixels stay.
    f.Open({a});
    w = f.Windows();
    w.back()->Edit3->setText("300");
    f.dialogs.Reset();
    f.dialogs.boxAnswers.push_back(kp::mrYes);
    w.back()->close();
    ft::ProcessEvents();
    const std::string saved = kt::ReadFile(a);
    ASSERT_EQ(saved.size(), original.size());
    EXPECT_EQ(saved.substr(2048), original.substr(2048));
    TFileInfo fi;
    ASSERT_EQ(fi.ReadFileInfo(a), 0);
    EXPECT_EQ(fi.GetBackground(), 300);

    // At the program's end every window still asks, and the image list is left alone.
    f.frame->ImageList = {f.Windows()[0]};
    f.dialogs.Reset();
    f.frame->close();
    ASSERT_EQ(f.dialogs.calls.size(), 1u);
    EXPECT_EQ(f.dialogs.calls[0].caption, " Do you want to save the File Info ");
    EXPECT_EQ(f.dialogs.calls[0].text, b);
    EXPECT_EQ(f.frame->Closing, 1);
    EXPECT_EQ(f.frame->ProgramClosing, 1);
    EXPECT_EQ(f.frame->Timer1.Interval(), 0);
}

} // namespace
