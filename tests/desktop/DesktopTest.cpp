#include "DesktopSupport.h"
#include "frame/FrameTestSupport.h"

#include "frame/FileInfoForm.h"
#include "frame/FormBildausschnitt.h"
#include "frame/ImageView.h"
#include "frame/OstraneForm.h"
#include "frame/ValueTableForm.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}
QT_END_NAMESPACE

namespace {

uint16_t Ramp(int x, int y)
{
    return static_cast<uint16_t>(100 + x + 3 * y);
}

// A frame on the X server with one image window in front, holding the keyboard focus.
struct DesktopFrame {
    kt::TempDir dir;
    ft::FrameFixture f;
    TFormBildausschnitt* window = nullptr;

    DesktopFrame()
    {
        const std::string a = dir.file("a.st7");
        ft::WriteSbig(a, 400, 300, Ramp);
        dt::MoveTo(QPoint(0, 0));
        EXPECT_TRUE(dt::ShowAndActivate(f.frame.get()));
        f.Open({a});
        window = f.Windows().empty() ? nullptr : f.Windows().front();
        EXPECT_NE(window, nullptr);
        f.popups.clear();
        EXPECT_TRUE(dt::WaitFor([this] { return window && window->Image1->isVisible(); }));
    }
    // The global position of an image pixel of the shown band.
    QPoint Pixel(int x, int y) const { return window->Image1->mapToGlobal(QPoint(x, y)); }
};

class CursorKeys : public ::testing::TestWithParam<bool> {};

TEST_P(CursorKeys, CtrlKeypadSixMovesTheCrossOnePixelRight)
{
    dt::SetNumLock(GetParam());
    DesktopFrame d;
    d.window->CheckBox1->setChecked(true);
    dt::MoveTo(d.Pixel(120, 80));
    ASSERT_TRUE(dt::WaitFor([&] { return d.window->Label6->text() == "120"; }));
    // The key beside the 5 of the number pad, whatever Num Lock makes of it.
    dt::Key("ctrl+" + dt::KeyOf("KP_6"));
    EXPECT_TRUE(dt::WaitFor([&] { return d.window->Label6->text() == "121"; }, 5000))
        << d.window->Label6->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(NumLock, CursorKeys, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

enum class HideBy { Button, MenuItem, Escape, WindowManager };

class FileInfoHide : public ::testing::TestWithParam<HideBy> {};

TEST_P(FileInfoHide, TheWindowGoesAway)
{
    kt::TempDir dir;
    const std::string a = dir.file("a.st7");
    ft::WriteSbig(a, 40, 30, Ramp);
    ft::FrameFixture f;
    ASSERT_TRUE(dt::ShowAndActivate(f.frame.get()));
    f.dialogs.fileAnswers.push_back({a});
    f.frame->findChild<QAction*>("ShowFileInfo1")->trigger();
    TFileInfoForm* form = f.frame->FileInfoForm;
    ASSERT_TRUE(dt::ShowAndActivate(form));
    switch (GetParam()) {
    case HideBy::Button:
        dt::ClickOn(form->Button5);
        break;
    case HideBy::MenuItem: {
        QMenu* file = form->MainMenu1->actions().front()->menu();
        dt::ClickAt(form->MainMenu1->mapToGlobal(form->MainMenu1->actionGeometry(file->menuAction()).center()));
        ASSERT_TRUE(dt::WaitFor([&] { return file->isVisible(); }));
        QAction* hide = form->findChild<QAction*>("Hide1");
        dt::ClickAt(file->mapToGlobal(file->actionGeometry(hide).center()));
        break;
    }
    case HideBy::Escape:
        dt::Key("Escape");
        break;
    case HideBy::WindowManager:
        dt::RequestClose(dt::WindowId(form));
        break;
    }
    ASSERT_TRUE(dt::WaitFor([&] { return form->isHidden() && !form->windowHandle()->isExposed(); }, 10000));
    // The command brings it back.
    f.dialogs.fileAnswers.push_back({a});
    f.frame->findChild<QAction*>("ShowFileInfo1")->trigger();
    EXPECT_TRUE(dt::WaitFor([&] { return form->windowHandle()->isExposed(); }));
}

std::string HideName(const ::testing::TestParamInfo<HideBy>& info)
{
    const char* const names[] = {"Button", "MenuItem", "Escape", "WindowManager"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Hide, FileInfoHide,
                         ::testing::Values(HideBy::Button, HideBy::MenuItem, HideBy::Escape, HideBy::WindowManager),
                         HideName);

TEST(DesktopSupport, AWindowGoneSinceItWasListedIsNoWindow)
{
    // As a menu that has closed since xdotool listed it: no window has that id.
    const QString gone = QString::number(0x1fffffff);
    EXPECT_FALSE(dt::IsPopup(gone));
    EXPECT_EQ(dt::WindowHeight(gone), 0);
    EXPECT_EQ(dt::TransientFor(gone), "");
}

// The built program in a process of its own, on a program folder made from
// the installed files, driven from the keyboard as a user would.
TEST(Program, ExitEndsTheProcessWithTheFileInformationWindowOpen)
{
    kt::TempDir home, images, config;
    std::filesystem::copy(std::string(KESTRAVA_SOURCE_DIR) + "/data", home.path(),
                          std::filesystem::copy_options::recursive);
    const std::string a = images.file("a.st7");
    ft::WriteSbig(a, 40, 30, Ramp);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KESTRAVA_HOME", QString::fromStdString(home.path()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", dt::DisplayName());
    // The file dialog opens in the working folder, whatever folder earlier
    // runs left in the user's dialog settings. A full path typed into it can
    // leave the folder on the way selected in the list, and the dialog then
    // opens that folder instead of the file: the name alone is typed.
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.path()));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(QString::fromStdString(images.path()));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    dt::EndWithTheTests(program);
    // The pointer away from where menus and dialogs open: an item under it
    // would be the menu's active one.
    dt::MoveTo(QPoint(1599, 1199));
    program.start(KESTRAVA_EXECUTABLE, {});
    ASSERT_TRUE(program.waitForStarted(60000));
    struct Stop {
        QProcess& p;
        ~Stop()
        {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(60000);
            }
        }
    } stop{program};

