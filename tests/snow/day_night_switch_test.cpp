// The day-sunset switch ("ori") and the sun-night switch ("spring") on scenes built in
// code that hold every element the switches name.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "SolutionMain.h"
#include "platform/headless/host.h"
#include "quorvel/com/effect/fade.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "scene/clip.h"

namespace {

using quorvel::com::effect::fade;
using quorvel::container::content::mainTotalEvent;

// Stopped clips along a path of instance names, made where missing; the last gets `frames`.
scene::Clip* ensure(scene::Element& root, const std::string& path, int frames = 1) {
    // Walks the path one name at a time and descends into each child, making those that are
    // missing. A clip that exists already is returned as it is, so `frames` has an effect just
    // when this call creates the last name.
    scene::Element* at = &root;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        // With a slash ahead the name is the text up to it, otherwise the rest of the path: "a/b"
        // gives "a" from start 0, then "b" from start 2.
        const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        scene::Element* next = at->child(name);
        if (!next) {
            // A name on the way to the last one gets a single frame, so a parent that needs more
            // frames must be made by an earlier call of its own.
            auto c = scene::Clip::createEmpty(slash == std::string::npos ? frames : 1);
            c->setName(name);
            c->stop();  // as the art rests; the switch plays what it plays
            next = at->addChild(c);
        }
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return at->asClip();
}

// Elements that belong to the sunset look (shown at sunset) and to the day look.
const char* const kSunsetLook[] = {
    "ground_mc/ground_mc/prev_btn/mou_mc/shadow_mc", "ground_mc/ground_mc/next_btn/mou_mc/shadow_mc",
    "ground_mc/ground_mc/tree_mc/vol_tree_mc/vol_tree_mc_/shadow_mc", "ground_mc/ground_mc/home_btn/shadow_mc",
    "ground_mc/ground_mc/latter_box/shadow_mc", "ground_mc/ground_mc/sunset_shadow_mc",
    "ground_mc/ground_mc/list_shadow_set_mc", "ground_mc/ground_mc/fire_shadow_mc",
    "ground_mc/ground_mc/left_btn_shadow_mc", "ground_mc/ground_mc/right_btn_shadow_mc", "sunset_sky_mc",
    "roop_mc/roop_set_mc/roop_sunset_mc", "title_mc/title_mc2_", "ground_mc/rain_mc_sunset",
    "ground_mc/wave_mc/wave_mc/wave_mc_/wave_sunset_mc", "ground_mc/wave_mc/wave_mc/wave_up_mc/wave_up_mc_/wave_sunset_mc"};
// Some paths differ from the sunset ones by a single step: ground_mc/fire_mc/fire_shadow_mc
// belongs to the day, ground_mc/ground_mc/fire_shadow_mc to the sunset.
const char* const kDayLook[] = {
    "ground_mc/fire_mc/fire_shadow_mc", "ground_mc/ground_mc/tree_mc/tree_shadow_mc",
    "ground_mc/ground_mc/home_btn/home_shadow_mc", "ground_mc/ground_mc/latter_box/letter_box_shadow_mc",
    "ground_mc/vol_mc", "roop_mc/roop_set_mc/roop_ori_mc", "title_mc/title_mc_", "ground_mc/rain_mc",
    "ground_mc/wave_mc/wave_mc/wave_mc_/wave_mc", "ground_mc/wave_mc/wave_mc/wave_up_mc/wave_up_mc_/wave_mc"};
// Rows are numbered from 1, and the last one is expected to end on another frame than the rest.
const int kRows = 4;

// Shared base of both switch tests. A derived SetUp builds its elements under root and then calls
// start with its theme; the tests press the button and count ticks until the hub unlocks.
struct Switch : ::testing::Test {
    // Declared first and so destroyed last, after root and hub.
    std::unique_ptr<platform::headless::Host> host = std::make_unique<platform::headless::Host>();
    std::shared_ptr<scene::Clip> root = scene::Clip::createEmpty();
    std::shared_ptr<mainTotalEvent> hub;
    // The theme is set through a static call and outlives the fixture, so it is put back for later
    // tests. The hub is released first, while the theme it was started with still holds.
    ~Switch() override {
        hub.reset();
        SolutionMain::FsetSettings("rerede");
    }
    // Call this once the scene is complete: the theme is set before the hub is built on root, and
    // FmainTotalEvent brings the elements into their starting look. Clips made alike by ensure
    // differ in visibility afterwards, such as moon_mc and sun_mc.
    void start(const std::string& theme) {
        SolutionMain::FsetSettings(theme);
        host->stage().root().addChild(root);
        hub = std::make_shared<mainTotalEvent>(root);
        hub->FmainTotalEvent();
    }
    scene::Element* at(const std::string& p) { return root->find(p); }
    scene::Clip* button() { return root->child("sunset_con_btn")->asClip(); }
    // Sends the press event straight to the button, so no screen position or hit area plays a
    // part.
    void press() {
        scene::Event e;
        e.type = scene::ev::press;
        button()->dispatch(e);
    }
    // Looks at the lock before each tick, so an unlocked hub gives 0 and an unlock on the third
    // tick gives 3. A result of -1 means the lock was still seen after limit - 1 ticks, and it
    // falls outside the ranges the tests accept.
    int ticksUntilUnlocked(int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            if (!hub->fadeIng) return i;
            host->tick();
        }
        return -1;
    }
    // Checks visibility and alpha together, so an element left part-way through a fade fails even
    // if its visible flag is right. The counts are passed in because the arrays arrive as plain
    // pointers. A missing element ends this helper but not the calling test.
    void expectLook(const char* const* shown, size_t nShown, const char* const* hidden, size_t nHidden) {
        for (size_t i = 0; i < nShown; ++i) {
            SCOPED_TRACE(shown[i]);
            ASSERT_NE(at(shown[i]), nullptr);
            EXPECT_TRUE(at(shown[i])->visible());
            EXPECT_DOUBLE_EQ(at(shown[i])->alpha(), 1);
        }
        for (size_t i = 0; i < nHidden; ++i) {
            SCOPED_TRACE(hidden[i]);
            ASSERT_NE(at(hidden[i]), nullptr);
            EXPECT_FALSE(at(hidden[i])->visible());
            EXPECT_DOUBLE_EQ(at(hidden[i])->alpha(), 0);
        }
    }
};

