#include "platform/qt/Timer.h"

#include "platform/HandlerGuard.h"

namespace kp {

TTimer::TTimer(QObject* parent) : QObject(parent)
{
    connect(&timer_, &QTimer::timeout, this, &TTimer::Fire);
    Restart();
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
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
}

void TTimer::Fire()
{
    if (enabled_ && interval_ > 0 && OnTimer)
        Guarded(OnTimer);
}

} // namespace kp
