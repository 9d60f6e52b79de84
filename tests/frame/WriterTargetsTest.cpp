// Every command that saves into a file the user names, given a pipe or a
// device: one message, the readers' own, and the pipe or device as it was.
#include "astrometry/forms/CharonStartForm.h"
#include "astrometry/forms/FormAstrometrie.h"
#include "files/FileInfo.h"
#include "frame/CropForm.h"
#include "frame/FileInfoForm.h"
#include "frame/FileInfoLogic.h"
#include "frame/FormBildausschnitt.h"
#include "frame/FrameTestSupport.h"
#include "frame/OstraneForm.h"
#include "frame/PictureExport.h"
#include "frame/PictureExportLogic.h"
#include "frame/ValueTableForm.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"
#include "platform/qt/PrintTarget.h"
#include "report/forms/ReportForm1.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;

// The spaces at both ends and before the comma belong to the text, because the tests compare whole
// messages. For /tmp/a.bmp it is " Can not open /tmp/a.bmp , it is not a regular file ", so a
// command that words its own refusal fails.
std::string NotRegular(const std::string& path)
{
    return " Can not open " + path + " , it is not a regular file ";
}

// Calls the writers directly, without a window. Each gets a good run into a plain file first and
// then the pipe and device targets, where the failure text and the node itself are checked.
TEST(WriterTargets, FileWritersOfTheWindowsRefuseWhatIsNoRegularFile)
{
    kt::TempDir dir;
    const std::string fits = dir.file("scan.fit");
    ft::WriteFits(fits, 16, 4, 3);
    // A FITS header is made of 80-byte cards in blocks of 2880 bytes, so the loop sees at most 36
    // cards. It keeps the END card and stops there, leaving the padding out.
    std::vector<std::string> cards;
    {
        const std::string bytes = kt::ReadFile(fits);
        for (size_t p = 0; p + 80 <= 2880; p += 80) {
            cards.push_back(bytes.substr(p, 80));
            if (cards.back().compare(0, 3, "END") == 0)
                break;
        }
    }
    // Six bytes for a picture of 3 x 2 pixels, all of index 7; the BMP and JPEG writers below must
    // be given matching sizes.
    const std::vector<uint8_t> picture(6, 7);
    const TPalette palette = DefaultPalette();
    const struct {
        const char* name;
        const char* ext;
        std::function<std::string(const std::string&)> write; // the failure text, empty when written
    } writers[] = {
        {"FITS header", ".fit",
         [&](const std::string& t) {
             std::string message;
             // A negative result means failure here. Success is turned into an empty string, so
             // that the four writers can share one comparison.
             return SaveFitsHeader(fits, t, cards, 2880, message) < 0 ? message : "";
         }},
        {"FITS header as text", ".txt",
         [&](const std::string& t) {
             std::string message;
             return WriteFitsHeaderText(cards, t, message) < 0 ? message : "";
         }},
        {"BMP", ".bmp",
         [&](const std::string& t) {
             const kp::TWriteResult r = WriteBmp8(t, picture.data(), 3, 2, 3, palette);
             // The result is true on success. The refusal's own text has to win over "failed", or
             // the comparison with NotRegular below does not hold.
             return r ? "" : r.Message("failed");
         }},
        {"JPEG", ".jpg",
         [&](const std::string& t) {
             std::string error;
             const kp::TWriteResult r = WriteJpeg(t, picture, 3, 2, palette, 75, error);
             return r ? "" : r.Message("failed");
         }},
    };
    for (const auto& w : writers) {
        // Shows that the input is good: if this failed, a later failure would say nothing about
        // the target. It is an ASSERT because the refusals mean nothing without it.
        ASSERT_EQ(w.write(dir.file(std::string("plain") + w.ext)), "") << w.name;
        kt::NoRegularFiles targets(dir, w.ext);
        for (const std::string& t : targets.All()) {
            SCOPED_TRACE(std::string(w.name) + " into " + t);
            // Taken before the write and compared after it, so a writer that reports the refusal
            // but still replaces the node fails too.
            const std::string before = kt::NodeIdentity(t);
            EXPECT_EQ(w.write(t), NotRegular(t));
            EXPECT_EQ(kt::NodeIdentity(t), before);
        }
    }
}

