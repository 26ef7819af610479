// The sleep timer on the shipped scene, with real drags of the moon on the headless
// backend: minutes from the drag, the countdown on the virtual clock, the end of the
// night, presentation mode and the wind-down.
#include <gtest/gtest.h>

#include <cmath>

#include "SolutionMain.h"
#include "fixture_scene.h"
#include "platform/main_queue.h"
#include "platform/scene_loader.h"
#include "platform/headless/host.h"
#include "quorvel/container/content/adContent.h"
#include "quorvel/container/content/brightnessControl.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/moonTimer.h"
#include "quorvel/container/content/natureVol.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/stageUiControl.h"
#include "quorvel/container/content/storeKeys.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/stage.h"
#include "scene/text_field.h"

namespace {

using namespace quorvel::container::content;
using platform::headless::Host;

// Records what the app had done when it asked to exit, then passes the request on.
struct ExitWitness : platform::AppControl {
    platform::AppControl* host = nullptr;
    std::function<void()> seen;
    int exits = 0;
    void exit() override {
        ++exits;
        if (seen) seen();
        host->exit();
    }
};

struct MoonTimerTest : ::testing::Test {
    platform::MemoryStoreProvider stores;
    std::unique_ptr<Host> host;

    ~MoonTimerTest() override {
        SolutionMain::Fshutdown();
        host.reset();
        moonTimer::windDownGiven = -1;
    }
    void start(DeviceFacts facts = {"Linux", 1080, 1920, "en"}, std::function<void()> before = {}) {
        SolutionMain::Fshutdown();
        host.reset();
        host = std::make_unique<Host>(platform::headless::HostOptions{LULLORA_TEST_PACKAGE, 48, 85, 1, &stores});
        SolutionMain::FsetSettings("rerede");
        if (before) before();
        SolutionMain::FsolutionMain(facts, host->stage());
        host->runTicks(2);
    }
    mainContent& holder() { return *SolutionMain::stageContentObj->mainContentObj; }
    moonTimer& timer() { return *holder().moonTimerObj; }
    playMusicEffectSnd& player() { return *holder().playMusicEffectSndObj; }
    scene::Element* el(const std::string& path) { return holder().content->find(path); }
    scene::Element& moon() { return *el("moon_mc"); }
    std::string text(const std::string& path) {
        auto* e = el(path);
        return e && e->asText() ? e->asText()->text() : "<none>";
    }
    std::string readout() { return text("timer_mc/min_txt"); }
    // The notice the strip shows now ("" when none).
    std::string notice() {
        auto* n = el("touch_notice_mc/notice_mc");
        return n ? n->asClip()->currentFrameLabel() : "";
    }
    void clearNotice() { el("touch_notice_mc")->asClip()->gotoAndStop(1); }

