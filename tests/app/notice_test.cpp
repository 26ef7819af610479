// The notice strip and the store links.
#include <gtest/gtest.h>

#include "SolutionMain.h"
#include "com/zentrova/Unicode.h"
#include "com/zentrova/UnicodeStatic.h"
#include "fixture_scene.h"
#include "platform/headless/host.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/text_field.h"

namespace {

using namespace quorvel::container::content;
using platform::headless::Host;

// Drives the app on a headless host with the fixture scene, so a test can call the hub directly
// and read the clips it changes. There is no host until start() has run, so a test calls start()
// before it uses hub(), root(), strip() or field().
struct NoticeTest : ::testing::Test {
    std::unique_ptr<Host> host;
    fixture::Loader loader;
    // The app was given the host's stage, so it is shut down first. The destructor body runs
    // before the members are destroyed, so the loader outlives both.
    ~NoticeTest() override {
        SolutionMain::Fshutdown();
        host.reset();
    }
    // May be called several times in one test, each time with a new Host. The very first call has
    // no app running, so Fshutdown must also work then.
    void start(const std::string& lang, const std::string& os = "Linux", int w = 1080, int h = 1920) {
        SolutionMain::Fshutdown();
        host.reset();  // the old platform goes before the new one is installed
        host = std::make_unique<Host>(platform::headless::HostOptions{"/nonexistent", 48, 85, 1, nullptr});
        // Set before FsolutionMain, so the loader is in place for the tick in which the scene is
        // built.
        platform::setSceneLoader(&loader);
        SolutionMain::FsetSettings("rerede");
        SolutionMain::FsolutionMain({os, w, h, lang}, host->stage());
        host->runTicks(1);
    }
    mainTotalEvent& hub() { return *SolutionMain::stageContentObj->mainContentObj->mainTotalEventObj; }
    scene::Clip& root() { return *SolutionMain::stageContentObj->mainContentObj->content; }
    scene::Element* strip() { return root().child("touch_notice_mc"); }
    std::string field(const std::string& name) {
        auto* e = root().find("touch_notice_mc/notice_mc/notice_mc_/" + name);
        return e && e->asText() ? e->asText()->text() : "<none>";
    }
};

TEST_F(NoticeTest, AKindShowsItsFrameInTheLanguageAndPlaysOrHolds) {
    start("ja");
    hub().FnoticePop("fire_on");
    auto* s = strip()->asClip();
    EXPECT_TRUE(strip()->visible());
    EXPECT_EQ(s->currentFrame(), 2);
    EXPECT_TRUE(s->playing());
    EXPECT_EQ(root().find("touch_notice_mc/notice_mc")->asClip()->currentFrameLabel(), "fire_on");
    EXPECT_EQ(root().find("touch_notice_mc/notice_mc/notice_mc_")->asClip()->currentFrameLabel(), "ja");
    // With these arguments the strip is parked at frame 40, where "fire_on" had started it running
    // from frame 2.
    hub().FnoticePop("vol_con", 0.5, 1);
    EXPECT_EQ(s->currentFrame(), 40);
    EXPECT_FALSE(s->playing());
}

TEST_F(NoticeTest, VolumeAndTimerTextsKeepOneBracket) {
    start("en");
    struct Case { double v; const char* shown; };
    // The percentage is cut, not rounded: 0.999 gives 99.9 and shows 99. The three pops write to
    // the same field, so each must replace the bracket left by the one before.
    for (auto c : {Case{1, "en vol_con ( 100 )"}, Case{0.999, "en vol_con ( 99 )"}, Case{0, "en vol_con ( 0 )"}}) {
        hub().FnoticePop("vol_con", c.v, 1);
        EXPECT_EQ(field("vol_txt"), c.shown);
    }
    // The minutes come from the scene's own timer field. After 45 and then 30, the notice may hold
    // only the 30.
    root().find("timer_mc/min_txt")->asText()->setText("45");
    hub().FnoticePop("timer_start");
    root().find("timer_mc/min_txt")->asText()->setText("30");
    hub().FnoticePop("timer_start");
    EXPECT_EQ(field("timer_txt"), "en timer_start ( 30 minutes )");
}

TEST_F(NoticeTest, ArabicNoticesAreConvertedFromTheirAuthoredText) {
    start("ar");
    using com::zentrova::UnicodeStatic;
    // Popped twice with different values: the second text must be built from the authored wording
    // again, with 50 in place of 25, and not from the converted result of the first. The expected
    // wording is that of "vol_con", which this kind shares.
    hub().FnoticePop("effect_vol_con", 0.25, 1);
    hub().FnoticePop("effect_vol_con", 0.5, 1);
    EXPECT_EQ(field("vol_txt"), UnicodeStatic::convert(fixture::noticeText("vol_con", "ar") + " ( 50 )"));
    hub().FnoticePop("fire_on");
    hub().FnoticePop("fire_on");  // the same field again: not converted twice
    EXPECT_EQ(field("ar_txt"), UnicodeStatic::convert(fixture::noticeText("fire_on", "ar")));
    root().find("timer_mc/min_txt")->asText()->setText("15");
    hub().FnoticePop("timer_start");
    // The number goes into the sentence before conversion, so the whole line is converted as one
    // string.
    EXPECT_EQ(field("timer_txt"), UnicodeStatic::convert("يبدأ الموقت ( 15 دقيقة )"));
}

TEST_F(NoticeTest, PositionUnderTheVolumePopupAndNothingUnderTheRewardPopup) {
    start("en");
    // Read before the first pop, while the strip still stands at its resting height.
    const double home = hub().touchNoticeMcY;
    auto* pop = root().child("vol_con_set_mc");
    pop->setVisible(true);
    pop->setY(310);
    // Two pops in a row show that the height is set, not added to: the second is again 310 plus
    // the distance, not 310 plus twice the distance.
    for (const char* kind : {"fire_on", "next_music"}) {
        hub().FnoticePop(kind);
        EXPECT_EQ(strip()->y(), 310 + hub().touchPopDisY) << kind;
    }
    pop->setVisible(false);
    hub().FnoticePop("fire_on");
    EXPECT_EQ(strip()->y(), home);
    // The strip was visible after the pop before, so this one has to hide it and send it back to
    // frame 1, not merely skip showing it.
    root().child("reward_info_pop_mc")->setVisible(true);
    hub().FnoticePop("next_music");
    EXPECT_FALSE(strip()->visible());
    EXPECT_EQ(strip()->asClip()->currentFrame(), 1);
}

TEST_F(NoticeTest, StoreLinksPerPlatformClass) {
    struct Case { const char* os; int w, h; const char* state; std::vector<std::string> opened; };
    const std::string android = mainTotalEvent::androidStorePage(mainTotalEvent::androidPackage_rerede);
    const std::string ios = mainTotalEvent::iosStorePage(mainTotalEvent::iosAppId_rerede);
    // An empty list means that no page may be opened: so for Linux in both states, and for the
    // iPhone with an empty state. Only the iPhone's "review" adds a query to the page address.
    const Case cases[] = {
        {"Android 14", 1080, 1920, "review", {android}},
        {"Android 14", 1080, 1920, "update", {android}},
        {"Linux", 1080, 1920, "", {}},
        {"Linux", 1080, 1920, "review", {}},
        {"iPhone OS", 1170, 2532, "review", {ios + "?action=write-review"}},
        {"iPhone OS", 1170, 2532, "update", {ios}},
        {"iPhone OS", 1170, 2532, "", {}},
    };
    for (auto& c : cases) {
        // A new Host for each case starts with an empty list of opened addresses, so the
        // comparison sees this case alone.
        start("en", c.os, c.w, c.h);
        hub().FgoStore(c.state);
        EXPECT_EQ(host->urls().opened, c.opened) << c.os << " " << c.state;
        SolutionMain::Fshutdown();
    }
    // This link leads to the page of iosAppId_ori, although the app runs with the "rerede"
    // settings.
    start("en", "iPad", 1536, 2048);
    hub().FgoOhterLink();
    EXPECT_EQ(host->urls().opened,
              (std::vector<std::string>{mainTotalEvent::iosStorePage(mainTotalEvent::iosAppId_ori)}));
}

}  // namespace

