#include "platform/qt/Timer.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct App {
    int argc = 0;
    std::unique_ptr<QCoreApplication> app{QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, nullptr)};
};

} // namespace

TEST(Timer, IntervalZeroOrDisabledNeverFiresAndEnablingRestartsThePeriod)
{
    App app;
    kp::ScopedManualClock clock;
    int fired = 0;
    kp::TTimer t;
    t.OnTimer = [&] { ++fired; };
    t.SetInterval(0);
    kp::TimerClock::Advance(1000);
    EXPECT_EQ(fired, 0);
    t.SetInterval(10);
    t.SetEnabled(false);
    kp::TimerClock::Advance(1000);
    EXPECT_EQ(fired, 0);
    t.SetEnabled(true);
    kp::TimerClock::Advance(9);
    EXPECT_EQ(fired, 0);
    kp::TimerClock::Advance(1);
    EXPECT_EQ(fired, 1);
    kp::TimerClock::Advance(25);
    EXPECT_EQ(fired, 3);
    t.SetEnabled(true); // the period starts again from now
    kp::TimerClock::Advance(9);
    EXPECT_EQ(fired, 3);
    kp::TimerClock::Advance(1);
    EXPECT_EQ(fired, 4);
}

TEST(Timer, StepsFireInTheOrderOfTheDueTimesAndHandlersMayStopTimers)
{
    App app;
    kp::ScopedManualClock clock;
    std::vector<char> order;
    kp::TTimer a, b, once;
    a.SetInterval(30);
    b.SetInterval(20);
    once.SetInterval(25);
    a.OnTimer = [&] { order.push_back('a'); };
    b.OnTimer = [&] { order.push_back('b'); };
    // One-shot use, as the frame's timers do: disable in the handler.
    once.OnTimer = [&] {
        order.push_back('o');
        once.SetEnabled(false);
    };
    kp::TimerClock::Advance(60);
    EXPECT_EQ(order, (std::vector<char>{'b', 'o', 'a', 'b', 'a', 'b'}));
    EXPECT_EQ(kp::TimerClock::Now(), 60);
    {
        kp::TTimer gone;
        gone.SetInterval(5);
        gone.OnTimer = [&] { order.push_back('g'); };
    }
    order.clear();
    kp::TimerClock::Advance(10); // a timer that no longer exists is not touched
    EXPECT_TRUE(order.empty());
}

TEST(Timer, TheRealClockFiresOnItsOwn)
{
    App app;
    ASSERT_FALSE(kp::TimerClock::Manual());
    bool fired = false;
    kp::TTimer t;
    t.SetInterval(1);
    t.OnTimer = [&] {
        fired = true;
        t.SetEnabled(false);
    };
    // Waits for the firing itself; the bound only ends a wait that a timer
    // that never fires would never end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired; }, 60000)) << "the timer did not fire within a minute";
    EXPECT_FALSE(t.Enabled());
}
