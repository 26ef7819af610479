// The rewarded unlock with the shipped scene and tracks: the offer, the desktop's
// immediate unlock, the phones' videos through the scripted ad extension (received,
// closed, failed, no answer), the 24-hour window across restarts, the relock.
#include <set>

#include "device_app.h"
#include "quorvel/container/content/storeKeys.h"

namespace {

using device_app::Device;
using platform::AdNotice;
using quorvel::container::content::storeKeys::rewardStartDate;

// The system string and the size are independent inputs: the string decides whether the app counts
// as a desktop, the shape picks the layout. 1536x2048 is 3:4 and gives the tablet's layout;
// 1080x1920 is 9:16 and does not.
const Device kDesktop{"Linux 6.1", 1080, 1920};
const Device kAndroid{"Android 14", 1080, 2160};
const Device kIPhone{"iPhone OS 17.2", 1080, 2340};
const Device kIPad{"iPad OS 17", 1536, 2048};
constexpr std::int64_t k10th22h = 1796940000000LL;  // 2026-12-10 22:00:00 (the virtual clock is UTC)
// A day is 86,400,000 ms, the unit of the virtual clock's epoch, so the sum of a start time and
// kDay is exactly the end of a reward's window.
constexpr std::int64_t kMinute = 60000, kDay = 24 * 60 * kMinute;

// The steps from offer to unlock that the tests share. What the stores hold outlives a start(), so
// a test that needs a locked app again calls freshStores() first, while the restart tests leave it
// out to keep the reward.
struct RewardTest : device_app::DeviceApp {
    void openOffer() {
        // Works only while the tracks are locked, as the same button shows the time left once they
        // are open. A failed ASSERT here leaves just this helper; the calling test runs on.
        tap("reward_video_btn");
        ASSERT_TRUE(el("reward_info_pop_mc")->visible());
        // The popup's frames as the tests meet them: 1 the phones' offer, 2 the time left, 3 the
        // failure, 4 loading, 5 the desktop's offer.
        ASSERT_EQ(frame("reward_info_pop_mc"), SolutionMain::desktop() ? 5 : 1) << "the desktop's own offer";
    }
    void yes() { tap("reward_info_pop_mc/pop_mc/yes_btn"); }
    // A first start as `d`, then a yes in the offer: the video is asked for.
    void askOnANewDevice(Device d) {
        freshStores();
        // Cleared before the start, because the start itself asks for a banner and the counts have
        // to cover this run alone.
        ads.log.clear();
        start(d);
        openOffer();
        yes();
    }
    // Answers from the app's state and at the same time checks that the picture agrees, so a call
    // can fail the test even where the caller expects false. With the state locked, six rows must
    // show a lock and the reward button its first frame.
    bool unlocked() {
        int locks = 0;
        for (auto& row : el("ground_mc/list_set_mc")->children()) locks += row->child("lock_mc")->visible();
        // All three parts are needed: premium_mode alone is also true after a tablet's banner has
        // failed, with six tracks still locked.
        const bool open = SolutionMain::premium_mode && player().lockCount() == 0 && player().totalMusicLen == 12;
        EXPECT_EQ(locks, open ? 0 : 6);
        EXPECT_EQ(frame("reward_video_btn"), open ? 2 : 1);
        return open;
    }
    // Counts the log entries that begin with loadMusic; rfind with position 0 is a test of the
    // beginning only. The number includes the loads since earlier in the run, so compare a count
    // before with a count after.
    int loads() {
        int n = 0;
        for (auto& l : host->sound().log) n += l.rfind("loadMusic", 0) == 0;
        return n;
    }
    std::vector<std::int64_t> stored() {
        // The numbers run from year to second. A missing value gives an empty list, which simply
        // compares unequal to an expected date.
        return platform::readAs<platform::IntList>(stores().open(SolutionMain::cookieName), rewardStartDate)
            .value_or(platform::IntList{});
    }
    // The tick after the notice lets the app run one frame on it before the test looks at the
    // result.
    void deliver(AdNotice n) {
        ads.deliver(n);
        host->tick();
    }
    // Unlocks through the offer: at once without an extension, by a watched video with one.
    void reward() {
        // Starts from a locked app, as openOffer() does. On the video's path the close is left to
        // the scripted extension, so this helper does not suit a test that has set
        // ads.closeWhenShown to false.
        openOffer();
        yes();
        // Here yes has already unlocked, and no video notice is due.
        if (!SolutionMain::RewardVideoHaveTo_State || SolutionMain::desktop()) return;
        deliver(AdNotice::RewardReceived);
        host->tick();  // the shown video is closed
    }
};

TEST_F(RewardTest, WithoutAnExtensionYesUnlocksAtOnceAndLeavesTheMusicAsItWas) {
    // `scripted` tells whether the start gets the scripted ad extension. The first case has one
    // and must still make no request, which shows that the desktop decides and not the lack of an
    // extension.
    struct Case { const char* what; Device d; bool scripted; };
    // A desktop; a portrait monitor, which is classed as a tablet; a phone's shape and
    // description run on a desktop, which has no ad network either.
    const Case cases[] = {{"desktop", kDesktop, true}, {"portrait monitor", {"Linux 6.1", 768, 1024}, false},
                          {"--device iPhone", kIPhone, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the start, which takes its clock from it. The 30 seconds come back in the
        // stored date below, {2026, 12, 10, 22, 0, 30}, so the few ticks up to the yes must stay
        // within that second.
        epochMs = k10th22h + 30000;
        freshStores();
        start(c.d, c.scripted);
        EXPECT_FALSE(unlocked());
        // A state unlike the usual start, where the music plays: if the unlock resumed the music
        // or stopped the effects, as the end or the start of a video does, it would show.
        tap("ground_mc/ground_mc/home_btn");  // the user pauses the music
        ASSERT_FALSE(player().musicPlaying);
        tap("ground_mc/fire_mc");  // and lights the fire
        host->tick();
        ASSERT_EQ(host->sound().playingCount("fire.mp3"), 1);
        openOffer();
        // The offer hides the loop button and the title; closing it has to bring both back, which
        // is checked after the yes.
        EXPECT_FALSE(el("roop_mc")->visible());
        EXPECT_FALSE(el("title_mc")->visible());
        EXPECT_EQ(text("reward_info_pop_mc/pop_mc/reward_time_txt"), "and enjoy all tracks for 24 hours");
        yes();
        EXPECT_TRUE(unlocked());
        EXPECT_FALSE(el("reward_info_pop_mc")->visible());
        EXPECT_TRUE(el("roop_mc")->visible());
        EXPECT_TRUE(el("title_mc")->visible());
        EXPECT_FALSE(el("all_block_btn")->visible());
        // Nothing the video would have silenced was silenced: the music stays paused.
        host->runTicks(10);
        EXPECT_FALSE(player().musicPlaying);
        // A paused player holds no music channel at all, so null is the expected value here.
        EXPECT_EQ(host->sound().music(), nullptr);
        EXPECT_EQ(host->sound().playingCount("fire.mp3"), 1);  // the fire burns on
        EXPECT_TRUE(player().effect("fire").State);
        EXPECT_EQ(stored(), (platform::IntList{2026, 12, 10, 22, 0, 30}));
        EXPECT_EQ(count("showBanner") + count("requestReward"), 0);
        // The unlock also starts the timer whose checks end the 24 hours.
        EXPECT_TRUE(rewards().timerObj->running());
    }
}

// The screen's shape picks the layout (3:4 is the tablet's, whatever the system); the host
// decides the rest: a desktop at 3:4 (a portrait monitor or window) has the tablet layout but
// the desktop's offer and lock tip, no banner room and no ad request, even with an extension.
TEST_F(RewardTest, TheHostNotTheShapeDecidesTheDesktopsWordingBannerAndAds) {
    // `tablet` follows from the shape alone (768/1024, 1200/1600 and 1536/2048 are all 0.75),
    // `desktop` from the system string alone. The cases pair them in three of the four ways.
    struct Case { Device d; bool tablet, desktop; };
    const Case cases[] = {
        {{"Linux 6.1", 768, 1024}, true, true},    // a 768x1024 window
        {{"Linux 6.1", 1200, 1600}, true, true},   // a rotated monitor
        {{"Mac OS 14.2", 1536, 2048}, true, true},
        {kIPad, true, false},
        {{"Android 14", 1200, 1600}, true, false},
        {kDesktop, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.d.os) + " " + std::to_string(c.d.w) + "x" + std::to_string(c.d.h));
        freshStores();
        ads.log.clear();
        start(c.d);
        // programOs holds the layout's class rather than the system: it is "iPad" for a Linux or
        // Android screen of 3:4 too.
        EXPECT_EQ(SolutionMain::programOs == "iPad", c.tablet);
        EXPECT_EQ(SolutionMain::desktop(), c.desktop);
        if (c.tablet) {
            EXPECT_DOUBLE_EQ(el("help_btn")->x(), -50) << "the tablet's top row";
            // The top row moves up by 64 where no banner shows: 92.3 becomes 28.3.
            EXPECT_DOUBLE_EQ(el("help_btn")->y(), c.desktop ? 92.3 - 64 : 92.3) << "banner room only where a banner shows";
        }
        EXPECT_EQ(count("showBanner"), c.desktop ? 0 : 1);
        EXPECT_EQ(frame("help_pop_mc/help_page_1_mc/reward_tip_mc"), c.desktop ? 2 : 1) << "the lock's tip";
        openOffer();
        const std::string line = text("reward_info_pop_mc/pop_mc/t2") + " " + text("reward_info_pop_mc/pop_mc/t5");
        // Both sides are bools: the word must be absent on a desktop and present elsewhere.
        EXPECT_EQ(line.find("Watch") == std::string::npos, c.desktop) << line;  // "Watch the video"
        yes();
        EXPECT_EQ(count("requestReward"), c.desktop ? 0 : 1);
        // Elsewhere the request is still pending at this point, so the tracks must be locked.
        EXPECT_EQ(unlocked(), c.desktop) << "a desktop opens the tracks at once";
        EXPECT_EQ(count("showBanner"), c.desktop ? 0 : 1);
    }
}

// Follows one video through its stages: asked for, received and shown, closed. Receiving it
// silences the sound but unlocks nothing; only the close that follows opens the tracks and brings
// the sound back.
TEST_F(RewardTest, PhonesUnlockWhenTheVideoCloses) {
    // `banner` is the end of the logged banner request, after the unit's id; `rewardUnit` is a key
    // into the holder's adUnits. `helpUnlocked` is the help button's y once the banner is gone,
    // for example 22.3 - 64 = -41.7.
    struct Case { Device d; const char* banner; const char* rewardUnit; double helpUnlocked; };
    const Case cases[] = {
        {kAndroid, "banner 2", "reward_rerede_and", 22.3 - 64},
        {kIPhone, "banner 8", "reward_test", -30.2},  // no banner room in this class
        {kIPad, "smart 2", "reward_test", 92.3 - 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d.os);
        freshStores();
        ads.log.clear();
        // Keeps the shown video open until the test delivers the close itself, so that the silence
        // in between can be checked.
        ads.closeWhenShown = false;
        start(c.d);
        EXPECT_EQ(ads.initialiseCount > 0, true);
        tap("ground_mc/fire_mc");
        host->runTicks(31);  // past the fire's re-arm second
        ASSERT_EQ(host->sound().playingCount("fire.mp3"), 1);
        ASSERT_EQ(count("showBanner"), 1);
        EXPECT_EQ(count("showBanner " + holder().adUnits["banner_test"] + " " + c.banner), 1);
        openOffer();
        yes();
        EXPECT_EQ(frame("reward_info_pop_mc"), 4);  // loading
        EXPECT_TRUE(el("all_block_btn")->visible());
        EXPECT_EQ(count("requestReward " + holder().adUnits[c.rewardUnit]), 1);
        // While the request is pending every press lands on the block.
        tap("reward_video_btn");
        tap("ground_mc/list_set_mc/list_9");
        // Pressed by plain coordinates, in the middle and nine tenths down the popup. No second
        // request and no other frame may come of it.
        scene::Rect yesAt = el("reward_info_pop_mc")->bounds();
        host->press(yesAt.x + yesAt.w / 2, yesAt.y + yesAt.h * 0.9);
        host->release(yesAt.x + yesAt.w / 2, yesAt.y + yesAt.h * 0.9);
        EXPECT_EQ(count("requestReward"), 1);
        EXPECT_EQ(frame("reward_info_pop_mc"), 4);
        deliver(AdNotice::RewardReceived);
        EXPECT_EQ(count("showReward"), 1);
        EXPECT_FALSE(player().musicPlaying);  // silent while the video plays
        EXPECT_EQ(host->sound().music(), nullptr);
        EXPECT_EQ(host->sound().playingCount("fire.mp3"), 0);
        // The effect's switch stays on while its sound is stopped; that is how the fire can return
        // after the video without a new press.
        EXPECT_TRUE(player().effect("fire").State);
        EXPECT_FALSE(unlocked());
        host->runTicks(31);  // the video plays
        deliver(AdNotice::RewardClosed);
        EXPECT_TRUE(unlocked());
        EXPECT_TRUE(player().musicPlaying);
        EXPECT_NE(host->sound().music(), nullptr);
        // The fire's sound is looked for one tick after the music's.
        host->tick();
        EXPECT_EQ(host->sound().playingCount("fire.mp3"), 1);  // back with the music
        EXPECT_EQ(count("hideBanner"), 1);
        EXPECT_FALSE(el("all_block_btn")->visible());
        EXPECT_FALSE(el("reward_info_pop_mc")->visible());
        EXPECT_DOUBLE_EQ(y("help_btn"), c.helpUnlocked);
    }
}

// A failure ends the request for good: the block goes, and a close that arrives afterwards must
// not be taken for a watched video.
TEST_F(RewardTest, AFailedVideoShowsTheFailureAndALateCloseIsIgnored) {
    for (const Device& d : {kAndroid, kIPhone, kIPad}) {
        SCOPED_TRACE(d.os);
        askOnANewDevice(d);
        deliver(AdNotice::RewardFailed);
        EXPECT_TRUE(el("reward_info_pop_mc")->visible());
        EXPECT_EQ(frame("reward_info_pop_mc"), 3);
        EXPECT_FALSE(el("all_block_btn")->visible());
        // The music was not touched, since the silence begins only when a video is received.
        EXPECT_TRUE(player().musicPlaying);
        deliver(AdNotice::RewardClosed);  // no longer followed
        EXPECT_FALSE(unlocked());
        tap("reward_info_pop_mc/pop_mc/close_btn");
        EXPECT_FALSE(el("reward_info_pop_mc")->visible());
        EXPECT_TRUE(el("roop_mc")->visible());
        // A new try asks again.
        openOffer();
        yes();
        // The second request counts on top of the first, as the log was not cleared in between; a
        // failure does not bar another try.
        EXPECT_EQ(count("requestReward"), 2);
    }
}

TEST_F(RewardTest, AVideoThatNeverAnswersCountsAsFailedAfterThirtySeconds) {
    for (const Device& d : {kAndroid, kIPhone, kIPad}) {
        SCOPED_TRACE(d.os);
        askOnANewDevice(d);
        // The two steps stand on either side of the 30-second limit: at 29 s the wait goes on, at
        // 31 s it has ended.
        host->advanceMs(29000);
        EXPECT_TRUE(el("all_block_btn")->visible());
        EXPECT_EQ(frame("reward_info_pop_mc"), 4);
        host->advanceMs(2000);
        EXPECT_FALSE(el("all_block_btn")->visible());
        EXPECT_EQ(frame("reward_info_pop_mc"), 3);
        deliver(AdNotice::RewardReceived);  // too late: not shown
        EXPECT_EQ(count("showReward"), 0);
        EXPECT_FALSE(unlocked());
    }
}

// The close button is the user's way out of both waits. Before an answer it comes ahead of the
// time limit; after one the limit no longer applies, so nothing else would end the wait for a
// video that stays open.
TEST_F(RewardTest, TheLoadingPopupsCloseButtonEndsTheWaitAlsoForAVideoThatNeverCloses) {
    for (bool received : {false, true}) {
        SCOPED_TRACE(received ? "received, never closed" : "not answered yet");
        // Set before the request, so that the received video is not closed by the extension.
        ads.closeWhenShown = false;
        askOnANewDevice(kAndroid);
        ASSERT_EQ(frame("reward_info_pop_mc"), 4);
        if (received) {
            deliver(AdNotice::RewardReceived);
            ASSERT_FALSE(player().musicPlaying);
            host->advanceMs(60000);  // far past the 30 s of the wait
        }
        tap("ground_mc/list_set_mc/list_9");  // elsewhere the block still takes the press
        // In the received case this also shows that the minute just passed did not turn the popup
        // into the failure.
        EXPECT_EQ(frame("reward_info_pop_mc"), 4);
        EXPECT_TRUE(el("all_block_btn")->visible());
        tap("reward_info_pop_mc/pop_mc/close_btn");
        EXPECT_FALSE(el("reward_info_pop_mc")->visible());
        EXPECT_FALSE(el("all_block_btn")->visible());
        EXPECT_TRUE(el("roop_mc")->visible());
        EXPECT_TRUE(player().musicPlaying);
        deliver(AdNotice::RewardReceived);  // late answers are no longer followed
        deliver(AdNotice::RewardClosed);
        // The one in the received case is from before the button was pressed; the late notice adds
        // none.
        EXPECT_EQ(count("showReward"), received ? 1 : 0);
        EXPECT_FALSE(unlocked());
        tap("ground_mc/list_set_mc/list_3");  // the scene takes presses again
        host->runTicks(10);
        // Row 3 is a free track, so the press selects it at once. The earlier press on row 9 has
        // left nothing behind.
        EXPECT_EQ(track(), 3);
    }
}

TEST_F(RewardTest, TheWindowEndsAtTheFirstCheckAfter24HoursAlsoAfterARestart) {
    epochMs = k10th22h + 30000;  // the reward at 22:00:30 on the 10th
    start(kDesktop);
    reward();
    ASSERT_TRUE(unlocked());
    // The second start comes 30 seconds short of the full day and without freshStores(), so the
    // unlock can only come from the stored date.
    epochMs = k10th22h + kDay;  // the app starts again at 22:00:00 on the 11th
    start(kDesktop);
    EXPECT_TRUE(unlocked());

    tap("reward_video_btn");
    EXPECT_EQ(frame("reward_info_pop_mc"), 2);
    // Less than half a minute is left, and the display rounds up to a whole minute, so an open
    // window does not read as zero.
    EXPECT_EQ(text("reward_info_pop_mc/pop_mc/reward_ing_txt"), "0 h 1 min left");
    tap("reward_info_pop_mc/pop_mc/close_btn");
    // Ends the loop if the relock does not come: 3000 ticks are well over a minute, far past the
    // 30 seconds still to run, and the expectations below then fail.
    int guard = 0;
    while (SolutionMain::premium_mode && guard++ < 3000) host->tick();
    const platform::LocalDateTime at = host->clock().localNow();
    EXPECT_EQ(at.day, 11);
    // Compared as seconds of the day: the relock must fall from 79230 (22:00:30) up to but not
    // including 79235, which leaves the check timer five seconds to notice. The day is compared
    // separately, because these numbers repeat daily.
    EXPECT_EQ(at.hour * 3600 + at.minute * 60 + at.second >= 22 * 3600 + 30, true) << at.minute << ":" << at.second;
    EXPECT_LT(at.hour * 3600 + at.minute * 60 + at.second, 22 * 3600 + 35);
    EXPECT_FALSE(unlocked());
    EXPECT_FALSE(rewards().timerObj->running());
}

TEST_F(RewardTest, AClockMovedTwoDaysAheadRelocksAtTheNextCheckAndTheBannerComesBack) {
    ads.answers = {AdNotice::RewardReceived};
    start(kAndroid);
    reward();
    ASSERT_TRUE(unlocked());
    EXPECT_DOUBLE_EQ(y("help_btn"), 22.3 - 64);
    // Time for several checks inside the window, none of which may relock.
    host->advanceMs(20000);
    EXPECT_TRUE(unlocked());
    tap("reward_video_btn");
    ASSERT_EQ(frame("reward_info_pop_mc"), 2);  // the time left is on screen at the relock
    // The wall clock jumps past the window in one step; the five seconds after it give the check
    // timer time to run and see it.
    host->clock().setEpochMs(host->clock().epochMs() + 2 * kDay);
    host->advanceMs(5000);
    EXPECT_FALSE(unlocked());
    EXPECT_TRUE(el("reward_info_pop_mc")->visible());
    EXPECT_EQ(frame("reward_info_pop_mc"), 1);  // it turns into the offer
    // One banner from the start and one from the relock.
    EXPECT_EQ(count("showBanner"), 2);
    EXPECT_DOUBLE_EQ(y("help_btn"), 22.3);  // the banner's room again
}

// Row 3 is free and row 9 needs the reward, so the same relock must leave the first alone and
// replace the second.
TEST_F(RewardTest, AtRelockAFreeTrackPlaysOnAndALockedOneGivesWayToAFreeOne) {
    for (int row : {3, 9}) {
        SCOPED_TRACE(row);
        freshStores();
        start(kDesktop);
        reward();
        tap("ground_mc/list_set_mc/list_" + std::to_string(row));
        host->runTicks(10);
        ASSERT_EQ(track(), row);
        // Taken after the chosen track has loaded, so that any further load belongs to the relock.
        const int before = loads();
        host->clock().setEpochMs(host->clock().epochMs() + 2 * kDay);
        host->advanceMs(5000);
        host->runTicks(10);
        EXPECT_FALSE(unlocked());
        EXPECT_EQ(player().totalMusicLen, 6);
        if (row == 3) {
            EXPECT_EQ(track(), 3);
            EXPECT_EQ(loads(), before);  // no break in the music
        } else {
            // Which free track takes over is not fixed, so only its range and the fact of a new
            // load are checked.
            EXPECT_LE(track(), 6);
            EXPECT_GT(loads(), before);
        }
        // Frame 2 marks the playing row, so the mark has to follow the track that took over.
        EXPECT_EQ(frame("ground_mc/list_set_mc/list_" + std::to_string(track())), 2);
        EXPECT_NE(host->sound().music(), nullptr);
    }
}

TEST_F(RewardTest, ALockedRowChosenEarlierBecomesTheTrackWhenARewardCompletes) {
    start(kDesktop);
    // A press on a locked row opens the offer and also remembers the row. Closing the offer does
    // not forget it, so a later reward still leads to track 9.
    tap("ground_mc/list_set_mc/list_9");
    EXPECT_EQ(frame("reward_info_pop_mc"), 5);  // the desktop's offer
    tap("reward_info_pop_mc/pop_mc/close_btn");
    reward();  // later, through the reward button
    host->runTicks(10);
    EXPECT_EQ(track(), 9);
    EXPECT_EQ(frame("ground_mc/list_set_mc/list_9"), 2);
    // Zero means that no row is waiting; left at 9, the next reward would switch tracks again.
    EXPECT_EQ(rewards().clickMusicNumOfReward, 0);
}

TEST_F(RewardTest, InShuffleARewardKeepsThePlayingTrackFirst) {
    start(kDesktop);
    // Two presses lead from the usual start's all_roop to random.
    tap("roop_mc");
    tap("roop_mc");
    ASSERT_EQ(player().roopMode, "random");
    const int playing = track();
    // nowTracNum is a position in the play list. If it equalled the track's number, mixing up the
    // two would go unnoticed: with track 4 at position 1, a list rebuilt around the position would
    // begin with track 1.
    ASSERT_NE(playing, player().nowTracNum);  // a position that is not the track's number
    reward();
    EXPECT_EQ(player().playListAry.front(), playing);
    EXPECT_EQ(track(), playing);
    // The set drops duplicates, so 12 means that every track has its place in the new list.
    EXPECT_EQ(std::set<int>(player().playListAry.begin(), player().playListAry.end()).size(), 12u);
}

TEST_F(RewardTest, AtRelockInShuffleTheListIsShuffledAgainFromThePlayingTrack) {
    start(kDesktop);
    reward();
    // A free track, so the relock has no reason to replace it and it can head the new list.
    tap("ground_mc/list_set_mc/list_3");
    host->runTicks(10);
    tap("roop_mc");
    tap("roop_mc");
    ASSERT_EQ(player().roopMode, "random");
    ASSERT_EQ(track(), 3);
    host->clock().setEpochMs(host->clock().epochMs() + 2 * kDay);
    host->advanceMs(5000);
    ASSERT_FALSE(unlocked());
    EXPECT_EQ(player().roopMode, "random");
    EXPECT_EQ(frame("roop_mc"), 3) << "the button still shows shuffle";
    EXPECT_EQ(track(), 3) << "the playing track plays on";
    const std::vector<int>& order = player().playListAry;
    EXPECT_EQ(order.front(), 3);
    // Tracks 7 to 12 must be gone from the list, and each free one still be there.
    EXPECT_EQ(std::set<int>(order.begin(), order.end()), (std::set<int>{1, 2, 3, 4, 5, 6}));
    // This order would be the plain list with the playing track merely moved to the front.
    EXPECT_NE(order, (std::vector<int>{3, 1, 2, 4, 5, 6})) << "shuffled, not in order";
    EXPECT_NE(order, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(RewardTest, AStoredStartFarOffLeavesNoMinutes) {
    // A start in the far future has to count as no reward, just like one long past: taken as time
    // elapsed it is negative, and a test for "less than 24 hours" alone would keep the tracks
    // open. The last year is the largest 32-bit int, for the date arithmetic.
    for (platform::IntList date : {platform::IntList{9999, 12, 31, 23, 59, 59}, platform::IntList{1, 1, 1, 0, 0, 0},
                                   platform::IntList{2147483647, 12, 31, 23, 59, 59}}) {
        SCOPED_TRACE(date[0]);
        // Written before the start, which reads the date to decide whether a reward is still
        // running.
        stores().open(SolutionMain::cookieName).write(rewardStartDate, date);
        start(kDesktop);
        EXPECT_FALSE(unlocked());
        // The time left stops at zero and does not go negative for a window long over.
        EXPECT_EQ(rewards().remainingMinutes(), 0);
    }
}

TEST_F(RewardTest, AStoredStartThatIsNotSixNumbersIsNoReward) {
    // Read from a clock at the same epochMs that the app starts with, so "an hour ago" is the same
    // for both. Taking 1 from the hour needs an epochMs outside the first hour of a day.
    const platform::LocalDateTime now = platform::VirtualClock(epochMs).localNow();
    struct Case { const char* what; platform::StoreValue value; bool unlocks; };
    // The first case is the control: it unlocks by the same path, so the others stay locked
    // because of their length or type. Each write replaces the value of the case before.
    const Case cases[] = {
        {"an hour ago", platform::IntList{now.year, now.month, now.day, now.hour - 1, now.minute, now.second}, true},
        {"empty", platform::IntList{}, false},
        {"short", platform::IntList{now.year, now.month, now.day}, false},
        {"seven numbers", platform::IntList{now.year, now.month, now.day, now.hour, 0, 0, 0}, false},
        {"text", std::string("2026-12-10 22:00"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stores().open(SolutionMain::cookieName).write(rewardStartDate, c.value);
        start(kDesktop);
        EXPECT_EQ(unlocked(), c.unlocks);
        EXPECT_EQ(rewards().timerObj->running(), c.unlocks);
    }
}

TEST_F(RewardTest, TheTimeLeftCountsDownAndTheCheckTimerIsNeverDoubled) {
    start(kDesktop);
    reward();
    tap("reward_video_btn");
    EXPECT_EQ(frame("reward_info_pop_mc"), 2);
    EXPECT_EQ(text("reward_info_pop_mc/pop_mc/reward_ing_txt"), "24 h 0 min left");
    // After 61 seconds 23:58:59 remain, shown rounded up as 23 h 59 min. The open popup is brought
    // up to date without another press.
    host->advanceMs(61000);
    EXPECT_EQ(text("reward_info_pop_mc/pop_mc/reward_ing_txt"), "23 h 59 min left");
    EXPECT_TRUE(el("reward_info_pop_mc")->visible());
    // Asking for the check while it already runs must reuse the running timer; a second one would
    // show in the host's count of active timers.
    const int timers = host->timers().activeCount();
    rewards().FcheckRewardTimeEvent();
    EXPECT_EQ(host->timers().activeCount(), timers);
}

TEST_F(RewardTest, ATabletBannerFailureDropsTheBannerRoomButNotTheLock) {
    start(kIPad);
    int fails = 0;
    // The app passes a failed banner on as the holder's BannerFail event, so counting that event
    // shows how many of the two notices were followed.
    holder().addListener("BannerFail", scene::ListenerKey::of(this, 1ul), [&](scene::Event&) { ++fails; });
    deliver(AdNotice::BannerFailed);
    deliver(AdNotice::BannerFailed);  // followed once
    EXPECT_EQ(fails, 1);
    // Here premium_mode stands for the banner being gone, not for open tracks; the six locks below
    // must remain.
    EXPECT_TRUE(SolutionMain::premium_mode);
    EXPECT_EQ(count("hideBanner"), 1);
    EXPECT_DOUBLE_EQ(y("help_btn"), 92.3 - 64);
    EXPECT_EQ(player().lockCount(), 6);
    tap("reward_video_btn");
    // The reward button too must go by the reward itself and not by premium_mode, or it would show
    // time left for a reward not given.
    EXPECT_EQ(frame("reward_info_pop_mc"), 1);  // still the offer, not the time left
}

}  // namespace