    // A point on the moon's face that a press reaches.
    // A stage point where a press reaches the element at `path`.
    scene::Point pointOn(const std::string& path) {
        scene::Element* e = el(path);
        scene::Rect b = e->bounds();
        for (int i = 1; i < 16; ++i)
            for (int j = 1; j < 16; ++j) {
                scene::Point p{b.x + b.w * i / 16, b.y + b.h * j / 16};
                scene::Element* t = host->stage().hitTarget(p);
                if (t && e->contains(t)) return p;
            }
        ADD_FAILURE() << "nothing of " << path << " can be pressed";
        return {};
    }
    scene::Point onMoon() {
        scene::Rect b = moon().bounds();
        for (double fy : {0.5, 0.4, 0.6, 0.3, 0.7})
            for (double fx : {0.6, 0.5, 0.7, 0.4, 0.8}) {
                scene::Point p{b.x + b.w * fx, b.y + b.h * fy};
                scene::Element* t = host->stage().hitTarget(p);
                if (t && moon().contains(t)) return p;
            }
        ADD_FAILURE() << "no point of the moon takes a press";
        return {b.x + b.w / 2, b.y + b.h / 2};
    }
    // Press on the moon, move by dx in a few steps, release there.
    void drag(double dx, double dy = 0) {
        scene::Point p = onMoon();
        host->press(p.x, p.y);
        host->tick();
        for (int i = 1; i <= 4; ++i) {
            host->move(p.x + dx * i / 4, p.y + dy * i / 4);
            host->tick();
        }
        host->release(p.x + dx, p.y + dy);
    }
    void tapMoon() {
        scene::Point p = onMoon();
        host->press(p.x, p.y);
        host->release(p.x, p.y);
    }
    // A point of the sky that a press reaches (inside bg_mc).
    scene::Point onSky() {
        scene::Element* bg = el("bg_mc");
        for (double y = 700; y > 150; y -= 17)
            for (double x = 30; x < 450; x += 23) {
                scene::Element* t = host->stage().hitTarget({x, y});
                if (t && bg->contains(t)) return {x, y};
            }
        ADD_FAILURE() << "no point of the sky takes a press";
        return {};
    }
    // Presses on the sky, `gap` ticks apart.
    void skyBurst(int presses, int gap) {
        scene::Point p = onSky();
        for (int i = 0; i < presses; ++i) {
            if (i > 0) host->runTicks(gap);
            host->press(p.x, p.y);
            host->release(p.x, p.y);
        }
    }
    void enterPresentation() {
        skyBurst(4, 3);
        ASSERT_TRUE(SolutionMain::ytube_mode);
    }
    void advanceSeconds(int s) { host->advanceMs(s * 1000.0); }
    // A frame past a whole second, so a tick due at that second has surely run.
    void justPast(int s) { host->advanceMs(s * 1000.0 + Host::kTickMs); }
};

TEST_F(MoonTimerTest, DragDistanceGivesMinutes) {
    struct Case {
        double dx;
        int minutes;
        const char* notice;
        const char* note;
    };
    const Case cases[] = {
        {-2, 0, "timer_off", "less than 3 px: 0 minutes"},
        {-3, 1, "timer_start", "3 px a minute"},
        {-135, 45, "timer_start", "the evening's 45 minutes"},
        {-1000, 60, "timer_start", "the leftmost point"},
        {+40, 0, "", "pushed right, the moon stays at rest: a tap, the hint plays"},
    };
    for (const auto& c : cases) {
        start();
        const int rest = timer().timeLen;
        EXPECT_EQ(rest, 350);
        clearNotice();
        drag(c.dx);
        EXPECT_EQ(timer().minTimeMin, c.minutes) << c.note;
        if (c.minutes == 0) {
            EXPECT_EQ(moon().x(), rest) << c.note;  // snapped back
            EXPECT_EQ(notice(), c.notice) << c.note;
            EXPECT_FALSE(el("timer_mc")->visible()) << c.note;
            EXPECT_FALSE(timer().counting()) << c.note;
        } else {
            EXPECT_EQ(notice(), c.notice) << c.note;
            EXPECT_EQ(readout(), std::to_string(c.minutes)) << c.note;
            EXPECT_TRUE(el("timer_mc")->visible()) << c.note;
            EXPECT_TRUE(timer().counting()) << c.note;
            EXPECT_NE(text("touch_notice_mc/notice_mc/notice_mc_/timer_txt").find(std::to_string(c.minutes)),
                      std::string::npos)
                << c.note;
        }
        EXPECT_EQ(host->stage().dragging(), nullptr) << c.note;
    }
}

TEST_F(MoonTimerTest, TheLeftmostPointPerSituation) {
    struct Case {
        const char* name;
        DeviceFacts facts;
        bool presentation;
        int minutes, range;
    };
    const Case cases[] = {
        {"phone", {"Android 14", 1080, 1920, "en"}, false, 60, 180},
        {"desktop", {"Linux", 1080, 1920, "en"}, false, 60, 180},
        {"iPad", {"iPad OS 17", 1536, 2048, "en"}, false, 60, 300},
        {"presentation", {"Linux", 1080, 1920, "en"}, true, 180, 360},
        {"presentation on iPad", {"iPad OS 17", 1536, 2048, "en"}, true, 180, 360},
    };
    for (const auto& c : cases) {
        start(c.facts);
        if (c.presentation) enterPresentation();
        const int rest = timer().timeLen;
        drag(-2000);
        EXPECT_EQ(timer().minTimeMin, c.minutes) << c.name;
        EXPECT_EQ(readout(), std::to_string(c.minutes)) << c.name;
        EXPECT_DOUBLE_EQ(moon().x(), rest - c.range) << c.name;
    }
}

TEST_F(MoonTimerTest, AOneMinuteTimerReadsOneThenZeroAndEndsAfterSixtySeconds) {
    start();
    drag(-3);
    ASSERT_EQ(timer().minTimeMin, 1);
    const double startX = moon().x();
    for (int s = 1; s < 60; ++s) {
        advanceSeconds(1);
        ASSERT_EQ(readout(), "1") << "second " << s;
        ASSERT_FALSE(host->app().exitRequested()) << "second " << s;
    }
    EXPECT_NEAR(moon().x(), startX + 59 * 0.05, 1e-9);  // walking back 0.05 px a second
    host->advanceMs(900);
    EXPECT_EQ(readout(), "1");
    EXPECT_FALSE(host->app().exitRequested());
    host->advanceMs(100 + Host::kTickMs);
    EXPECT_EQ(timer().minNum, 60);
    EXPECT_EQ(readout(), "0");
    EXPECT_FALSE(el("timer_mc")->visible());
    EXPECT_EQ(moon().x(), 350);
    EXPECT_TRUE(host->app().exitRequested());
}

TEST_F(MoonTimerTest, TheEndSwitchesTheEffectsOffThenTimerOffThenExitsThenTheMusicStops) {
    start();
    // The evening's fire, footsteps and river.
    for (const char* e : {"ground_mc/fire_mc", "ground_mc/footPrint_mc", "ground_mc/river_mc/river_btn"}) {
        scene::Point p = pointOn(e);
        host->press(p.x, p.y);
        host->release(p.x, p.y);
    }
    host->runTicks(3);
    ASSERT_EQ(host->sound().playingCount(), 4);  // the music and three loops
    ExitWitness witness;
    witness.host = &host->app();
    platform::setApp(&witness);
    std::string noticeAtExit;
    size_t logAtExit = 0;
    bool musicAtExit = false;
    int loopsAtExit = -1;
    witness.seen = [&] {
        noticeAtExit = notice();
        logAtExit = host->sound().log.size();
        musicAtExit = host->sound().music() != nullptr;
        loopsAtExit = host->sound().playingCount() - (musicAtExit ? 1 : 0);
    };
    drag(-3);
    const size_t logAtStart = host->sound().log.size();
    justPast(60);
    platform::setApp(&host->app());
    EXPECT_EQ(witness.exits, 1);
    EXPECT_EQ(loopsAtExit, 0);
    EXPECT_EQ(noticeAtExit, "timer_off");  // the effects raised no notice of their own after it
    EXPECT_TRUE(musicAtExit);  // the music stops after the exit request
    EXPECT_EQ(host->sound().music(), nullptr);
    EXPECT_EQ(notice(), "music_stop");
    for (const char* e : {"ground_mc/fire_mc", "ground_mc/footPrint_mc", "ground_mc/river_mc"})
        EXPECT_EQ(el(e)->asClip()->currentFrame(), 1) << e;
    // In the log: the ramp to silence, the three loops in the theme's order, then (after
    // the exit request) the music.
    std::vector<std::string> seen;
    auto& log = host->sound().log;
    for (size_t i = logAtStart; i < log.size(); ++i) {
        const std::string& l = log[i];
        if (l.rfind("fadeOutAll", 0) == 0 || l.rfind("stop ", 0) == 0)
            seen.push_back((i >= logAtExit ? "after exit: " : "") + l);
    }
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], "fadeOutAll 250");
    EXPECT_EQ(seen[1], "stop fire.mp3");
    EXPECT_EQ(seen[2], "stop footPrint.mp3");
    EXPECT_EQ(seen[3], "stop river.mp3");
    EXPECT_EQ(seen[4].rfind("after exit: stop ", 0), 0u) << seen[4];
}

