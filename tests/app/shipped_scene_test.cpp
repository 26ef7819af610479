// The language pass and the notices on the shipped scene: its help pages, letters and
// notice strip in the languages the app shows them in.
#include <gtest/gtest.h>

#include <map>

#include "SolutionMain.h"
#include "com/zentrova/Unicode.h"
#include "com/zentrova/UnicodeStatic.h"
#include "platform/headless/host.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/text_field.h"

namespace {

using platform::headless::Host;
using com::zentrova::UnicodeStatic;

// The paths are relative to help_pop_mc, because text() puts that prefix in front. In Arabic each
// one must lead to a text field, since the Arabic test stops at the first path that comes back as
// missing.
const char* const kArabicHelpFields[] = {
    "help_page_1_mc/reward_tip_mc/ar_txt", "help_page_1_mc/t1", "help_page_1_mc/t2", "help_page_1_mc/t3",
    "help_page_1_mc/t4", "help_page_1_mc/t5", "help_page_1_mc/t6", "help_page_1_mc/t7",
    "help_page_2_mc/snow_on_off_tip_mc/t1", "help_page_2_mc/timer_tip_txt", "help_page_2_mc/touch_tip_mc/t1",
    "help_page_2_mc/prev_txt", "help_page_2_mc/next_txt", "help_page_2_mc/list_txt",
    "help_page_3_mc/e_vol_tip_mc/t1", "help_page_3_mc/touch_tip_mc/t1", "help_page_3_mc/t1", "help_page_3_mc/t2",
    "help_page_3_mc/t3"};

struct ShippedScene : ::testing::Test {
    std::unique_ptr<Host> host;
    // The app runs on the stage that belongs to host, so it is shut down while that stage still
    // exists.
    ~ShippedScene() override {
        SolutionMain::Fshutdown();
        host.reset();
    }
    // Tests call this once per language, so it first takes down the previous run. On the first
    // call host is still null and the reset does nothing. Elements fetched before a restart belong
    // to the old scene and must be looked up again.
    void start(const std::string& lang) {
        SolutionMain::Fshutdown();
        host.reset();
        host = std::make_unique<Host>(platform::headless::HostOptions{LULLORA_TEST_PACKAGE, 48, 85, 1, nullptr});
        SolutionMain::FsetSettings("rerede");
        SolutionMain::FsolutionMain({"Linux", 1080, 1920, lang}, host->stage());
        // The content is not there as soon as FsolutionMain returns: the ticks let the load
        // finish, and the check below relies on it.
        host->runTicks(2);
        ASSERT_NE(root(), nullptr);
    }
    // Gives a borrowed pointer, or null while the control, its holder or the loaded content does
    // not exist yet.
    scene::Clip* root() {
        auto* c = SolutionMain::stageContentObj;
        return c && c->mainContentObj ? c->mainContentObj->content.get() : nullptr;
    }
    // A path that leads nowhere, or to something other than text, yields a marker holding the path
    // instead of a crash, so that a test can report which field it was.
    std::string text(const std::string& path) {
        scene::Element* e = root()->find("help_pop_mc/" + path);
        return e && e->asText() ? e->asText()->text() : "<missing " + path + ">";
    }
    // Keyed by path, so two snapshots can be compared whole or field by field.
    std::map<std::string, std::string> helpTexts() {
        std::map<std::string, std::string> m;
        for (const char* f : kArabicHelpFields) m[f] = text(f);
        return m;
    }
    // Shows every help page at another language and back: fresh fields, authored texts.
    void reshowPages(const std::string& lang) {
        // The detour through another frame matters: going straight to the language already on
        // display would not leave the frame, and texts written by the language pass could remain.
        // For "ar" the page goes to "en" and back; for "en" it goes by way of "ko".
        for (const char* p : {"help_page_1_mc", "help_page_2_mc", "help_page_3_mc"}) {
            auto* page = root()->find(std::string("help_pop_mc/") + p)->asClip();
            page->gotoAndStop(lang == "en" ? "ko" : "en");
            page->gotoAndStop(lang);
        }
        // The desktop's lock tip, as the language pass shows it.
        root()->find("help_pop_mc/help_page_1_mc/reward_tip_mc")->asClip()->gotoAndStop(SolutionMain::desktop() ? 2 : 1);
    }
};

// The first snapshot holds what start-up left on the pages, the second the authored texts after
// the pages are shown afresh. Converting the second by hand must give the first.
TEST_F(ShippedScene, ArabicHelpTextsAreConvertedOnceFromTheArt) {
    start("ar");
    auto shown = helpTexts();
    reshowPages("ar");
    auto authored = helpTexts();
    for (const char* f : kArabicHelpFields) {
        SCOPED_TRACE(f);
        ASSERT_EQ(authored[f].find("<missing"), std::string::npos);
        EXPECT_FALSE(authored[f].empty());
        // Equality with a single conversion rules out a second pass over converted text, and the
        // inequality below rules out that no conversion took place.
        EXPECT_EQ(shown[f], UnicodeStatic::convert(authored[f]));
        EXPECT_NE(shown[f], authored[f]);
    }
    EXPECT_EQ(root()->find("review_pop_mc/letter_mc")->asClip()->currentFrame(), 1);
    EXPECT_EQ(root()->find("update_pop_mc/letter_mc")->asClip()->currentFrame(), 1);
}

// Start-up must leave these texts as authored, so the snapshots before and after the pages are
// shown afresh have to be equal.
TEST_F(ShippedScene, OtherLanguagesShowTheirFramesUnconverted) {
    for (const char* lang : {"ko", "ja", "fr"}) {
        start(lang);
        auto shown = helpTexts();
        reshowPages(lang);
        EXPECT_EQ(shown, helpTexts()) << lang;
        EXPECT_EQ(root()->find("help_pop_mc/help_page_2_mc")->asClip()->currentFrameLabel(), lang);
    }
}

TEST_F(ShippedScene, EveryNoticeKindShowsItsTextInTheLanguage) {
    // Each kind is both the argument of FnoticePop and the label of a frame in notice_mc.
    const char* kinds[] = {"timer_start", "timer_off", "vol_con", "effect_vol_con", "play_only", "random_all_play",
                           "play_all", "prev_music", "next_music", "music_stop", "music_play", "fire_on", "fire_off",
                           "footPrint_on", "footPrint_off", "river_on", "river_off", "snow_on", "snow_off"};
    for (const char* lang : {"en", "ar"}) {
        start(lang);
        auto& hub = *SolutionMain::stageContentObj->mainContentObj->mainTotalEventObj;
        for (const char* kind : kinds) {
            SCOPED_TRACE(std::string(lang) + " " + kind);
            hub.FnoticePop(kind, 0.5, 0);
            auto* notice = root()->find("touch_notice_mc/notice_mc")->asClip();
            EXPECT_EQ(notice->currentFrameLabel(), kind);
            // Two levels of frames are at work: the kind picks the frame of notice_mc, and the
            // language picks the frame of the clip inside it. The inner clip is therefore fetched
            // after the notice has come up.
            auto* langs = notice->child("notice_mc_");
            ASSERT_NE(langs, nullptr);
            EXPECT_EQ(langs->asClip()->currentFrameLabel(), lang);
            // The field depends on the kind: "timer_start" uses timer_txt, "vol_con" and
            // "effect_vol_con" both contain "vol_con" and use vol_txt, and the rest, "timer_off"
            // among them, use ar_txt.
            const std::string field = std::string(kind) == "timer_start"                           ? "timer_txt"
                                      : std::string(kind).find("vol_con") != std::string::npos ? "vol_txt"
                                                                                                : "ar_txt";
            auto* f = langs->child(field);
            ASSERT_TRUE(f && f->asText()) << field;
            EXPECT_FALSE(f->asText()->text().empty());
        }
    }
}

}  // namespace

