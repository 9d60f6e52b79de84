#include "frame/OstraneForm.h"
#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrava");
    kp::QtDialogs dialogs;
    kp::setDialogs(&dialogs);
    int rc = 0;
    {
        // Qt has taken its own options out of argv; the rest are images to open.
        TOstraneForm frame(std::vector<std::string>(argv + 1, argv + argc));
        // The end of the frame ends the program: no hidden, minimised or
        // parentless window keeps it alive.
        EndApplicationWithFrame(frame);
        dialogs.SetParent(&frame);
        frame.CreateForms();
        // Without a window manager (a virtual display) maximising does nothing.
        if (const QScreen* s = QGuiApplication::primaryScreen())
            frame.setGeometry(s->availableGeometry());
        frame.showMaximized();
        frame.StartTimers();
        rc = QApplication::exec();
        dialogs.SetParent(nullptr);
    }
    kp::setDialogs(nullptr);
    return rc;
}