TEST_F(MoonTimerTest, APressDuringACountdownCancelsIt) {
    start();
    drag(-30);
    justPast(5);
    ASSERT_EQ(timer().minNum, 5);
    scene::Point p = onMoon();
    host->press(p.x, p.y);
    advanceSeconds(3);  // held: the countdown does not tick
    EXPECT_FALSE(timer().counting());
    EXPECT_EQ(timer().minNum, 5);
    clearNotice();
    host->move(p.x + 100, p.y);
    host->release(p.x + 100, p.y);  // back to rest
    EXPECT_EQ(notice(), "timer_off");
    EXPECT_EQ(moon().x(), 350);
    advanceSeconds(20 * 60);
    EXPECT_FALSE(host->app().exitRequested());
}

TEST_F(MoonTimerTest, ATapDuringACountdownGoesOnWithTheMinutesTheReadOutShows) {
    // `dx` sets the countdown, `after` seconds later a tap; the read-out counts the minute
    // under way, and that many minutes are left after the tap, in the last minute too.
    struct Case { double dx; int after; const char* shown; int left; };
    const Case cases[] = {{-30, 390, "4", 4}, {-3, 50, "1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        start();
        drag(c.dx);
        justPast(c.after);
        EXPECT_EQ(readout(), c.shown);
        clearNotice();
        tapMoon();
        EXPECT_EQ(timer().minTimeMin, c.left);
        EXPECT_EQ(readout(), c.shown);
        EXPECT_EQ(notice(), "timer_start");
        EXPECT_NE(text("touch_notice_mc/notice_mc/notice_mc_/timer_txt").find("( " + std::to_string(c.left) + " "),
                  std::string::npos);
        EXPECT_TRUE(timer().counting());
        // The moon stands at the place of those minutes and walks to its rest as they end.
        EXPECT_DOUBLE_EQ(moon().x(), 350 - 3 * c.left);
        advanceSeconds(c.left * 60 - 1);
        EXPECT_FALSE(host->app().exitRequested());
        EXPECT_LE(moon().x(), 350);
        justPast(1);
        EXPECT_TRUE(host->app().exitRequested());
    }
}

TEST_F(MoonTimerTest, ATapAtAFractionalRestPlaysTheHintAndKeepsTheRest) {
    start();
    moon().setX(484.15);  // where a tablet layout can put it, before the timer's set-up
    timer().FmoonTimer(&moon());
    ASSERT_EQ(timer().timeLen, 484);
    for (int i = 0; i < 2; ++i) {
        clearNotice();
        tapMoon();
        EXPECT_EQ(notice(), "") << "tap " << i;
        EXPECT_DOUBLE_EQ(moon().x(), 484.15) << "tap " << i;
        EXPECT_EQ(timer().timeLen, 484);
        EXPECT_FALSE(el("timer_mc")->visible());
        EXPECT_GE(el("moon_mc/moon_tip_mc")->asClip()->currentFrame(), 2) << "the hint plays";
        EXPECT_FALSE(timer().counting());
        host->runTicks(60);
    }
}

TEST_F(MoonTimerTest, AReleaseOutsideTheMoonEndsTheDrag) {
    start();
    drag(-1000, 300);  // the pointer leaves the moon far below it
    EXPECT_EQ(host->stage().dragging(), nullptr);
    EXPECT_EQ(timer().minTimeMin, 60);
    EXPECT_TRUE(timer().counting());
    // Later moves no longer drag the moon.
    const double x = moon().x();
    host->move(300, 200);
    EXPECT_EQ(moon().x(), x);
}

TEST_F(MoonTimerTest, AStartWhileCountingReplacesTheCountdown) {
    start();
    const int timers = host->timers().activeCount();
    drag(-3);
    timer().FtimerEventStart();  // a second start of the same minute
    EXPECT_EQ(host->timers().activeCount(), timers + 1);
    ExitWitness witness;
    witness.host = &host->app();
    platform::setApp(&witness);
    host->advanceMs(61 * 1000.0);
    platform::setApp(&host->app());
    EXPECT_EQ(witness.exits, 1);
}

TEST_F(MoonTimerTest, TheCountdownResumesWhereItStoodAfterTheDeviceSlept) {
    start();
    drag(-30);
    advanceSeconds(60);
    ASSERT_EQ(timer().minNum, 60);
    host->clock().advance(3 * 3600 * 1000.0);  // a night asleep with the lid shut
    host->tick();
    EXPECT_FALSE(host->app().exitRequested());
    EXPECT_EQ(timer().minNum, 61);  // the gap is not replayed
    EXPECT_EQ(readout(), "9");
    advanceSeconds(9 * 60 - 2);
    EXPECT_FALSE(host->app().exitRequested());
    justPast(2);
    EXPECT_TRUE(host->app().exitRequested());
}

// --- presentation mode

TEST_F(MoonTimerTest, FourQuickSkyPressesEnterPresentationMode) {
    start();
    skyBurst(4, 3);
    EXPECT_TRUE(SolutionMain::ytube_mode);
    for (const char* c : {"help_btn", "vol_con_btn", "reward_video_btn", "roop_mc", "snow_star_con_btn"})
        EXPECT_FALSE(el(c)->visible()) << c;
    EXPECT_EQ(text("title_mc/title_mc_/title_txt"), "Lullora Rerede");
    EXPECT_EQ(text("title_mc/title_mc2_/title_txt"), "Lullora Rerede");
    EXPECT_EQ(el("title_mc/title_mc_/title_txt")->y(), -130);
    EXPECT_EQ(text("title_mc/title_mc_/time_txt"), "");
    EXPECT_EQ(timer().timerDis, 360);
    EXPECT_EQ(timer().totalMin, 180);
    EXPECT_EQ(timer().totalMinRate, 2);
    EXPECT_NEAR(timer().plus_x, -72 + 360 / 5.2, 1e-9);
    // The next track keeps the app's title and writes no running time.
    player().FnextMusic("test");
    host->runTicks(45);
    EXPECT_EQ(text("title_mc/title_mc_/title_txt"), "Lullora Rerede");
    EXPECT_EQ(text("title_mc/title_mc_/time_txt"), "");
}

TEST_F(MoonTimerTest, AFiveTickGapRestartsTheCount) {
    start();
    skyBurst(3, 3);
    host->runTicks(5);
    skyBurst(1, 0);  // counts as the first of a new burst
    EXPECT_FALSE(SolutionMain::ytube_mode);
    EXPECT_EQ(holder().bgDownNum, 1);
    skyBurst(3, 3);  // the rest of the new burst
    EXPECT_TRUE(SolutionMain::ytube_mode);
}

TEST_F(MoonTimerTest, ThreePressesThenALapseBringTheControlsBack) {
    start();
    const bool rewardShown = el("reward_video_btn")->visible();
    skyBurst(3, 3);
    EXPECT_FALSE(el("help_btn")->visible());
    EXPECT_FALSE(el("snow_star_con_btn")->visible());
    EXPECT_EQ(text("title_mc/title_mc_/title_txt").find("Lullora"), std::string::npos);  // title unchanged
    EXPECT_EQ(timer().timerDis, 180);
    host->runTicks(6);
    for (const char* c : {"help_btn", "vol_con_btn", "roop_mc", "snow_star_con_btn"}) EXPECT_TRUE(el(c)->visible()) << c;
    EXPECT_EQ(el("reward_video_btn")->visible(), rewardShown);
    EXPECT_FALSE(SolutionMain::ytube_mode);
    // Once the mode is entered, a lapsing burst leaves the controls hidden.
    enterPresentation();
    skyBurst(3, 3);
    host->runTicks(6);
    EXPECT_FALSE(el("help_btn")->visible());
}

TEST_F(MoonTimerTest, APopupClosingInPresentationModeDoesNotBringTheControlsBack) {
    struct Case {
        const char* name;
        const char* popup;
        const char* closeButton;
    };
    const Case cases[] = {
        {"effect volumes", "vol_con_set_mc", "vol_con_set_mc/vol_close_btn"},
        {"help booklet", "help_pop_mc", "help_pop_mc/help_close_btn"},
        {"reward offer", "reward_info_pop_mc", "reward_info_pop_mc/pop_mc/close_btn"},
    };
    for (const auto& c : cases) {
        start();
        host->runTicks(30);  // the volume controls come with the first track
        enterPresentation();
        // The buttons are hidden now; each popup opens the way its button would open it.
        if (std::string(c.popup) == "vol_con_set_mc") {
            ASSERT_TRUE(holder().natureVolObj);
            holder().natureVolObj->FvolConPop();
        } else if (std::string(c.popup) == "help_pop_mc") {
            holder().mainTotalEventObj->FhelpPop();
        } else {
            ASSERT_TRUE(holder().adContentObj);
            holder().adContentObj->FrewardAskPop();
        }
        host->tick();
        ASSERT_TRUE(el(c.popup)->visible()) << c.name;
        scene::Point close = pointOn(c.closeButton);
        host->press(close.x, close.y);
        host->release(close.x, close.y);
        ASSERT_FALSE(el(c.popup)->visible()) << c.name;
        host->tick();
        for (const char* b : {"vol_con_btn", "reward_video_btn", "snow_star_con_btn", "help_btn", "roop_mc"})
            EXPECT_FALSE(el(b)->visible()) << c.name << ": " << b;
        // The controls the popup hid and showed that are not the mode's come back.
        EXPECT_TRUE(el("ground_mc/ground_mc/tree_mc")->visible()) << c.name;
    }
}

TEST_F(MoonTimerTest, EnteringMidDragKeepsTheRest) {
    start();
    scene::Point p = onMoon();
    host->press(p.x, p.y);
    host->move(p.x - 40, p.y);
    host->tick();
    ASSERT_LT(moon().x(), 340);
    // A second finger taps the sky four times. This host has one pointer (a press would
    // take the moon along), so the presses go straight to the sky.
    scene::Element* sky = el("bg_mc");
    for (int i = 0; i < 4; ++i) {
        scene::Event e;
        e.type = scene::ev::press;
        e.target = sky;
        sky->dispatch(e);
        host->runTicks(2);
    }
    ASSERT_TRUE(SolutionMain::ytube_mode);
    EXPECT_EQ(timer().timeLen, 350);  // the dragged moon is not the rest
    EXPECT_EQ(timer().moonLimitX, 350 - 360);
    host->move(p.x - 60, p.y);
    host->release(p.x - 60, p.y);
    EXPECT_EQ(timer().minTimeMin, 30);  // 60 px at 2 px a minute
    EXPECT_TRUE(timer().counting());
}

TEST_F(MoonTimerTest, EnteringDuringA45MinuteCountdownKeepsItsEndAndTheRest) {
    start();
    drag(-135);
    ASSERT_EQ(timer().minTimeMin, 45);
    advanceSeconds(10 * 60);
    enterPresentation();
    EXPECT_EQ(timer().timeLen, 350);  // the walking moon is not the rest
    EXPECT_TRUE(timer().counting());
    EXPECT_NEAR(timer().timerSpeed, 360.0 / (180 * 60), 1e-12);
    const double plus = timer().plus_x;
    enterPresentation();  // a second burst only hides and retitles
    EXPECT_EQ(timer().timeLen, 350);
    EXPECT_EQ(timer().timerDis, 360);
    EXPECT_DOUBLE_EQ(timer().plus_x, plus);
    advanceSeconds(35 * 60 - 1);
    EXPECT_FALSE(host->app().exitRequested());
    justPast(1);
    EXPECT_TRUE(host->app().exitRequested());
    EXPECT_EQ(moon().x(), 350);
}

TEST_F(MoonTimerTest, PresentationModeEnteredAtRestTakesTheRestOnce) {
    start();
    enterPresentation();
    EXPECT_EQ(timer().timeLen, 350);
    EXPECT_EQ(timer().moonLimitX, 350 - 360);
    drag(-20);  // 10 minutes at 2 px a minute
    EXPECT_EQ(timer().minTimeMin, 10);
}

// --- wind-down

struct WindDownTest : MoonTimerTest {
    double master() { return host->sound().masterGain(); }
    double picture() { return host->app().brightness(); }
};

TEST_F(WindDownTest, OffByDefaultTheSoundsStayWholeToTheEnd) {
    start();
    EXPECT_EQ(timer().windDownMin, 0);
    drag(-6);
    double lowest = 1;
    for (int s = 0; s < 119; ++s) {
        advanceSeconds(1);
        lowest = std::min(lowest, master());
    }
    EXPECT_EQ(lowest, 1);
}

TEST_F(WindDownTest, TheLastMinutesFadeInEqualDecibelStepsToSilence) {
    moonTimer::windDownGiven = 3;
    start();
    EXPECT_EQ(timer().windDownMin, 3);
    EXPECT_EQ(platform::readAs<double>(stores.open(SolutionMain::cookieName), storeKeys::windDownMin), 3.0);
    drag(-15);  // 5 minutes
    advanceSeconds(2 * 60);
    EXPECT_EQ(master(), 1);
    // From 3 minutes left to the end: 20 dB less each minute, followed tick by tick.
    double prevDb = 0, largestStep = 0;
    for (int t = 1; t <= 3 * 60 * 30 - 30; ++t) {
        host->tick();
        const double db = 20 * std::log10(master());
        EXPECT_LE(db, prevDb + 1e-9);
        largestStep = std::max(largestStep, prevDb - db);
        prevDb = db;
        if (t % 1800 == 0) {
            EXPECT_NEAR(db, -20.0 * (t / 1800), 0.1) << "after " << t / 1800 << " minutes of fade";
        }
    }
    EXPECT_LT(largestStep, 0.05);  // no audible step: hundredths of a dB per frame
    justPast(1);
    EXPECT_TRUE(host->app().exitRequested());
    EXPECT_EQ(master(), 0);
}

TEST_F(WindDownTest, ACancelMidFadeRestoresTheUsersVolumes) {
    moonTimer::windDownGiven = 2;
    start();
    drag(-9);  // 3 minutes
    advanceSeconds(2 * 60);
    const double musicVol = player().sh->volume();
    EXPECT_NEAR(20 * std::log10(master()), -30, 0.5);  // halfway through the fade
    EXPECT_NEAR(picture(), 0.5, 1.0 / brightnessControl::kFadeSteps);
    EXPECT_EQ(player().sh->volume(), musicVol);  // the fade is over the mix, not the user's volume
    scene::Point p = onMoon();
    host->press(p.x, p.y);
    EXPECT_EQ(master(), 1);
    EXPECT_EQ(picture(), 1);
    const std::string shown = readout();
    host->release(p.x, p.y);  // a tap: the countdown goes on with the minutes shown
    EXPECT_TRUE(timer().counting());
    host->tick();
    EXPECT_EQ(std::to_string(timer().minTimeMin), shown);
    EXPECT_GT(master(), 0.99);  // a countdown no longer than the fade fades over its whole length, from the top
}

TEST_F(WindDownTest, ThePictureDimsInStepsWithTheSoundFromItsLevelToOffAtTheEnd) {
    moonTimer::windDownGiven = 1;
    brightnessControl::brightnessGiven = 50;
    start();
    brightnessControl::brightnessGiven = -1;
    drag(-6);  // 2 minutes
    advanceSeconds(60);
    EXPECT_EQ(picture(), 0.5);
    // The last minute: both fall together, the picture in a few steps, never back up.
    std::vector<double> steps{picture()};
    for (int t = 1; t < 60 * 30; ++t) {
        host->tick();
        const double now = picture();
        ASSERT_LE(now, steps.back()) << "tick " << t;
        if (now < steps.back()) steps.push_back(now);
        if (t % 300 == 0) {
            // The sound's share of its fade and the picture's, a fifth of the way at a time.
            const double soundShare = 1 + 20 * std::log10(master()) / moonTimer::kWindDownFloorDb;
            EXPECT_NEAR(now / 0.5, soundShare, 1.5 / brightnessControl::kFadeSteps) << "tick " << t;
        }
    }
    EXPECT_GE(steps.size(), 10u);
    EXPECT_GT(picture(), 0);  // lit to the last moment ...
    justPast(1);
    EXPECT_TRUE(host->app().exitRequested());
    EXPECT_EQ(picture(), 0);  // ... and off as the night ends
    EXPECT_EQ(holder().brightnessControlObj->level, 50);  // the user's level is kept for the next night
}

TEST_F(WindDownTest, AVolumeChangeDuringTheFadeIsKeptAsTheUsersNewVolume) {
    moonTimer::windDownGiven = 2;
    start();
    drag(-9);
    advanceSeconds(150);
    const double faded = master();
    ASSERT_LT(faded, 0.1);
    player().musicVol = 0.4;  // the tree top dragged
    player().FconVol(0.4);
    host->runTicks(3);
    EXPECT_EQ(player().sh->volume(), 0.4);
    EXPECT_LE(master(), faded);  // the fade goes on over the new volume
    scene::Point p = onMoon();
    host->press(p.x, p.y);
    host->move(p.x + 100, p.y);
    host->release(p.x + 100, p.y);  // cancelled at rest
    EXPECT_EQ(master(), 1);
    EXPECT_EQ(player().sh->volume(), 0.4);
}

TEST_F(WindDownTest, TheStoredSettingHoldsForLaterRunsAndZeroTurnsItOff) {
    moonTimer::windDownGiven = 20;
    start();
    moonTimer::windDownGiven = -1;
    start();
    EXPECT_EQ(timer().windDownMin, 20);
    moonTimer::windDownGiven = 0;
    start();
    EXPECT_EQ(timer().windDownMin, 0);
}

}  // namespace