// A window on a small image, with the frame's own forms beside it.
struct WindowFixture {
    // Members are destroyed in reverse order, so the frame goes before the directory that holds
    // its image. Keep dir ahead of f.
    kt::TempDir dir;
    ft::FrameFixture f;
    TFormBildausschnitt* w = nullptr;
    WindowFixture()
    {
        // The largest pixel below is 100 * 39 + 699 = 4599, which fits into uint16_t.
        const std::string path = dir.file("img.st7");
        // Taller than the window, so that the screen's rows are a part of it.
        ft::WriteSbig(path, 40, 700, [](int x, int y) { return static_cast<uint16_t>(100 * x + y); });
        f.Open({path});
        w = f.Windows().at(0);
    }
    // Gives null for an unknown name, and the callers use the result at once, so the name must be
    // an action's object name exactly.
    QAction* Item(const char* name) { return w->findChild<QAction*>(name); }
};

// Runs the same refusal through the menu items and buttons. The file name comes from a queued
// dialog answer, and the message list must hold the refusal and nothing else.
TEST(WriterTargets, SaveCommandsRefuseWhatIsNoRegularFileWithOneMessage)
{
    WindowFixture t;
    TOstraneForm& frame = *t.f.frame;
    // Must be called before the command is triggered. The zero timer fires only once an event loop
    // runs, so the fields are filled and the button is clicked while the crop form is waiting for
    // input.
    const auto answerCrop = [&] {
        TCropForm1* crop = &CropForm1(frame);
        QTimer::singleShot(0, crop, [crop] {
            crop->Edit1->setText("0");
            crop->Edit3->setText("0");
            crop->Edit2->setText("20");
            crop->Edit4->setText("10");
            crop->Button1->click();
        });
    };
    // SetFileInfo below receives a pointer to this copy, so it is declared outside the loop and
    // outlives every command.
    TFileInfo header(t.w->Bild->FileInfo);
    const struct {
        const char* name;
        const char* ext;
        std::function<void()> run; // after the save dialog's answer is queued
    } commands[] = {
        {"screen as BMP", ".bmp", [&] { t.Item("BMPspeichern1")->trigger(); }},
        {"picture as JPEG", ".jpg",
         [&] {
             answerCrop();
             t.Item("WriteBMPFilewholeimage1")->trigger();
         }},
        {"part of the image", ".st7", [&] { t.Item("SavepartasSt7file1")->trigger(); }},
        {"settings", ".in1", [&] { t.Item("Settingstofile1")->trigger(); }},
        {"reference stars", ".bin", [&] { t.Item("Referencestarstofile1")->trigger(); }},
        {"value table", ".txt",
         [&] {
             // The table is filled from the pixels around the click before its save action runs;
             // (10, 10) keeps that patch inside the 40 x 700 image.
             t.w->ClickX = 10;
             t.w->ClickY = 10;
             t.w->Werte1Click();
             frame.FormWerte->SpeichernalsASC1->trigger();
         }},
        {"file information as text", ".txt",
         [&] {
             frame.FileInfoForm->SetFileInfo(&header);
             frame.FileInfoForm->show();
             frame.FileInfoForm->Button4->click();
         }},
        {"Charon list", ".ini", [&] { frame.CharonStartForm->Button7->click(); }},
        {"astrometry results", ".txt", [&] { frame.FormAstrometrie->SaveasTextFile1->trigger(); }},
    };
    for (const auto& c : commands) {
        kt::NoRegularFiles targets(t.dir, c.ext);
        for (const std::string& target : targets.All()) {
            SCOPED_TRACE(std::string(c.name) + " into " + target);
            const std::string before = kt::NodeIdentity(target);
            // Clears what the previous target left behind, so that the comparison below sees the
            // messages of this run only.
            t.f.dialogs.Reset();
            t.f.dialogs.fileAnswers.push_back({target});
            c.run();
            // Lets queued work finish before the messages are counted, so a late second message is
            // caught as well.
            ft::ProcessEvents();
            EXPECT_EQ(t.f.dialogs.Messages(), std::vector<std::string>{NotRegular(target)});
            EXPECT_EQ(kt::NodeIdentity(target), before);
        }
        EXPECT_FALSE(targets.Fired());
    }
}

