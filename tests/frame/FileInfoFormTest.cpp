/*
 * Checks the rules for changing the items of an image header, first without a window and then
 * through the form that lists and edits them. The rule tests feed typed text to ChangeFileInfoItem
 * through a fake edit field and look at the result, the field's colour and the stored value. Form
 * tests hand a header over with SetFileInfo, use buttons and clicks, and read the form's own copy,
 * WorkFileInfo; Button35 carries that copy back to the header handed over. Scripted dialogs answer
 * the questions, so answers must be queued before the call or click that asks.
 */
#include "frame/FileInfoForm.h"
#include "frame/FileInfoLogic.h"
#include "frame/FormBildausschnitt.h"
#include "frame/FrameTestSupport.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"
#include "platform/qt/LineEditControl.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A text field for the change rules, without a widget.
struct FakeEdit : TEditControl {
    std::string text;
    // Starts white, so an expected white also holds when the rules never set a colour.
    uint32_t color = EditConfirm::clWhite;
    explicit FakeEdit(std::string t) : text(std::move(t)) {}
    std::string GetText() const override { return text; }
    void SetColor(uint32_t rgb) override { color = rgb; }
};

TFileInfo DefaultHeader()
{
    TFileInfo f;
    f.SetDefault();
    f.SetNote("plain"); // the default Note holds "Sekunden", which asks first
    return f;
}

struct ChangeCase {
    const char* name;
    const char* item;
    // A std::string and not a literal, because the length cases build their text by count.
    std::string text;
    TChangeResult result;
    uint32_t color;
    const char* stored; // the item's value afterwards; null: as before
};

class ChangeRules : public ::testing::TestWithParam<ChangeCase> {};

// Puts one text into one item of a fresh header. The old value is read before the change, so a
// case with a null stored value proves that a refusal left the item alone.
TEST_P(ChangeRules, CheckColourAndStore)
{
    const ChangeCase& c = GetParam();
    kp::ScopedScriptedDialogs d;
    TFileInfo f = DefaultHeader();
    const std::string before = f.GetItem(c.item);
    FakeEdit edit(c.text);
    EXPECT_EQ(ChangeFileInfoItem(f, c.item, edit), c.result);
    EXPECT_EQ(edit.color, c.color);
    EXPECT_EQ(f.GetItem(c.item), c.stored ? std::string(c.stored) : before);
    // No confirmation belongs to these items, and a refusal asks nothing.
    EXPECT_TRUE(d.calls.empty());
}

