/*
 * Follows a crop rectangle from the plain check and text functions, through the crop form, to the
 * window commands that write the part to disk. Rectangles are given as left, top, right, bottom,
 * with right and bottom just outside the part, so columns 10 to 30 make a width of 20. The command
 * tests open a generated image with CropFixture, queue the crop form's input and the dialog
 * answers, and only then trigger the menu item. The last tests replace the save dialog by Qt's own
 * and check the enlarged image and commands that must write nothing.
 */
#include "FrameTestSupport.h"

#include "files/FileInfo.h"
#include "frame/CropForm.h"
#include "frame/CropLogic.h"
#include "frame/DerivedFileCommands.h"
#include "frame/FormBildausschnitt.h"
#include "platform/qt/QtDialogs.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using ft::FrameFixture;

// The check corrects the rectangle in place and returns 1 only if it had nothing to change.
TEST(CheckCropRect, BringsTheRectangleInsideAndInOrder)
{
    // W 768, H 512, as in the dialog's examples.
    struct Row {
        const char* name;
        TRect in, want;
        int result;
    };
    // A left side beyond the width goes back to 0, while a right or bottom of 0 becomes 1, which
    // leaves a part of one pixel. Swapped sides are exchanged: 300,400,10,20 becomes
    // 10,20,300,400. Equal sides count as being in order, so a part of width 0 passes unchanged.
    const Row rows[] = {
        {"inside", TRect(10, 20, 300, 400), TRect(10, 20, 300, 400), 1},
        {"leftBeyondWidth", TRect(900, 0, 768, 512), TRect(0, 0, 768, 512), 0},
        {"topBottomSwapped", TRect(0, 500, 768, 100), TRect(0, 100, 768, 500), 0},
        {"rightAndBottomZero", TRect(0, 0, 0, 0), TRect(0, 0, 1, 1), 0},
        {"bottomBeyondHeight", TRect(0, 0, 768, 9999), TRect(0, 0, 768, 512), 0},
        {"negativeSides", TRect(-5, -7, 100, 100), TRect(0, 0, 100, 100), 0},
        {"emptyPartPasses", TRect(50, 10, 50, 20), TRect(50, 10, 50, 20), 1},
        {"draggedBackwards", TRect(300, 400, 10, 20), TRect(10, 20, 300, 400), 0},
    };
    for (const Row& r : rows) {
        TRect got = r.in;
        EXPECT_EQ(CheckCropRect(got, 768, 512), r.result) << r.name;
        EXPECT_EQ(got, r.want) << r.name;
        // The form relies on this: after one correction, a second OK must go through.
        EXPECT_EQ(CheckCropRect(got, 768, 512), 1) << r.name << ": a second check accepts";
    }
}

TEST(CropLogic, TitleAndEditDefaults)
{
    // The "<" before the last line and column says that they are not part of the crop themselves.
    EXPECT_EQ(CropConfirmTitle(TRect(10, 100, 200, 400)),
              "FirstLine100 LastLine < 400 First column10Last column < 200");
    // Text that is no number falls back to the whole image: 0 for left and top, the width and
    // height for right and bottom.
    EXPECT_EQ(CropEditsRect("x", "", "abc", " ", 768, 512), TRect(0, 0, 768, 512));
    // Screen lines become image lines by adding the first line shown: 3000 + 40 = 3040 and 3000 +
    // 10 = 3010. Columns stay as they are, and the sides are not put in order here.
    EXPECT_EQ(ScreenSelRectOf(3000, TRect(5, 40, 60, 10), false, TRect()), TRect(5, 3040, 60, 3010));
}

TEST(CropForm, OkCorrectsOnceThenAccepts)
{
    ft::EnsureApplication();
    kp::ScopedScriptedDialogs d;
    TCropForm1 f;
    // Setting the size also fills the right and bottom fields, as the two checks below show.
    f.SetImageWidth(768);
    f.SetImageHeight(512);
    EXPECT_EQ(f.Edit2->text(), "768");
    EXPECT_EQ(f.Edit4->text(), "512");
    f.EditRect = TRect(0, 0, 768, 512);
    f.FormActivate();
    EXPECT_EQ(f.Label11->text(), "Height 512");
    f.Edit1->setText("900");
    f.Edit3->setText("500");
    f.Edit4->setText("100");
    // The label already shows a positive height while the sides are still swapped: 100 and 500
    // give 400.
    EXPECT_EQ(f.Label11->text(), "Height 400");
    f.Button1Click();
    EXPECT_EQ(d.Messages(), std::vector<std::string>{" Wrong values, check again "});
    // Still 0: the form stays open with the corrected values, so the user can look at them before
    // pressing OK again.
    EXPECT_EQ(f.result(), 0);
    EXPECT_EQ(f.Edit1->text(), "0");
    EXPECT_EQ(f.Edit3->text(), "100");
    EXPECT_EQ(f.Edit4->text(), "500");
    // Nothing is left to correct, so this press closes the form and hands the rectangle over in
    // EditRect.
    f.Button1Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.EditRect, TRect(0, 100, 768, 500));
}