// Printing into a file: the PDF file asked for when there is no printer, and
// the print dialog's output file.
TEST(WriterTargets, PrintingIntoWhatIsNoRegularFileIsRefusedWithOneMessage)
{
    WindowFixture t;
    TOstraneForm& frame = *t.f.frame;
    t.w->Negativ1->trigger(); // no ink question
    // The report form must exist before the table of commands runs, since "Print Report" looks up
    // its action through frame.ReportForm1.
    t.Item("CreateReport1")->trigger();
    ASSERT_NE(frame.ReportForm1, nullptr);
    // HasDefaultPrinter and RunPrintDialog are replaced for the whole program and put back at the
    // end. The second replacement refers to locals of this test, so an ASSERT that returned
    // between here and the restore would leave it dangling.
    const auto hadPrinter = kp::HasDefaultPrinter;
    kp::HasDefaultPrinter = [] { return false; };
    std::string target;
    int dialogs = 0;
    const auto hadDialog = RunPrintDialog;
    // Stands in for the print dialog: it counts the call, chooses PDF output into the current
    // target and answers as accepted. It reads target when called, so the loop has to set target
    // before running a command.
    RunPrintDialog = [&](QWidget*, QPrinter& p, bool, int&, int&) {
        ++dialogs;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(kp::PathToQ(target));
        return true;
    };
    const std::string hole = " The hole File is printed, on many pages ";
    const struct {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> before; // the command's own messages ahead of the refusal
        // True where the file name comes through the print dialog, false where it comes from the
        // queued file answer.
        bool printDialog;
    } commands[] = {
        {"Print (screen)", [&] { t.Item("Bildschirmdrucken1")->trigger(); }, {}, true},
        {"Print (all)", [&] { t.Item("Drucken_Alles")->trigger(); }, {hole}, true},
        {"Print Report", [&] { frame.ReportForm1->findChild<QAction*>("print1")->trigger(); }, {}, false},
        {"astrometry results", [&] { frame.FormAstrometrie->Print1->trigger(); }, {}, false},
    };
    for (const auto& c : commands) {
        kt::NoRegularFiles targets(t.dir, ".pdf");
        for (const std::string& each : targets.All()) {
            SCOPED_TRACE(std::string(c.name) + " into " + each);
            target = each;
            const std::string before = kt::NodeIdentity(target);
            t.f.dialogs.Reset();
            t.f.dialogs.fileAnswers.push_back({target});
            dialogs = 0;
            c.run();
            ft::ProcessEvents();
            std::vector<std::string> messages = c.before;
            messages.push_back(NotRegular(target));
            EXPECT_EQ(t.f.dialogs.Messages(), messages);
            EXPECT_EQ(kt::NodeIdentity(target), before);
            // A refusal must not bring the dialog up a second time, and the commands that ask for
            // a PDF file must not open it at all.
            EXPECT_EQ(dialogs, c.printDialog ? 1 : 0);
            // The next print dialog does not offer the refused name.
            if (c.printDialog) {
                EXPECT_TRUE(Printer().outputFileName().isEmpty());
            }
        }
        EXPECT_FALSE(targets.Fired());
    }
    // A regular file is printed into.
    target = t.dir.file("screen.pdf");
    // The counterpart to the refusals: no file answer is queued, as the name comes from the
    // replaced dialog through target.
    t.f.dialogs.Reset();
    t.Item("Bildschirmdrucken1")->trigger();
    EXPECT_TRUE(t.f.dialogs.Messages().empty());
    // More than 100 bytes shows that a document was written and the file was not merely created.
    EXPECT_GT(kp::FileSize(target), 100);
    RunPrintDialog = hadDialog;
    kp::HasDefaultPrinter = hadPrinter;
}

TEST(WriterTargets, HistoryThatIsNoRegularFileIsLeftAsItWas)
{
    kt::TempDir dir;
    const std::string image = dir.file("a.st7");
    ft::WriteSbig(image, 8, 4, [](int x, int y) { return static_cast<uint16_t>(x + y); });
    // This path lies with the program and not in the temporary directory, so the test has to
    // remove what it puts there.
    const std::string history = kp::ProgramFile("set/history.ini");
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "device");
        // Built anew in each round, because closing the frame is the step under test.
        ft::FrameFixture f;
        f.Open({image});
        f.dialogs.Reset();
        // Made after the image is open, so it is the closing frame that meets the pipe or device.
        // The pointer may be null, hence the check before Fired below.
        const std::unique_ptr<kt::ScopedFifo> fifo = kt::MakeNoRegularFile(history, pipe);
        const std::string before = kt::NodeIdentity(history);
        f.frame->close();
        // The window's save question (its text is the image's name), then the one refusal.
        EXPECT_EQ(f.dialogs.Messages(), (std::vector<std::string>{image, NotRegular(history)}));
        EXPECT_EQ(kt::NodeIdentity(history), before);
        if (fifo) {
            EXPECT_FALSE(fifo->Fired());
        }
        // Without this the next round, or a later test, would find the node still standing at the
        // history path.
        fs::remove(history);
    }
}

} // namespace
