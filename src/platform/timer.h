#pragma once
// Interval timers with an optional repeat count, run on the main loop.
//
// A started timer fires `onTick` every `delayMs`; with a repeat count N > 0 it stops
// after the N-th tick and then fires `onComplete`. Handlers may stop, restart or
// destroy any timer, their own included.
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Clock;
class TimerService;

class Timer {
public:
    explicit Timer(double delayMs, int repeatCount = 0, TimerService* service = nullptr);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void start();
    void stop();
    void reset();  // stops and sets the count back to 0
    bool running() const { return running_; }
    int currentCount() const { return count_; }
    int repeatCount() const { return repeat_; }
    double delay() const { return delay_; }

    std::function<void()> onTick;
    std::function<void()> onComplete;

private:
    friend class TimerService;
    TimerService* service_;
    double delay_;
    int repeat_;
    int count_ = 0;
    bool running_ = false;
    double due_ = 0;
};

class TimerService {
public:
    explicit TimerService(const Clock& clock) : clock_(clock) {}
    // Fires every tick that is due by the clock's present time, in order of due time.
    void runDue();
    const Clock& clock() const { return clock_; }
    int activeCount() const;
    // When the earliest running timer is due, by the clock (infinity when none runs).
    double nextDueMs() const;

private:
    friend class Timer;
    void add(Timer* t);
    void remove(Timer* t);
    const Clock& clock_;
    std::vector<Timer*> timers_;
};

// The service timers use when none is given; set by the backend.
TimerService* defaultTimers();
void setDefaultTimers(TimerService* s);

}  // namespace platform