TEST(CropForm, PresetsAndTheCharonFolder)
{
    ft::EnsureApplication();
    kp::ScopedScriptedDialogs d;
    TCropForm1 f;
    f.ImageWidth = 768;
    f.ImageHeight = 5000;
    f.ScreenRect = TRect(0, 3000, 768, 3460);
    f.ScreenSelRect = f.ScreenRect;
    f.ImageSelRect = TRect(1, 2, 3, 4);
    f.Button5Click();
    EXPECT_EQ(d.Messages(), std::vector<std::string>{" Nothing selected, cordinates of the screen will be used "});
    EXPECT_EQ(f.Edit3->text(), "3000");
    EXPECT_EQ(f.Edit4->text(), "3460");
    // Button6 takes the rectangle selected in the image, so its right side 3 replaces 768.
    f.Button6Click();
    EXPECT_EQ(f.Edit2->text(), "3");
    f.Button3Click();
    EXPECT_EQ(f.EditRect, TRect(0, 0, 768, 5000));

    // Only the folder of the picked file is kept, with its closing slash.
    d.fileAnswers.push_back({"/data/charon/run1/x.fit"});
    f.Button7Click();
    EXPECT_EQ(f.Edit5->text(), "/data/charon/run1/");
    // An empty answer stands for a cancelled dialog; the field then shows the folder the dialog
    // would have opened in.
    d.fileAnswers.push_back({});
    f.Button7Click();
    EXPECT_EQ(f.Edit5->text().toStdString(), f.OpenDialog1.initialDir);
}

// A window on a fresh W x H SBIG file whose pixel is 7 * x + y.
struct CropFixture {
    kt::TempDir dir;
    std::string path;
    FrameFixture f;
    TFormBildausschnitt* w = nullptr;

    CropFixture(int W, int H, const char* name = "img.st7")
    {
        path = dir.file(name);
        // The extension picks the format. The pixel pattern is written only for SBIG files, so
        // tests that compare pixel values need one of those.
        if (IsFitsExtension(path))
            ft::WriteFits(path, 16, W, H);
        else
            ft::WriteSbig(path, W, H, [](int x, int y) { return static_cast<uint16_t>(7 * x + y); });
        f.Open({path});
        w = f.Windows().at(0);
        // Drops what opening the image has recorded, so calls[0] is the first dialog of the
        // command under test.
        f.dialogs.Reset();
    }
    QAction* Item(const char* name) { return w->findChild<QAction*>(name); }
    // Call this before the trigger: the command blocks in the crop form, and the timer fires
    // inside the form's event loop. The rectangle is captured by value because the lambda runs
    // after this function has returned.
    void AnswerCrop(TRect r)
    {
        TCropForm1* crop = &CropForm1(*f.frame);
        QTimer::singleShot(0, crop, [crop, r] {
            crop->Edit1->setText(QString::number(r.Left));
            crop->Edit3->setText(QString::number(r.Top));
            crop->Edit2->setText(QString::number(r.Right));
            crop->Edit4->setText(QString::number(r.Bottom));
            crop->Button1->click();
        });
    }
};

TEST(CropCommands, CornerCommandsSetOneCornerAndTheirCaptions)
{
    CropFixture t(200, 50);
    // The first line lies far beyond the 50 lines of the image on purpose: the click's 40 becomes
    // 3040 by addition alone.
    t.w->Bild->FirstLine = 3000;
    t.w->ClickX = 120;
    t.w->ClickY = 40;
    t.Item("Startposcrop1")->trigger();
    // Only left and top change. Right and bottom keep the image's 200 and 50, although the top is
    // now below the bottom; the corner commands do not put the sides in order.
    EXPECT_EQ(t.w->CropRect, TRect(120, 3040, 200, 50));
    EXPECT_EQ(t.Item("Startposcrop1")->text(), "Start pos crop: Top: 3040 Left: 120");
    t.w->ClickX = 150;
    t.w->ClickY = 45;
    t.Item("Endposcrop1")->trigger();
    EXPECT_EQ(t.w->CropRect, TRect(120, 3040, 150, 3045));
    EXPECT_EQ(t.Item("Endposcrop1")->text(), "End pos crop: Bottom: 3045 Right: 150");
}