namespace {

// On the shipped scene: a notice fades and the strip rests again; a held one waits.
TEST(NoticeStrip, AShownNoticeFadesOutAndRestsAtFrameOne) {
    platform::headless::Host host({LULLORA_TEST_PACKAGE, 48, 85, 1, nullptr});
    // Declared after the host and so destroyed before it: the app is shut down while its stage
    // still exists, however the test is left.
    struct Shutdown {
        ~Shutdown() { SolutionMain::Fshutdown(); }
    } shutdown;
    SolutionMain::FsetSettings("rerede");
    SolutionMain::FsolutionMain({"Linux", 1080, 1920, "en"}, host.stage());
    host.runTicks(2);
    auto& hub = *SolutionMain::stageContentObj->mainContentObj->mainTotalEventObj;
    auto* strip = SolutionMain::stageContentObj->mainContentObj->content->child("touch_notice_mc")->asClip();
    hub.FnoticePop("fire_on");
    // Long enough for the strip to run from its start back to frame 1; the same 90 ticks further
    // down leave the held notice at frame 40.
    host.runTicks(90);
    EXPECT_EQ(strip->currentFrame(), 1);
    EXPECT_FALSE(strip->playing());
    hub.FnoticePop("vol_con", 0.4, 1);
    host.runTicks(90);
    EXPECT_EQ(strip->currentFrame(), 40);
}

}  // namespace
