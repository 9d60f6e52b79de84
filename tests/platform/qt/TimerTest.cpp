#include "platform/qt/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

int Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return 0;
}

} // namespace

TEST(Timer, IntervalZeroOrDisabledNeverFires)
{
    int argc = 0;
    QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, nullptr);
    int fired = 0;
    kp::TTimer t;
    t.OnTimer = [&] { ++fired; };
    t.SetInterval(0);
    Pump(60);
    EXPECT_EQ(fired, 0);
    t.SetInterval(10);
    t.SetEnabled(false);
    Pump(60);
    EXPECT_EQ(fired, 0);
    t.SetEnabled(true);
    Pump(80);
    EXPECT_GT(fired, 0);
    // One-shot use, as the frame's timers do: disable in the handler.
    int once = 0;
    kp::TTimer s;
    s.SetInterval(10);
    s.OnTimer = [&] {
        ++once;
        s.SetEnabled(false);
    };
    Pump(80);
    EXPECT_EQ(once, 1);
    delete app;
}
