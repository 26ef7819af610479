// The winter scene's snow-star switch, pressed as a person would.
#include "app_fixture.h"

namespace {

using snowtest::App;
using snowtest::snow;
using quorvel::com::effect::fade;

// Presses the switch through the app fixture and, after each press, compares the status flag,
// button frame, notice label, star clips and flake counts. The scene opens with snow falling, so
// the first press goes to the stars and the next one brings the snow back. Button frame 2 goes
// with snow and frame 1 with stars.
struct SnowStarSwitch : App {
    void press() { tap(centre(*root().child("snow_star_con_btn"))); }
    std::string notice() { return clip("touch_notice_mc/notice_mc")->currentFrameLabel(); }
};

TEST_F(SnowStarSwitch, StarsClearTheSnowAtOnceAndSnowReturnsFromTheTop) {
    host->runTicks(900);
    ASSERT_GT(flakes().size(), 20u);
    auto* button = clip("snow_star_con_btn");
    EXPECT_EQ(button->currentFrame(), 2);

    press();
    EXPECT_FALSE(hub().snowDownStatus);
    EXPECT_EQ(button->currentFrame(), 1);
    EXPECT_TRUE(flakes().empty());
    EXPECT_EQ(snow::liveCount(), 0);
    EXPECT_EQ(notice(), "snow_off");
    EXPECT_TRUE(root().find("star_set_mc/star_mc_ori")->visible());
    EXPECT_FALSE(root().find("star_set_mc/star_mc_rerede")->visible());
    host->runTicks(900);
    EXPECT_TRUE(flakes().empty());

    press();
    EXPECT_TRUE(hub().snowDownStatus);
    EXPECT_EQ(button->currentFrame(), 2);
    EXPECT_EQ(notice(), "snow_on");
    EXPECT_FALSE(root().find("star_set_mc/star_mc_ori")->visible());
    host->runTicks(90);
    ASSERT_FALSE(flakes().empty());
    // In 90 ticks at under 1.5 units each, a new flake falls less than 135 units; one kept from
    // the earlier snow could be lower.
    for (snow* f : flakes()) EXPECT_LE(f->y(), gen().snowStartY + 90 * 1.5);
}

TEST_F(SnowStarSwitch, TwentyQuickTogglesLeaveNothingBehind) {
    host->runTicks(600);
    for (int i = 0; i < 20; ++i) {
        press();
        // The wait cycles through 2, 3 and 4 ticks, so toggles interrupt different moments.
        host->runTicks(2 + i % 3);
        // A tap on a flake in between, when there is one.
        if (!flakes().empty()) tap(flakeCentre(*flakes().back()), 0);
    }
    // Twenty presses are even, so it is snowing again.
    EXPECT_TRUE(hub().snowDownStatus);
    press();  // stars
    host->tick();
    EXPECT_TRUE(flakes().empty());
    EXPECT_EQ(snow::liveCount(), 0);
    EXPECT_EQ(fade::runningCount(), 0);
    EXPECT_FALSE(gen().snowing());
    EXPECT_FALSE(gen().hasTick());
}

}  // namespace
