// A program whose menu command leaks, as a user's choice runs it: the Return
// key in the shown menu of a shown main window triggers the item. Its slot
// leaks 8 KB with Qt's Core and Gui libraries below it, and the menu's slot
// then 4 KB with Core and Widgets below it. The leak check of the sanitizer
// build must report both. It says "leaked" once both are made.
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

char* volatile kept = nullptr;

void Leak(size_t bytes)
{
    kept = new char[bytes];
    std::memset(kept, 1, bytes);
    kept = nullptr; // the last pointer gone: a leak
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    QMenu* menu = window.menuBar()->addMenu("&File");
    QAction* leak = menu->addAction("Leak");
    QObject::connect(leak, &QAction::triggered, &app, [] { Leak(8192); });
    QObject::connect(menu, &QMenu::triggered, &app, [&app] {
        Leak(4096);
        std::puts("leaked");
        std::fflush(stdout);
        app.quit();
    });
    window.show();
    QTimer::singleShot(0, menu, [&] {
        menu->popup(window.mapToGlobal(QPoint(0, 0)));
        menu->setActiveAction(leak);
        QCoreApplication::postEvent(menu, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    });
    // A menu that did not run the command ends the program without the leaks.
    QTimer::singleShot(60000, &app, [&app] { app.exit(3); });
    return app.exec();
}