// Builds the scene of the "ori" theme. The order of the ensure calls decides how many frames a
// clip has, because a later call does not change a clip that exists.
struct DaySunset : Switch {
    void SetUp() override {
        // Clips with frames first: a path made on the way to another has one frame.
        for (const char* p : {"ground_mc/ground_mc/sunset_shadow_mc", "ground_mc/ground_mc/list_shadow_set_mc",
                              "ground_mc/ground_mc/fire_shadow_mc", "ground_mc/ground_mc/left_btn_shadow_mc",
                              "ground_mc/ground_mc/right_btn_shadow_mc"})
            ensure(*root, p, 300);
        ensure(*root, "ground_mc/vol_mc", 200);
        ensure(*root, "roop_mc/roop_set_mc/roop_ori_mc", 10);
        ensure(*root, "roop_mc/roop_set_mc/roop_sunset_mc", 10);
        ensure(*root, "ground_mc/ground_mc/tree_mc/cut_line_mc/cir_mc", 2);
        // Has to come before the next call, whose path runs through this clip and would otherwise
        // create it with one frame.
        ensure(*root, "ground_mc/wave_mc", 2)->gotoAndStop(2);  // waves on
        ensure(*root, "ground_mc/wave_mc/wave_mc", 120)->gotoAndStop(100);  // the rising wave shows
        for (int i = 1; i <= kRows; ++i) {
            // Two frames, because the last row is expected on frame 2 at sunset while the others
            // stay on frame 1.
            ensure(*root, "ground_mc/list_set_mc/list_" + std::to_string(i) + "/list_one_shadow_mc", 2);
            ensure(*root, "ground_mc/list_set_mc/list_" + std::to_string(i) + "/list_shadow_mc");
        }
        // The look lists come after the clips with frames: they fill in what is still missing and
        // leave, for example, the 300 frames of sunset_shadow_mc alone.
        for (const char* p : kSunsetLook) ensure(*root, p);
        for (const char* p : kDayLook) ensure(*root, p);
        ensure(*root, "ground_mc/ground_mc/sunset_shadow_mc/tree_s_mc/tree_s_mc_");
        // An odd value that can be recognised later: the test expects the same y on tree_s_mc_
        // after the switch to sunset.
        ensure(*root, "ground_mc/ground_mc/tree_mc/vol_tree_mc")->setY(-37);
        ensure(*root, "ground_mc/wave_mc/no_wave_mc/wave_mc_/wave_sunset_mc");
        ensure(*root, "sunset_con_btn", 2);
        ensure(*root, "star_set_mc/star_mc_ori");
        start("ori");
    }
    scene::Clip* clip(const std::string& p) { return at(p)->asClip(); }
};

TEST_F(DaySunset, StartsInTheDayLook) {
    EXPECT_EQ(button()->currentFrame(), 1);
    EXPECT_TRUE(at("star_set_mc/star_mc_ori")->visible());
    for (const char* p : {"ground_mc/ground_mc/sunset_shadow_mc", "sunset_sky_mc", "title_mc/title_mc2_",
                          "ground_mc/rain_mc_sunset", "ground_mc/wave_mc/no_wave_mc/wave_mc_/wave_sunset_mc"})
        EXPECT_FALSE(at(p)->visible()) << p;
}

