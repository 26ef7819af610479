/*
 * Reads the system's steady and wall clocks and turns epoch seconds into calendar fields, the
 * conversion that all three clocks share for localNow().
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace platform {

double SystemClock::nowMs() const {
    using namespace std::chrono;
    // The floating-point duration keeps fractions of a millisecond.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::epochMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

LocalDateTime toDateTime(std::int64_t epochSeconds, bool local) {
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    if (local) localtime_r(&t, &tm);
    else gmtime_r(&t, &tm);
    // std::tm counts years from 1900 and months from 0, so tm_year 126 with tm_mon 0 becomes 2026,
    // month 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

LocalDateTime SystemClock::localNow() const { return toDateTime(epochMs() / 1000, true); }

LocalDateTime ScaledClock::localNow() const { return toDateTime(epochMs() / 1000, true); }

LocalDateTime VirtualClock::localNow() const { return toDateTime(epochMs() / 1000, false); }

}  // namespace platform
