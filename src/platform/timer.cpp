#include "platform/timer.h"

#include <algorithm>
#include <limits>

#include "platform/clock.h"

namespace platform {

namespace {
TimerService* g_default = nullptr;
}
TimerService* defaultTimers() { return g_default; }
void setDefaultTimers(TimerService* s) { g_default = s; }

Timer::Timer(double delayMs, int repeatCount, TimerService* service)
    : service_(service ? service : defaultTimers()), delay_(std::max(1.0, delayMs)), repeat_(std::max(0, repeatCount)) {}

Timer::~Timer() {
    if (running_ && service_) service_->remove(this);
}

void Timer::start() {
    if (running_ || !service_) return;
    if (repeat_ > 0 && count_ >= repeat_) return;  // already complete: reset() first
    running_ = true;
    due_ = service_->clock().nowMs() + delay_;
    service_->add(this);
}

void Timer::stop() {
    if (!running_) return;
    running_ = false;
    service_->remove(this);
}

void Timer::reset() {
    stop();
    count_ = 0;
}

void TimerService::add(Timer* t) {
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) timers_.push_back(t);
}

void TimerService::remove(Timer* t) { timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end()); }

int TimerService::activeCount() const { return static_cast<int>(timers_.size()); }

double TimerService::nextDueMs() const {
    double due = std::numeric_limits<double>::infinity();
    for (const Timer* t : timers_) due = std::min(due, t->due_);
    return due;
}

void TimerService::runDue() {
    const double now = clock_.nowMs();
    // One tick at a time, earliest first, re-reading the list after every handler:
    // handlers may start, stop or destroy timers.
    for (;;) {
        Timer* next = nullptr;
        double best = std::numeric_limits<double>::infinity();
        for (Timer* t : timers_)
            if (t->due_ <= now && t->due_ < best) { best = t->due_; next = t; }
        if (!next) break;
        ++next->count_;
        // A real clock that fell far behind (a suspended device) does not replay the gap.
        next->due_ = (now - next->due_ > 1000) ? now + next->delay_ : next->due_ + next->delay_;
        const bool finished = next->repeat_ > 0 && next->count_ >= next->repeat_;
        if (finished) next->stop();
        // Copies: the handler may destroy the timer.
        auto tick = next->onTick;
        auto complete = finished ? next->onComplete : nullptr;
        if (tick) tick();
        if (complete) complete();
    }
}

}  // namespace platform