// --- the other themes on a fixture scene: in "spring" the sun is the handle and the moon
// follows it; "ori" has two skies and its own effects

namespace sky {

scene::ArtPtr box(double w, double h, const std::string& id) {
    auto a = std::make_shared<scene::Art>();
    a->id = id;
    a->bounds = {0, 0, w, h};
    return a;
}

scene::SymbolDef clip(const std::string& name, int frames, scene::ArtPtr art = nullptr) {
    scene::SymbolDef d;
    d.name = name;
    d.frames = frames;
    d.art = std::move(art);
    d.autoplay = false;
    return d;
}

// The player's fixture scene with the theme's sky: "spring" day and night backgrounds, a
// sun handle with its hint and the moon; "ori" the sky and the sunset sky and the moon as
// the handle; both a read-out with its mask.
std::shared_ptr<scene::Library> scene(const std::string& theme) {
    auto lib = fixture::playerScene();
    lib->add(clip("bg", 1, box(480, 400, "bg")));
    lib->add(clip("tip", 45, box(10, 10, "tip")));
    scene::SymbolDef handle = clip("handle", 1, box(60, 60, "sun"));
    handle.placements = {fixture::at(1, "moon_tip_mc", "tip", 1, 1, -20, 20)};
    lib->add(handle);
    scene::SymbolDef readout = clip("readout", 1);
    scene::Placement min = fixture::at(1, "min_txt", "text", 1, 1);
    readout.placements = {min, fixture::at(2, "mask_mc", "plain", 1, 1, 300, 0)};
    lib->add(readout);
    scene::SymbolDef root = *lib->find("root");
    // The sky goes under everything; the player's own moon and read-out make way.
    std::erase_if(root.placements, [](const scene::Placement& p) { return p.name == "moon_mc" || p.name == "timer_mc"; });
    const bool spring = theme == "spring";
    root.placements.insert(root.placements.begin(),
                           {fixture::at(101, spring ? "bg_night" : "sunset_sky_mc", "bg", 1, 1, 0, 400),
                            fixture::at(102, spring ? "bg_sun" : "bg_mc", "bg", 1, 1, 0, 0)});
    root.placements.push_back(fixture::at(103, "timer_mc", "readout", 1, 1, 0, 20));
    root.placements.push_back(fixture::at(104, "moon_mc", "handle", 1, 1, spring ? 200 : 350, 60));
    if (spring) root.placements.push_back(fixture::at(105, "sun_mc", "handle", 1, 1, 350, 60));
    root.placements.push_back(fixture::at(106, "sunset_con_btn", "two", 1, 1, 140, 20));
    lib->add(root);
    return lib;
}

struct Loader : platform::SceneLoader {
    std::string theme;
    void load(const std::string&, std::function<void(platform::LoadedScene)> done) override {
        platform::mainQueue().post([done, theme = theme] {
            auto lib = scene(theme);
            platform::LoadedScene s;
            s.ok = true;
            s.library = lib;
            s.root = std::dynamic_pointer_cast<scene::Clip>(lib->instantiate("root"));
            done(s);
        });
    }
};

}  // namespace sky

