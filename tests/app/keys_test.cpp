// The app's keys on the headless backend: each key goes through the application control,
// as the window delivers it, and acts as the matching press does.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "SolutionMain.h"
#include "app/player_commands.h"
#include "app/player_keys.h"
#include "platform/headless/host.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/control/stageContentControl.h"

namespace {

using namespace quorvel::container::content;
using platform::headless::Host;
namespace key = platform::key;

// The fixture runs the whole app headless, sends keys through the host and compares the player,
// the scene, the sound and the stored settings afterwards. SetUp builds the host, starts the app
// on its stage and then attaches the keys; TearDown undoes this in reverse. The stores are a plain
// member that neither touches, so a test can call TearDown and SetUp itself to act out a restart
// with the settings kept. The last test needs no app: it checks the parser of scripted pointer and
// key steps.
struct Keys : ::testing::Test {
    platform::MemoryStoreProvider stores;
    std::unique_ptr<Host> host;
    std::unique_ptr<app::PlayerKeys> keys;

    void SetUp() override {
        host = std::make_unique<Host>(platform::headless::HostOptions{LULLORA_TEST_PACKAGE, 48, 85, 1, &stores});
        SolutionMain::FsetSettings("rerede");
        SolutionMain::FsolutionMain({"Linux", 1080, 1920, "en"}, host->stage());
        keys = std::make_unique<app::PlayerKeys>();
        // The scene and the first track arrive over these ticks; before that there is no ready
        // player for a key to act on.
        host->runTicks(2);
        ASSERT_TRUE(app::player::state().ready);
    }
    void TearDown() override {
        keys.reset();
        SolutionMain::Fshutdown();
        host.reset();
    }
    // Looked up on each call, so after a restart inside a test it gives the new player. It must
    // not be called while the app is stopped.
    playMusicEffectSnd& player() { return *app::player::get(); }
    scene::Clip& root() { return *SolutionMain::stageContentObj->mainContentObj->content; }
    int homeFrame() { return root().find("ground_mc/ground_mc/home_btn")->asClip()->currentFrame(); }
    std::string notice() { return root().find("touch_notice_mc/notice_mc")->asClip()->currentFrameLabel(); }
    int track() { return app::player::state().track; }
    // Opened by name straight from the stores, so it also works between TearDown and SetUp, when
    // no app is running.
    platform::LocalStore& mainStore() { return stores.open(SolutionMain::cookieName); }
};

TEST_F(Keys, SpaceStopsAndResumesAsTheHomeButtonDoes) {
    ASSERT_EQ(homeFrame(), 1);
    // Lets the track get past 900 ms, so that resuming at the kept place can be told from starting
    // again at 0.
    host->runTicks(30);
    host->key(key::kSpace);
    EXPECT_EQ(homeFrame(), 2);
    EXPECT_FALSE(player().musicPlaying);
    EXPECT_EQ(notice(), "music_stop");
    // While stopped the host holds no music at all, which is why the position is read from the
    // player.
    EXPECT_EQ(host->sound().music(), nullptr);
    const double stoppedAt = player().position;
    EXPECT_GT(stoppedAt, 900);
    // Held down, Space does not toggle again.
    host->key(key::kSpace, true);
    EXPECT_EQ(homeFrame(), 2);
    // Time passes while stopped; the position on resuming must not have moved with it.
    host->runTicks(30);
    host->key(key::kSpace);
    EXPECT_EQ(homeFrame(), 1);
    EXPECT_TRUE(player().musicPlaying);
    EXPECT_EQ(notice(), "music_play");
    ASSERT_NE(host->sound().music(), nullptr);
    EXPECT_NEAR(host->sound().music()->positionMs(), stoppedAt, 1);
}

TEST_F(Keys, RightAndLeftChangeTrackAfterTheFadeOncePerPress) {
    const int first = track();
    // nowTracNum is a place in the play list counted from 1, while track() is the track being
    // played there.
    const int pos = player().nowTracNum;
    host->key(key::kRight);
    host->key(key::kRight, true);  // a held key does not skip on
    EXPECT_EQ(player().nowTracNum, pos) << "the fade comes first";
    host->runTicks(10);
    // Wraps from the last place to the first: with 10 tracks, place 3 gives 4 and place 10 gives
    // 1.
    EXPECT_EQ(player().nowTracNum, pos % player().totalMusicLen + 1);
    EXPECT_NE(track(), first);
    EXPECT_EQ(notice(), "next_music");
    host->key(key::kLeft);
    host->runTicks(10);
    EXPECT_EQ(player().nowTracNum, pos);
    EXPECT_EQ(track(), first);
    EXPECT_EQ(notice(), "prev_music");
}

TEST_F(Keys, FiveQuickRightPressesMoveFiveTracks) {
    const int pos = player().nowTracNum, n = player().totalMusicLen;
    for (int i = 0; i < 5; ++i) {
        host->key(key::kRight);  // each a new press, all within the first one's fade
        host->tick();
    }
    host->runTicks(20);
    // The presses add up instead of being lost in the running fade. Taking 1 off first makes the
    // wrap work from 0: with 10 tracks, place 8 gives (7 + 5) % 10 + 1 = 3.
    EXPECT_EQ(player().nowTracNum, (pos - 1 + 5) % n + 1);
    host->key(key::kLeft);
    host->key(key::kLeft);
    host->runTicks(20);
    // Two Left presses without a tick between them both count, leaving 5 - 2 = 3 places from the
    // start.
    EXPECT_EQ(player().nowTracNum, (pos - 1 + 3) % n + 1);
}

TEST_F(Keys, UpAndDownStepTheMusicVolumeStoredWithItsNotice) {
    struct Case { int code; bool repeat; double volume; };
    // From 1: down three times (one of them a repeat of the held key), up past the top,
    // then held down to the bottom and past it.
    const Case cases[] = {
        {key::kDown, false, 0.9}, {key::kDown, true, 0.8}, {key::kDown, true, 0.7},
        {key::kUp, false, 0.8},   {key::kUp, true, 0.9},   {key::kUp, true, 1.0}, {key::kUp, true, 1.0},
    };
    for (const Case& c : cases) {
        // Read before the key, so the check below proves exactly one flush per step, even for the
        // last row, where the volume is already at the top.
        const int flushes = stores.flushCount();
        host->key(c.code, c.repeat);
        SCOPED_TRACE(c.volume);
        EXPECT_DOUBLE_EQ(player().musicVol, c.volume);
        EXPECT_DOUBLE_EQ(*platform::readAs<double>(mainStore(), "musicVol"), c.volume);
        EXPECT_EQ(stores.flushCount(), flushes + 1);
        EXPECT_EQ(notice(), "vol_con");
        ASSERT_NE(host->sound().music(), nullptr);
        EXPECT_DOUBLE_EQ(host->sound().music()->volume(), c.volume);
        // The tree top moves down as the volume falls: y is 0 at volume 1, 9 at 0.7 and 30 at 0.
        EXPECT_NEAR(root().find("ground_mc/ground_mc/tree_mc/vol_tree_mc")->y(), 30 - c.volume * 30, 1e-9)
            << "the tree top shows the volume";
    }
    // Ten steps lead from 1.0 to 0; the two extra ones check that the volume stops there.
    for (int i = 0; i < 12; ++i) host->key(key::kDown, true);
    EXPECT_DOUBLE_EQ(player().musicVol, 0.0);  // whole steps reach exactly 0
}

TEST_F(Keys, AStepStartsFromTheStoredVolumeAsItIsUsed) {
    struct Case { double stored; int code; double volume; };
    // Stored values outside 0 to 1 are brought into range before the step: 4.0, NaN and infinity
    // count as 1, so Down gives 0.9, and -1.0 counts as 0, so Up gives 0.1.
    const Case cases[] = {
        {4.0, key::kDown, 0.9}, {-1.0, key::kUp, 0.1}, {std::nan(""), key::kDown, 0.9},
        {std::numeric_limits<double>::infinity(), key::kDown, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The app is stopped before the store is written, so the value is there when the next
        // start reads it.
        TearDown();
        mainStore().write("musicVol", c.stored);
        SetUp();
        // Takes the step back out to get the volume before the key: 0.9 + 0.1 = 1 for Down, 0.1 -
        // 0.1 = 0 for Up.
        EXPECT_DOUBLE_EQ(app::player::state().musicVol, c.volume - (c.code == key::kDown ? -0.1 : 0.1));
        host->key(c.code);
        EXPECT_DOUBLE_EQ(player().musicVol, c.volume);
        EXPECT_DOUBLE_EQ(host->sound().music()->volume(), c.volume);
    }
}

TEST_F(Keys, TheStoredVolumeFromKeysHoldsAfterARestart) {
    host->key(key::kDown);
    host->key(key::kDown);
    TearDown();
    SetUp();
    // Two steps down from the full volume used when nothing is stored.
    EXPECT_DOUBLE_EQ(player().musicVol, 0.8);
}

TEST_F(Keys, LStepsTheLoopModeAsTheLoopButtonDoes) {
    struct Case { const char* mode; int frame; const char* notice; };
    // In press order, each row going on from the mode the last one left; the frames of roop_mc do
    // not follow that order.
    const Case cases[] = {{"one_roop", 2, "play_only"}, {"random", 3, "random_all_play"}, {"all_roop", 1, "play_all"}};
    for (const Case& c : cases) {
        host->key(key::kL);
        EXPECT_EQ(player().roopMode, c.mode);
        EXPECT_EQ(root().child("roop_mc")->asClip()->currentFrame(), c.frame);
        EXPECT_EQ(notice(), c.notice);
    }
    host->key(key::kL, true);  // held: no further step
    EXPECT_EQ(player().roopMode, "all_roop");
}

TEST_F(Keys, F11TogglesFullScreenAndEscapeExits) {
    // Taken from the host instead of assumed, so the test holds whichever way it starts.
    const bool full = host->app().fullScreen();
    host->key(key::kF11);
    EXPECT_NE(host->app().fullScreen(), full);
    host->key(key::kF11);
    EXPECT_EQ(host->app().fullScreen(), full);
    // Going in and out of full screen must not itself ask the app to exit.
    EXPECT_FALSE(host->app().exitRequested());
    host->key(key::kBack);
    EXPECT_TRUE(host->app().exitRequested());
}

TEST(PointerScript, KeysAndPointerStepsAndTheFirstFault) {
    using platform::headless::PointerStep;
    std::string error;
    // Line breaks, semicolons and commas all separate steps, which makes five here, and key names
    // are accepted in either case.
    auto steps = platform::headless::parsePointerScript("press 10 20\nwait 3; key Space, key left\nrelease 1 2", error);
    EXPECT_EQ(error, "");
    // ASSERT, because the lines below index into the steps.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[2].kind, PointerStep::Key);
    EXPECT_EQ(steps[2].code, key::kSpace);
    EXPECT_EQ(steps[3].code, key::kLeft);
    struct Case { const char* text; const char* error; };
    const Case bad[] = {
        {"key tab", "no key named \"tab\""},
        {"press 10", "press wants X Y"},
        {"wait -2", "wait wants a number of ticks"},
        {"jump 3 4", "unknown step \"jump\""},
    };
    for (const Case& c : bad) {
        // The same error string is reused, so each row also checks that the message of the row
        // before is replaced.
        platform::headless::parsePointerScript(c.text, error);
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
