// Interval timers on a virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/timer.h"

using namespace platform;

namespace {

// The clock is declared before the service because members are built in declaration order and the
// service is constructed from it.
struct TimerTest : ::testing::Test {
    VirtualClock clock;
    TimerService service{clock};
    // Moves virtual time forward in steps of about 33.3 ms and lets the service fire after each
    // one. The last step is cut to what is left, so run(999) makes 29 full steps and one of about
    // 32.3 ms and ends just short of a 1000 ms timer.
    void run(double ms, double step = 1000.0 / 30) {
        while (ms > 0) {
            double d = std::min(step, ms);
            clock.advance(d);
            service.runDue();
            ms -= d;
        }
    }
};

TEST_F(TimerTest, RepeatCountStopsAfterTheLastTickThenCompletes) {
    Timer t(1000, 3, &service);
    std::vector<std::string> log;
    t.onTick = [&] { log.push_back("tick" + std::to_string(t.currentCount())); };
    // Reads running() inside the handler, so the log shows that the timer has already stopped by
    // the time completion is reported.
    t.onComplete = [&] { log.push_back(t.running() ? "complete-running" : "complete"); };
    t.start();
    run(999);
    EXPECT_TRUE(log.empty());
    // Goes on to 5999 ms, well past the third tick at 3000, so a fourth tick would show up in the
    // log.
    run(5000);
    EXPECT_EQ(log, (std::vector<std::string>{"tick1", "tick2", "tick3", "complete"}));
    EXPECT_FALSE(t.running());
    t.start();  // complete: needs a reset to run again
    EXPECT_FALSE(t.running());
    t.reset();
    t.start();
    run(1001);
    EXPECT_EQ(t.currentCount(), 1);
}

TEST_F(TimerTest, RepeatingTimerKeepsItsCadenceOverAnHour) {
    Timer t(1000, 0, &service);
    int ticks = 0;
    t.onTick = [&] { ++ticks; };
    t.start();
    // Thirty steps make one interval only up to rounding, so the last tick may fall on either side
    // of the end; hence the tolerance of one.
    run(3600 * 1000.0);
    EXPECT_NEAR(ticks, 3600, 1);  // no drift from the 33 ms loop steps
}

TEST_F(TimerTest, HandlersMayStopOrDestroyTimersTheirOwnIncluded) {
    auto a = std::make_unique<Timer>(100, 0, &service);
    Timer b(100, 0, &service);
    int ra = 0, rb = 0;
    a->onTick = [&] {
        ++ra;
        // The counter goes up first: onTick belongs to the timer destroyed here, so nothing after
        // this line may use the closure.
        a.reset();  // destroys itself
    };
    b.onTick = [&] {
        ++rb;
        if (rb == 2) b.stop();
    };
    a->start();
    b.start();
    run(1000);
    EXPECT_EQ(ra, 1);
    EXPECT_EQ(rb, 2);
    EXPECT_EQ(service.activeCount(), 0);
}

TEST_F(TimerTest, StopBeforeDueNeverFires) {
    Timer t(500, 0, &service);
    int n = 0;
    t.onTick = [&] { ++n; };
    t.start();
    run(400);
    t.stop();
    run(2000);
    EXPECT_EQ(n, 0);
}

}  // namespace