struct SpringTest : MoonTimerTest {
    sky::Loader loader;
    void startSpring() { startTheme("spring"); }
    void startTheme(const std::string& theme) {
        SolutionMain::Fshutdown();
        host.reset();
        host = std::make_unique<Host>(platform::headless::HostOptions{LULLORA_TEST_PACKAGE, 48, 85, 1, &stores});
        loader.theme = theme;
        platform::setSceneLoader(&loader);
        SolutionMain::FsetSettings(theme);
        SolutionMain::FsolutionMain({"Linux", 1080, 1920, "en"}, host->stage());
        host->runTicks(2);
    }
    scene::Element& sun() { return *el("sun_mc"); }
    // Press at p, move by dx, release.
    void dragFrom(scene::Point p, double dx) {
        host->press(p.x, p.y);
        host->move(p.x + dx / 2, p.y);
        host->move(p.x + dx, p.y);
        host->release(p.x + dx, p.y);
    }
};

TEST_F(SpringTest, TheSunIsTheHandleAndTheMoonFollowsItByDay) {
    startSpring();
    EXPECT_EQ(timer().kMc, &sun());
    EXPECT_EQ(timer().timeLen, 350);
    dragFrom(pointOn("sun_mc"), -30);
    EXPECT_EQ(timer().minTimeMin, 10);
    EXPECT_DOUBLE_EQ(sun().x(), 320);
    EXPECT_DOUBLE_EQ(el("moon_mc")->x(), 320);  // sunsetStatus false: the moon follows
    EXPECT_DOUBLE_EQ(el("timer_mc/mask_mc")->x(), 320);
}

