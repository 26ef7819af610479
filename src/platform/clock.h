#pragma once
// Time: instants in milliseconds and the local date-time.
#include <cstdint>

namespace platform {

struct LocalDateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a steady scale (only differences matter).
    virtual double nowMs() const = 0;
    // Milliseconds since 1970-01-01 UTC.
    virtual std::int64_t epochMs() const = 0;
    virtual LocalDateTime localNow() const = 0;
};

// The real clock of the device.
class SystemClock : public Clock {
public:
    double nowMs() const override;
    std::int64_t epochMs() const override;
    LocalDateTime localNow() const override;
};

// A clock that moves only when told: tests run a night in seconds.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(std::int64_t startEpochMs = 1798000000000LL) : epoch0_(startEpochMs) {}
    double nowMs() const override { return now_; }
    std::int64_t epochMs() const override { return epoch0_ + static_cast<std::int64_t>(now_); }
    // Local time is UTC for a virtual clock, so results do not depend on the machine.
    LocalDateTime localNow() const override;
    void advance(double ms) { now_ += ms; }
    void setEpochMs(std::int64_t e) { epoch0_ = e - static_cast<std::int64_t>(now_); }

private:
    double now_ = 0;
    std::int64_t epoch0_;
};

// Another clock run `rate` times as fast from now on (a window test fast-forwards its
// timers with it; the frames keep their own pace).
class ScaledClock : public Clock {
public:
    ScaledClock(const Clock& base, double rate) : base_(base), rate_(rate), start_(base.nowMs()) {}
    double nowMs() const override { return start_ + (base_.nowMs() - start_) * rate_; }
    std::int64_t epochMs() const override {
        return base_.epochMs() + static_cast<std::int64_t>((base_.nowMs() - start_) * (rate_ - 1));
    }
    LocalDateTime localNow() const override;

private:
    const Clock& base_;
    double rate_, start_;
};

LocalDateTime toDateTime(std::int64_t epochSeconds, bool local);

}  // namespace platform