TEST_F(DaySunset, ToSunsetAndBackEndInEachLookLockedMeanwhile) {
    press();
    press();  // during the transition: ignored
    // The status flips at the press itself, so a second press that got through would have turned
    // it back to false.
    EXPECT_TRUE(hub->sunsetStatus);
    EXPECT_EQ(button()->currentFrame(), 2);
    EXPECT_DOUBLE_EQ(button()->alpha(), 0.2);
    host->runTicks(10);
    press();
    EXPECT_TRUE(hub->sunsetStatus);
    // The sunset sky's tween at 0.9 x 0.014 ends the transition.
    const int t = ticksUntilUnlocked();
    // 1 / (0.9 x 0.014) is about 79.4, so the tween needs 80 ticks; 10 of them have already run.
    EXPECT_NEAR(t, 80 - 10, 2);
    EXPECT_DOUBLE_EQ(button()->alpha(), 1);
    host->tick();
    expectLook(kSunsetLook, std::size(kSunsetLook), kDayLook, std::size(kDayLook));
    for (int i = 1; i <= kRows; ++i) {
        const std::string row = "ground_mc/list_set_mc/list_" + std::to_string(i);
        EXPECT_TRUE(at(row + "/list_one_shadow_mc")->visible());
        EXPECT_FALSE(at(row + "/list_shadow_mc")->visible());
        EXPECT_EQ(clip(row + "/list_one_shadow_mc")->currentFrame(), i == kRows ? 2 : 1);
    }
    EXPECT_EQ(clip("ground_mc/vol_mc")->currentFrame(), 200);  // its last frame, stopped
    EXPECT_FALSE(clip("ground_mc/vol_mc")->playing());
    EXPECT_EQ(clip("ground_mc/ground_mc/tree_mc/cut_line_mc/cir_mc")->currentFrame(), 2);
    EXPECT_EQ(at("ground_mc/ground_mc/sunset_shadow_mc/tree_s_mc/tree_s_mc_")->y(), -37);
    // Comparing with a filled optional also fails when the flag was never set, not just when it is
    // false.
    EXPECT_EQ(root->flag("sunsetState"), std::optional<bool>(true));
    EXPECT_TRUE(clip("roop_mc/roop_set_mc/roop_sunset_mc")->playing());  // released by a shadow's end

    host->runTicks(100);
    // About 181 ticks have passed since the first press (10 + 70 + 1 + 100). That puts the
    // 300-frame shadow well past frame 150 but short of its end, leaving room to see it step back.
    const int shadowFrame = clip("ground_mc/ground_mc/sunset_shadow_mc")->currentFrame();
    ASSERT_GT(shadowFrame, 150);
    press();
    EXPECT_FALSE(hub->sunsetStatus);
    // This tick counts towards the way back, which takes 72 ticks (1 / 0.014 is about 71.4), hence
    // the 72 - 1 below.
    host->tick();
    EXPECT_EQ(clip("ground_mc/ground_mc/sunset_shadow_mc")->currentFrame(), shadowFrame - 1);  // runs backwards
    EXPECT_EQ(clip("ground_mc/ground_mc/fire_shadow_mc")->currentFrame(),
              clip("ground_mc/ground_mc/sunset_shadow_mc")->currentFrame());
    // The volume clip's tween at 0.014 ends the way back.
    EXPECT_NEAR(ticksUntilUnlocked(), 72 - 1, 2);
    host->tick();
    expectLook(kDayLook, std::size(kDayLook), kSunsetLook, std::size(kSunsetLook));
    EXPECT_EQ(root->flag("sunsetState"), std::optional<bool>(false));
}

// A clip that plays forwards while a stepper still pulls it back a frame each tick would stay in
// place. The test reverses the switch while both clips are part-way back and checks that they
// advance.
TEST_F(DaySunset, ANewTransitionDetachesTheRunBackSteppers) {
    press();
    ticksUntilUnlocked();
    // The extra ticks bring the shadow to roughly frame 280, so about 72 ticks of stepping back
    // still leave it far above frame 10.
    host->runTicks(200);
    press();  // back to day: the shadows step back from far along, the volume clip from its end
    ticksUntilUnlocked();
    auto* shadow = clip("ground_mc/ground_mc/sunset_shadow_mc");
    auto* vol = clip("ground_mc/vol_mc");
    ASSERT_GT(shadow->currentFrame(), 10);  // still on their way back
    ASSERT_GT(vol->currentFrame(), 10);
    press();  // to sunset again: they must run forwards, not stand still
    // The starting frames are read after one tick, so a jump made by the press itself does not
    // count in the ten frames measured next.
    host->tick();
    const int s = shadow->currentFrame(), v = vol->currentFrame();
    host->runTicks(10);
    EXPECT_EQ(shadow->currentFrame(), s + 10);
    EXPECT_EQ(vol->currentFrame(), v + 10);
}