TEST_F(SpringTest, AtSunsetTheMoonStaysAndAPressOnItDragsTheSun) {
    startSpring();
    holder().mainTotalEventObj->sunsetStatus = true;
    el("moon_mc")->setVisible(true);  // the sun look hides the moon; it shows at night
    const double moonX = el("moon_mc")->x();
    dragFrom(pointOn("moon_mc"), -15);  // the press is on the moon; the sun is dragged
    EXPECT_EQ(timer().minTimeMin, 5);
    EXPECT_DOUBLE_EQ(sun().x(), 335);
    EXPECT_DOUBLE_EQ(el("moon_mc")->x(), moonX);
}

TEST_F(SpringTest, TheEndSwitchesNoEffectOffAndExits) {
    startSpring();
    player().FplayEffect("fire");  // from the effect-volume popup, the only switch in this theme
    host->runTicks(2);
    ASSERT_TRUE(player().effect("fire").State);
    dragFrom(pointOn("sun_mc"), -3);
    justPast(60);
    EXPECT_TRUE(host->app().exitRequested());
    EXPECT_DOUBLE_EQ(sun().x(), 350);
    EXPECT_TRUE(player().effect("fire").State);  // left on: the sound was ramped down and the app ends
    EXPECT_EQ(host->sound().masterGain(), 0);
}