// In the table below white goes with a plain accepted value, yellow with one that is stored
// although it is unusual, and red with a refusal that stores nothing.
const uint32_t W = EditConfirm::clWhite, R = EditConfirm::clRed, Y = EditConfirm::clYellow;
// The cases sit at the edges of the rules: Background takes 65534 but not 65535 and is already
// yellow at 65501, Range refuses 0, and a Note may have 50 characters but not 51. A decimal comma
// is refused, not read as a point.
INSTANTIATE_TEST_SUITE_P(
    FileInfo, ChangeRules,
    ::testing::Values(ChangeCase{"BackgroundMax", "Background", "65534", TChangeResult::Changed, Y, "65534"},
                      ChangeCase{"BackgroundOver", "Background", "65535", TChangeResult::Refused, R, nullptr},
                      ChangeCase{"BackgroundWarn", "Background", "65501", TChangeResult::Changed, Y, "65501"},
                      ChangeCase{"BackgroundPlain", "Background", "400", TChangeResult::Changed, W, "400"},
                      ChangeCase{"RangeZero", "Range", "0", TChangeResult::Refused, R, nullptr},
                      ChangeCase{"RangeWarn", "Range", "10", TChangeResult::Changed, Y, "10"},
                      ChangeCase{"CommaRefused", "Focal_length", "1,5", TChangeResult::Refused, R, nullptr},
                      ChangeCase{"Note51", "Note", std::string(51, 'n'), TChangeResult::Refused, R, nullptr},
                      ChangeCase{"Note50", "Note", std::string(50, 'n'), TChangeResult::Changed, W,
                                 "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
                      ChangeCase{"CameraType21", "CameraTyp", std::string(21, 'c'), TChangeResult::Refused, R,
                                 nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A new Width is stored only after two questions are both answered with Yes. Yes followed by No
// must give Declined and leave the old value.
TEST(FileInfoChange, WidthNeedsTwoYes)
{
    TFileInfo f = DefaultHeader();
    const std::string before = f.GetItem("Width");
    {
        // Lives in a block of its own, so this script is gone before the second one takes over the
        // dialogs.
        kp::ScopedScriptedDialogs d;
        d.boxAnswers = {kp::mrYes, kp::mrNo};
        FakeEdit edit("800");
        EXPECT_EQ(ChangeFileInfoItem(f, "Width", edit), TChangeResult::Declined);
        ASSERT_EQ(d.calls.size(), 2u);
        EXPECT_EQ(d.calls[1].text, " Are you shure ????????");
        EXPECT_EQ(d.calls[0].buttons, kp::TButtons::YesNoCancel);
        EXPECT_EQ(f.GetItem("Width"), before);
    }
    kp::ScopedScriptedDialogs d;
    d.boxAnswers = {kp::mrYes, kp::mrYes};
    FakeEdit edit("800");
    EXPECT_EQ(ChangeFileInfoItem(f, "Width", edit), TChangeResult::Changed);
    EXPECT_EQ(f.GetWidth(), 800);
}

TEST(FileInfoChange, DriftScanExposureAndSekundenNoteAskFirst)
{
    TFileInfo f = DefaultHeader();
    f.SetShiftime(0);
    {
        kp::ScopedScriptedDialogs d;
        FakeEdit edit("500");
        // Guards the precondition of this part: with no seconds per line the exposure changes
        // without a question.
        ASSERT_EQ(f.GetSecondsPerLine(), 0);
        EXPECT_EQ(ChangeFileInfoItem(f, "Exposure", edit), TChangeResult::Changed);
        EXPECT_TRUE(d.calls.empty());
    }
    // Also replaces the "plain" note by one that holds "Sekunden", as the assertion after it
    // checks, so both the exposure and the note ask from here on.
    f.SetSecondsPerLine(0.25);
    ASSERT_NE(f.GetNote().find("Sekunden"), std::string::npos);
    kp::ScopedScriptedDialogs d; // answers No
    FakeEdit exposure("600");
    EXPECT_EQ(ChangeFileInfoItem(f, "Exposure", exposure), TChangeResult::Declined);
    // Still the 500 of the first, unasked change; the declined 600 was not stored.
    EXPECT_EQ(f.GetExposure(), 500);
    FakeEdit note("new note");
    EXPECT_EQ(ChangeFileInfoItem(f, "Note", note), TChangeResult::Declined);
    ASSERT_EQ(d.calls.size(), 2u);
    // Compares just the first 60 characters, which is the whole length of the literal, so the rest
    // of the question may vary.
    EXPECT_EQ(d.calls[1].text.substr(0, 60), " Do you realy want to change this, ist contains information ");
    // The same text that was declined goes in once the answer is Yes.
    d.boxAnswers = {kp::mrYes};
    EXPECT_EQ(ChangeFileInfoItem(f, "Note", note), TChangeResult::Changed);
    EXPECT_EQ(f.GetNote(), "new note");
}

TEST(FileInfoChange, UnknownItemsOnlyChangeWhenPresent)
{
    TFileInfo f = DefaultHeader();
    kp::ScopedScriptedDialogs d;
    // One answer is used up by each of the three changes below, in this order: the missing item,
    // "Extra", and "background".
    d.boxAnswers = {kp::mrYes, kp::mrYes, kp::mrNo};
    FakeEdit edit("7");
    // Yes is not enough here: the header has no item of this name, so nothing can be changed and a
    // message says so.
    EXPECT_EQ(ChangeFileInfoItem(f, "", edit), TChangeResult::UnknownMissing);
    EXPECT_EQ(d.Messages().back(), " No item of File Info, you may use the >> Insert Item << function");
    ASSERT_EQ(f.InsertItem("Extra=1"), 1);
    EXPECT_EQ(ChangeFileInfoItem(f, "Extra", edit), TChangeResult::UnknownChanged);
    EXPECT_EQ(f.GetItem("Extra"), "7");
    // Names match exactly: another letter case is an unknown item.
    EXPECT_EQ(ChangeFileInfoItem(f, "background", edit), TChangeResult::UnknownDeclined);
    EXPECT_EQ(d.calls.back().text, " This is an unknown item, are your shure, that you want to change it ?");
}

// The parameter must match as a whole: another letter case, an added character or a leading blank
// makes it a different word. The access word is read from the settings file on each call, so the
// second call sees the file written in between.
TEST(FileInfoLogic, IsParameterIsExactAndAccessWordIsASetting)
{
    EXPECT_EQ(IsParameter("tawny", {"/usr/bin/kestrava", "a.st7", "tawny"}), 1);
    EXPECT_EQ(IsParameter("tawny", {"/usr/bin/kestrava", "Tawny", "tawny2", " tawny"}), 0);
    // This file lies in the program's folder and not in a temporary one. It is removed first so
    // that the built-in word is tested, and removed again at the end because the expert mode test
    // relies on that word.
    const std::string ini = kp::ProgramFile("set/expert.ini");
    std::filesystem::create_directories(kp::ExtractFilePath(ini));
    std::filesystem::remove(ini);
    EXPECT_EQ(ExpertAccessWord(), "tawny");
    kt::WriteFile(ini, "AccessWord=kestrel\r\n");
    EXPECT_EQ(ExpertAccessWord(), "kestrel");
    std::filesystem::remove(ini);
}

TEST(FileInfoLogic, ReadOutsAndPartRange)
{
    TFileInfo f = DefaultHeader();
    f.SetWidth(768);
    f.SetHeight(512);
    // 768 x 512 gives 393216 pixels, and at two bytes each 786432 bytes.
    EXPECT_EQ(ImageSizeText(f), " Size in bytes ( without header ) = \n   786432  \n  = Pixel 393216");
    EXPECT_NE(CheckPartRange(f, 510, 1000), nullptr); // beyond the 512 lines
    // The start must not lie behind the end. A null result means the range is accepted, otherwise
    // the text names the reason.
    EXPECT_NE(CheckPartRange(f, 300, 200), nullptr);
    // The end may equal the height: 512 is still accepted for 512 lines.
    EXPECT_EQ(CheckPartRange(f, 10, 512), nullptr);
}

// ---------------------------------------------------------------- the form

struct FormFixture {
    FormFixture(std::vector<std::string> params = {"/usr/bin/kestrava"})
    {
        // Must come before the form is built, since Qt widgets need a running application object;
        // that is why the form is made here and not in an initializer.
        ft::EnsureApplication();
        form = std::make_unique<TFileInfoForm>(std::move(params));
    }
    // Declared before the form, so it is destroyed after it and still answers whatever the form
    // might ask while it goes.
    kp::ScopedScriptedDialogs d;
    std::unique_ptr<TFileInfoForm> form;

    // Clicks the middle of a listed line.
    void ClickLine(int line)
    {
        // A block number is the line number in the list. The cursor at the block's start gives a
        // rectangle in viewport coordinates, so the click has to go to the viewport and not to the
        // text edit itself.
        QTextBlock b = form->RichEdit1->document()->findBlockByNumber(line);
        QTextCursor c(b);
        const QRect r = form->RichEdit1->cursorRect(c);
        QTest::mouseClick(form->RichEdit1->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 5, r.center().y()));
    }
    std::string Text(QLineEdit* e) const { return kp::FromQ(e->text()); }
};

TEST(FileInfoForm, HelpShowsItsPageOfTheProgramsHelpFile)
{
    FormFixture t;
    // Without the folder the help page cannot be found, which leads to the message with the full
    // path.
    std::filesystem::remove_all(kp::ProgramFile("help"));
    QAction* help = t.form->findChild<QAction*>("Help2");
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isEnabled());
    help->trigger();
    EXPECT_EQ(t.d.Messages(), std::vector<std::string>{" The help file " + kp::ProgramFolder() +
                                                       "help/mordah.chm was not found or can not be read, no help is shown "});
}

TEST(FileInfoForm, ListsAndSelectsTheLineUnderTheMouse)
{
    FormFixture fx;
    TFileInfo header = DefaultHeader();
    header.SetCameraType("SBIG ST-7");
    fx.form->SetFileInfo(&header);
    // Clicks use viewport positions, and a line scrolled out of sight would lie outside the
    // viewport, hence the tall window.
    fx.form->resize(753, 900);
    fx.form->show();
    // Each item takes one text block. The clicks below depend on this, as they use a line number
    // as an item index.
    const int n = fx.form->RichEdit1->document()->blockCount();
    ASSERT_EQ(n, header.Items.Count());
    EXPECT_EQ(kp::FromQ(fx.form->windowTitle()), " File Info  Filename: " + header.GetFileName());

    fx.ClickLine(0);
    EXPECT_EQ(fx.Text(fx.form->Edit13), "CameraTyp");
    EXPECT_EQ(fx.Text(fx.form->Edit14), header.GetCameraType());

    // The last item before "End": a click low in the list selects that very line.
    fx.ClickLine(n - 2);
    EXPECT_EQ(fx.Text(fx.form->Edit13), header.Items.Names(n - 2));
    EXPECT_EQ(fx.Text(fx.form->Edit14), header.Items.ValueFromIndex(n - 2));

    // Both fields were filled by the click before, so empty fields show that this line clears
    // them.
    fx.ClickLine(n - 1); // "End"
    EXPECT_EQ(fx.Text(fx.form->Edit13), "");
    EXPECT_EQ(fx.Text(fx.form->Edit14), "");

    // Below the last line nothing is selected.
    const QRect last = fx.form->RichEdit1->cursorRect(QTextCursor(fx.form->RichEdit1->document()->lastBlock()));
    EXPECT_EQ(fx.form->LineAt(QPoint(5, last.bottom() + 30)), -1);
}

TEST(FileInfoForm, SekundenNoteShowsButton8AndChangeRelists)
{
    FormFixture fx;
    TFileInfo header = DefaultHeader();
    // Gives the header a note with "Sekunden" in place of the plain one, which is what brings up
    // Button8 and the warning.
    header.SetSecondsPerLine(0.5);
    fx.form->SetFileInfo(&header);
    fx.form->show();
    const int note = header.Items.IndexOfName("Note");
    fx.ClickLine(note);
    EXPECT_TRUE(fx.form->Button8->isVisible());
    EXPECT_EQ(kp::FromQ(fx.form->Label4->text()), " You should not change this note. It is made by Quarnel or KELM");
    // Selecting another item has to take Button8 away again.
    fx.ClickLine(header.Items.IndexOfName("Background"));
    EXPECT_FALSE(fx.form->Button8->isVisible());
    fx.form->Edit14->setText("1234");
    // Applies the text of Edit14 to the item selected by the last click, here Background, and
    // lists the header anew. Background asks no question, so no answer is queued.
    fx.form->Button40->click();
    EXPECT_EQ(fx.form->WorkFileInfo->GetBackground(), 1234);
    EXPECT_NE(fx.form->RichEdit1->toPlainText().indexOf("Background=1234"), -1);
    EXPECT_NE(header.GetBackground(), 1234); // only the window's copy
}

TEST(FileInfoForm, UpdateFileNeverWritesIntoAClosedWindowOrRenamesTheImage)
{
    FormFixture fx;
    fx.form->Button35->click(); // before any hand-over: nothing
    TFileInfo image = DefaultHeader();
    image.SetFileName("/data/a.st7");
    // The second argument of SetFileInfo ties the header to the life of an object. This owner is
    // alive during the click, so the write goes through.
    auto owner = std::make_unique<QObject>();
    fx.form->SetFileInfo(&image, owner.get());
    fx.form->WorkFileInfo->SetBackground(77);
    // The copy's file name is changed on purpose: the background must reach the image's header
    // while the name must not.
    fx.form->WorkFileInfo->SetFileName("/data/other.st7");
    fx.form->Button35->click();
    EXPECT_EQ(image.GetBackground(), 77);
    EXPECT_EQ(image.GetFileName(), "/data/a.st7");

    // The window whose header this was is gone: the header is not touched.
    auto gone = std::make_unique<TFileInfo>(DefaultHeader());
    QObject* o = new QObject;
    fx.form->SetFileInfo(gone.get(), o);
    // The owner dies before its header is freed. The form still holds the header's address, and
    // the owner's end is its sign not to use it.
    delete o;
    gone.reset();
    fx.form->Button35->click(); // ASan would see a write into the freed header
}

TEST(FileInfoForm, ExpertModeFollowsTheAccessWord)
{
    {
        FormFixture plain;
        // Tested with isHidden because the form is not shown here, and isVisible would be false
        // for its children in either case.
        EXPECT_TRUE(plain.form->Button36->isHidden());
        EXPECT_TRUE(plain.form->Button11->isHidden());
    }
    // The word on the command line only brings up Button36. The expert buttons stay hidden until
    // the word is also given in the password box.
    FormFixture fx({"/usr/bin/kestrava", "tawny"});
    fx.form->show();
    EXPECT_TRUE(fx.form->Button36->isVisible());
    EXPECT_FALSE(fx.form->Button30->isVisible());
    // Differs from the right word in one capital letter, so the comparison must heed the letter
    // case.
    fx.d.inputAnswers = {"Tawny"};
    fx.form->Button36->click();
    EXPECT_EQ(fx.d.Messages().back(), " Wrong password ");
    EXPECT_EQ(fx.d.calls.front().kind, kp::DialogCall::Password);
    EXPECT_FALSE(fx.form->Button30->isVisible());
    fx.d.inputAnswers = {"tawny"};
    fx.form->Button36->click();
    // Button8 is in the list too: expert mode shows it without a note being selected.
    for (QPushButton* b :
         {fx.form->Button11, fx.form->Button12, fx.form->Button27, fx.form->Button19, fx.form->Button20,
          fx.form->Button21, fx.form->Button22, fx.form->Button23, fx.form->Button24, fx.form->Button30,
          fx.form->Button15, fx.form->Button16, fx.form->Button8})
        EXPECT_TRUE(b->isVisible()) << kp::FromQ(b->objectName());
    // The word is in no recorded text.
    for (const auto& c : fx.d.calls)
        EXPECT_EQ(c.text.find("tawny"), std::string::npos);
}

TEST(FileInfoForm, SwapCopyPartAndTimeShifts)
{
    FormFixture fx;
    TFileInfo header = DefaultHeader();
    // High enough for the default part 510 to 1000, which has to lie within the image's lines.
    header.SetHeight(1200);
    header.SetDate("05/06/03");
    header.SetTime("00:30:00");
    fx.form->SetFileInfo(&header);
    const std::string work = fx.form->WorkFileInfo->Items.Text();
    const std::string second = fx.form->SecondFileInfo->Items.Text();
    // One click exchanges the work and the second header, the next exchanges them back, so both
    // texts must be as they were.
    fx.form->Button30->click();
    fx.form->Button30->click();
    EXPECT_EQ(fx.form->WorkFileInfo->Items.Text(), work);
    EXPECT_EQ(fx.form->SecondFileInfo->Items.Text(), second);

    // The escape character scripts a cancelled input box. The part then has 1000 - 510 = 490
    // lines, and its header goes to SecondFileInfo while the work header stays.
    fx.d.inputAnswers = {"\x1b", "\x1b"}; // both cancelled: the defaults 510 and 1000
    fx.form->Button15->click();
    EXPECT_EQ(fx.form->SecondFileInfo->GetHeight(), 490);
    EXPECT_EQ(fx.form->WorkFileInfo->Items.Text(), work);
    // The start 900 lies behind the end 100, so the part is refused and the 490 of the run before
    // remains.
    fx.d.inputAnswers = {"900", "100"};
    fx.form->Button15->click();
    EXPECT_EQ(fx.form->SecondFileInfo->GetHeight(), 490);

    // A cancelled "add minutes" shifts by its default of -60 minutes, across midnight.
    fx.d.inputAnswers = {"\x1b"};
    fx.form->Button9->click();
    // 00:30 less 60 minutes is 23:30 of the day before. The day is the middle field, so 05/06/03
    // becomes 05/05/03.
    EXPECT_EQ(fx.form->WorkFileInfo->GetDate(), "05/05/03");
    EXPECT_EQ(fx.form->WorkFileInfo->GetTime(), "23:30:00");
    // A text that is no number: the conversion error, the header unchanged.
    fx.d.inputAnswers = {"abc"};
    fx.form->Button14->click();
    EXPECT_EQ(fx.form->WorkFileInfo->GetTime(), "23:30:00");
    EXPECT_FALSE(fx.d.Messages().empty());
}

TEST(FileInfoForm, TextExportAndGetByName)
{
    FormFixture fx;
    kt::TempDir dir;
    TFileInfo header = DefaultHeader();
    fx.form->SetFileInfo(&header);
    fx.form->show();
    // One answer without a file name is a cancelled file dialog, after which nothing may be
    // written.
    fx.d.fileAnswers = {{}};
    fx.form->Button4->click();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    const std::string out = dir.file("info.txt");
    fx.d.fileAnswers = {{out}};
    fx.form->Button4->click();
    // The export separates the items with CR and LF.
    EXPECT_EQ(kt::ReadFile(out), header.Items.Text("\r\n"));

    fx.form->Edit2->setText("NoSuchItem");
    // Filled beforehand, so the empty field after the click shows that an unknown name clears an
    // old value.
    fx.form->Edit3->setText("x");
    fx.form->Button6->click();
    EXPECT_EQ(fx.form->Edit3->text(), "");
}

// Closing must hide the form without destroying or minimizing it, as the same object is shown
// again afterwards.
TEST(FileInfoForm, ClosingHidesAndKeepsTheWindow)
{
    FormFixture fx;
    fx.form->show();
    EXPECT_TRUE(fx.form->close());
    EXPECT_TRUE(fx.form->isHidden());
    EXPECT_FALSE(fx.form->isMinimized());
    fx.form->show();
    EXPECT_TRUE(fx.form->isVisible());
}

TEST(FileInfoForm, ImageWindowHandsItsHeaderOver)
{
    kt::TempDir dir;
    const std::string path = dir.file("a.st7");
    ft::WriteSbig(path, 8, 6, [](int x, int y) { return static_cast<uint16_t>(x + y); });
    ft::FrameFixture fx;
    fx.Open({path});
    ASSERT_EQ(fx.Windows().size(), 1u);
    TFormBildausschnitt* w = fx.Windows().front();
    QAction* n9 = w->findChild<QAction*>("N9");
    ASSERT_TRUE(n9 && n9->isEnabled());
    n9->trigger();
    TFileInfoForm* form = fx.frame->FileInfoForm;
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->WorkFileInfo->GetFileName(), path);
    // Points at the header inside the window's image and not at a copy, so it is valid no longer
    // than that window.
    EXPECT_EQ(form->OriginalFileInfo, &w->Bild->FileInfo);
    // Handed over again while shown: the new header is listed at once.
    const std::string second = dir.file("b.st7");
    ft::WriteSbig(second, 9, 5, [](int, int) { return uint16_t(1); });
    fx.Open({second});
    ASSERT_EQ(fx.Windows().size(), 2u);
    // The frame has one information form for its image windows; the pointer taken above must now
    // show the second header.
    fx.Windows().back()->findChild<QAction*>("N9")->trigger();
    EXPECT_EQ(kp::FromQ(form->windowTitle()), " File Info  Filename: " + second);
    EXPECT_NE(form->RichEdit1->toPlainText().indexOf("Width=9"), -1);
    // Becomes null when the window is destroyed, which a plain pointer could not tell.
    QPointer<TFormBildausschnitt> alive(w);
    w->close();
    // No event loop runs in the test, so the deferred deletion of the closed window has to be
    // carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive.isNull());
    form->Button35->click(); // the header went with the window: nothing is written
}

} // namespace
