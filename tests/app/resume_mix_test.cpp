// "Tonight as last night" on the headless backend with the package's real tracks: the mix
// (the effects on, the loop mode, the track) kept in the stores, given back at the next
// start when the setting is on, the Parts' own start when it is off; R and the flag.
#include <gtest/gtest.h>

#include <memory>

#include "SolutionMain.h"
#include "app/player_commands.h"
#include "app/player_keys.h"
#include "platform/headless/host.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/moonTimer.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/storeKeys.h"
#include "quorvel/control/stageContentControl.h"

namespace {

using namespace quorvel::container::content;
using platform::headless::Host;
namespace key = platform::key;

struct ResumeMix : ::testing::Test {
    platform::MemoryStoreProvider stores;  // kept across the restarts, as the file is
    std::unique_ptr<Host> host;
    std::unique_ptr<app::PlayerKeys> keys;

    ~ResumeMix() override {
        stop();
        playMusicEffectSnd::resumeMixGiven = -1;
    }
    void start(std::uint64_t seed = 1) {
        stop();
        host = std::make_unique<Host>(platform::headless::HostOptions{LULLORA_TEST_PACKAGE, 48, 85, seed, &stores});
        SolutionMain::FsetSettings("rerede");
        SolutionMain::FsolutionMain({"Linux", 1080, 1920, "en"}, host->stage());
        keys = std::make_unique<app::PlayerKeys>();
        host->runTicks(2);
        ASSERT_TRUE(app::player::state().ready);
    }
    void stop() {
        keys.reset();
        SolutionMain::Fshutdown();
        host.reset();
    }
    playMusicEffectSnd& player() { return *app::player::get(); }
    scene::Clip& root() { return *SolutionMain::stageContentObj->mainContentObj->content; }
    // The notice shown ("" when the strip shows none).
    std::string notice() {
        scene::Element* n = root().find("touch_notice_mc/notice_mc");
        return n && n->asClip() ? n->asClip()->currentFrameLabel() : "";
    }
    platform::LocalStore& mainStore() { return stores.open(SolutionMain::cookieName); }
    // The effects on, by the player and by their clips' look.
    std::string effectsOn() {
        std::string on;
        for (const auto& e : app::player::state().effects) {
            if (!e.on) continue;
            EXPECT_EQ(root().find("ground_mc/" + e.name + "_mc")->asClip()->currentFrame(), 2) << e.name;
            on += (on.empty() ? "" : " ") + e.name;
        }
        return on;
    }
    // Sets a mix by the user's own paths: the loop button, Next, the effects' toggles.
    void setMix(const std::string& mode, int nexts, std::initializer_list<const char*> effects) {
        app::player::setLoopMode(mode);
        for (int i = 0; i < nexts; ++i) host->key(key::kRight);
        host->runTicks(20);
        for (const char* e : effects) player().FtoggleEffect(e);
        host->runTicks(2);
    }
};

TEST_F(ResumeMix, OffByDefaultTheStartIsTheUsualOne) {
    start();
    setMix("one_roop", 2, {"fire", "river"});
    const int track = app::player::state().track;
    for (std::uint64_t seed : {2, 3, 4}) {
        start(seed);
        EXPECT_EQ(player().roopMode, "all_roop");
        EXPECT_EQ(effectsOn(), "");
        if (app::player::state().track != track) return;  // a random track of its own
    }
    ADD_FAILURE() << "every start played the track of the run before";
}

TEST_F(ResumeMix, OnTheNextStartHasTheMixOfTheRunBefore) {
    struct Case { const char* mode; int nexts; std::initializer_list<const char*> effects; const char* on; };
    const Case cases[] = {
        {"one_roop", 1, {"fire"}, "fire"},
        {"random", 3, {"river", "footPrint"}, "footPrint river"},
        {"all_roop", 4, {}, ""},
        {"random", 0, {"fire", "footPrint", "river"}, "fire footPrint river"},
    };
    start();
    host->key(key::kR);
    EXPECT_EQ(notice(), "resume_mix_on");
    EXPECT_EQ(platform::readAs<bool>(mainStore(), storeKeys::resumeMix), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // From the mix of the run before: the effects it had on are switched off first.
        for (const auto& e : app::player::state().effects)
            if (e.on) player().FtoggleEffect(e.name);
        setMix(c.mode, c.nexts, c.effects);
        const int track = app::player::state().track;
        ASSERT_EQ(effectsOn(), c.on);
        for (std::uint64_t seed : {7, 8}) {  // whatever the random start would have been
            start(seed);
            EXPECT_EQ(player().roopMode, c.mode);
            EXPECT_EQ(app::player::state().track, track);
            EXPECT_EQ(effectsOn(), c.on);
            EXPECT_TRUE(app::player::state().playing);
            EXPECT_EQ(host->sound().music()->positionMs(), 0) << "the track from its start";
            EXPECT_EQ(notice(), "") << "the start says nothing of what it set";
        }
        if (std::string(c.mode) == "random") {
            EXPECT_EQ(player().nowTracNum, 1) << "the shuffle starts from it";
        }
    }
}

TEST_F(ResumeMix, TheSleepTimersSwitchOffIsNoChangeOfTheMix) {
    playMusicEffectSnd::resumeMixGiven = 1;
    start();
    setMix("one_roop", 1, {"fire", "footPrint"});
    // What the countdown's end does before the app ends.
    player().Ffire_off();
    player().FfootPrint_off();
    EXPECT_EQ(effectsOn(), "");
    playMusicEffectSnd::resumeMixGiven = -1;
    start(9);
    EXPECT_EQ(effectsOn(), "fire footPrint");
}

TEST_F(ResumeMix, RAndTheFlagTurnItOnAndOffStored) {
    start();
    setMix("one_roop", 1, {"fire"});
    host->key(key::kR);
    EXPECT_EQ(notice(), "resume_mix_on");
    host->key(key::kR);
    EXPECT_EQ(notice(), "resume_mix_off");
    EXPECT_EQ(platform::readAs<bool>(mainStore(), storeKeys::resumeMix), false);
    start(2);
    EXPECT_EQ(player().roopMode, "all_roop") << "off: the usual start";
    playMusicEffectSnd::resumeMixGiven = 1;  // --resume-mix on
    setMix("random", 1, {"river"});
    start(3);
    EXPECT_EQ(platform::readAs<bool>(mainStore(), storeKeys::resumeMix), true);
    EXPECT_EQ(player().roopMode, "random");
    EXPECT_EQ(effectsOn(), "river");
    playMusicEffectSnd::resumeMixGiven = 0;  // --resume-mix off
    start(4);
    EXPECT_EQ(platform::readAs<bool>(mainStore(), storeKeys::resumeMix), false);
    EXPECT_EQ(player().roopMode, "all_roop");
    EXPECT_EQ(effectsOn(), "");
}

TEST_F(ResumeMix, AStoredMixThatNoLongerFitsGivesWayPartByPart) {
    struct Case { double track; const char* mode; const char* effects; const char* modeShown; const char* on; };
    // A start locked to six tracks; effects of other themes and unknown words are no effect here.
    const Case cases[] = {
        {9, "one_roop", "fire", "one_roop", "fire"},
        {0, "sideways", "rain wave fire", "all_roop", "fire"},
        {3.0, "random", "Fire river river", "random", "river"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effects);
        mainStore().write(storeKeys::resumeMix, true);
        mainStore().write(storeKeys::mixTrack, c.track);
        mainStore().write(storeKeys::mixRoopMode, std::string(c.mode));
        mainStore().write(storeKeys::mixEffects, std::string(c.effects));
        start(5);
        EXPECT_EQ(player().roopMode, c.modeShown);
        EXPECT_EQ(effectsOn(), c.on);
        const int track = app::player::state().track;
        EXPECT_TRUE(track >= 1 && track <= 6) << track;
        if (c.track >= 1 && c.track <= 6) {
            EXPECT_EQ(track, c.track);
        }
    }
}

}  // namespace
