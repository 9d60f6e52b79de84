// The desktop tests run the program's windows on the xcb platform of an X
// server of their own (Xvfb), and drive them with events that the X server
// delivers (xdotool), as a user's keyboard and mouse would.
#pragma once
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;
class QWidget;

namespace dt {

// Starts the test program's X server and points DISPLAY at it, before the
// application exists; the server ends with the test program.
void StartXServer();
// The display name of that server, such as ":12".
QString DisplayName();

// A process started by the tests ends when the test program does, however
// that ends.
void EndWithTheTests(QProcess& process);
// Runs xdotool with the arguments and waits for it; fails the test when it
// cannot run or reports an error.
void Xdo(const QStringList& args);
// Moves the pointer to a point of the screen.
void MoveTo(const QPoint& global);
// Pointer to a point of the screen, then a click of the button (1 left, 3 right).
void ClickAt(const QPoint& global, int button = 1);
void ClickOn(QWidget* widget, int button = 1);
// Presses keys given in xdotool's names ("ctrl+w", "ctrl+85").
void Key(const QString& keys);
// The key that sends a key symbol ("KP_6"), as xdotool names a key by its
// number: the physical key, whatever the lock state makes of it.
QString KeyOf(const char* keysym);
// Whether Num Lock is on in the X server's keyboard state.
bool NumLockOn();
void SetNumLock(bool on);

// Delivers events until condition holds or a generous bound has passed; the
// bound only ends a test that would otherwise hang.
bool WaitFor(const std::function<bool()>& condition, int boundMs = 30000);
// Shows the top-level window, waits for it to be mapped and gives it the
// keyboard focus through the X server.
bool ShowAndActivate(QWidget* window);
// The X window ids of the mapped windows whose name matches the pattern (of
// any program on the server), in xdotool's order; none is no failure.
QStringList VisibleWindows(const QString& namePattern);
// Whether the X window is a pop-up (a menu: no window manager's window).
bool IsPopup(const QString& windowId);
// The height of an X window in pixels, 0 when it is gone.
int WindowHeight(const QString& windowId);
// Asks the window, as a window manager's close button does, to close.
void RequestClose(const QString& windowId);
// The X window id of a mapped top-level window.
QString WindowId(QWidget* window);

// A window manager (openbox, with its stock settings) on the tests' X server
// while the object lives; where a window manager takes part, a test makes
// one before its windows.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    // It has taken over the screen.
    bool Running() const;

private:
    QProcess* process_;
};
// Asks the window manager, as a task bar does, to bring the window to the
// front with the keyboard focus, and waits until it has the focus.
void Activate(const QString& windowId);
// The window that a window (a dialog) says it belongs to (WM_TRANSIENT_FOR);
// empty when none.
QString TransientFor(const QString& windowId);
// The top-level window that holds the keyboard focus; empty when none.
QString FocusWindow();
// The window manager's windows from the bottom to the top.
QStringList Stacking();

} // namespace dt
