// The music player on the headless backend with the package's real tracks: catalogue,
// locks, loop modes, previous / next, fades, stop and resume, time display, notices.
#include <gtest/gtest.h>

#include <set>

#include "SolutionMain.h"
#include "platform/common/audio_length.h"
#include "fixture_scene.h"
#include "platform/headless/host.h"
#include "quorvel/container/content/adContent.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/storeKeys.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/text_field.h"

namespace {

using namespace quorvel::container::content;
using platform::headless::Host;

// Runs the app against a headless host and steps it by ticks or milliseconds, so loads, fades and
// the clock move only when a test says so. The stores belong to the fixture, not to the host, so
// what was saved is still there when one test calls start() again. Tests act through tap() or by
// calling the player directly, then read the scene, the player's fields and the sound log.
struct PlayerTest : ::testing::Test {
    platform::MemoryStoreProvider stores;
    std::unique_ptr<Host> host;
    fixture::Loader loader;
    // Read by start(), so a test sets it before calling that.
    bool useFixture = false;

    // App first, then host: the app holds the host's stage, and the host was given a pointer to
    // the stores, which are destroyed only after this body has run.
    ~PlayerTest() override {
        SolutionMain::Fshutdown();
        host.reset();
    }
    // Starts the app; `before` may fill the stores or change settings first.
    void start(std::function<void()> before = {}, std::uint64_t seed = 1) {
        SolutionMain::Fshutdown();
        host.reset();  // the old platform goes before the new one is installed
        host = std::make_unique<Host>(platform::headless::HostOptions{LULLORA_TEST_PACKAGE, 48, 85, seed, &stores});
        // The shipped scene from the package (the fixture only where a test asks for it).
        if (useFixture) platform::setSceneLoader(&loader);
        SolutionMain::FsetSettings("rerede");
        // Runs when the host and the default settings exist but the app does not, so a test can
        // replace those settings, set the clock or hold back loads. Values that are read at
        // start-up must be written here; after FsolutionMain they would come too late.
        if (before) before();
        SolutionMain::FsolutionMain({"Linux", 1080, 1920, "en"}, host->stage());
        host->runTicks(2);  // the scene loads, then the first track
    }
    // The player is created with the scene, some ticks after FsolutionMain, so this is valid only
    // after those ticks.
    playMusicEffectSnd& player() { return *SolutionMain::stageContentObj->mainContentObj->playMusicEffectSndObj; }
    mainTotalEvent& hub() { return *SolutionMain::stageContentObj->mainContentObj->mainTotalEventObj; }
    scene::Clip& root() { return *SolutionMain::stageContentObj->mainContentObj->content; }
    scene::Element* el(const std::string& path) { return root().find(path); }
    std::string text(const std::string& path) {
        auto* e = el(path);
        return e && e->asText() ? e->asText()->text() : "<none>";
    }
    // Two steps, both counted from 1: nowTracNum is a position in playListAry, and the entry there
    // is a track number. With the order 5, 1, 3 and position 2 this gives track 1, whose file is
    // musicListArray[0].
    int track() { return player().playListAry[static_cast<size_t>(player().nowTracNum - 1)]; }
    // A press and release at the middle of an element, as a finger would.
    void tap(const std::string& path) {
        // The element must exist, since its bounds are read without a check.
        scene::Rect b = el(path)->bounds();
        const double x = b.x + b.w / 2, y = b.y + b.h / 2;
        host->press(x, y);
        host->release(x, y);
    }
    // Ticks until the track changes (or a limit); returns the ticks taken.
    int ticksUntilTrackChanges(int limit = 60) {
        // Only log lines written after this point count, so a load made earlier is not taken for
        // the change.
        const auto loads = host->sound().log.size();
        for (int i = 1; i <= limit; ++i) {
            host->tick();
            for (size_t k = loads; k < host->sound().log.size(); ++k)
                if (host->sound().log[k].rfind("loadMusic", 0) == 0) return i;
        }
        // No load began within the limit; tests compare with a positive count, so this fails them.
        return -1;
    }
    // The file of the newest "play" the sound system was asked for.
    std::string lastPlayed() {
        // Searched from the newest line back. A line reads "play FILE from ...": in "play 03_x.mp3
        // from 0" the word "from" is found with its leading space at 13, so 13 - 5 = 8 characters
        // after "play " are the file name.
        auto& log = host->sound().log;
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->rfind("play ", 0) == 0) return it->substr(5, it->find(" from ") - 5);
        return "";
    }
    // The label of the inner clip's frame is the kind of notice shown, so tests compare it with
    // the name given to the notice.
    std::string notice() {
        auto* n = el("touch_notice_mc/notice_mc");
        return n ? n->asClip()->currentFrameLabel() : "";
    }
};

