/*
 * Tests the Qt dialogs without a user by replacing the static hook QtDialogs::Run, which receives
 * each finished dialog and returns its result. One replacement accepts everything and records
 * parent, modality and size; another clicks a chosen button. The hook is shared by all QtDialogs
 * objects and refers to locals of the test, so it has to be cleared before these go away.
 */
#include "platform/qt/QtDialogs.h"

#include "frame/FrameTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <gtest/gtest.h>

#include <bit>
#include <memory>

namespace {

// What was measured on the last dialog run. It is kept as values because the dialog may be gone
// once the call returns; parent is only compared, not followed.
struct Seen {
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    QSize size, hint;
    int titleWidth = 0;
};

// Answers every dialog with its Accept and records how it was made.
struct RunHook {
    Seen seen;
    std::function<void()> during;
    RunHook()
    {
        // The lambda keeps a pointer to this object, so a RunHook must stay in place while dialogs
        // can still run.
        kp::QtDialogs::Run = [this](QDialog& d) {
            d.show(); // as the user sees it
            // Showing the dialog and handling its events lets the layout settle; before that,
            // size() need not be the size a user would see.
            QCoreApplication::processEvents();
            seen = {d.parentWidget(), d.windowModality(), d.size(), d.sizeHint(),
                    QFontMetrics(d.font()).horizontalAdvance(d.windowTitle())};
            d.hide();
            // Runs after the measuring, so it may destroy the dialog: d is not touched from here
            // on.
            if (during)
                during();
            return int(QDialog::Accepted);
        };
    }
    // Takes away the lambda before the object it points to ends.
    ~RunHook() { kp::QtDialogs::Run = nullptr; }
};

TEST(QtDialogs, ABoxBelongsToTheWindowThatAsksAndShowsItsWholeTitle)
{
    ft::EnsureApplication();
    QWidget frame, other;
    frame.show();
    other.show();
    kp::QtDialogs dialogs(&frame);
    RunHook hook;

    QApplication::setActiveWindow(&other);
    ASSERT_EQ(dialogs.Owner(), &other);
    dialogs.ShowMessage("text");
    EXPECT_EQ(hook.seen.parent, &other);
    EXPECT_EQ(hook.seen.modality, Qt::ApplicationModal);

    // Set again before each call, since showing the previous dialog can move the active window.
    QApplication::setActiveWindow(&other);
    const std::string caption = "Put in Number of Pixels to shift right, a caption longer than its prompt ";
    // The box is accepted untouched, so the answer is the preset value.
    EXPECT_EQ(dialogs.InputBox(caption, " Pixel x  ", "300"), "300");
    EXPECT_EQ(hook.seen.parent, &other);
    // Strictly wider than the title's text, as the title bar needs room for more than the words.
    EXPECT_GT(hook.seen.size.width(), hook.seen.titleWidth);
    EXPECT_GE(hook.seen.size.height(), hook.seen.hint.height());

    QApplication::setActiveWindow(&other);
    dialogs.MessageBox(" Do you want to save the File Info ", caption, kp::TButtons::YesNo, kp::TIcon::Question);
    EXPECT_GT(hook.seen.size.width(), hook.seen.titleWidth);
    EXPECT_GE(hook.seen.size.height(), hook.seen.hint.height());

    // No window of the program active (none shown, so none can become
    // active again), once the command that asked has ended: the frame.
    QCoreApplication::processEvents();
    other.hide();
    frame.hide();
    QApplication::setActiveWindow(nullptr);
    // The fallback is only tested if Qt really has no active window and no modal one, so both are
    // required before the last check.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(dialogs.Owner(), &frame);
}

// The parent window owns its dialog, so deleting the window inside Run destroys the box as well.
// MessageBox must notice this and answer mrCancel, although the hook still returns Accepted.
TEST(QtDialogs, AWindowThatClosesUnderItsQuestionGetsTheCancelAnswer)
{
    ft::EnsureApplication();
    // Made with new because the hook deletes it; nothing else in the test may do so.
    auto* window = new QWidget;
    window->show();
    QApplication::setActiveWindow(window);
    kp::QtDialogs dialogs;
    RunHook hook;
    hook.during = [window] { delete window; };
    EXPECT_EQ(dialogs.MessageBox("save?", "caption", kp::TButtons::YesNoCancel, kp::TIcon::Question), kp::mrCancel);
    QApplication::setActiveWindow(nullptr);
}

TEST(QtDialogs, QuestionsUseTheDesktopsButtons)
{
    ft::EnsureApplication();
    kp::QtDialogs dialogs;
    using SB = QMessageBox::StandardButton;
    struct Row {
        kp::TButtons buttons;
        QMessageBox::StandardButtons shown;
        SB click;
        int answer;
    } rows[] = {
        {kp::TButtons::OK, QMessageBox::Ok, QMessageBox::Ok, kp::mrOk},
        {kp::TButtons::OKCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, kp::mrOk},
        {kp::TButtons::OKCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, kp::mrCancel},
        {kp::TButtons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, kp::mrYes},
        {kp::TButtons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, kp::mrNo},
        {kp::TButtons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No,
         kp::mrNo},
        {kp::TButtons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel,
         kp::mrCancel},
    };
    for (const Row& r : rows) {
        QMessageBox::StandardButtons shown;
        QStringList texts;
        kp::QtDialogs::Run = [&](QDialog& d) {
            // The cast holds because only MessageBox is called while this hook is set.
            auto& box = static_cast<QMessageBox&>(d);
            shown = box.standardButtons();
            for (QAbstractButton* b : box.buttons())
                texts << b->text();
            QAbstractButton* b = box.button(r.click);
            // If the expected button is absent, -1 comes back in place of a button's value, so the
            // row fails instead of following a null pointer.
            if (!b)
                return -1;
            // The click closes the box and sets its result, as a user's click would.
            b->click();
            return box.result();
        };
        EXPECT_EQ(dialogs.MessageBox("File exists, overwrite ?", "c", r.buttons, kp::TIcon::Question), r.answer)
            << int(r.click);
        EXPECT_EQ(shown, r.shown) << int(r.click);
        // Each standard button is one bit, so Yes | No | Cancel gives a count of 3 and needs three
        // texts. A button added outside the standard set would make the numbers differ.
        EXPECT_EQ(texts.size(), std::popcount(static_cast<unsigned>(shown.toInt())));
        // The German words for yes, no and cancel must not appear: the labels come from Qt's
        // standard buttons, not from fixed texts.
        for (const QString& t : texts)
            EXPECT_FALSE(t.contains("Ja") || t.contains("Nein") || t.contains("Abbrechen")) << t.toStdString();
    }
    // The hook refers to variables of the loop that has ended.
    kp::QtDialogs::Run = nullptr;
}

} // namespace