TEST(CropCommands, SavePartWritesTheRectangleMirroredWhenPinPoint)
{
    CropFixture t(40, 30);
    const std::string out = t.dir.file("part.st7");
    // Switched on before the crop, since the mirroring is applied while the part is written.
    t.Item("TargetisPinPoint1")->trigger();
    t.AnswerCrop(TRect(10, 5, 30, 25));
    t.f.dialogs.fileAnswers.push_back({out});
    t.f.dialogs.boxAnswers.push_back(kp::mrOk);
    t.Item("SavepartofimageasST7file1")->trigger();
    // Checked before indexing: the confirmation is call 0 and the save dialog call 1.
    ASSERT_GE(t.f.dialogs.calls.size(), 2u);
    EXPECT_EQ(t.f.dialogs.calls[0].caption, "FirstLine5 LastLine < 25 First column10Last column < 30");
    EXPECT_EQ(t.f.dialogs.calls[0].text,
              "Part of the Image will be corped and saved as new .st7, .fit or .txt File \n ");
    EXPECT_EQ(t.f.dialogs.calls[1].kind, kp::DialogCall::Save);
    EXPECT_EQ(t.f.dialogs.calls[1].def, "slim");
    EXPECT_EQ(t.f.dialogs.Messages().back(), "  Ready ");
    EXPECT_EQ(t.w->CropRect, TRect(10, 5, 30, 25));
    EXPECT_EQ(t.w->Bild->MirroredFlag, 1);
    // The form is closed by now, so isVisible() would be false in either case; isVisibleTo() tells
    // whether the label would show with its form.
    EXPECT_TRUE(CropForm1(*t.f.frame).Label10->isVisibleTo(&CropForm1(*t.f.frame)));

    TFileInfo part;
    ASSERT_EQ(part.ReadFileInfo(out), 0);
    EXPECT_EQ(part.GetWidth(), 20);
    EXPECT_EQ(part.GetHeight(), 20);
    // Mirrored: the part's first row is the rectangle's last line (24).
    const std::string bytes = kt::ReadFile(out);
    const uint16_t first = static_cast<uint8_t>(bytes[2048]) | static_cast<uint8_t>(bytes[2049]) << 8;
    EXPECT_EQ(first, 7 * 10 + 24);

    // The overwrite question: Cancel leaves the file as it was.
    t.f.dialogs.Reset();
    // A second crop onto the same file. The two box answers go to the confirmation and then to the
    // overwrite question, with the save dialog in between.
    t.AnswerCrop(TRect(0, 0, 40, 30));
    t.f.dialogs.boxAnswers = {kp::mrOk, kp::mrCancel};
    t.f.dialogs.fileAnswers.push_back({out});
    t.Item("SavepartofimageasST7file1")->trigger();
    EXPECT_EQ(t.f.dialogs.Messages().back(), "File exists, overwrite ?");
    EXPECT_EQ(kt::ReadFile(out), bytes);
}

TEST(CropCommands, FitsImageOffersUnnamedFitAndCancelWritesNothing)
{
    CropFixture t(40, 30, "img.fit");
    t.AnswerCrop(TRect(0, 0, 40, 30));
    t.f.dialogs.boxAnswers.push_back(kp::mrOk);
    // An empty file list cancels the save dialog. Exactly two calls then means that no overwrite
    // question and no closing message followed.
    t.f.dialogs.fileAnswers.push_back({});
    t.Item("SavepartofimageasST7file1")->trigger();
    ASSERT_EQ(t.f.dialogs.calls.size(), 2u);
    EXPECT_EQ(t.f.dialogs.calls[1].def, "unnamed.fit");
    EXPECT_EQ(t.w->Bild->MirroredFlag, 0);
}