TEST_F(PlayerTest, FirstStartIsLockedToSixTracksAndTheLastSixRowsShowALock) {
    std::set<int> first;
    // The seed is the only thing changed between the starts, so different first tracks come from
    // the random choice.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        start({}, seed);
        EXPECT_EQ(player().totalMusicLen, 6);
        EXPECT_EQ(player().musicListOriAry.size(), 12u);
        first.insert(track());
        auto* strip = el("ground_mc/list_set_mc");
        ASSERT_EQ(strip->numChildren(), 12);
        for (int k = 0; k < 12; ++k) {
            // Children count from 0 and names from 1: k = 6 is "list_7", the first locked row.
            auto* row = strip->childAt(k);
            EXPECT_EQ(row->name(), "list_" + std::to_string(k + 1));
            EXPECT_EQ(row->child("lock_mc")->visible(), k >= 6) << row->name();
        }
        EXPECT_FALSE(strip->childAt(11)->child("line_mc")->visible());
        SolutionMain::Fshutdown();
    }
    // A set is kept in ascending order, so its last element is the highest track that any seed
    // started with.
    EXPECT_LE(*first.rbegin(), 6);
    EXPECT_GT(first.size(), 1u);  // random among the free ones
}

TEST_F(PlayerTest, ARecentRewardOpensAllTwelveTracks) {
    start([&] {
        // The reward is dated to the start of the current hour, so it began less than an hour ago,
        // well inside the 24 hours it lasts. This takes a new VirtualClock to show the same time
        // as the host's.
        platform::LocalDateTime now = platform::VirtualClock().localNow();
        stores.open(SolutionMain::cookieName).write(storeKeys::rewardStartDate,
                                                    platform::IntList{now.year, now.month, now.day, now.hour, 0, 0});
    });
    EXPECT_TRUE(SolutionMain::premium_mode);
    EXPECT_EQ(player().totalMusicLen, 12);
    for (auto& row : el("ground_mc/list_set_mc")->children()) EXPECT_FALSE(row->child("lock_mc")->visible());
    EXPECT_EQ(el("reward_video_btn")->asClip()->currentFrame(), 2);
}

TEST_F(PlayerTest, TitleTimeAndRowFollowTheLoadedTrack) {
    start();
    auto& p = player();
    const int t = track();
    const std::string file = p.musicListArray[static_cast<size_t>(t - 1)];
    EXPECT_EQ(playMusicEffectSnd::trackNumber(file), t);  // the name table is in number order
    EXPECT_EQ(text("title_mc/title_mc_/title_txt"), std::to_string(t) + ". " + playMusicEffectSnd::trackTitle(file));
    // The title is held in two clips, and both must carry the same text.
    EXPECT_EQ(text("title_mc/title_mc2_/title_txt"), text("title_mc/title_mc_/title_txt"));
    EXPECT_EQ(text("title_mc/title_mc_/time_txt").substr(0, 10), "00 : 00 / ");
    // The first ten characters are the elapsed part with its separator, so the check does not
    // depend on how long the random first track is.
    host->advanceMs(1000);
    EXPECT_EQ(text("title_mc/title_mc_/time_txt").substr(0, 10), "00 : 01 / ");
    EXPECT_EQ(el("ground_mc/list_set_mc")->childAt(t - 1)->asClip()->currentFrame(), 2);
    EXPECT_TRUE(p.musicPlaying);
}

// While a track loads (a slow device), its row is lit and the time shows its length from the
// file, not zeros; the clock starts with the sound. Also for a track chosen later.
TEST_F(PlayerTest, WhileATrackLoadsItsRowIsLitAndItsLengthShows) {
    // Set before the app starts, so that even the first track's load is left waiting.
    start([&] { host->sound().deferLoads = true; });
    auto& p = player();
    ASSERT_GT(host->sound().pendingLoads(), 0) << "the first track is still loading";
    // Collects every lit row instead of testing one, so a row that stayed lit after a change would
    // show up as a second entry.
    auto lit = [&] {
        std::vector<int> on;
        for (int k = 0; k < el("ground_mc/list_set_mc")->numChildren(); ++k)
            if (el("ground_mc/list_set_mc")->childAt(k)->asClip()->currentFrame() == 2) on.push_back(k + 1);
        return on;
    };
    auto length = [&](int t) {
        // The expected length is read from the file itself, independently of the player.
        // Milliseconds are cut to whole seconds: 207900 gives 207, shown as "03 : 27".
        const std::string path = std::string(LULLORA_TEST_PACKAGE) + "/music/music/" + p.musicListArray[static_cast<size_t>(t - 1)];
        return playMusicEffectSnd::timeText(static_cast<int>(*platform::audioLengthMs(path) / 1000));
    };
    EXPECT_EQ(lit(), std::vector<int>{track()});
    EXPECT_EQ(text("title_mc/title_mc_/time_txt"), "00 : 00 / " + length(track()));
    // Without this the check above could pass with zeros on both sides.
    EXPECT_NE(length(track()), "00 : 00");
    host->advanceMs(3000);
    EXPECT_EQ(text("title_mc/title_mc_/time_txt"), "00 : 00 / " + length(track())) << "no clock before the sound";
    // The held answer is released, and the tick lets the player act on it before a second of play
    // is counted.
    host->sound().answerLoads();
    host->tick();
    host->advanceMs(1000);
    EXPECT_EQ(text("title_mc/title_mc_/time_txt").substr(0, 10), "00 : 01 / ");
    // Another row, chosen while nothing answers: lit at once, with its own length.
    const int other = track() == 1 ? 2 : 1;
    tap("ground_mc/list_set_mc/list_" + std::to_string(other));
    host->runTicks(60);  // the fade to it; its load waits
    EXPECT_EQ(lit(), std::vector<int>{other});
    EXPECT_EQ(text("title_mc/title_mc_/time_txt"), "00 : 00 / " + length(other));
}

