// A program that leaks 4 KB inside a slot the event loop calls, then quits:
// the leak check of the sanitizer build must report it, however deep in the
// Qt's frames the allocation happened.
#include <QCoreApplication>
#include <QTimer>

#include <cstring>

namespace {
char* volatile kept = nullptr;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, &app, [&app] {
        kept = new char[4096];
        std::memset(kept, 1, 4096);
        kept = nullptr; // the last pointer gone: a leak
        app.quit();
    });
    return app.exec();
}
