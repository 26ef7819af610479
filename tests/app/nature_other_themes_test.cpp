// The nature sounds of the other themes on a small scene built in code: rain on two clips
// (day and sunset) re-arming twice as fast, the waves' tap test, running and idle looks by
// the time of day, the idle sync of the "ori" table, and no scene inputs in "spring".
#include <gtest/gtest.h>

#include "SolutionMain.h"
#include "fixture_scene.h"
#include "platform/headless/host.h"
#include "platform/main_queue.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/control/stageContentControl.h"

namespace {

using namespace scene;
using namespace quorvel::container::content;
using fixture::at;

// Autoplay is off by default, so a clip stays on the frame the code under test gave it and a check
// for frame 1 or 2 means something. Callers turn it on for the idle loops. The optional 40 by 40
// art gives tap() bounds to aim at.
SymbolDef clipDef(const std::string& name, int frames, bool art = false) {
    SymbolDef d;
    d.name = name;
    d.frames = frames;
    d.autoplay = false;
    if (art) {
        auto a = std::make_shared<Art>();
        a->id = name;
        a->bounds = {0, 0, 40, 40};
        d.art = a;
    }
    return d;
}

// The player's scene with the "ori" effect clips on the ground.
std::shared_ptr<Library> oriScene() {
    auto lib = fixture::playerScene();
    SymbolDef idle = clipDef("idle_loop", 60);
    idle.autoplay = true;
    lib->add(idle);
    lib->add(clipDef("look", 1, true));
    // Both times of day sit side by side in one clip. The waves test reads their visible flags to
    // learn which look was chosen.
    SymbolDef looks = clipDef("looks", 1);
    looks.placements = {at(1, "wave_sunset_mc", "look", 1, 1), at(2, "wave_mc", "look", 1, 1)};
    lib->add(looks);

    // Frame 1 is the off state and the only one that holds the idle clip; frame 2 is the on state.
    // The rain follows the same pattern.
    SymbolDef fire = clipDef("fx_fire", 2, true);
    fire.placements = {at(1, "no_fire_mc", "idle_loop", 1, 1)};
    lib->add(fire);
    SymbolDef rain = clipDef("fx_rain", 2, true);
    rain.placements = {at(1, "no_rain_mc", "idle_loop", 1, 1)};
    lib->add(rain);
    lib->add(clipDef("fx_rain_dusk", 2, true));
    SymbolDef waveIdle = clipDef("wave_idle", 60);
    waveIdle.autoplay = true;
    waveIdle.placements = {at(1, "wave_mc_", "looks", 1, 60)};
    lib->add(waveIdle);
    SymbolDef waveRun = clipDef("wave_run", 20);
    // The label is on frame 5 and not on 1, so a run that merely played from the beginning would
    // show up in the waves test.
    waveRun.labels["start"] = 5;
    waveRun.placements = {at(1, "wave_mc_", "looks", 1, 20)};
    lib->add(waveRun);
    // The idle look is placed on both frames, unlike that of fire and rain, so it still exists
    // after the switch to frame 2 and its fade-out can be measured there.
    SymbolDef wave = clipDef("fx_wave", 2);
    wave.placements = {at(1, "no_wave_mc", "wave_idle", 1, 2), at(2, "wave_mc", "wave_run", 1, 2),
                       at(3, "wave_btn", "look", 1, 2)};
    lib->add(wave);

    // This works on a copy of the player scene's ground and adds it back under the same name, so
    // the scene built from "root" gets the four effect clips.
    SymbolDef ground = *lib->find("ground");
    ground.placements.push_back(at(10, "fire_mc", "fx_fire", 1, 1, 420, -560));
    ground.placements.push_back(at(11, "rain_mc", "fx_rain", 1, 1, 20, -420));
    ground.placements.push_back(at(12, "rain_mc_sunset", "fx_rain_dusk", 1, 1, 80, -420));
    ground.placements.push_back(at(13, "wave_mc", "fx_wave", 1, 1, 200, -480));
    lib->add(ground);
    return lib;
}

// The answer is posted to the main queue, so load() returns before done runs and the scene arrives
// on a later turn. Each load builds its own library, so nothing a test did to one scene reaches
// the next.
struct Loader : platform::SceneLoader {
    void load(const std::string&, std::function<void(platform::LoadedScene)> done) override {
        platform::mainQueue().post([done] {
            auto lib = oriScene();
            platform::LoadedScene s;
            s.ok = true;
            s.library = lib;
            s.root = std::dynamic_pointer_cast<Clip>(lib->instantiate("root"));
            done(s);
        });
    }
};

struct OtherThemesTest : ::testing::Test {
    std::unique_ptr<platform::headless::Host> host;
    Loader loader;
    // The app is shut down while the host and the loader still exist, because members are
    // destroyed only after this body has run.
    ~OtherThemesTest() override {
        SolutionMain::Fshutdown();
        host.reset();
    }
    // May be called several times in one test, so it first tears down the previous app and host.
    // The loader has to be set before FsolutionMain, and the two ticks at the end let the posted
    // scene arrive before a test looks for clips.
    void start(const std::string& theme) {
        SolutionMain::Fshutdown();
        host.reset();  // the old platform goes before the new one is installed
        host = std::make_unique<platform::headless::Host>(platform::headless::HostOptions{LULLORA_TEST_PACKAGE, 48, 85, 1});
        platform::setSceneLoader(&loader);
        SolutionMain::FsetSettings(theme);
        SolutionMain::FsolutionMain({"Linux", 1080, 1920, "en"}, host->stage());
        host->runTicks(2);
    }
    playMusicEffectSnd& player() { return *SolutionMain::stageContentObj->mainContentObj->playMusicEffectSndObj; }
    mainTotalEvent& hub() { return *SolutionMain::stageContentObj->mainContentObj->mainTotalEventObj; }
    Element* el(const std::string& path) {
        Element* e = SolutionMain::stageContentObj->mainContentObj->content->find(path);
        EXPECT_NE(e, nullptr) << path;
        return e;
    }
    Clip* clip(const std::string& path) { return el(path)->asClip(); }
    // Presses the centre of the element, moves dx sideways and releases there, all without a tick
    // in between. A non-zero dx turns the tap into a small swipe.
    void tap(const std::string& path, double dx = 0) {
        Rect b = el(path)->bounds();
        host->press(b.x + b.w / 2, b.y + b.h / 2);
        host->move(b.x + b.w / 2 + dx, b.y + b.h / 2);
        host->release(b.x + b.w / 2 + dx, b.y + b.h / 2);
    }
    int playing(const std::string& e) { return host->sound().playingCount(e + ".mp3"); }
};

TEST_F(OtherThemesTest, RainRunsOnBothSkiesAndReArmsAfterFifteenTicks) {
    start("ori");
    el("ground_mc/rain_mc_sunset")->setVisible(true);  // the day look hides it; the sunset shows it
    tap("ground_mc/rain_mc_sunset");
    // A single tap on either rain clip switches both.
    EXPECT_EQ(clip("ground_mc/rain_mc")->currentFrame(), 2);
    EXPECT_EQ(clip("ground_mc/rain_mc_sunset")->currentFrame(), 2);
    host->tick();
    EXPECT_EQ(playing("rain"), 1);
    host->runTicks(4);
    // Switching off works although only 5 ticks have passed: the lock holds back switching on, not
    // off. It does not restart the count either, as the tap at tick 15 below shows.
    tap("ground_mc/rain_mc");  // off
    EXPECT_EQ(clip("ground_mc/rain_mc_sunset")->currentFrame(), 1);
    EXPECT_EQ(playing("rain"), 0);
    host->runTicks(9);  // 14 ticks since the switch-on: still locked
    tap("ground_mc/rain_mc");
    EXPECT_EQ(clip("ground_mc/rain_mc")->currentFrame(), 1);
    host->tick();  // 15: open
    tap("ground_mc/rain_mc");
    EXPECT_EQ(clip("ground_mc/rain_mc")->currentFrame(), 2);
}

TEST_F(OtherThemesTest, TheWavesLookFollowsTheTimeOfDay) {
    // Each pass starts a new app, so the second time of day does not inherit a running wave or a
    // closed lock.
    for (bool dusk : {false, true}) {
        SCOPED_TRACE(dusk);
        start("ori");
        hub().sunsetStatus = dusk;
        tap("ground_mc/wave_mc/wave_btn", 5);  // a swipe: nothing
        EXPECT_EQ(clip("ground_mc/wave_mc")->currentFrame(), 1);
        // The pointer may drift 4 units and still count as a tap, while the 5 units above did not.
        tap("ground_mc/wave_mc/wave_btn", 4);
        ASSERT_EQ(clip("ground_mc/wave_mc")->currentFrame(), 2);
        EXPECT_EQ(el("ground_mc/wave_mc/wave_mc/wave_mc_/wave_sunset_mc")->visible(), dusk);
        EXPECT_EQ(el("ground_mc/wave_mc/wave_mc/wave_mc_/wave_mc")->visible(), !dusk);
        // No tick has run since the tap, so the clip is still exactly on the frame of its label.
        EXPECT_EQ(clip("ground_mc/wave_mc/wave_mc")->currentFrame(), 5);  // from "start"
        EXPECT_TRUE(clip("ground_mc/wave_mc/wave_mc")->playing());
        host->runTicks(10);
        EXPECT_LE(el("ground_mc/wave_mc/no_wave_mc")->alpha(), 1e-9);  // the idle look faded out
        EXPECT_EQ(playing("wave"), 1);
        host->runTicks(25);
        tap("ground_mc/wave_mc/wave_btn");
        EXPECT_EQ(clip("ground_mc/wave_mc")->currentFrame(), 1);
        EXPECT_EQ(playing("wave"), 0);
        // Switching off brings the idle look back at once, without a fade: alpha is compared with
        // exactly 1 before any tick has run.
        Element* idle = el("ground_mc/wave_mc/no_wave_mc");
        EXPECT_TRUE(idle->visible());
        EXPECT_EQ(idle->alpha(), 1);
        EXPECT_EQ(el("ground_mc/wave_mc/no_wave_mc/wave_mc_/wave_sunset_mc")->visible(), dusk);
        EXPECT_EQ(el("ground_mc/wave_mc/no_wave_mc/wave_mc_/wave_mc")->visible(), !dusk);
        SolutionMain::Fshutdown();
    }
}

TEST_F(OtherThemesTest, FireOffFollowsRainWhenWavesAndRainAreOff) {
    start("ori");
    tap("ground_mc/fire_mc");
    host->runTicks(31);
    // The idle clips of rain and waves get different frames, 23 and 9, so the frame the fire ends
    // up on tells which one it copied. It is read without a tick, as the clip plays on from there.
    clip("ground_mc/rain_mc/no_rain_mc")->gotoAndPlay(23);
    clip("ground_mc/wave_mc/no_wave_mc")->gotoAndPlay(9);
    tap("ground_mc/fire_mc");
    EXPECT_EQ(clip("ground_mc/fire_mc/no_fire_mc")->currentFrame(), 23);
}

TEST_F(OtherThemesTest, SpringHasNoSceneInputsForItsEffects) {
    start("spring");
    tap("ground_mc/fire_mc");
    tap("ground_mc/wave_mc/wave_btn");
    host->tick();
    EXPECT_EQ(clip("ground_mc/fire_mc")->currentFrame(), 1);
    EXPECT_EQ(clip("ground_mc/wave_mc")->currentFrame(), 1);
    EXPECT_EQ(host->sound().playingCount(), 1);  // the music alone
    // Calling the player directly bypasses the scene's inputs, which shows that the effect itself
    // works in this theme and only the taps are missing.
    player().Fwave();  // the popup's way still works
    host->tick();
    EXPECT_EQ(playing("wave"), 1);
}

}  // namespace
