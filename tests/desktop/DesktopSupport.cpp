#include "DesktopSupport.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <vector>
#include <cstdlib>

#include <sys/prctl.h>

namespace dt {

namespace {

QProcess* server = nullptr;
QString display;

// A window listed a moment ago may be gone by the time it is asked about (a
// menu that closed): that reads as no window. Xlib's own handler would end the
// test program instead, where no application has put a handler of its own.
int IgnoreXError(::Display*, XErrorEvent*)
{
    return 0;
}

// A connection of the test's own, for what xdotool cannot ask.
::Display* Connection()
{
    static ::Display* d = [] {
        XSetErrorHandler(IgnoreXError);
        return XOpenDisplay(display.toLatin1().constData());
    }();
    return d;
}

// The windows of a property of the root window, empty when it is not set.
std::vector<::Window> RootWindows(const char* property)
{
    std::vector<::Window> out;
    ::Display* d = Connection();
    if (!d)
        return out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, property, False), 0, 4096, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32) {
        const auto* w = reinterpret_cast<const unsigned long*>(data);
        out.assign(w, w + count);
    }
    if (data)
        XFree(data);
    return out;
}

} // namespace

void EndWithTheTests(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void StartXServer()
{
    if (server)
        return;
    server = new QProcess;
    EndWithTheTests(*server);
    // -displayfd picks a free display number and writes it once the server
    // accepts connections; nothing is guessed and nothing waits on a clock.
    // -noreset: the server would otherwise start afresh whenever its last
    // client (an xdotool call) goes, and refuse whoever connects meanwhile.
    server->start("Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"});
    if (!server->waitForStarted(60000)) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        std::exit(2);
    }
    QByteArray out;
    while (!out.contains('\n')) {
        if (!server->waitForReadyRead(60000)) {
            std::fprintf(stderr, "Xvfb gave no display number: %s\n", server->readAllStandardError().constData());
            std::exit(2);
        }
        out += server->readAllStandardOutput();
    }
    display = ":" + QString::fromLatin1(out.trimmed());
    ::setenv("DISPLAY", display.toLatin1().constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::atexit([] {
        if (::Display* d = Connection())
            XCloseDisplay(d);
        server->terminate();
        server->waitForFinished(10000);
    });
}

QString DisplayName()
{
    return display;
}

void Xdo(const QStringList& args)
{
    QProcess p;
    p.start("xdotool", args);
    ASSERT_TRUE(p.waitForFinished(60000)) << "xdotool " << args.join(' ').toStdString();
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(p.exitCode(), 0) << "xdotool " << args.join(' ').toStdString() << ": "
                               << p.readAllStandardError().toStdString();
}

void MoveTo(const QPoint& global)
{
    // No --sync: it waits for a motion that never comes when the pointer is
    // already there. The server delivers xdotool's events in their order.
    Xdo({"mousemove", QString::number(global.x()), QString::number(global.y())});
}

void ClickAt(const QPoint& global, int button)
{
    MoveTo(global);
    Xdo({"click", QString::number(button)});
}

void ClickOn(QWidget* widget, int button)
{
    ClickAt(widget->mapToGlobal(widget->rect().center()), button);
}

void Key(const QString& keys)
{
    Xdo({"key", keys});
}

QString KeyOf(const char* keysym)
{
    const int code = Connection() ? XKeysymToKeycode(Connection(), XStringToKeysym(keysym)) : 0;
    EXPECT_NE(code, 0) << keysym;
    return QString::number(code);
}

bool NumLockOn()
{
    XkbStateRec state{};
    if (!Connection() || XkbGetState(Connection(), XkbUseCoreKbd, &state) != Success)
        return false;
    const unsigned mask = XkbKeysymToModifiers(Connection(), XStringToKeysym("Num_Lock"));
    return (state.locked_mods & mask) != 0;
}

void SetNumLock(bool on)
{
    if (NumLockOn() != on)
        Key("Num_Lock");
    ASSERT_TRUE(WaitFor([on] { return NumLockOn() == on; }));
}

bool WaitFor(const std::function<bool()>& condition, int boundMs)
{
    return QTest::qWaitFor(condition, boundMs);
}

QStringList VisibleWindows(const QString& namePattern)
{
    QProcess p;
    p.start("xdotool", {"search", "--onlyvisible", "--name", namePattern});
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << "xdotool search did not end";
        return {};
    }
    return QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

bool IsPopup(const QString& windowId)
{
    XWindowAttributes a{};
    return Connection() && XGetWindowAttributes(Connection(), windowId.toULong(), &a) && a.override_redirect;
}

int WindowHeight(const QString& windowId)
{
    XWindowAttributes a{};
    return Connection() && XGetWindowAttributes(Connection(), windowId.toULong(), &a) ? a.height : 0;
}

void RequestClose(const QString& windowId)
{
    ::Display* d = Connection();
    ASSERT_NE(d, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = windowId.toULong();
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
    XSync(d, False);
}

QString WindowId(QWidget* window)
{
    return QString::number(window->window()->winId());
}

bool ShowAndActivate(QWidget* window)
{
    window->show();
    if (!WaitFor([window] { return window->windowHandle() && window->windowHandle()->isExposed(); }))
        return false;
    // Without a window manager the focus is set by the X server's own request.
    Xdo({"windowfocus", "--sync", WindowId(window)});
    return WaitFor([window] { return QApplication::activeWindow() == window->window(); });
}

WindowManager::WindowManager() : process_(new QProcess)
{
    EndWithTheTests(*process_);
    // Its stock settings, whatever the user running the tests has set up.
    static QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("XDG_CONFIG_HOME", config.path());
    process_->setProcessEnvironment(env);
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->start("openbox", {"--sm-disable"});
    if (!process_->waitForStarted(60000))
        ADD_FAILURE() << "openbox could not be started";
    // It names its check window on the root once it manages the screen.
    else if (!WaitFor([] { return !RootWindows("_NET_SUPPORTING_WM_CHECK").empty(); }, 60000))
        ADD_FAILURE() << "openbox did not take over the screen";
}

WindowManager::~WindowManager()
{
    process_->terminate();
    process_->waitForFinished(60000);
    delete process_;
    // The root keeps naming the check window of a window manager that has
    // ended: the next one is running only once it names its own.
    if (::Display* d = Connection()) {
        XDeleteProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False));
        XSync(d, False);
    }
}

bool WindowManager::Running() const
{
    return process_->state() == QProcess::Running && !RootWindows("_NET_SUPPORTING_WM_CHECK").empty();
}

void Activate(const QString& windowId)
{
    Xdo({"windowactivate", "--sync", windowId});
    EXPECT_TRUE(WaitFor([&] { return FocusWindow() == windowId; })) << "no focus for " << windowId.toStdString();
}

QString TransientFor(const QString& windowId)
{
    ::Window owner = 0;
    if (!Connection() || !XGetTransientForHint(Connection(), windowId.toULong(), &owner) || owner == 0)
        return {};
    return QString::number(owner);
}

QString FocusWindow()
{
    ::Window w = 0;
    int revert = 0;
    if (!Connection())
        return {};
    XGetInputFocus(Connection(), &w, &revert);
    return w == None || w == PointerRoot ? QString() : QString::number(w);
}

QStringList Stacking()
{
    QStringList ids;
    for (::Window w : RootWindows("_NET_CLIENT_LIST_STACKING"))
        ids << QString::number(w);
    return ids;
}

} // namespace dt