TEST_F(PlayerTest, TimeTextsAndTitles) {
    struct Case { int s; const char* text; };
    // Minutes are not carried into hours: 65 * 60 + 5 = 3905 seconds is "65 : 05", and 6000
    // seconds needs three digits. Two digits are the minimum, not a limit.
    for (auto c : {Case{0, "00 : 00"}, Case{207, "03 : 27"}, Case{65 * 60 + 5, "65 : 05"}, Case{6000, "100 : 00"}})
        EXPECT_EQ(playMusicEffectSnd::timeText(c.s), c.text);
    // The number and the extension are dropped, and underscores become spaces.
    EXPECT_EQ(playMusicEffectSnd::trackTitle("03_Away_in_a_Manger.mp3"), "Away in a Manger");
    // A leading zero does not change the value, and a name that does not begin with a number gives
    // 0.
    EXPECT_EQ(playMusicEffectSnd::trackNumber("012_X.mp3"), 12);
    EXPECT_EQ(playMusicEffectSnd::trackNumber("x_Y.mp3"), 0);
}

TEST_F(PlayerTest, TrackEndFollowsTheLoopMode) {
    // The end of the track at list position `from` (of six).
    struct Case { int presses; const char* mode; int from; int expectedPos; };
    // Each press of the loop button moves one mode on: all_roop, one_roop, random. From position 6
    // the first wraps to 1 and the second stays at 6; random also goes to 1, but in a newly
    // shuffled list.
    const Case cases[] = {{0, "all_roop", 6, 1}, {1, "one_roop", 6, 6}, {2, "random", 6, 1},
                          {0, "all_roop", 3, 4}, {1, "one_roop", 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " from " + std::to_string(c.from));
        start();
        for (int i = 0; i < c.presses; ++i) tap("roop_mc");
        ASSERT_EQ(player().roopMode, c.mode);
        auto& p = player();
        // Setting the position and calling FmusicPlay starts that entry at once, without the fade
        // a button press would bring.
        p.nowTracNum = c.from;
        const int playedTrack = track();
        p.FmusicPlay();
        // The load is answered in this tick; before it there is no sound whose length could be
        // read.
        host->tick();
        const double len = p.snd->lengthMs();
        // A little past the end, so that the end of the track has been handled when the position
        // is read.
        host->advanceMs(len + 100);
        EXPECT_EQ(p.nowTracNum, c.expectedPos);
        EXPECT_EQ(notice(), "next_music");
        if (std::string(c.mode) == "one_roop") {
            EXPECT_EQ(track(), playedTrack);
            EXPECT_EQ(lastPlayed(), p.musicListArray[static_cast<size_t>(playedTrack - 1)]) << "it plays again";
        }
        if (std::string(c.mode) == "random") {
            EXPECT_EQ(track(), 1);  // a new shuffle with track 1 first
            // Six different numbers mean that the new shuffle lost no track to a duplicate.
            std::set<int> all(p.playListAry.begin(), p.playListAry.end());
            EXPECT_EQ(all.size(), 6u);
        }
        SolutionMain::Fshutdown();
    }
}

TEST_F(PlayerTest, PreviousAtTheFirstPositionGoesToTheLast) {
    start();
    // Only the position is changed, not the sound: "previous" counts from nowTracNum, so from 1 it
    // has to wrap round to 6.
    player().nowTracNum = 1;
    tap("ground_mc/ground_mc/prev_btn");
    EXPECT_GT(ticksUntilTrackChanges(), 0);
    EXPECT_EQ(player().nowTracNum, 6);
    EXPECT_EQ(notice(), "prev_music");
}

TEST_F(PlayerTest, FadeLengthFollowsTheMusicVolume) {
    struct Case { double vol; int ticks; };
    // The fade goes down by steps from the current volume, so half the volume takes half the
    // ticks. At volume 0 there is nothing to fade, yet the change still waits for one tick.
    for (auto c : {Case{1, 6}, Case{0.5, 3}, Case{0, 1}}) {
        start([&] { stores.open(SolutionMain::cookieName).write(storeKeys::musicVol, c.vol); });
        EXPECT_EQ(player().musicVol, c.vol);
        tap("ground_mc/ground_mc/next_btn");
        EXPECT_EQ(ticksUntilTrackChanges(), c.ticks) << c.vol;
        SolutionMain::Fshutdown();
    }
}