TEST_F(SpringTest, ALayoutRunAtNightKeepsTheSwitchsNightLook) {
    startSpring();
    auto* button = el("sunset_con_btn")->asClip();
    EXPECT_EQ(button->currentFrame(), 2);  // the sun at start
    holder().mainTotalEventObj->sunNightStatus = "night";
    button->gotoAndStop(1);
    holder().stageUiControlObj->FsetDeviceForLayout();  // as after a banner change
    EXPECT_EQ(button->currentFrame(), 1);
    holder().mainTotalEventObj->sunNightStatus = "sun";
    holder().stageUiControlObj->FsetDeviceForLayout();
    EXPECT_EQ(button->currentFrame(), 2);
}

TEST_F(SpringTest, BothSkiesCountTowardPresentationMode) {
    startSpring();
    for (const char* bg : {"bg_sun", "bg_night", "bg_sun", "bg_night"}) {
        scene::Point p = pointOn(bg);
        host->press(p.x, p.y);
        host->release(p.x, p.y);
        host->runTicks(2);
    }
    EXPECT_TRUE(SolutionMain::ytube_mode);
    EXPECT_EQ(text("title_mc/title_mc_/title_txt"), "Lullora Spring");
    EXPECT_FALSE(el("sunset_con_btn")->visible());
    EXPECT_EQ(timer().timerDis, 360);
}

