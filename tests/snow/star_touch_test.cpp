// Star touch and the shooting star on the shipped scene.
#include "app_fixture.h"

namespace {

using snowtest::App;

// Touches stars and the shooting star by pointer and judges the result from clip frames and child
// clips. The star tests need the sky switched to stars first, which toStars does by pressing the
// snow switch after quiet(); with snow on, the same taps must do nothing. The shooting star is
// tested without that switch: the test waits for a flight, catches it, and follows the clip until
// it plays again.
struct StarTouch : App {
    scene::Element& stars() { return *root().find("star_set_mc/star_mc_ori"); }
    scene::Clip* star(const std::string& name) { return clip("star_set_mc/star_mc_ori/" + name); }
    bool flaring(scene::Clip& s) { return s.child("get_star_effect_mc") != nullptr; }
    void toStars() {
        quiet();
        const scene::Point b = centre(*root().child("snow_star_con_btn"));
        tap(b);
        ASSERT_TRUE(stars().visible());
    }
    // Drags from a to b in small steps.
    void drag(scene::Point a, scene::Point b, int steps = 40) {
        host->press(a.x, a.y);
        for (int i = 1; i <= steps; ++i) host->move(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps);
        host->release(b.x, b.y);
    }
};

TEST_F(StarTouch, WithSnowFallingNoStarFlares) {
    quiet();
    ASSERT_FALSE(stars().visible());
    for (const char* s : {"s1", "s2", "s4"}) tap(centre(*star(s)));
    for (auto& c : stars().children()) {
        auto* s = c->asClip();
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(flaring(*s)) << c->name();
    }
}

TEST_F(StarTouch, ADragFlaresEveryStarOnItsPathAndAFlaringStarIsNotRestarted) {
    toStars();
    // s1 (40,110) to s2 (120,190) to s4 (282,236): one drag over three stars.
    const scene::Point a = centre(*star("s1")), b = centre(*star("s2")), c = centre(*star("s4"));
    host->press(a.x, a.y);
    // From s1 to s2 is 80 units each way, so 20 moves advance 4 units at a time; the next leg
    // covers 162 across in 40, again about 4.
    for (int i = 1; i <= 20; ++i) host->move(a.x + (b.x - a.x) * i / 20, a.y + (b.y - a.y) * i / 20);
    for (int i = 1; i <= 40; ++i) host->move(b.x + (c.x - b.x) * i / 40, b.y + (c.y - b.y) * i / 40);
    host->release(c.x, c.y);
    for (const char* s : {"s1", "s2", "s4"}) {
        SCOPED_TRACE(s);
        // A flare runs from the MOTION label up to, but not including, End, so a frame in that
        // range means it started and has not finished.
        EXPECT_GE(star(s)->currentFrame(), star(s)->labelFrame("MOTION"));
        EXPECT_LT(star(s)->currentFrame(), star(s)->labelFrame("End"));
        EXPECT_DOUBLE_EQ(star(s)->find("star_mc/star_mc")->scaleX(), 1.2);
    }
    EXPECT_LT(star("s13")->currentFrame(), star("s13")->labelFrame("MOTION"));  // far off the path
    host->runTicks(5);
    host->tick();
    ASSERT_TRUE(flaring(*star("s1")));
    const int frame = star("s1")->currentFrame();
    // No ticks are run by the test between reading the frame and comparing it, so a restart would
    // show as a jump back to MOTION.
    tap(a, 0);
    EXPECT_EQ(star("s1")->currentFrame(), frame);  // runs on, not from MOTION again
    // Moves after the release probe nothing.
    const int s8 = star("s8")->currentFrame();
    host->move(centre(*star("s8")).x, centre(*star("s8")).y);
    EXPECT_EQ(star("s8")->currentFrame(), s8);
}

TEST_F(StarTouch, ACaughtShootingStarIgnoresCatchesUntilItsBurstHasEnded) {
    quiet();
    auto* tail = clip("starTail_mc");
    // Catchable means the tail is on frames 52 to 89 and the inner star is still on frame 1; a
    // catch moves it to frame 2. The null check covers frames where the nested clip is absent.
    auto flying = [&] {
        scene::Element* s = tail->find("long_star_mc/star_tail_mc");
        return tail->currentFrame() >= 52 && tail->currentFrame() < 90 && s && s->asClip()->currentFrame() == 1;
    };
    auto catchIt = [&] {
        scene::Element* s = tail->find("long_star_mc/star_tail_mc");
        const scene::Point p = centre(*s);
        tap(p, 0);
    };
    // The second flight shows that a catch leaves the star catchable again.
    for (int flight = 0; flight < 2; ++flight) {
        SCOPED_TRACE(flight);
        // 3600 ticks are two minutes at 30 a second.
        ASSERT_GE(ticksUntil(flying, 30 * 120), 0) << "no flight in two minutes";
        catchIt();
        auto* caught = clip("starTail_mc/long_star_mc/star_tail_mc");
        ASSERT_NE(caught, nullptr);
        EXPECT_EQ(caught->currentFrame(), 2);
        EXPECT_FALSE(tail->playing());
        const int at = tail->currentFrame();
        host->runTicks(20);
        auto* burst = clip("starTail_mc/long_star_mc/star_tail_mc/starTail_effect_mc");
        const int burstFrame = burst->currentFrame();
        catchIt();  // while it bursts
        EXPECT_EQ(burst->currentFrame(), burstFrame);
        EXPECT_EQ(tail->currentFrame(), at);
        EXPECT_GE(ticksUntil([&] { return tail->playing(); }, 80), 0);  // released at "starTailEnd"
        // Below frame 47 the tail is outside the 52 to 89 range, so the next round has to wait for
        // a new flight.
        EXPECT_LT(tail->currentFrame(), 47);
    }
}

}  // namespace
