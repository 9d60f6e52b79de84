/*
 * Fires periodic callbacks from Qt's event loop or, on the manual clock, from Advance. Each timer
 * enters a shared list on construction and leaves it on destruction, so that switching the clock
 * can restart them all. Both paths end in Fire.
 */
#include "platform/qt/Timer.h"

#include "platform/HandlerGuard.h"

#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace kp {
namespace {

bool g_manual = false;
int64_t g_now = 0;
std::vector<TTimer*> g_timers; // every live timer, for the manual clock

int64_t SteadyMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

TTimer::TTimer(QObject* parent) : QObject(parent)
{
    g_timers.push_back(this);
    connect(&timer_, &QTimer::timeout, this, &TTimer::Fire);
    Restart();
}

TTimer::~TTimer()
{
    g_timers.erase(std::remove(g_timers.begin(), g_timers.end(), this), g_timers.end());
}

void TTimer::SetInterval(int ms)
{
    interval_ = ms < 0 ? 0 : ms;
    Restart();
}

void TTimer::SetEnabled(bool on)
{
    enabled_ = on;
    Restart();
}

void TTimer::Restart()
{
    timer_.stop();
    // Read only by Advance; SetManual has it recomputed after resetting the time to 0.
    due_ = g_now + interval_;
    if (enabled_ && interval_ > 0 && !g_manual)
        timer_.start(interval_);
}

void TTimer::Fire()
{
    if (enabled_ && interval_ > 0 && OnTimer)
        Guarded(OnTimer);
}

int64_t TimerClock::Now()
{
    return g_manual ? g_now : SteadyMs();
}

bool TimerClock::Manual()
{
    return g_manual;
}

void TimerClock::SetManual(bool on)
{
    g_manual = on;
    g_now = 0;
    for (TTimer* t : g_timers)
        t->Restart();
}

void TimerClock::Advance(int64_t ms)
{
    if (!g_manual || ms < 0)
        return;
    const int64_t end = g_now + ms;
    for (;;) {
        // The next timer due within the step; a handler may start, stop or
        // delete timers, so the list is looked at afresh each time.
        TTimer* next = nullptr;
        // On equal due times the strict comparison keeps the timer that was created first.
        for (TTimer* t : g_timers)
            if (t->enabled_ && t->interval_ > 0 && t->due_ <= end && (!next || t->due_ < next->due_))
                next = t;
        if (!next)
            break;
        g_now = next->due_;
        // Moved on before Fire, because the handler may restart or delete this timer. With an
        // interval of 400, Advance(1000) from 0 fires at 400 and 800 and ends at 1000.
        next->due_ += next->interval_;
        next->Fire();
    }
    g_now = end;
}

} // namespace kp
