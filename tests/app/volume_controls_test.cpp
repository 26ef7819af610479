// The volume controls on the shipped scene: the tree top for the music, the effect-volume
// popup's bars and buttons, what they store, and what a restart finds.
#include <cmath>

#include "com/zentrova/UnicodeStatic.h"
#include "quorvel/container/content/moonTimer.h"
#include "quorvel/container/content/natureVol.h"
#include "quorvel/container/content/storeKeys.h"
#include "quorvel/container/content/treeVol.h"
#include "scene/text_field.h"
#include "scene_app.h"

namespace {

using namespace quorvel::container::content;

// The clip the player drags for the music volume. Its y inside tree_mc runs from 0 (volume 1) down
// to 30 (volume 0), so y = 30 - volume * 30.
const char* const kTop = "ground_mc/ground_mc/tree_mc/vol_tree_mc";

// Drags go through the host as press, move and release in stage coordinates. dragKnobTo leaves the
// pointer pressed so a test can look at the state during the drag, and the test has to release it;
// dragTree does its own release.
struct VolumeTest : sceneapp::App {
    platform::LocalStore& mainStore() { return stores.open(SolutionMain::cookieName); }
    // An empty optional is unequal to any number, so a value that was not stored fails the
    // comparison in a test.
    std::optional<double> stored(const std::string& key) { return platform::readAs<double>(mainStore(), key); }
    // Stage point of a point given in an element's own coordinates.
    scene::Point at(const std::string& path, double x, double y) { return el(path)->localToGlobal({x, y}); }
    std::string noticeField(const std::string& field) {
        auto* f = root().find("touch_notice_mc/notice_mc/notice_mc_/" + field);
        return f && f->asText() ? f->asText()->text() : "<none>";
    }
    // ASSERT_TRUE returns from this helper only; the calling test goes on after a failure.
    void openPopup() {
        tap("vol_con_btn");
        ASSERT_TRUE(el("vol_con_set_mc")->visible());
    }
    // Presses a knob and drags it to x within its bar (no release).
    void dragKnobTo(const std::string& effect, double x) {
        const std::string bar = "vol_con_set_mc/" + effect + "_bar_mc";
        scene::Point p = pointOn(bar + "/circle_mc");
        host->press(p.x, p.y);
        // The target keeps the knob's own y, so the drag is level along the bar. Bar units run
        // from 0 to 200 and a volume is x / 100, so x = 150 asks for 1.5.
        scene::Point to = at(bar, x, el(bar + "/circle_mc")->y());
        host->move(to.x, to.y);
    }
    double knobX(const std::string& effect) { return el("vol_con_set_mc/" + effect + "_bar_mc/circle_mc")->x(); }
    // Drags the tree top by dy units of the tree and releases at `releaseAt` (default: where it ends).
    void dragTree(double dy, std::optional<scene::Point> releaseAt = {}) {
        scene::Point p = pointOn(kTop);
        host->press(p.x, p.y);
        // The press point is turned into tree units before dy is added, so a dy of 30 is the whole
        // volume range at any stage scale.
        scene::Point local = el("ground_mc/ground_mc/tree_mc")->globalToLocal(p);
        scene::Point to = el("ground_mc/ground_mc/tree_mc")->localToGlobal({local.x, local.y + dy});
        host->move(to.x, to.y);
        // The release point can differ from the last move, which lets a test let go outside the
        // stage without a move event there first.
        scene::Point r = releaseAt.value_or(to);
        host->release(r.x, r.y);
    }
};

TEST_F(VolumeTest, TheControlsComeWithTheFirstTrackOnce) {
    // Until the first track has loaded the tree top is hidden and the popup button does nothing.
    start([&] { host->sound().deferLoads = true; });
    EXPECT_EQ(holder().treeVolObj, nullptr);
    EXPECT_FALSE(el(kTop)->visible());
    tap("vol_con_btn");
    EXPECT_FALSE(el("vol_con_set_mc")->visible());
    host->sound().deferLoads = false;
    // With deferred loads the first track stays unanswered until here; the controls are expected
    // after the answer and one tick.
    host->sound().answerLoads();
    host->tick();
    ASSERT_NE(holder().treeVolObj, nullptr);
    ASSERT_NE(holder().natureVolObj, nullptr);
    // Kept for its address: after the next track has loaded too, the same object must still be in
    // place, which shows the controls are not built a second time.
    auto* tree = holder().treeVolObj.get();
    EXPECT_TRUE(el(kTop)->visible());
    EXPECT_FALSE(el("ground_mc/ground_mc/tree_mc/cut_line_mc")->visible());
    tap("ground_mc/ground_mc/next_btn");
    host->runTicks(20);
    EXPECT_EQ(holder().treeVolObj.get(), tree);
    EXPECT_FALSE(el("vol_con_set_mc")->visible());
}

TEST_F(VolumeTest, TheTreeTopSetsTheMusicVolumeAndStoresItWhenReleased) {
    start();
    EXPECT_EQ(el(kTop)->y(), 0);  // volume 1 at the top
    // Counted after the start, so whatever the start itself stores is left out of the comparison.
    const int flushes = stores.flushCount();
    scene::Point p = pointOn(kTop);
    host->press(p.x, p.y);
    EXPECT_TRUE(el("ground_mc/ground_mc/tree_mc/cut_line_mc")->visible());
    scene::Point down = at("ground_mc/ground_mc/tree_mc", 0, 0);
    // Far below: the top stops at the bottom of its range, the music follows at once.
    host->move(p.x, p.y + 200);
    EXPECT_EQ(el(kTop)->y(), 30);
    EXPECT_EQ(player().musicVol, 0);
    EXPECT_EQ(host->sound().music()->volume(), 0);
    EXPECT_EQ(notice(), "vol_con");
    EXPECT_EQ(noticeField("vol_txt"), "Music volume ( 0 )");
    EXPECT_EQ(el("ground_mc/ground_mc/tree_mc/cut_line_mc/cir_mc")->y(), 30);
    EXPECT_EQ(stores.flushCount(), flushes);  // nothing stored during the drag
    // Going back up past the top gives 1 again. The drag visits 0, 1 and 0, yet the release adds a
    // single flush and stores only the last value.
    host->move(p.x, p.y - 200);
    EXPECT_EQ(player().musicVol, 1);
    EXPECT_EQ(noticeField("vol_txt"), "Music volume ( 100 )");
    (void)down;
    host->move(p.x, p.y + 200);
    host->release(p.x, p.y + 200);
    EXPECT_EQ(stored(storeKeys::musicVol), 0.0);
    EXPECT_EQ(stores.flushCount(), flushes + 1);
    EXPECT_FALSE(el("ground_mc/ground_mc/tree_mc/cut_line_mc")->visible());
}

TEST_F(VolumeTest, TheEndOfTheAppDuringATreeTopDragStoresTheVolumeShown) {
    // Escape, the window closed (the app shuts down), the night's end: the drag's value is
    // stored as at a release.
    for (const char* end : {"escape", "close", "night"}) {
        SCOPED_TRACE(end);
        // Each pass shares the stores with the one before, which left about 0.37 behind. Writing 1
        // puts the tree top back at y = 0, where the 19 unit drag is measured from.
        stores.open(SolutionMain::cookieName).write(storeKeys::musicVol, 1.0);
        start();
        // The night is cut to one minute and its timer started before the drag begins, so the
        // 61000 ms advanced below run past its end while the pointer is still down.
        if (std::string(end) == "night") {
            holder().moonTimerObj->minTimeMin = 1;
            holder().moonTimerObj->FtimerEventStart();
        }
        scene::Point p = pointOn(kTop);
        host->press(p.x, p.y);
        scene::Point local = el("ground_mc/ground_mc/tree_mc")->globalToLocal(p);
        scene::Point to = el("ground_mc/ground_mc/tree_mc")->localToGlobal({local.x, local.y + 19});
        host->move(to.x, to.y);
        // 19 of 30 units down gives 1 - 19 / 30, about 0.367. The tolerance is for the pointer
        // position only; the stored value must later equal this one exactly.
        const double shown = player().musicVol;
        ASSERT_NEAR(shown, 1 - 19.0 / 30, 0.02);
        if (std::string(end) == "escape") host->key(SolutionMain::kBackKey);
        if (std::string(end) == "night") host->advanceMs(61000);
        // Closing the window is played by the Fshutdown call alone, so no exit request is expected
        // in that pass.
        if (std::string(end) != "close") {
            EXPECT_TRUE(host->app().exitRequested());
        }
        // The pointer has not been released in any of the three passes, so the stored value can
        // only come from the way the app ended.
        SolutionMain::Fshutdown();
        EXPECT_EQ(stored(storeKeys::musicVol), shown);
    }
}

TEST_F(VolumeTest, ATapOnTheTreeTopChangesNothingStored) {
    // The callback writes the volume before the app reads it. A volume of 0.5 puts the top at 30 -
    // 0.5 * 30 = 15.
    start([&] { mainStore().write(storeKeys::musicVol, 0.5); });
    const double y = el(kTop)->y();
    EXPECT_EQ(y, 15);
    const int flushes = stores.flushCount();
    // A press and release with no move between them must not count as a drag, so even an equal
    // value is not written again and the flush count stays.
    tap(kTop);
    EXPECT_EQ(el(kTop)->y(), y);
    EXPECT_EQ(player().musicVol, 0.5);
    EXPECT_EQ(stored(storeKeys::musicVol), 0.5);
    EXPECT_EQ(stores.flushCount(), flushes);
}

TEST_F(VolumeTest, TheKnobSnapsToOneInTheMiddleAndReachesTwoAtTheEnd) {
    start();
    openPopup();
    struct Case { double x, volume; const char* shown; };
    // The number shown is the volume times 50, so 0.5 reads 25 and 2.0 reads 100. 97 and 104.9 lie
    // close enough to the middle to give exactly 1.0, while -40 and 260 lie beyond the ends and
    // give 0 and 2.
    for (Case c : {Case{97, 1.0, "( 50 )"}, Case{104.9, 1.0, "( 50 )"}, Case{200, 2.0, "( 100 )"},
                   Case{260, 2.0, "( 100 )"}, Case{50, 0.5, "( 25 )"}, Case{-40, 0, "( 0 )"}, Case{100, 1.0, "( 50 )"}}) {
        const int flushes = stores.flushCount();
        // Read before the drag, because the drag itself switches the effect on. As a bool it adds
        // 1 to the expected flushes: 2 when the sound was off, 1 when it was already running.
        const bool switchesOn = !player().effect("fire").State;
        dragKnobTo("fire", c.x);
        EXPECT_EQ(player().effect("fire").Vol, c.volume) << c.x;  // exactly
        EXPECT_EQ(stored("fireVol"), c.volume);
        // Each move stored at once; one that switches the sound on stores the mix as well.
        EXPECT_EQ(stores.flushCount(), flushes + 1 + switchesOn) << c.x;
        // The knob is drawn from the resulting volume and not from the pointer: a drag to 97
        // leaves it at 100, and one to 260 leaves it at 200.
        EXPECT_EQ(knobX("fire"), c.volume * 100);
        EXPECT_EQ(el("vol_con_set_mc/fire_bar_mc/bar_mc")->x(), c.volume * 100);
        EXPECT_EQ(notice(), "effect_vol_con");
        EXPECT_EQ(noticeField("vol_txt"), std::string("Nature sound volume ") + c.shown);
        // Releasing where the pointer already is keeps the release from changing the volume.
        scene::Point p = host->stage().pointer();
        host->release(p.x, p.y);
        host->runTicks(31);
    }
    host->tick();
    ASSERT_NE(player().effect("fire").sh, nullptr);
    EXPECT_EQ(player().effect("fire").sh->volume(), 1.0);
}

TEST_F(VolumeTest, DraggingTheBarOfAnEffectThatIsOffSwitchesItOn) {
    start();
    openPopup();
    // Frame 1 is the off picture and frame 2 the on picture, for the button here and for the clip
    // in the scene below.
    EXPECT_EQ(frame("vol_con_set_mc/river_btn"), 1);
    dragKnobTo("river", 150);
    EXPECT_EQ(frame("ground_mc/river_mc"), 2);
    EXPECT_EQ(frame("vol_con_set_mc/river_btn"), 2);
    // The sound is looked for only after a tick has passed since the switch-on.
    host->tick();
    EXPECT_EQ(host->sound().playingCount("river.mp3"), 1);
    EXPECT_EQ(player().effect("river").sh->volume(), 1.5);
    host->move(host->stage().pointer().x, host->stage().pointer().y);
    scene::Point p = host->stage().pointer();
    host->release(p.x, p.y);
    // Its button switches it off again, and mirrors what the effect is.
    tap("vol_con_set_mc/river_btn");
    EXPECT_EQ(frame("vol_con_set_mc/river_btn"), 1);
    EXPECT_EQ(host->sound().playingCount("river.mp3"), 0);
    // Pressed again within a second of the switch-on: it stays off, and so does its button.
    tap("vol_con_set_mc/river_btn");
    EXPECT_EQ(frame("vol_con_set_mc/river_btn"), 1);
    EXPECT_FALSE(player().effect("river").State);
    // 31 ticks outlast the one second lock, so the next tap is accepted and the river plays again.
    host->runTicks(31);
    tap("vol_con_set_mc/river_btn");
    EXPECT_EQ(frame("vol_con_set_mc/river_btn"), 2);
    host->tick();
    EXPECT_EQ(host->sound().playingCount("river.mp3"), 1);
}

TEST_F(VolumeTest, AReleaseAnywhereEndsADragAndLaterMovesWriteNothing) {
    start();
    openPopup();
    // Outside the stage (outside the window), then over the letterbox border beside it.
    for (scene::Point away : {scene::Point{-300, 2000}, scene::Point{600, 400}}) {
        dragKnobTo("footPrint", 150);
        host->move(away.x, away.y);
        host->release(away.x, away.y);
        // Taken after the release, so the later move back over the bar at x = 20 has to leave both
        // the count and the volume as they are.
        const int flushes = stores.flushCount();
        const double v = player().effect("footPrint").Vol;
        scene::Point mid = at("vol_con_set_mc/footPrint_bar_mc", 20, 0);
        host->move(mid.x, mid.y);
        EXPECT_EQ(stores.flushCount(), flushes);
        EXPECT_EQ(player().effect("footPrint").Vol, v);
        EXPECT_EQ(holder().natureVolObj->clickEffectName, "");
    }
    tap("vol_con_set_mc/vol_close_btn");
    // The tree the same way.
    dragTree(40, scene::Point{-300, 2000});
    // The drag before this asked for 40 units, more than the 30 there are, so the top rests at 30
    // and the stored volume is exactly 0, although the release came outside the stage.
    const int flushes = stores.flushCount();
    const double y = el(kTop)->y();
    scene::Point p = pointOn(kTop);
    host->move(p.x, p.y - 100);
    EXPECT_EQ(el(kTop)->y(), y);
    EXPECT_EQ(stores.flushCount(), flushes);
    EXPECT_EQ(stored(storeKeys::musicVol), 0.0);
}

TEST_F(VolumeTest, ARestartRestoresTheTreeAndEveryKnob) {
    start();
    dragTree(15);
    // The value as stored, not the rounded 0.5, is what the restart must bring back, so it is kept
    // for the exact comparisons below.
    const double music = *stored(storeKeys::musicVol);
    EXPECT_NEAR(music, 0.5, 0.02);
    openPopup();
    struct Set { const char* effect; double x; };
    // All three lie away from the middle, where a snap would move the knob, so each knob must come
    // back to the very x it was dragged to.
    const Set sets[] = {{"fire", 40}, {"footPrint", 170}, {"river", 200}};
    for (const Set& s : sets) {
        dragKnobTo(s.effect, s.x);
        scene::Point p = host->stage().pointer();
        host->release(p.x, p.y);
    }
    start();  // same stores
    EXPECT_EQ(player().musicVol, music);
    EXPECT_NEAR(el(kTop)->y(), 30 - music * 30, 1e-9);
    EXPECT_EQ(host->sound().music()->volume(), music);
    for (const Set& s : sets) EXPECT_EQ(knobX(s.effect), s.x) << s.effect;
    // Only volumes survive a restart; whether an effect was running does not.
    for (const Set& s : sets) EXPECT_FALSE(player().effect(s.effect).State);  // effects start off
}

TEST_F(VolumeTest, StoredVolumesOutsideTheirRangesAreClampedWhereUsed) {
    start([&] {
        mainStore().write(storeKeys::musicVol, 4.0);
        mainStore().write("fireVol", -2.0);
        // NaN compares false with everything, so an ordinary range check can let it through. The
        // river is expected at the middle, x = 100, which is volume 1.
        mainStore().write("riverVol", std::nan(""));
    });
    EXPECT_EQ(el(kTop)->y(), 0);
    EXPECT_EQ(host->sound().music()->volume(), 1);
    EXPECT_EQ(knobX("fire"), 0);
    EXPECT_EQ(knobX("river"), 100);
    // Clamping happens on reading only. Starting the app must not rewrite the store.
    EXPECT_EQ(stored(storeKeys::musicVol), 4.0);  // left as stored
}

TEST_F(VolumeTest, ThePopupHidesTheTopRowAndRestoresItWhenClosed) {
    start();
    // The fire is switched on in the scene before the popup opens, so its button must pick up the
    // state on opening: frame 2 for fire and 1 for the river.
    tap("ground_mc/fire_mc");
    openPopup();
    EXPECT_FALSE(el("vol_con_btn")->visible());
    EXPECT_FALSE(el("snow_star_con_btn")->visible());
    EXPECT_FALSE(el("help_btn")->visible()) << "the close button stands in its corner, over nothing";
    EXPECT_EQ(frame("vol_con_set_mc/fire_btn"), 2);
    EXPECT_EQ(frame("vol_con_set_mc/river_btn"), 1);
    tap("vol_con_set_mc/vol_close_btn");
    EXPECT_FALSE(el("vol_con_set_mc")->visible());
    EXPECT_TRUE(el("vol_con_btn")->visible());
    EXPECT_TRUE(el("help_btn")->visible());
    EXPECT_TRUE(el("snow_star_con_btn")->visible());
    EXPECT_TRUE(el("touch_notice_mc")->visible());
    EXPECT_EQ(el("touch_notice_mc")->y(), holder().mainTotalEventObj->touchNoticeMcY);
}

TEST_F(VolumeTest, AllEffectMuteSwitchesTheRunningOnesOffAndBackKeepingTheirFlags) {
    start();
    holder().natureVolObj->FallEffectMute();  // none on: nothing
    // The one sound still playing is the music.
    EXPECT_EQ(host->sound().playingCount(), 1);
    tap("ground_mc/fire_mc");
    tap("ground_mc/river_mc/river_btn");
    host->runTicks(31);
    holder().natureVolObj->FallEffectMute();
    host->tick();
    EXPECT_EQ(host->sound().playingCount("fire.mp3") + host->sound().playingCount("river.mp3"), 0);
    // The flag stays true while the sound is muted. That is how the second call knows which
    // effects to bring back; the footprints were never on and stay silent.
    EXPECT_TRUE(player().effect("fire").State);
    EXPECT_FALSE(player().effect("footPrint").State);
    host->runTicks(31);
    holder().natureVolObj->FallEffectMute();
    host->tick();
    EXPECT_EQ(host->sound().playingCount("fire.mp3") + host->sound().playingCount("river.mp3"), 2);
    EXPECT_EQ(host->sound().playingCount("footPrint.mp3"), 0);

    // Muted and unmuted within a second of a switch-on: the lock keeps the footprints off,
    // and their flag and popup button say so.
    host->runTicks(31);
    // This time all three effects are on, but only the footprints are still within their second,
    // so fire and river return from the mute and the footprints do not.
    tap("ground_mc/footPrint_mc");
    host->tick();
    holder().natureVolObj->FallEffectMute();
    EXPECT_TRUE(player().effect("footPrint").State);
    holder().natureVolObj->FallEffectMute();
    host->tick();
    EXPECT_EQ(host->sound().playingCount("footPrint.mp3"), 0);
    EXPECT_EQ(frame("ground_mc/footPrint_mc"), 1);
    // The flag was still true after the mute and falls only when the switch back on is turned
    // down, so flag, scene clip and button agree with the silence.
    EXPECT_FALSE(player().effect("footPrint").State);
    EXPECT_EQ(frame("vol_con_set_mc/footPrint_btn"), 1);
    EXPECT_EQ(host->sound().playingCount("fire.mp3") + host->sound().playingCount("river.mp3"), 2);
}

TEST_F(VolumeTest, NoticesComeInTheUiLanguage) {
    using com::zentrova::UnicodeStatic;
    for (const char* lang : {"en", "ko", "ar"}) {
        SCOPED_TRACE(lang);
        start({}, lang);
        tap("ground_mc/fire_mc");
        auto* langs = root().find("touch_notice_mc/notice_mc/notice_mc_")->asClip();
        EXPECT_EQ(notice(), "fire_on");
        EXPECT_EQ(langs->currentFrameLabel(), lang);
        if (std::string(lang) == "ar") {
            auto* onField = langs->child("ar_txt");
            // For Arabic the field must show the raw text after UnicodeStatic::convert, so the
            // expected value is made from the clip's own txt property.
            EXPECT_EQ(onField->asText()->text(), UnicodeStatic::convert(*onField->text("txt")));
        }
        openPopup();
        langs = root().find("touch_notice_mc/notice_mc/notice_mc_")->asClip();
        dragKnobTo("footPrint", 100);
        langs = root().find("touch_notice_mc/notice_mc/notice_mc_")->asClip();
        EXPECT_EQ(langs->currentFrameLabel(), lang);
        auto* field = langs->child("vol_txt");
        const std::string shown = field->asText()->text();
        if (std::string(lang) == "ar") {
            // The conversion covers the whole line with the number in it, not the label alone.
            EXPECT_EQ(shown, UnicodeStatic::convert(*field->text("txt") + " ( 50 )"));
        } else {
            // "( 50 )" is six characters long, so only the end of the line is compared and the
            // label may be in either language.
            EXPECT_EQ(shown.substr(shown.size() - 6), "( 50 )");
        }
    }
}

}  // namespace