const char* const kSunLook[] = {
    "ground_mc/ground_mc/earth_mc/earth_sun", "ground_mc/ground_mc/prev_btn/mou_mc/mou_sun",
    "ground_mc/ground_mc/next_btn/mou_mc/mou_sun", "ground_mc/ground_mc/tree_mc/vol_tree_mc/vol_tree_mc_/vol_tree_grace_sun",
    "ground_mc/total_tree_sun", "ground_mc/tree_sun", "ground_mc/grace_mc/grace_sun", "ground_mc/river_mc/river_sun",
    "ground_mc/ground_mc/home_btn/home_btn_mc/home_btn_sun", "ground_mc/road_mc/road_sun", "sun_mc", "bg_sun",
    "roop_mc/roop_set_mc/roop_sun", "down_cloud_mc", "up_cloud_mc"};
// earth_night and roop_night are not listed here; the test checks their visibility on its own and
// not their alpha.
const char* const kNightLook[] = {"ground_mc/grace_mc/grace_night", "ground_mc/road_mc/road_night", "moon_mc",
                                  "star_set_mc"};

// Builds the scene of the "spring" theme, where the button switches between sun and night.
struct SunNight : Switch {
    void SetUp() override {
        for (const char* p : kSunLook) ensure(*root, p);
        for (const char* p : kNightLook) ensure(*root, p);
        ensure(*root, "ground_mc/ground_mc/earth_mc/earth_night");
        ensure(*root, "ground_mc/tree_night");
        ensure(*root, "ground_mc/ground_mc/home_btn/shadow_mc");
        ensure(*root, "ground_mc/ground_mc/latter_box/shadow_mc");
        ensure(*root, "title_mc/title_mc2_");
        ensure(*root, "ground_mc/ground_mc/home_btn/window_mc", 2);
        // Rests on frame 2 so that the move to frame 1 at night can be seen.
        ensure(*root, "ground_mc/ground_mc/tree_mc/cut_line_mc/cir_mc", 2)->gotoAndStop(2);
        ensure(*root, "roop_mc/roop_set_mc/roop_night", 5);
        ensure(*root, "down_cloud_mc", 50);
        ensure(*root, "sun_mc", 3);
        ensure(*root, "star_set_mc/star_mc_ori");
        ensure(*root, "sunset_con_btn", 2);
        start("spring");
        // Here frame 2 goes with the sun and frame 1 with the night, so the first press is
        // expected to lead to frame 1 and the second back to 2.
        button()->gotoAndStop(2);  // the layout pass shows the sun
    }
};

TEST_F(SunNight, ToNightAndBackEndInEachLookLockedMeanwhile) {
    EXPECT_FALSE(at("moon_mc")->visible());
    EXPECT_FALSE(at("star_set_mc")->visible());
    EXPECT_TRUE(at("sun_mc")->visible());
    press();
    press();
    // The second press came with no tick in between; had it been accepted, the status would read
    // "sun" again.
    EXPECT_EQ(hub->sunNightStatus, "night");
    EXPECT_EQ(button()->currentFrame(), 1);
    EXPECT_DOUBLE_EQ(button()->alpha(), 0.2);
    // No tick has run since the press, so this clip, earth_night and the window must change in the
    // press handling itself and not through a fade.
    EXPECT_EQ(at("ground_mc/ground_mc/tree_mc/cut_line_mc/cir_mc")->asClip()->currentFrame(), 1);
    EXPECT_TRUE(at("ground_mc/ground_mc/earth_mc/earth_night")->visible());
    EXPECT_EQ(at("ground_mc/ground_mc/home_btn/window_mc")->asClip()->currentFrame(), 2);
    // 1 / 0.02 is 50 ticks, with nothing to subtract because the count starts right after the
    // press.
    EXPECT_NEAR(ticksUntilUnlocked(), 50, 2);  // bg_sun at 0.02
    EXPECT_DOUBLE_EQ(button()->alpha(), 1);
    host->tick();
    expectLook(kNightLook, std::size(kNightLook), kSunLook, std::size(kSunLook));
    EXPECT_TRUE(at("roop_mc/roop_set_mc/roop_night")->visible());

    press();
    EXPECT_EQ(hub->sunNightStatus, "sun");
    EXPECT_EQ(button()->currentFrame(), 2);
    EXPECT_NEAR(ticksUntilUnlocked(), 50, 2);
    host->tick();
    expectLook(kSunLook, std::size(kSunLook), kNightLook, std::size(kNightLook));
    // The count is static and covers the fades of both directions, so a tween still running on an
    // element outside the look lists would show up here too.
    EXPECT_EQ(fade::runningCount(), 0);
}

}  // namespace
