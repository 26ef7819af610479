// Snowflake burst and ripple, the river at rest, the floating ice's rider, and the art's
// one-shot and sound clips.
#include <set>
#include <vector>

#include "scene/frame_actions.h"
#include "scene_fixture.h"

namespace {

using cliptest::clipAt;
using cliptest::EventCount;
using cliptest::SceneClips;
using cliptest::sceneAsset;

// Drives the packed ground clips tick by tick and checks the frames where they stop, jump or
// announce something. A test builds an instance on the fixture's stage, sends it to a frame and
// advances the stage so that its frame behaviours run; counters and a sound log record what they
// send out. Waiting well past the expected end shows that a one-shot does not repeat.
TEST_F(SceneClips, FlakeBurstAndRippleRestThenAnnounceTheirEnd) {
    struct Case {
        const char* path;
        const char* event;
        int end;
    };
    const Case cases[] = {{"snow_mc/snow_mc_/snow_mc__", "remove_snow_event", 53},
                          {"snow_padong_mc", "remove_snow_event_padong", 48}};
    for (const Case& c : cases) {
        for (int look = 1; look <= 3; ++look) {
            auto flake = sceneAsset().createExported("snow_ball_mc");
            ASSERT_TRUE(flake);
            stage_.root().addChild(flake);
            flake->asClip()->gotoAndStop(look);
            scene::Clip* clip = clipAt(*flake, c.path);
            ASSERT_TRUE(clip) << c.path << " look " << look;
            ticks(5);
            EXPECT_EQ(clip->currentFrame(), 1) << c.path << ": a flake at rest shows nothing";
            EventCount done;
            done.listen(*clip, c.event);
            clip->gotoAndPlay(2);
            // Starting at 2, end - 3 ticks lead to the frame before the end: for 53 that is 2 + 50
            // = 52. The next tick enters 53 and must send the event.
            ticks(c.end - 3);
            EXPECT_EQ(done.n, 0) << c.path;
            ticks(1);
            EXPECT_EQ(done.n, 1) << c.path;
            ticks(60);
            EXPECT_EQ(done.n, 1) << c.path;
            EXPECT_EQ(clip->currentFrame(), c.end) << c.path;
            // The listener points at done, which dies with this pass, so the flake leaves the
            // stage first.
            flake->removeFromParent();
        }
    }
}

TEST_F(SceneClips, RiverRestsAtFrameOneWithItsIdleWaterStill) {
    auto river = make("river");
    ticks(10);
    EXPECT_EQ(river->currentFrame(), 1);
    scene::Clip* idle = clipAt(*river, "no_river_mc");
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->currentFrame(), 1);
    EXPECT_FALSE(idle->playing());
    EXPECT_EQ(river->child("ice_set_mc"), nullptr);

    river->gotoAndStop(2);  // switched on: the current and the ice
    // Set running by hand, so that the checks after the return to frame 1 show a reset and not a
    // clip that never moved. idle is the pointer taken on frame 1, so the instance has to live
    // through both jumps.
    idle->gotoAndPlay(20);
    ASSERT_TRUE(clipAt(*river, "ice_set_mc/ice_mc/ice_mc_"));
    ticks(3);
    river->gotoAndPlay(1);  // off again
    EXPECT_EQ(idle->currentFrame(), 1);
    EXPECT_FALSE(idle->playing());
    EXPECT_FALSE(river->playing());
}

TEST_F(SceneClips, FloatingIceTakesARandomRiderEachTimeItStartsOver) {
    auto ice = make("floating_ice");
    scene::Clip* poses = clipAt(*ice, "ice_mc_");
    ASSERT_TRUE(poses);
    std::set<int> riders;
    // With even draws, 60 rounds would miss one of the six riders about once in 10,000 seeds; the
    // fixture's fixed seed makes the outcome repeat.
    for (int i = 0; i < 60; ++i) {
        EXPECT_FALSE(poses->playing());
        EXPECT_EQ(*ice->number("len"), poses->currentFrame());
        riders.insert(poses->currentFrame());
        // the rider carries the animal that a tap on it plays
        const char* animal = poses->currentFrame() <= 2 ? "seal_mc" : poses->currentFrame() <= 4 ? "bear_mc" : "peng_mc";
        EXPECT_TRUE(clipAt(*poses, std::string("ice_mc__/") + animal)) << poses->currentFrame();
        ice->gotoAndStop(ice->totalFrames());
        ice->play();
        ticks(1);  // wraps to frame 1
        ASSERT_EQ(ice->currentFrame(), 1);
    }
    EXPECT_EQ(riders, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(SceneClips, TappedAnimalPlaysOnceAndRests) {
    auto poses = make("ice_poses");
    poses->gotoAndStop(3);
    scene::Clip* bear = clipAt(*poses, "ice_mc__/bear_mc");
    ASSERT_TRUE(bear);
    EXPECT_FALSE(bear->playing());
    bear->gotoAndPlay(2);
    // From frame 2 a clip of N frames wraps to 1 after N - 1 ticks; the six left over would carry
    // it on if frame 1 did not stop it.
    ticks(bear->totalFrames() + 5);
    EXPECT_EQ(bear->currentFrame(), 1);
    EXPECT_FALSE(bear->playing());
}

struct SoundLog : scene::SceneSoundSink {
    std::vector<std::string> played;
    void playSceneSound(const std::string& id) override { played.push_back(id); }
};

TEST_F(SceneClips, SoundClipsSoundOnceFromTheirFrame) {
    SoundLog log;
    // The sink is a raw pointer to a local, so it is cleared at the end of the test, before log
    // goes away.
    scene::setSceneSoundSink(&log);
    struct Case {
        const char* clip;
        const char* from;
        const char* sound;
    };
    const Case cases[] = {{"animals_snd", "seal", "animal_seal"}, {"animals_snd", "bear", "animal_bear"},
                          {"animals_snd", "peng", "animal_peng"}, {"santa_smile_snd", "play", "santa_smile"},
                          {"snow_touch_snd", "play", "snow_touch"}};
    for (const Case& c : cases) {
        auto clip = make(c.clip);
        log.played.clear();
        ASSERT_TRUE(clip->gotoAndPlay(std::string(c.from))) << c.from;
        ticks(30);
        EXPECT_FALSE(clip->playing()) << c.clip << " " << c.from;
        // Comparing the whole list rules out a repeat as well as a sound from another section of
        // the clip. A sound that was not packed must not be asked for.
        if (sceneAsset().sound(c.sound)) EXPECT_EQ(log.played, std::vector<std::string>{c.sound}) << c.from;
        else EXPECT_TRUE(log.played.empty());
        clip->removeFromParent();
    }
    scene::setSceneSoundSink(nullptr);
}

}  // namespace