// The script answers every question; the save dialog is Qt's own, which
// shows its first filter and is cancelled.
struct QtSaveDialog : kp::Dialogs {
    kp::ScriptedDialogs& script;
    // setDialogs returns the dialogs in use until now; the destructor puts them back.
    kp::Dialogs* previous;
    kp::QtDialogs qt;
    QString selectedFilter;
    explicit QtSaveDialog(kp::ScriptedDialogs& s) : script(s), previous(kp::setDialogs(this))
    {
        // The hook runs in place of showing the dialog, so the test does not wait for a user. The
        // cast holds because only SaveDialog is passed on to qt, which makes every dialog arriving
        // here a file dialog.
        kp::QtDialogs::Run = [this](QDialog& d) {
            selectedFilter = static_cast<QFileDialog&>(d).selectedNameFilter();
            return int(QDialog::Rejected);
        };
    }
    ~QtSaveDialog() override
    {
        // The hook captures this object, so it must be gone before the object is.
        kp::QtDialogs::Run = nullptr;
        kp::setDialogs(previous);
    }
    void ShowMessage(const std::string& t) override { script.ShowMessage(t); }
    int MessageBox(const std::string& t, const std::string& c, kp::TButtons b, kp::TIcon i) override
    {
        return script.MessageBox(t, c, b, i);
    }
    std::string InputBox(const std::string& c, const std::string& p, const std::string& d) override
    {
        return script.InputBox(c, p, d);
    }
    bool InputQuery(const std::string& c, const std::string& p, std::string& v) override
    {
        return script.InputQuery(c, p, v);
    }
    bool PasswordQuery(const std::string& c, const std::string& p, std::string& v) override
    {
        return script.PasswordQuery(c, p, v);
    }
    bool OpenDialog(const kp::FileDialogRequest& r, std::vector<std::string>& f) override
    {
        return script.OpenDialog(r, f);
    }
    bool SaveDialog(const kp::FileDialogRequest& r, std::string& f) override { return qt.SaveDialog(r, f); }
};

TEST(CropCommands, TheSaveDialogShowsTheFilterOfTheProposedName)
{
    for (const char* name : {"img.st7", "img.fit"}) {
        CropFixture t(40, 30, name);
        // Declared after the fixture and so destroyed before it, which gives the scripted dialogs
        // back while they still exist.
        QtSaveDialog save(t.f.dialogs);
        t.AnswerCrop(TRect(0, 0, 40, 30));
        t.f.dialogs.boxAnswers.push_back(kp::mrOk);
        // No file answer is queued: the hook rejects the save dialog, and the script is not asked
        // for a name.
        t.Item("SavepartofimageasST7file1")->trigger();
        EXPECT_EQ(save.selectedFilter.toStdString(), IsFitsExtension(name) ? "Fits *.fit (*.fit)" : "st7 (*.st7)")
            << name;
    }
}

TEST(CropCommands, EnlargeAndAFailedCorrection)
{
    CropFixture t(20, 10);
    const std::string big = t.dir.file("big.st7");
    t.f.dialogs.fileAnswers.push_back({big});
    t.Item("Save3xenlargedimage1")->trigger();
    EXPECT_EQ(t.f.dialogs.Messages(),
              (std::vector<std::string>{" Enlarge image 3 times and save to hard disk ", "  Ready "}));
    TFileInfo info;
    ASSERT_EQ(info.ReadFileInfo(big), 0);
    // Both sides grow threefold: 20 x 10 becomes 60 x 30.
    EXPECT_EQ(info.GetWidth(), 60);
    EXPECT_EQ(info.GetHeight(), 30);

    // No dark line yet: the writer refuses, the command says so, no "  Ready ".
    t.f.dialogs.Reset();
    const std::string corrected = t.dir.file("dark.st7");
    t.f.dialogs.fileAnswers.push_back({corrected});
    t.f.dialogs.inputAnswers.push_back("0");
    t.Item("Getadarklinecorrectedimage1")->trigger();
    const std::vector<std::string> m = t.f.dialogs.Messages();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back(), " Error saving a dark line corrected image!");
    // The refusal must not leave an empty or partly written file behind.
    EXPECT_FALSE(std::filesystem::exists(corrected));

    // The window's own file is refused as the target of the enlargement.
    t.f.dialogs.Reset();
    const std::string before = kt::ReadFile(t.path);
    t.f.dialogs.fileAnswers.push_back({t.path});
    // Even with an OK ready for a question, the source file must keep its bytes and the command
    // must not end with "  Ready ".
    t.f.dialogs.boxAnswers.push_back(kp::mrOk);
    t.Item("Save3xenlargedimage1")->trigger();
    EXPECT_EQ(kt::ReadFile(t.path), before);
    EXPECT_NE(t.f.dialogs.Messages().back(), "  Ready ");
}

} // namespace