// The tray behind the top row is drawn with the help button but takes no pointer: the gaps
// between the buttons hit nothing of the row, and each button's centre hits that button.
TEST_F(ShippedScene, TopRowTrayLetsThePointerThroughToTheButtons) {
    start("en");
    scene::Element* help = root()->find("help_btn");
    ASSERT_NE(help, nullptr);
    const char* row[] = {"help_btn", "vol_con_btn", "snow_star_con_btn", "reward_video_btn"};
    // The hit may be an element nested in a button, so the test is containment rather than
    // identity. An empty result means that the pointer hit nothing, or something outside the four
    // buttons.
    auto inRow = [&](scene::Element* t) -> std::string {
        for (const char* n : row)
            if (t && root()->find(n)->contains(t)) return n;
        return "";
    };
    for (int i = 0; i < 4; ++i) {
        scene::Element* b = root()->find(row[i]);
        ASSERT_NE(b, nullptr) << row[i];
        EXPECT_EQ(inRow(host->stage().hitTarget(b->localToGlobal({22, 22}))), row[i]);
        // Four buttons have three gaps. The centre is at x 22 and the gap point at 46.5, which is
        // 24.5 further on, so the next centre is taken to be 49 units away, at 71.
        if (i < 3) {
            // Halfway to the next button, on the tray but outside both discs.
            scene::Point gap = b->localToGlobal({46.5, 22});
            EXPECT_EQ(inRow(host->stage().hitTarget(gap)), "") << "gap after " << row[i];
        }
    }
    // Above the row, still on the tray's rim.
    EXPECT_EQ(inRow(host->stage().hitTarget(help->localToGlobal({95, -3}))), "");
}
