// A whole night on the virtual clock with random taps over the scene: the snow, the
// tweens, the timers and the sound channels come back to where they started.
#include "app_fixture.h"

namespace {

using snowtest::App;
using snowtest::snow;
using quorvel::com::effect::fade;

using NightRun = App;

TEST_F(NightRun, EightHoursOfSnowAndTapsLeaveNothingBehind) {
    platform::Random taps(99);
    host->advanceMs(60 * 1000);
    auto& sw = *root().child("snow_star_con_btn");
    auto toStars = [&] { tap(centre(sw), 0); };
    // Baseline: the sky with no snow, nothing pressed.
    toStars();
    host->runTicks(30);
    const long elements = scene::Element::liveCount();
    const int timers = host->timers().activeCount();
    const int channels = host->sound().playingCount();
    ASSERT_EQ(snow::liveCount(), 0);
    tap(centre(sw), 0);  // snow again

    long peakFlakes = 0;
#if defined(__SANITIZE_ADDRESS__)
    const int kHours = 2;  // the sanitizer build runs several times slower; a pile-up shows within hours
#else
    const int kHours = 8;
#endif
    for (int minute = 0; minute < kHours * 60; ++minute) {
        // A few taps a minute anywhere on the screen, some held, some dragged.
        for (int i = 0; i < 3; ++i) {
            const double x = taps.next() * 480, y = taps.next() * 853;
            host->press(x, y);
            host->runTicks(1 + static_cast<int>(taps.next() * 20));
            host->move(x + taps.next() * 40 - 20, y + taps.next() * 40 - 20);
            host->release(x, y);
            host->runTicks(30);
        }
        host->advanceMs(57 * 1000);
        peakFlakes = std::max(peakFlakes, snow::liveCount());
    }
    EXPECT_LT(peakFlakes, 150);  // bounded by the fall, not growing over the night

    if (!hub().snowDownStatus) tap(centre(sw), 0);
    toStars();
    // Taps may have left nature sounds on: switched off as the sleep timer would.
    player().Ffire_off();
    player().FfootPrint_off();
    player().Friver_off();
    host->runTicks(30);
    EXPECT_EQ(snow::liveCount(), 0);
    EXPECT_EQ(fade::runningCount(), 0);
    EXPECT_FALSE(gen().hasTick());
    EXPECT_EQ(host->timers().activeCount(), timers);
    EXPECT_EQ(host->sound().playingCount(), channels);
    EXPECT_LE(scene::Element::liveCount(), elements + elements / 20);  // stars and Santa come and go
}

}  // namespace