    // The windows on the server by kind: pop-up menus, and the others.
    const auto windows = [](bool popups) {
        QStringList ids;
        for (const QString& id : dt::VisibleWindows(""))
            if (dt::IsPopup(id) == popups)
                ids << id;
        return ids;
    };
    QStringList frame;
    ASSERT_TRUE(dt::WaitFor(
        [&] {
            frame.clear();
            for (const QString& id : dt::VisibleWindows("^Kestrava$"))
                if (!dt::IsPopup(id))
                    frame << id;
            return !frame.isEmpty();
        },
        60000));
    // The window list that the frame pops up at start; Escape closes it.
    ASSERT_TRUE(dt::WaitFor([&] { return windows(true).size() == 1; }, 60000));
    dt::Key("Escape");
    ASSERT_TRUE(dt::WaitFor([&] { return windows(true).isEmpty(); }, 60000));
    dt::Xdo({"windowfocus", "--sync", frame.front()});
    dt::Key("alt+a");
    ASSERT_TRUE(dt::WaitFor([&] { return windows(true).size() == 1; }, 60000));
    // From the file menu's end upwards past Exit and Show Fits File Info: ShowFileInfo.
    const QStringList before = windows(false);
    dt::Xdo({"key", "Up", "Up", "Up", "Return"});
    QStringList dialog;
    ASSERT_TRUE(dt::WaitFor(
        [&] {
            dialog = windows(false);
            for (const QString& id : before)
                dialog.removeAll(id);
            return !dialog.isEmpty();
        },
        60000));
    dt::Xdo({"windowfocus", "--sync", dialog.front()});
    dt::Xdo({"type", "a.st7"});
    dt::Key("Return");
    ASSERT_TRUE(dt::WaitFor([&] { return !dt::VisibleWindows("File Info  Filename: ").isEmpty(); }, 60000));

    dt::Xdo({"windowfocus", "--sync", frame.front()});
    dt::Key("alt+x");
    EXPECT_TRUE(program.waitForFinished(60000)) << "the program still runs after Exit";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// The pop-up menu that opens while keys or clicks are delivered, seen from
// the event loop that runs it; each is closed with Escape once seen.
struct PopupWatch {
    QTimer poll;
    QString name;
    QRect geometry;
    PopupWatch()
    {
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            QWidget* p = QApplication::activePopupWidget();
            if (p && p->isVisible() && name.isEmpty()) {
                name = p->objectName();
                geometry = p->geometry();
                dt::Key("Escape");
            }
        });
        poll.start();
    }
    bool Closed() const { return !name.isEmpty() && !QApplication::activePopupWidget(); }
};

TEST(WindowList, CtrlWShowsTheWindowListOverAnImageWindow)
{
    DesktopFrame d;
    ASSERT_TRUE(d.window->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == d.window);
    d.f.frame->ExecPopup = [](QMenu* menu, const QPoint& pos) { return menu->exec(pos); };
    PopupWatch watch;
    dt::Key("ctrl+w");
    ASSERT_TRUE(dt::WaitFor([&] { return watch.Closed(); }, 10000));
    EXPECT_EQ(watch.name, "WindowListMenu");
    // The image window is still there: the key did not close it.
    EXPECT_EQ(d.f.Windows().size(), 1u);
}

TEST(ImageWindow, CtrlF4ClosesTheActiveImageWindowAfterItsSaveQuestion)
{
    DesktopFrame d;
    d.f.dialogs.boxAnswers.push_back(kp::mrNo);
    dt::Key("ctrl+F4");
    ASSERT_TRUE(dt::WaitFor([&] { return d.f.Windows().empty(); }, 10000)) << "the image window is still open";
    const auto& calls = d.f.dialogs.calls;
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const kp::DialogCall& c) {
        return c.kind == kp::DialogCall::Box && c.caption == " Do you want to save the File Info ";
    })) << "no save question";
}

TEST(ImagePopup, OpensAtThePointerAndMeasuresAtTheClickedPixel)
{
    DesktopFrame d;
    const QPoint at = d.Pixel(150, 90);
    dt::ClickAt(at, 3);
    QMenu* menu = d.window->PopupMenu1;
    ASSERT_TRUE(dt::WaitFor([&] { return menu->isVisible() && QApplication::activePopupWidget() == menu; }));
    EXPECT_EQ(menu->geometry().topLeft(), at);
    QAction* table = d.window->findChild<QAction*>("Werte1");
    ASSERT_NE(table, nullptr);
    dt::ClickAt(menu->mapToGlobal(menu->actionGeometry(table).center()));
    ASSERT_TRUE(dt::WaitFor([&] { return !menu->isVisible(); }));
    EXPECT_EQ(d.window->ClickX, 150);
    EXPECT_EQ(d.window->ClickY, 90);
    TFormWerte* values = d.f.frame->FormWerte;
    ASSERT_TRUE(dt::WaitFor([&] { return values->Cell(9, 0) == "150"; })) << values->Cell(9, 0);
    EXPECT_EQ(values->Cell(0, 9), "90");
    EXPECT_EQ(values->Cell(9, 9), std::to_string(Ramp(150, 90)));
}

} // namespace
