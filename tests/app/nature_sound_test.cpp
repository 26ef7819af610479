// The nature sounds on the shipped scene with the package's real effect files: touching
// the fire, the footprints and the river, the re-arm lock, pending loads, loops, idle
// looks, the ice animals and Santa.
#include <cmath>
#include <limits>

#include "platform/common/audio_length.h"
#include "quorvel/container/content/storeKeys.h"
#include "scene_app.h"

namespace {

using namespace quorvel::container::content;

struct NatureSoundTest : sceneapp::App {
    int playing(const std::string& effect) { return host->sound().playingCount(effect + ".mp3"); }
    // Presses the river button, moves by (dx, dy) and releases there.
    void swipeRiver(double dx, double dy) {
        scene::Point p = pointOn("ground_mc/river_mc/river_btn");
        host->press(p.x, p.y);
        host->move(p.x + dx, p.y + dy);
        host->release(p.x + dx, p.y + dy);
    }
};

TEST_F(NatureSoundTest, EachEffectSwitchesOnAndOffByTouchWithItsNotice) {
    start();
    struct Case { const char* effect; std::function<void()> touch; };
    // The fire and the footprints are touched on the clip itself, the river on a button inside its
    // clip.
    const Case cases[] = {
        {"fire", [&] { tap("ground_mc/fire_mc"); }},
        {"footPrint", [&] { tap("ground_mc/footPrint_mc"); }},
        {"river", [&] { tap("ground_mc/river_mc/river_btn"); }},
    };
    for (const Case& c : cases) {
        const std::string e = c.effect, clip = "ground_mc/" + e + "_mc";
        EXPECT_EQ(frame(clip), 1) << e;
        // Notice, frame and State change within the touch itself. The sound comes one tick later,
        // when the load has been answered.
        c.touch();
        EXPECT_EQ(notice(), e + "_on");
        EXPECT_EQ(frame(clip), 2);
        EXPECT_TRUE(player().effect(e).State);
        host->tick();  // the file answers
        EXPECT_EQ(playing(e), 1) << e;
        // The log is counted from its start, so a second load of the same file would fail this.
        EXPECT_EQ(logCount("loadEffect " + std::string(LULLORA_TEST_PACKAGE) + "/music/effect/" + e + ".mp3"), 1);
        host->runTicks(30);
        c.touch();
        EXPECT_EQ(notice(), e + "_off");
        EXPECT_EQ(frame(clip), 1);
        EXPECT_FALSE(player().effect(e).State);
        EXPECT_EQ(playing(e), 0) << e;
    }
}

TEST_F(NatureSoundTest, ThreeQuickTapsOnTheFireLeaveItOffAndTheThirdShowsNothing) {
    start();
    tap("ground_mc/fire_mc");
    EXPECT_EQ(notice(), "fire_on");
    host->runTicks(5);
    tap("ground_mc/fire_mc");
    EXPECT_EQ(notice(), "fire_off");
    host->runTicks(5);
    // The notice is emptied first, so whatever is read after the third tap was not left over from
    // the second.
    clearNotice();
    tap("ground_mc/fire_mc");  // the lock is closed: nothing happens
    EXPECT_NE(notice(), "fire_on");
    EXPECT_EQ(frame("ground_mc/fire_mc"), 1);
    EXPECT_FALSE(player().effect("fire").State);
    EXPECT_EQ(playing("fire"), 0);
    // One second (30 ticks) after the first tap the lock is open again.
    host->runTicks(30 - 10 - 1);
    // Ticks since the first tap: 5 + 5 + 19 = 29, one short of 30, so this tap is still ignored.
    // The tick below makes it 30 and the next tap switches the fire on. The lock counts from the
    // switch-on, not from the switch-off at tick 5.
    tap("ground_mc/fire_mc");
    EXPECT_NE(notice(), "fire_on");
    host->tick();
    tap("ground_mc/fire_mc");
    EXPECT_EQ(notice(), "fire_on");
    host->tick();
    EXPECT_EQ(playing("fire"), 1);
}

TEST_F(NatureSoundTest, ARiverTapMayMoveFourUnitsButNotFive) {
    start();
    struct Case { double dx, dy; bool toggles; };
    // The limit applies to each axis by itself: (4.9, -4.9) is almost 7 units away in a straight
    // line and still toggles, while 5 along one axis does not.
    for (Case c : {Case{4, 0, true}, Case{0, 4, true}, Case{4.9, -4.9, true}, Case{5, 0, false}, Case{0, -5, false},
                   Case{30, 0, false}}) {
        // The state carries over between cases: the first three leave the river on, off and on
        // again. Each case is therefore compared with the frame just before it.
        const int before = frame("ground_mc/river_mc");
        swipeRiver(c.dx, c.dy);
        EXPECT_EQ(frame("ground_mc/river_mc") != before, c.toggles) << c.dx << "," << c.dy;
        // 31 ticks are more than the lock's 30, so a swipe that changes nothing was refused for
        // its distance and not by the lock.
        host->runTicks(31);
    }
}

TEST_F(NatureSoundTest, ARiverPressReleasedElsewhereLeavesNoLaterToggle) {
    start();
    // Press on the button, release far away (over the sky, then outside the stage).
    for (scene::Point away : {scene::Point{240, 100}, scene::Point{-50, 2000}}) {
        scene::Point p = pointOn("ground_mc/river_mc/river_btn");
        host->press(p.x, p.y);
        host->move(away.x, away.y);
        host->release(away.x, away.y);
        EXPECT_EQ(frame("ground_mc/river_mc"), 1);
        // The release listener must go even when the release lands elsewhere. If it stayed, a
        // later release over the button could toggle the river without a press.
        EXPECT_FALSE(el("ground_mc/river_mc/river_btn")->hasListeners(scene::ev::release));
    }
    // A release over the button with no press of its own toggles nothing.
    scene::Point p = pointOn("ground_mc/river_mc/river_btn");
    // The press lands on the sky and only the release is over the button, the reverse of the loop
    // above.
    host->press(240, 100);
    host->move(p.x, p.y);
    host->release(p.x, p.y);
    EXPECT_EQ(frame("ground_mc/river_mc"), 1);
}

TEST_F(NatureSoundTest, SwitchedOffWhileTheFileLoadsLeavesSilence) {
    start();
    // Has to be set before the tap, since the tap is what starts the load. The file then stays
    // unanswered until answerLoads().
    host->sound().deferLoads = true;
    tap("ground_mc/fire_mc");
    tap("ground_mc/fire_mc");  // off, before the file has answered
    EXPECT_EQ(frame("ground_mc/fire_mc"), 1);
    // The answer arrives for an effect that is already off. The sound must be kept but not
    // started.
    host->sound().answerLoads();
    host->runTicks(3);
    EXPECT_EQ(playing("fire"), 0);
    EXPECT_TRUE(player().effect("fire").Loaded);  // kept for the next switch-on
    host->runTicks(30);
    // Remembers the log's length, so the count below covers only what happens after the second
    // switch-on.
    const size_t mark = host->sound().log.size();
    tap("ground_mc/fire_mc");
    host->tick();
    EXPECT_EQ(playing("fire"), 1);
    EXPECT_EQ(logCount("loadEffect", mark), 0);  // replayed from memory
}

TEST_F(NatureSoundTest, OnOffOnLeavesExactlyOneLoop) {
    start();
    // While the first load is still pending ...
    host->sound().deferLoads = true;
    tap("ground_mc/footPrint_mc");
    host->runTicks(2);
    tap("ground_mc/footPrint_mc");
    host->runTicks(30);
    tap("ground_mc/footPrint_mc");
    EXPECT_EQ(frame("ground_mc/footPrint_mc"), 2);
    // The second switch-on came at tick 32 with the first load still open. It joins that load; a
    // second one could end in two loops playing at once.
    EXPECT_EQ(host->sound().pendingLoads(), 1);  // one load per effect
    host->sound().answerLoads();
    host->runTicks(2);
    EXPECT_EQ(playing("footPrint"), 1);
    // ... and once the sound is in memory.
    host->sound().deferLoads = false;
    host->runTicks(30);
    tap("ground_mc/footPrint_mc");
    host->runTicks(30);
    tap("ground_mc/footPrint_mc");
    host->runTicks(2);
    EXPECT_EQ(playing("footPrint"), 1);
    // Counted over the whole test: three switch-ons, one load.
    EXPECT_EQ(logCount("loadEffect"), 1);
}

TEST_F(NatureSoundTest, AnEffectThatIsOnLoopsUntilItIsSwitchedOff) {
    start();
    tap("ground_mc/river_mc/river_btn");
    host->tick();
    // The length is read from the packaged file, so the wait below covers three full rounds
    // whatever the recording's duration.
    const double len = *platform::audioLengthMs(std::string(LULLORA_TEST_PACKAGE) + "/music/effect/river.mp3");
    EXPECT_EQ(logCount("play river.mp3 from 0 looped"), 1);
    host->advanceMs(len * 3 + 500);
    EXPECT_EQ(playing("river"), 1);
    EXPECT_EQ(logCount("end river.mp3"), 0);
    EXPECT_EQ(frame("ground_mc/river_mc"), 2);
}

TEST_F(NatureSoundTest, AnOffEffectsIdleLookFollowsTheOthersThatAreOff) {
    start();
    tap("ground_mc/fire_mc");
    host->runTicks(40);  // the idle looks of the river and the footprints run on meanwhile
    auto* riverIdle = el("ground_mc/river_mc/no_river_mc")->asClip();
    auto* footIdle = el("ground_mc/footPrint_mc/no_footPrint_mc")->asClip();
    footIdle->gotoAndPlay(7);
    // The frame is set to 20, or to 1 if the clip is too short for that, and then read back.
    // Either way it differs from the footprints' 7, so the result shows which clip was followed.
    riverIdle->gotoAndPlay(riverIdle->totalFrames() > 20 ? 20 : 1);
    const int riverFrame = riverIdle->currentFrame();
    tap("ground_mc/fire_mc");
    auto* fireIdle = el("ground_mc/fire_mc/no_fire_mc")->asClip();
    // Both others are off: the second looked at (the river) decides.
    EXPECT_EQ(fireIdle->currentFrame(), riverFrame);
    EXPECT_TRUE(fireIdle->playing());

    // With the river on, the footprints decide.
    host->runTicks(30);
    // A river that is on no longer counts as a source, which leaves the footprints as the only
    // other effect that is off. Their frame is set just before the tap because idle clips keep
    // running during the ticks.
    tap("ground_mc/river_mc/river_btn");
    tap("ground_mc/fire_mc");
    host->runTicks(31);
    footIdle->gotoAndPlay(11);
    tap("ground_mc/fire_mc");
    EXPECT_EQ(el("ground_mc/fire_mc/no_fire_mc")->asClip()->currentFrame(), 11);
}

TEST_F(NatureSoundTest, TheIceAnimalsAnswerATapWhileTheRiverRuns) {
    start();
    tap("ground_mc/river_mc/river_btn");
    host->tick();
    auto* poses = el("ground_mc/river_mc/ice_set_mc/ice_mc/ice_mc_")->asClip();
    ASSERT_NE(poses, nullptr);
    struct Case { int frame; const char* sound; const char* animal; };
    for (Case c : {Case{1, "animal_seal", "seal_mc"}, Case{3, "animal_bear", "bear_mc"},
                   Case{6, "animal_peng", "peng_mc"}}) {
        // The clip is stopped on the pose, so the animal under the tap cannot change before the
        // tap lands. Frames 1, 3 and 6 show the seal, the bear and the penguin.
        poses->gotoAndStop(c.frame);
        const size_t mark = host->sound().log.size();
        tap("ground_mc/river_mc/ice_set_mc/ice_mc/ice_mc_");
        host->tick();
        EXPECT_EQ(logCount(std::string("scene ") + c.sound, mark), 1) << c.frame;
        auto* animal = poses->find(std::string("ice_mc__/") + c.animal)->asClip();
        EXPECT_TRUE(animal->playing()) << c.animal;
        // A tapped animal has left frame 1, so its movement has really begun and not just its
        // sound.
        EXPECT_GE(animal->currentFrame(), 2);
    }
}

TEST_F(NatureSoundTest, SantaAndEachReindeerLaughWhenTapped) {
    start();
    auto* santa = el("santa_mc")->asClip();
    for (const char* who : {"santa_mc", "horse_mc_1", "horse_mc_2", "horse_mc_3"}) {
        // Santa flies a long route: find a frame where the sleigh is on the stage.
        scene::Element* e = el(std::string("santa_mc/santa_set_mc/") + who);
        // Tries every tenth frame and stops at the first where the whole figure lies inside the
        // stage with a margin, so that the tap can hit it. Each figure gets its own search because
        // they are spread along the sleigh.
        for (int f = 1; f <= santa->totalFrames(); f += 10) {
            santa->gotoAndStop(f);
            scene::Rect b = e->bounds();
            if (b.x > 20 && b.right() < 460 && b.y > 20 && b.bottom() < 800) break;
        }
        const size_t mark = host->sound().log.size();
        tap(std::string("santa_mc/santa_set_mc/") + who);
        host->tick();
        EXPECT_EQ(logCount("scene santa_smile", mark), 1) << who;
    }
}

TEST_F(NatureSoundTest, TheSleepTimersSwitchOffsAreSilentAndShowNoNotice) {
    start();
    tap("ground_mc/fire_mc");
    tap("ground_mc/footPrint_mc");
    tap("ground_mc/river_mc/river_btn");
    host->tick();
    ASSERT_EQ(playing("fire") + playing("footPrint") + playing("river"), 3);
    // The three switch-ons left a notice behind. It is cleared so that the checks below see only
    // what the direct calls do.
    clearNotice();
    player().Ffire_off();
    player().FfootPrint_off();
    player().Friver_off();
    // Checked without a tick: the sounds stop within the calls themselves.
    EXPECT_EQ(playing("fire") + playing("footPrint") + playing("river"), 0);
    for (const char* e : {"fire", "footPrint", "river"}) {
        EXPECT_EQ(frame(std::string("ground_mc/") + e + "_mc"), 1);
        EXPECT_NE(notice(), std::string(e) + "_off");
    }
}

TEST_F(NatureSoundTest, StoredEffectVolumesAreClampedOnUseAndLeftAsStored) {
    // The usable range is 0 to 2: 7 becomes 2, -3 becomes 0 and 1.5 passes unchanged. Values that
    // are not finite have no nearest limit to fall back on, so they become the normal volume 1.
    struct Case { double stored, applied; };
    const Case cases[] = {{1.5, 1.5}, {7, 2}, {-3, 0}, {std::numeric_limits<double>::quiet_NaN(), 1},
                          {std::numeric_limits<double>::infinity(), 1}};
    for (const Case& c : cases) {
        // The value is written through the callback given to start(), so it is in the store before
        // the tap makes the player use it.
        start([&] { stores.open(SolutionMain::cookieName).write(storeKeys::effectVol("fire"), c.stored); });
        tap("ground_mc/fire_mc");
        host->tick();
        auto* store = &stores.open(SolutionMain::cookieName);
        ASSERT_EQ(playing("fire"), 1);
        EXPECT_EQ(player().effect("fire").sh->volume(), c.applied) << c.stored;
        const double kept = *platform::readAs<double>(*store, storeKeys::effectVol("fire"));
        // NaN is not equal even to itself, so EXPECT_EQ could not confirm that it was kept.
        if (std::isnan(c.stored)) EXPECT_TRUE(std::isnan(kept));
        else EXPECT_EQ(kept, c.stored);
        SolutionMain::Fshutdown();
    }
}

}  // namespace
