// A timer with the class library's semantics: it fires every Interval ms while
// Enabled; an interval of 0 or a disabled timer never fires; enabling it, or
// changing the interval while enabled, starts the period again. Each firing runs
// OnTimer behind the handler guard.
#pragma once
#include <QObject>
#include <QTimer>
#include <functional>

namespace kp {

class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent = nullptr);

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);

    std::function<void()> OnTimer;

private:
    void Restart();
    void Fire();

    QTimer timer_;
    int interval_ = 1000;
    bool enabled_ = true;
};

} // namespace kp