TEST_F(PlayerTest, EveryPressDuringTheFadeCountsInOrder) {
    // Presses one tick apart, all within the first press's fade; `moved` is the change of
    // the list position (of six) once all have been carried out.
    struct Case { const char* presses; int moved; };
    // Seven presses on six tracks go once round the list and one further, so the expected position
    // wraps too.
    const Case cases[] = {{"n", 1}, {"nn", 2}, {"nnnnn", 5}, {"pp", -2}, {"nnp", 1}, {"npnpn", 1}, {"nnnnnnn", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presses);
        start();
        const int pos = player().nowTracNum;
        for (const char* k = c.presses; *k; ++k) {
            tap(*k == 'n' ? "ground_mc/ground_mc/next_btn" : "ground_mc/ground_mc/prev_btn");
            host->tick();
        }
        // Presses are remembered, not carried out at once, so the position has not moved even
        // after the last one.
        EXPECT_EQ(player().nowTracNum, pos) << "the fade comes first";
        host->runTicks(30);
        // The remainder of a negative number is negative in C++, hence the added 6. From position
        // 1 with "pp": (0 - 2) % 6 = -2, plus 6 is 4, plus 1 gives position 5.
        EXPECT_EQ(player().nowTracNum, ((pos - 1 + c.moved) % 6 + 6) % 6 + 1);
        // One sound only: the faded track must be gone and no change in between may have left its
        // own sound running.
        EXPECT_EQ(host->sound().playingCount(), 1);
        EXPECT_EQ(host->sound().music()->volume(), player().musicVol);  // not stuck faded
        EXPECT_EQ(lastPlayed(), player().musicListArray[static_cast<size_t>(track() - 1)]);
        SolutionMain::Fshutdown();
    }
    // A press released outside the button still asks for one change.
    start();
    const int pos = player().nowTracNum;
    scene::Rect b = el("ground_mc/ground_mc/next_btn")->bounds();
    // The change is asked for by the press itself, so moving off the button before the release
    // does not cancel it.
    host->press(b.x + b.w / 2, b.y + b.h / 2);
    host->move(5, 5);
    host->release(5, 5);
    host->runTicks(30);
    EXPECT_EQ(player().nowTracNum, pos % 6 + 1);
}

TEST_F(PlayerTest, StopAndResumeKeepThePositionAndTheClock) {
    start();
    host->advanceMs(42000);
    tap("ground_mc/ground_mc/home_btn");
    EXPECT_FALSE(player().musicPlaying);
    EXPECT_EQ(el("ground_mc/ground_mc/home_btn")->asClip()->currentFrame(), 2);
    EXPECT_EQ(notice(), "music_stop");
    // Stopping gives up the channel, so the position has to be kept by the player for the resume
    // further down.
    EXPECT_EQ(host->sound().music(), nullptr);
    const std::string shown = text("title_mc/title_mc_/time_txt");
    EXPECT_EQ(shown.substr(0, 7), "00 : 42");
    // Time that passes while stopped must not be added to the clock.
    host->advanceMs(5000);
    EXPECT_EQ(text("title_mc/title_mc_/time_txt"), shown);
    tap("ground_mc/ground_mc/home_btn");
    EXPECT_TRUE(player().musicPlaying);
    ASSERT_NE(host->sound().music(), nullptr);
    // The tolerance covers the timing of ticks; a restart from 0 would miss it by far.
    EXPECT_NEAR(host->sound().music()->positionMs(), 42000, 100);
    EXPECT_EQ(host->sound().playingCount(), 1);
    host->advanceMs(1000);
    EXPECT_EQ(text("title_mc/title_mc_/time_txt").substr(0, 7), "00 : 43");
    // The home button shrank while pressed and grows back.
    host->runTicks(5);
    EXPECT_NEAR(el("ground_mc/ground_mc/home_btn")->scaleX(), 1, 1e-9);
}

TEST_F(PlayerTest, NextWhileStoppedPlaysTheNextTrackFromTheStart) {
    start();
    tap("ground_mc/ground_mc/home_btn");
    tap("ground_mc/ground_mc/next_btn");
    host->runTicks(10);
    ASSERT_NE(host->sound().music(), nullptr);
    // The position kept by the stop belongs to the old track. The next one has to begin at 0, and
    // at most the ten ticks have played since.
    EXPECT_LT(host->sound().music()->positionMs(), 500);
    EXPECT_EQ(el("ground_mc/ground_mc/home_btn")->asClip()->currentFrame(), 1);
    EXPECT_TRUE(player().musicPlaying);
}

