// A timer that fires every Interval ms while Enabled; an interval of 0 or a
// disabled timer never fires; enabling it, or changing the interval while
// enabled, starts the period again. Each firing runs OnTimer behind the
// handler guard.
//
// The clock behind every TTimer can be switched to a manual one (tests): then
// no timer fires by itself, and TimerClock::Advance moves the time on and fires
// each timer that falls due, in the order of their due times.
#pragma once
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace kp {

class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent = nullptr);
    ~TTimer() override;

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);

    std::function<void()> OnTimer;

private:
    friend struct TimerClock;
    void Restart();
    void Fire();

    QTimer timer_;
    int interval_ = 1000;
    bool enabled_ = true;
    int64_t due_ = 0; // manual clock: when it fires next
};

struct TimerClock {
    // Milliseconds of a monotonic clock, or of the manual clock while it is on.
    static int64_t Now();
    // Switches to the manual clock (at time 0) and back; running timers restart
    // their period on the new clock.
    static void SetManual(bool on);
    static bool Manual();
    // Manual clock only: moves the time on by ms, firing what falls due.
    static void Advance(int64_t ms);
};

// The manual clock for the lifetime of the object; nested ones share the
// outermost one's clock.
class ScopedManualClock {
public:
    ScopedManualClock()
    {
        if (depth_++ == 0)
            TimerClock::SetManual(true);
    }
    ~ScopedManualClock()
    {
        if (--depth_ == 0)
            TimerClock::SetManual(false);
    }
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;

private:
    static inline int depth_ = 0;
};

} // namespace kp
