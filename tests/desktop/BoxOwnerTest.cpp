// Message, question, input and file boxes under a window manager: whose they
// are, whether they take the keys, and which window is in front afterwards.
#include "DesktopSupport.h"
#include "frame/FrameTestSupport.h"

#include "frame/FormBildausschnitt.h"
#include "frame/OstraneForm.h"
#include "frame/ShowFitsHeader.h"
#include "platform/Paths.h"
#include "platform/qt/QtDialogs.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}
QT_END_NAMESPACE

namespace {

// The boxes that open while a command runs, seen from the event loop that runs
// them. Once a box holds the keyboard focus it gets the xdotool commands listed
// for its title, as the user would type them (otherwise the default); a box
// that gets no focus, or is not closed by its keys, is cancelled after a bound,
// so that the test ends.
class BoxWatch {
public:
    using Commands = std::vector<QStringList>;
    struct Box {
        QString title;
        QString id;
        QString owner; // WM_TRANSIENT_FOR
        bool focused = false;
    };
    std::vector<Box> boxes;

    explicit BoxWatch(std::map<QString, Commands> typed = {}, Commands otherwise = {{"key", "Return"}})
        : typed_(std::move(typed)), otherwise_(std::move(otherwise))
    {
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Tick(); });
        poll_.start();
    }
    bool Idle() const { return !current_; }

private:
    void Tick()
    {
        if (current_) {
            Box& box = boxes.back();
            if (!current_->isVisible()) {
                current_ = nullptr;
            } else if (!box.focused && dt::FocusWindow() == box.id) {
                box.focused = true;
                const auto it = typed_.find(box.title);
                for (const QStringList& c : it != typed_.end() ? it->second : otherwise_)
                    dt::Xdo(c);
            } else if (since_.hasExpired(20000)) {
                current_->reject();
                current_ = nullptr;
            }
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(w);
            if (!d || !d->isModal() || !d->isVisible() || !d->windowHandle() || !d->windowHandle()->isExposed() ||
                seen_.contains(d))
                continue;
            seen_ << d;
            current_ = d;
            since_.start();
            const QString id = dt::WindowId(d);
            boxes.push_back({d->windowTitle(), id, dt::TransientFor(id)});
            return;
        }
    }

    std::map<QString, Commands> typed_;
    Commands otherwise_;
    QTimer poll_;
    QList<QPointer<QDialog>> seen_;
    QPointer<QDialog> current_;
    QElapsedTimer since_;
};

// A frame under a window manager, in front with the keyboard focus, whose
// boxes are the program's own.
struct ManagedFrame {
    dt::WindowManager wm;
    kt::TempDir dir;
    ft::FrameFixture f;
    kp::QtDialogs boxes{f.frame.get()};
    kp::Dialogs* scripted = nullptr;

    ManagedFrame()
    {
        EXPECT_TRUE(wm.Running());
        EXPECT_TRUE(Show(f.frame.get()));
    }
    ~ManagedFrame()
    {
        if (scripted)
            kp::setDialogs(scripted);
    }
    // From here on the commands ask with the program's boxes.
    void UseTheProgramsBoxes() { scripted = kp::setDialogs(&boxes); }
    static bool Show(QWidget* w)
    {
        w->show();
        if (!dt::WaitFor([w] { return w->windowHandle() && w->windowHandle()->isExposed(); }))
            return false;
        dt::Activate(dt::WindowId(w));
        return dt::WaitFor([w] { return QApplication::activeWindow() == w; });
    }
    QString FrameId() const { return dt::WindowId(f.frame.get()); }
    bool AboveTheFrame(QWidget* w) const
    {
        const QStringList s = dt::Stacking();
        return s.contains(FrameId()) && s.indexOf(dt::WindowId(w)) > s.indexOf(FrameId());
    }
};

void ExpectOwnedAndFocused(const BoxWatch& watch, const QString& owner)
{
    for (const BoxWatch::Box& box : watch.boxes) {
        EXPECT_EQ(box.owner, owner) << box.title.toStdString();
        EXPECT_TRUE(box.focused) << box.title.toStdString();
    }
}

TEST(Boxes, TheFitsViewersBoxesAreItsOwnAndLeaveItInFront)
{
    ManagedFrame m;
    const std::string set = kp::ProgramFile("set/");
    for (const char* f : {"min.fit", "strings1.fit", "int1.fit", "float1.fit"})
        std::filesystem::copy_file(std::string(KESTRAVA_SOURCE_DIR) + "/data/set/" + f, set + f,
                                   std::filesystem::copy_options::overwrite_existing);
    const std::string fits = m.dir.file("a.fit");
    ft::WriteFits(fits, 16, 8, 4);
    m.UseTheProgramsBoxes();
    TShowFitsForm* viewer = m.f.frame->ShowFitsForm;
    m.f.frame->findChild<QAction*>("ShowFitsFileInfo1")->trigger();
    ASSERT_TRUE(ManagedFrame::Show(viewer));
    viewer->OpenDialog1.fileName = fits;

    BoxWatch watch;
    // "Open" from the keyboard.
    viewer->Button1->setFocus();
    dt::Key("space");
    // The event loop is back here once the command has ended.
    ASSERT_TRUE(dt::WaitFor([&] { return viewer->FileLoaded == 1 && watch.Idle(); }, 120000));
    // The file dialog, the header's check and the file's.
    ASSERT_EQ(watch.boxes.size(), 3u);
    const QString id = dt::WindowId(viewer);
    ExpectOwnedAndFocused(watch, id);
    EXPECT_TRUE(dt::WaitFor([&] { return dt::FocusWindow() == id && m.AboveTheFrame(viewer); }))
        << "focus " << dt::FocusWindow().toStdString() << ", stacking " << dt::Stacking().join(' ').toStdString()
        << ", viewer " << id.toStdString();
}

TEST(Boxes, ThePrintDialogsAreTheFramesAndLeaveItInFront)
{
    ManagedFrame m;
    const std::string a = m.dir.file("a.st7");
    ft::WriteSbig(a, 40, 30, [](int x, int y) { return static_cast<uint16_t>(100 + x + y); });
    m.f.Open({a});
    ASSERT_EQ(m.f.Windows().size(), 1u);
    TFormBildausschnitt* w = m.f.Windows().front();
    // A negative picture prints without the ink question.
    w->findChild<QAction*>("Negativ1")->trigger();
    m.UseTheProgramsBoxes();
    ASSERT_TRUE(dt::WaitFor([&] { return dt::FocusWindow() == m.FrameId(); }));

    // Every dialog is cancelled with Escape: nothing is printed.
    BoxWatch watch({}, {{"key", "Escape"}});
    // "Print (all)" tells first that it prints many pages.
    for (const char* item : {"Bildschirmdrucken1", "Drucken_Alles", "PrintSetup1"}) {
        bool ended = false;
        QAction* command = w->findChild<QAction*>(item);
        QTimer::singleShot(0, command, [&] {
            command->trigger();
            ended = true;
        });
        ASSERT_TRUE(dt::WaitFor([&] { return ended && watch.Idle(); }, 120000)) << item;
    }
    ASSERT_EQ(watch.boxes.size(), 4u);
    ExpectOwnedAndFocused(watch, m.FrameId());
    EXPECT_TRUE(dt::WaitFor([&] { return dt::FocusWindow() == m.FrameId() && dt::Stacking().last() == m.FrameId(); }))
        << "focus " << dt::FocusWindow().toStdString() << ", stacking " << dt::Stacking().join(' ').toStdString()
        << ", frame " << m.FrameId().toStdString();
}

} // namespace