using OriTest = SpringTest;

TEST_F(OriTest, TheEndSwitchesRainWaveAndFireOffInThatOrder) {
    startTheme("ori");
    for (const char* e : {"fire", "rain", "wave"}) player().FplayEffect(e);
    host->runTicks(2);
    dragFrom(pointOn("moon_mc"), -3);
    ASSERT_EQ(timer().minTimeMin, 1);
    const size_t from = host->sound().log.size();
    justPast(60);
    EXPECT_TRUE(host->app().exitRequested());
    std::vector<std::string> stops;
    for (size_t i = from; i < host->sound().log.size(); ++i)
        if (const std::string& l = host->sound().log[i]; l.rfind("stop ", 0) == 0 && l.find("mp3") != std::string::npos)
            stops.push_back(l);
    ASSERT_GE(stops.size(), 3u);
    EXPECT_EQ(stops[0], "stop rain.mp3");
    EXPECT_EQ(stops[1], "stop wave.mp3");
    EXPECT_EQ(stops[2], "stop fire.mp3");
    for (const char* e : {"fire", "rain", "wave"}) EXPECT_FALSE(player().effect(e).State) << e;
}

TEST_F(OriTest, BothSkiesCountAndTheTitleHasNoSuffix) {
    startTheme("ori");
    el("sunset_sky_mc")->setVisible(true);  // the day look hides it; the sunset shows it
    for (const char* bg : {"bg_mc", "sunset_sky_mc", "bg_mc", "sunset_sky_mc"}) {
        scene::Point p = pointOn(bg);
        host->press(p.x, p.y);
        host->release(p.x, p.y);
        host->runTicks(2);
    }
    EXPECT_TRUE(SolutionMain::ytube_mode);
    EXPECT_EQ(text("title_mc/title_mc_/title_txt"), "Lullora");
    EXPECT_FALSE(el("sunset_con_btn")->visible());
    dragFrom(pointOn("moon_mc"), -1000);
    EXPECT_EQ(timer().minTimeMin, 180);
}