TEST_F(PlayerTest, ALockedRowOpensTheOfferAndLeavesTheMusicAlone) {
    start();
    auto& p = player();
    // The first track is random, so a known one is chosen here: position 3 in the ordered list is
    // track 3.
    p.nowTracNum = 3;
    p.FmusicPlay();
    host->runTicks(2);
    // The channel itself is remembered: comparing the pointer at each tick shows that the sound
    // was not replaced by a new one.
    platform::SoundChannel* playing = host->sound().music();
    ASSERT_NE(playing, nullptr);
    const double volume = playing->volume();
    const auto logBefore = host->sound().log.size();
    tap("ground_mc/list_set_mc/list_9");
    // Through the time a fade would take (a step a tick) and a new track's load.
    for (int i = 0; i < 15; ++i) {
        host->tick();
        ASSERT_EQ(host->sound().music(), playing) << "tick " << i;
        ASSERT_DOUBLE_EQ(playing->volume(), volume) << "tick " << i << ": no fade";
    }
    // Looks only at what was logged since the tap; not even a load may have been asked for.
    for (size_t k = logBefore; k < host->sound().log.size(); ++k)
        EXPECT_NE(host->sound().log[k].rfind("loadMusic", 0), 0u) << host->sound().log[k];
    EXPECT_EQ(p.nowTracNum, 3);
    EXPECT_EQ(track(), 3);
    EXPECT_EQ(p.playListAry, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(el("ground_mc/list_set_mc/list_3")->asClip()->currentFrame(), 2);  // the highlight stays
    EXPECT_EQ(el("ground_mc/list_set_mc/list_9")->asClip()->currentFrame(), 1);
    // The reward popup opens at its offer and remembers the row.
    ASSERT_TRUE(el("reward_info_pop_mc")->visible());
    EXPECT_EQ(el("reward_info_pop_mc")->asClip()->currentFrame(), 5);  // the desktop's offer
    // The tapped row's number is kept with the offer, while the player's own position stays at 3.
    EXPECT_EQ(SolutionMain::stageContentObj->mainContentObj->adContentObj->clickMusicNumOfReward, 9);

    tap("reward_info_pop_mc/pop_mc/close_btn");
    tap("ground_mc/list_set_mc/list_5");  // a free row: fades over to it
    host->runTicks(10);
    EXPECT_EQ(track(), 5);
    EXPECT_EQ(el("ground_mc/list_set_mc/list_5")->asClip()->currentFrame(), 2);
}

TEST_F(PlayerTest, RandomModeFromARowPlaysEveryOtherTrackOnce) {
    start();
    tap("roop_mc");
    tap("roop_mc");
    ASSERT_EQ(player().roopMode, "random");
    tap("ground_mc/list_set_mc/list_5");
    host->runTicks(10);
    auto& order = player().playListAry;
    // The tapped track leads the shuffle, so the other five follow it before a track comes round
    // again.
    EXPECT_EQ(order.front(), 5);
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 6u);
    // The third press completes the round of modes. The list goes back to number order, and the
    // position must move with it so that it still points at track 5.
    tap("roop_mc");  // back to all tracks in order from the highlighted row
    EXPECT_EQ(player().roopMode, "all_roop");
    EXPECT_EQ(track(), 5);
    EXPECT_EQ(player().playListAry, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(PlayerTest, MusicLoadCompleteAtEveryLoadFromTheFirstOn) {
    SolutionMain::Fshutdown();
    // Starts the app by hand, because start() runs two ticks and the first load would be answered
    // before a listener could be added.
    host = std::make_unique<Host>(platform::headless::HostOptions{LULLORA_TEST_PACKAGE, 48, 85, 1, &stores});
    SolutionMain::FsetSettings("rerede");
    SolutionMain::FsolutionMain({"Linux", 1080, 1920, "en"}, host->stage());
    // Counted by the listener below, which refers to this variable.
    int loads = 0;
    // The player exists once the scene has loaded; its first track is still being loaded.
    for (int i = 0; i < 5 && !SolutionMain::stageContentObj->mainContentObj->playMusicEffectSndObj; ++i) host->tick();
    ASSERT_TRUE(SolutionMain::stageContentObj->mainContentObj->playMusicEffectSndObj);
    ASSERT_EQ(host->sound().music(), nullptr) << "the first answer must still be on its way";
    player().addListener("musicLoadComplete", scene::ListenerKey::of(this, 1ul), [&](scene::Event&) { ++loads; });
    host->tick();
    EXPECT_EQ(loads, 1) << "the start-up load";
    // Called directly, these change the track without a fade, so each load is answered in the tick
    // that follows: one at start-up and two here make 3.
    player().FnextMusic("x");
    host->tick();
    player().FprevMusic();
    host->tick();
    EXPECT_EQ(loads, 3);
}

TEST_F(PlayerTest, ASupersededLoadStartsNothing) {
    start();
    auto& p = player();
    const int first = track();
    // Marks the log before both requests, so the count below leaves out the start-up track.
    const size_t before = host->sound().log.size();
    p.FnextMusic("x");
    // No tick lies between the two calls, so the first load is still unanswered when the second
    // replaces it.
    p.FnextMusic("x");  // before the first answer
    host->tick();
    EXPECT_EQ(host->sound().playingCount(), 1);
    int plays = 0;
    for (size_t k = before; k < host->sound().log.size(); ++k) plays += host->sound().log[k].rfind("play ", 0) == 0;
    EXPECT_EQ(plays, 1) << "the superseded answer started nothing, not even briefly";
    const int newest = track();
    // One step from the first track would be first % 6 + 1, for example 6 to 1. Two requests must
    // have moved further, here from 6 to 2.
    ASSERT_NE(newest, first % 6 + 1);
    ASSERT_NE(host->sound().music(), nullptr);
    EXPECT_EQ(lastPlayed(), p.musicListArray[static_cast<size_t>(newest - 1)])
        << "the newest request plays";
}

TEST_F(PlayerTest, ElapsedTimeReadsTheStoredMonthAsItIs) {
    struct Case { platform::IntList from, to; double minutes; };
    // The lists hold year, month, day, hour, minute, second, with January as 1. From 22:00 on 31
    // January to 21:00 on 1 February is 23 hours; with months counted from 0 the same numbers
    // would mean 31 February and 1 March.
    const Case cases[] = {
        {{2027, 1, 31, 22, 0, 0}, {2027, 2, 1, 21, 0, 0}, 23 * 60},      // across the end of January
        {{2027, 2, 1, 0, 0, 0}, {2027, 2, 2, 0, 0, 0}, 24 * 60},
        {{2028, 2, 28, 12, 0, 0}, {2028, 3, 1, 12, 0, 0}, 2 * 24 * 60},  // a leap year has 29 February
        {{2027, 2, 28, 12, 0, 0}, {2027, 3, 1, 12, 0, 0}, 24 * 60},
        {{2026, 12, 31, 23, 30, 0}, {2027, 1, 1, 0, 15, 0}, 45},         // across the year
        {{2027, 3, 1, 10, 0, 0}, {2027, 3, 1, 9, 0, 0}, 60},             // a clock set back counts too
    };
    // The difference has no sign: from 10:00 back to 9:00 gives 60 minutes, not -60.
    for (auto& c : cases) EXPECT_DOUBLE_EQ(playMusicEffectSnd::elapsedMs(c.from, c.to) / 60000.0, c.minutes);
}

TEST_F(PlayerTest, ARewardFromYesterdayEveningStillHoldsAcrossTheMonthEnd) {
    // Started at 22:00 on 31 January; now 21:00 on 1 February: 23 hours, still unlocked.
    struct Case { std::int64_t now; bool open; };
    // The two cases stand on either side of the limit: 23 hours still count, exactly 24 no longer
    // do.
    const Case cases[] = {
        {1801515600000LL, true},                // 2027-02-01 21:00 (the virtual clock's local time is UTC)
        {1801515600000LL + 3600000LL, false},  // 2027-02-01 22:00: 24 hours are up
    };
    for (const Case& c : cases) {
        start([&] {
            // The clock is set before the app starts, because the unlock state is decided at
            // start-up.
            host->clock().setEpochMs(c.now);
            stores.open(SolutionMain::cookieName)
                .write(storeKeys::rewardStartDate, platform::IntList{2027, 1, 31, 22, 0, 0});
        });
        EXPECT_EQ(SolutionMain::premium_mode, c.open);
        EXPECT_EQ(player().totalMusicLen, c.open ? 12 : 6);
    }
}

// Start-up: a premium flag kept from before opens every track; without the reward rule
// (a theme with no locked tracks) the whole list plays and nothing shows a lock.
TEST_F(PlayerTest, StartUpRulesForTheUnlockState) {
    struct Case { const char* theme; bool premium; int tracks; int rewardFrame; };
    // The reward button's frame tells the cases apart: "spring" has twelve tracks just as the
    // premium start has, but its button stays at frame 1 because nothing was unlocked.
    const Case cases[] = {{"rerede", true, 12, 2}, {"spring", false, 12, 1}, {"rerede", false, 6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        useFixture = std::string(c.theme) == "spring";
        start([&] {
            // Replaces the "rerede" settings that start() has just made, which is why it has to
            // happen in this callback.
            if (useFixture) SolutionMain::FsetSettings(c.theme);
            // Written in each case, false as well as true, so that a case does not depend on what
            // the one before left behind.
            SolutionMain::premium_mode = c.premium;
        });
        EXPECT_EQ(player().totalMusicLen, c.tracks);
        int locks = 0;
        // Each visible lock adds 1, so with six playable tracks the sum must be 12 - 6 = 6.
        for (auto& row : el("ground_mc/list_set_mc")->children()) locks += row->child("lock_mc")->visible();
        EXPECT_EQ(locks, 12 - c.tracks);
        // A scene need not have this button; the frame is checked only where it exists.
        if (auto* b = el("reward_video_btn")) {
            EXPECT_EQ(b->asClip()->currentFrame(), c.rewardFrame);
        }
        SolutionMain::Fshutdown();
    }
}

TEST_F(PlayerTest, ARowChosenDuringAFadePlaysThatRow) {
    start();
    auto& p = player();
    // From position 2 the pending "next" would lead to 3, so ending on 5 shows that the chosen row
    // replaced it or was carried out after it.
    p.nowTracNum = 2;
    p.FmusicPlay();
    host->tick();
    tap("ground_mc/ground_mc/next_btn");
    host->tick();
    tap("ground_mc/list_set_mc/list_5");  // while the "next" fade runs
    host->runTicks(20);
    EXPECT_EQ(track(), 5);
    ASSERT_NE(host->sound().music(), nullptr);
    // Index 4 is track 5, since the array counts from 0.
    EXPECT_EQ(lastPlayed(), p.musicListArray[4]);
    EXPECT_EQ(host->sound().playingCount(), 1);
    EXPECT_EQ(host->sound().music()->volume(), p.musicVol) << "not left faded";
}

TEST_F(PlayerTest, NextThenPreviousDuringTheFadeNetsZeroAndTheVolumeNeverRises) {
    start();
    const int pos = player().nowTracNum;
    platform::SoundChannel* playing = host->sound().music();
    ASSERT_NE(playing, nullptr);
    tap("ground_mc/ground_mc/next_btn");
    host->tick();
    // Taken after the first fade step, as the level from which the sound may only go down.
    const double afterFirstStep = playing->volume();
    tap("ground_mc/ground_mc/prev_btn");  // the first press's fade still runs
    double last = afterFirstStep;
    for (int i = 0; i < 10 && host->sound().music() == playing; ++i) {
        host->tick();
        // The tick may have ended the fade and replaced the channel, so the pointer is compared
        // again before its volume is read.
        if (host->sound().music() != playing) break;
        // The small margin allows for rounding only; a second fade starting again from full volume
        // would exceed it.
        EXPECT_LE(playing->volume(), last + 1e-12) << "tick " << i << ": the fade went back up";
        last = playing->volume();
    }
    host->runTicks(20);
    // The two presses cancel out, but the sound was faded on the way, so the volume has to be
    // brought back for the same track.
    EXPECT_EQ(player().nowTracNum, pos) << "one on, one back";
    EXPECT_EQ(host->sound().playingCount(), 1);
    EXPECT_EQ(host->sound().music()->volume(), player().musicVol);
}

TEST_F(PlayerTest, StopWhileATrackLoadsKeepsItStopped) {
    start();
    auto& p = player();
    // Called without a fade, so the load is already on its way when STOP is pressed in the next
    // line.
    p.FnextMusic("x");
    tap("ground_mc/ground_mc/home_btn");  // STOP before the answer
    // The answer arrives during these ticks and must find the player stopped.
    host->runTicks(10);
    EXPECT_EQ(host->sound().music(), nullptr) << "the answer starts nothing";
    EXPECT_FALSE(p.musicPlaying);
    EXPECT_EQ(el("ground_mc/ground_mc/home_btn")->asClip()->currentFrame(), 2);
    const std::string shown = text("title_mc/title_mc_/time_txt");
    host->advanceMs(3000);
    EXPECT_EQ(text("title_mc/title_mc_/time_txt"), shown) << "the clock waits";
    // The finished load is not lost: PLAY starts the new track at its beginning, not at the
    // position where the old one was stopped.
    tap("ground_mc/ground_mc/home_btn");  // PLAY: the loaded track from its start
    ASSERT_NE(host->sound().music(), nullptr);
    EXPECT_EQ(lastPlayed(), p.musicListArray[static_cast<size_t>(track() - 1)]);
    EXPECT_LT(host->sound().music()->positionMs(), 100);
    EXPECT_EQ(host->sound().playingCount(), 1);
}

TEST_F(PlayerTest, TrackNamesSortByTheirNumber) {
    start();
    auto& p = player();
    // Compared as text, "10" would come before "2". The two names with number 2 are listed in
    // reverse, so sorting by number alone and keeping equal entries in place would give the wrong
    // order.
    p.musicListOriAry = {"10_a.mp3", "2_b.mp3", "1_C.mp3", "2_A.mp3"};
    p.FsetMusicListAry("total");
    EXPECT_EQ(p.musicListArray, (std::vector<std::string>{"1_C.mp3", "2_A.mp3", "2_b.mp3", "10_a.mp3"}));
}

TEST_F(PlayerTest, StopDuringTheFadeWins) {
    start();
    auto& p = player();
    const int pos = p.nowTracNum;
    tap("ground_mc/ground_mc/next_btn");
    // One tick lets the fade begin, so STOP comes in the middle of it.
    host->tick();
    tap("ground_mc/ground_mc/home_btn");  // STOP while the fade runs
    host->runTicks(20);
    EXPECT_FALSE(p.musicPlaying);
    EXPECT_EQ(host->sound().music(), nullptr) << "the fade's end starts nothing";
    EXPECT_EQ(el("ground_mc/ground_mc/home_btn")->asClip()->currentFrame(), 2);
    // STOP cancels the sound but not the change: the position still moves on, and the title with
    // it, from 6 round to 1.
    EXPECT_EQ(p.nowTracNum, pos % 6 + 1) << "the change asked for is made";
    EXPECT_EQ(text("title_mc/title_mc_/title_txt").substr(0, 3), std::to_string(track()) + ". ");
    tap("ground_mc/ground_mc/home_btn");  // PLAY: the new track from its start
    ASSERT_NE(host->sound().music(), nullptr);
    EXPECT_EQ(lastPlayed(), p.musicListArray[static_cast<size_t>(track() - 1)]);
    EXPECT_LT(host->sound().music()->positionMs(), 100);
    EXPECT_TRUE(p.musicPlaying);
}

TEST_F(PlayerTest, PreviousPassesATrackThatFailsToLoad) {
    start();
    auto& p = player();
    p.nowTracNum = 3;
    p.FmusicPlay();
    host->tick();
    // Index 1 is the file of track 2, the one before the current track 3. The failure is tied to
    // the full package path, not to the bare file name.
    host->sound().failPaths.insert(platform::package()->path(p.musicPath + "/" + p.musicListArray[1]));
    tap("ground_mc/ground_mc/prev_btn");
    host->runTicks(20);
    // After a failure the player goes on in the direction asked for. Going forwards from 2 would
    // bring back track 3, and the button would never get past the broken file.
    EXPECT_EQ(track(), 1) << "the broken track 2 is passed over backwards";
    ASSERT_NE(host->sound().music(), nullptr);
    EXPECT_EQ(lastPlayed(), p.musicListArray[0]);
    EXPECT_TRUE(p.musicPlaying);
    // Further presses go on back round the list, past the broken one again.
    tap("ground_mc/ground_mc/prev_btn");
    host->runTicks(20);
    // From position 1 the list wraps backwards to its end, position 6.
    EXPECT_EQ(track(), 6);
}

TEST_F(PlayerTest, AnUnreadableTrackIsSkippedByTheLoopMode) {
    start();
    auto& p = player();
    p.nowTracNum = 2;
    p.FmusicPlay();
    host->tick();
    const std::string broken = p.musicListArray[2];  // position 3 plays track 3
    host->sound().failPaths.insert(platform::package()->path(p.musicPath + "/" + broken));
    tap("ground_mc/ground_mc/next_btn");
    host->runTicks(20);
    // From 2 the press asks for 3; that load fails, so the player moves on by one more to 4.
    EXPECT_EQ(track(), 4) << "the broken track is passed over";
    ASSERT_NE(host->sound().music(), nullptr);
    EXPECT_EQ(lastPlayed(), p.musicListArray[3]);
    EXPECT_EQ(text("title_mc/title_mc_/title_txt").substr(0, 3), "4. ") << "title and sound agree";
    EXPECT_TRUE(p.musicPlaying);
}

TEST_F(PlayerTest, WhenNoTrackLoadsTheMusicStopsAndPlayTriesTheCurrentOneAgain) {
    start();
    auto& p = player();
    // Set after the start, so the first track has loaded and only the later loads fail.
    host->sound().failAll = true;
    tap("ground_mc/ground_mc/next_btn");
    host->runTicks(30);
    EXPECT_EQ(host->sound().music(), nullptr);
    EXPECT_FALSE(p.musicPlaying);
    EXPECT_EQ(el("ground_mc/ground_mc/home_btn")->asClip()->currentFrame(), 2) << "the stopped look";
    int loads = 0;
    for (auto& line : host->sound().log) loads += line.rfind("loadMusic", 0) == 0;
    // The log is new with this host: one line for the start-up load and at most six for one round
    // of the list. More would mean that the player keeps going round without an end.
    EXPECT_LE(loads, 1 + 6) << "each track of the list tried once, then it stops";
    // The title must name the track at which the failed round ended, because PLAY below tries that
    // same one.
    const int current = track();
    EXPECT_EQ(text("title_mc/title_mc_/title_txt").substr(0, 3), std::to_string(current) + ". ");

    host->sound().failAll = false;
    tap("ground_mc/ground_mc/home_btn");  // PLAY: the current (failed) track again, not the one before
    // PLAY has to load the file again, since the failed attempt left nothing to resume; the ticks
    // let that load be answered.
    host->runTicks(2);
    ASSERT_NE(host->sound().music(), nullptr);
    EXPECT_EQ(track(), current);
    EXPECT_EQ(lastPlayed(), p.musicListArray[static_cast<size_t>(current - 1)]);
    EXPECT_TRUE(p.musicPlaying);
}

}  // namespace
