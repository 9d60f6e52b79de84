#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrava");
    kp::QtDialogs dialogs;
    kp::setDialogs(&dialogs);

    QMainWindow frame;
    frame.setWindowTitle("Kestrava");
    frame.resize(1024, 768);
    dialogs.SetParent(&frame);
    frame.show();
    const int rc = app.exec();
    kp::setDialogs(nullptr);
    return rc;
}
