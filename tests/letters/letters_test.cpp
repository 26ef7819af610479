// The review letter and the update letter on the shipped scene: the envelope opens, the
// sheet shows the UI language from the tick it comes in (frame 12), its answers are wired at
// frame 32 and lead to the store pages (on a desktop to the pages it is given).
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "SolutionMain.h"
#include "app_run.h"
#include "com/zentrova/UnicodeStatic.h"
#include "quorvel/container/content/letterPop.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "scene/text_field.h"

namespace {

using namespace letters_test;
using com::zentrova::UnicodeStatic;

// The two ids differ only in their last part. The letters' yes buttons lead to the first page, the
// invitation inside the review letter to the second.
const std::string kAndroidPage = "https://play.google.com/store/apps/details?id=app.lullora.rerede";
const std::string kOtherEdition = "https://play.google.com/store/apps/details?id=app.lullora.ori";

const std::string kReviewSheet = "review_pop_mc/letter_mc/letter_mc_/letter_mc__";
const std::string kInvite = "review_pop_mc/letter_mc/letter_mc_/go_other_link_mc/go_other_link_mc_/go_other_link_mc__";
const std::string kUpdateSheet = "update_pop_mc/letter_mc/letter_mc_/letter_mc__/letter_mc___";

// The app is not started in SetUp, because each test picks its own language and system first.
struct Letters : ::testing::Test {
    AppRun app;
    void start(const std::string& lang = "en", const std::string& os = "Linux") {
        StartOptions o;
        o.lang = lang;
        o.os = os;
        app.start(o);
    }
    scene::Clip* envelope(const char* pop) { return app.clip(std::string(pop) + "/letter_mc"); }
    // Ticks until the envelope of `pop` reaches `frame`.
    void untilFrame(const char* pop, int frame) {
        // Gives up after 60 ticks. If the envelope is already past the frame no tick runs and the
        // check fails. A failure returns from this helper only, and the calling test goes on.
        for (int i = 0; i < 60 && envelope(pop)->currentFrame() < frame; ++i) app.ticks(1);
        ASSERT_EQ(envelope(pop)->currentFrame(), frame);
    }
    // A press on the letter's surround, away from the sheet.
    void tapBack() { app.tapAt(8, 840); }
    std::vector<std::string>& opened() { return app.host().urls().opened; }
    std::string text(const std::string& path) {
        scene::Element* e = app.el(path);
        // A missing element or one without text gives a marker with its path, so that a failed
        // comparison names the field.
        return e && e->asText() ? e->asText()->text() : "<none " + path + ">";
    }
};

TEST_F(Letters, TheLetterBoxOpensTheReviewLetterWhoseAnswersAreWiredAtFrame32) {
    start("ja", "Android 14");
    app.tap("ground_mc/ground_mc/latter_box");
    ASSERT_TRUE(app.shown("review_pop_mc"));
    EXPECT_TRUE(envelope("review_pop_mc")->playing());
    // The letter box answers from its frame 2, once, and comes to rest again.
    auto* box = app.clip("ground_mc/ground_mc/latter_box");
    EXPECT_EQ(box->currentFrame(), 2);
    EXPECT_TRUE(box->playing());
    untilFrame("review_pop_mc", 31);
    EXPECT_EQ(box->currentFrame(), 1);
    EXPECT_FALSE(box->playing());
    ASSERT_NE(app.clip(kReviewSheet), nullptr);
    EXPECT_EQ(app.clip(kReviewSheet)->currentFrameLabel(), "ja");
    EXPECT_FALSE(app.el(kReviewSheet + "/yes_btn")->hasListeners(scene::ev::press)) << "not before the letter is open";
    app.ticks(1);
    EXPECT_TRUE(app.el(kReviewSheet + "/yes_btn")->hasListeners(scene::ev::press));
    EXPECT_EQ(app.clip("review_pop_mc/letter_mc/letter_mc_/go_other_link_mc/go_other_link_mc_")->currentFrameLabel(), "rerede");
    EXPECT_EQ(app.clip(kInvite)->currentFrameLabel(), "ja");
    app.ticks(20);
    app.tap(kInvite + "/go_store_btn");
    EXPECT_EQ(opened(), std::vector<std::string>{kOtherEdition}) << "the other edition; the letter stays";
    EXPECT_TRUE(app.shown("review_pop_mc"));
    app.tap(kReviewSheet + "/no_btn");
    EXPECT_FALSE(app.shown("review_pop_mc"));
    EXPECT_EQ(envelope("review_pop_mc")->currentFrame(), 1);
    EXPECT_FALSE(envelope("review_pop_mc")->playing());
    EXPECT_EQ(opened().size(), 1u);
}

// Whatever the language, no tick of an opening leaves a sheet or the invitation at
// another language's frame (the art's first frame is Korean).
TEST_F(Letters, NoTickOfAnOpeningShowsAnotherLanguage) {
    for (const char* lang : {"en", "it", "zh", "ar", "ja", "es", "fr", "ko"}) {
        SCOPED_TRACE(lang);
        start(lang);
        struct Letter { const char* pop; std::string sheet; bool review; };
        for (const Letter& l : {Letter{"review_pop_mc", kReviewSheet, true}, Letter{"update_pop_mc", kUpdateSheet, false}}) {
            SCOPED_TRACE(l.pop);
            if (l.review) app.tap("ground_mc/ground_mc/latter_box");
            else app.hub().Fupdate();
            int seen = 0;
            for (int tick = 0; tick < 50; ++tick) {
                if (scene::Clip* sheet = app.clip(l.sheet)) {
                    ++seen;
                    ASSERT_EQ(sheet->currentFrameLabel(), lang) << "envelope frame " << envelope(l.pop)->currentFrame();
                    if (l.review) {
                        ASSERT_EQ(app.clip(kInvite)->currentFrameLabel(), lang);
                    }
                }
                app.ticks(1);
            }
            EXPECT_GT(seen, 30);
            if (l.review) app.hub().reviewLetterObj->Fclose();
            else app.hub().updateLetterObj->Fclose();
        }
        app.stop();
    }
}

// A desktop opens no phone store: the pages it is given, and where none is given the
// answer that would open it is not offered.
TEST_F(Letters, OnADesktopTheAnswersLeadToTheGivenPagesOrAreLeftOut) {
    struct Case { std::string review, other; };
    const Case cases[] = {{"", ""}, {"https://lullora.example/review", ""}, {"", "https://lullora.example/ori"},
                          {"https://lullora.example/review", "https://lullora.example/ori"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("review '" + c.review + "' other '" + c.other + "'");
        StartOptions o;
        o.os = "Linux 6.1";
        o.desktopPage = c.review;
        o.desktopOtherPage = c.other;
        app.start(o);
        app.tap("ground_mc/ground_mc/latter_box");
        untilFrame("review_pop_mc", 46);
        for (const char* part : {"/yes_btn", "/yes_face_mc", "/ar_txt_3"})
            EXPECT_EQ(app.shown(kReviewSheet + part), !c.review.empty()) << part;
        EXPECT_EQ(app.shown(kInvite), !c.other.empty());
        EXPECT_TRUE(app.shown(kReviewSheet + "/no_btn")) << "the letter can always be closed";
        if (!c.other.empty()) app.tap(kInvite + "/go_store_btn");
        if (!c.review.empty()) app.tap(kReviewSheet + "/yes_btn");
        std::vector<std::string> want;
        for (const std::string& page : {c.other, c.review})
            if (!page.empty()) want.push_back(page);
        EXPECT_EQ(opened(), want);
        // Called directly (the update letter never opens here): the same pages, no store.
        opened().clear();
        app.hub().FgoStore("update");
        app.hub().FgoOhterLink();
        want.clear();
        for (const std::string& page : {c.review, c.other})
            if (!page.empty()) want.push_back(page);
        EXPECT_EQ(opened(), want);
        app.stop();
    }
}

// Where there is no page to review on (a desktop without one) the letter thanks instead of
// asking, in the UI language, with nothing to say yes to; with a page, or on a phone, it asks.
TEST_F(Letters, WithoutAReviewPageTheLetterThanksInsteadOfAsking) {
    struct Case { std::string os, page; bool thanks; int w = 0, h = 0; };
    const Case cases[] = {{"Linux 6.1", "", true}, {"Linux 6.1", "https://lullora.example/review", false},
                          {"Android 14", "", false},
                          {"Linux 6.1", "", true, 768, 1024}};  // a portrait window: the tablet's layout, a desktop
    std::map<std::string, std::string> thanksByLang;
    for (const Case& c : cases)
        for (const char* lang : {"ko", "en", "it", "zh", "ar", "ja", "es", "fr"}) {
            SCOPED_TRACE(c.os + " page '" + c.page + "' " + lang + " " + std::to_string(c.w));
            StartOptions o;
            o.width = c.w, o.height = c.h;
            o.os = c.os;
            o.lang = lang;
            o.desktopPage = c.page;
            app.start(o);
            app.tap("ground_mc/ground_mc/latter_box");
            untilFrame("review_pop_mc", 12);
            ASSERT_EQ(app.clip(kReviewSheet)->currentFrameLabel(), lang);
            // From the tick the sheet comes in: the one text or the other, never both.
            for (const char* part : {"/ar_txt_4", "/thanks_moon_mc"})
                EXPECT_EQ(app.shown(kReviewSheet + part), c.thanks) << part;
            for (const char* part : {"/ar_txt_2", "/yes_btn", "/yes_face_mc", "/ar_txt_3"})
                EXPECT_EQ(app.shown(kReviewSheet + part), !c.thanks) << part;
            untilFrame("review_pop_mc", 46);
            EXPECT_TRUE(app.shown(kReviewSheet + "/no_btn"));
            const std::string thanks = text(kReviewSheet + "/ar_txt_4");
            EXPECT_FALSE(thanks.empty());
            EXPECT_NE(thanks, text(kReviewSheet + "/ar_txt_2"));
            if (c.thanks) {
                thanksByLang[lang] = thanks;
                // The sheet's lower half is not left empty: the moon, then later, fill it.
                const scene::Rect moon = app.el(kReviewSheet + "/thanks_moon_mc")->bounds();
                const scene::Rect later = app.el(kReviewSheet + "/no_btn")->bounds();
                const scene::Rect words = app.el(kReviewSheet + "/ar_txt_4")->bounds();
                EXPECT_LT(words.y + words.h, moon.y);
                EXPECT_LT(moon.y + moon.h, later.y);
            }
            app.tap(kReviewSheet + "/no_btn");
            EXPECT_FALSE(app.shown("review_pop_mc"));
            EXPECT_TRUE(opened().empty());
            app.stop();
        }
    // Eight texts of their own; the English one thanks and says good night.
    std::set<std::string> distinct;
    for (auto& [lang, t] : thanksByLang) distinct.insert(t);
    EXPECT_EQ(distinct.size(), 8u);
    EXPECT_EQ(thanksByLang["en"].rfind("Thank you", 0), 0u);
    EXPECT_NE(thanksByLang["en"].find("good night"), std::string::npos);
    EXPECT_EQ(thanksByLang["en"].find("review"), std::string::npos);
}

TEST_F(Letters, BackBeforeFrame32ClosesAndTheNextOpeningFillsInOnce) {
    start("ar");
    app.tap("ground_mc/ground_mc/latter_box");
    app.ticks(10);
    tapBack();
    EXPECT_FALSE(app.shown("review_pop_mc"));
    EXPECT_EQ(envelope("review_pop_mc")->currentFrame(), 1);
    // More ticks than the opening needs to reach frame 32, so a clip that was still running would
    // show it.
    app.ticks(60);
    EXPECT_EQ(envelope("review_pop_mc")->currentFrame(), 1) << "the dropped opening runs no further";
    EXPECT_FALSE(envelope("review_pop_mc")->hasListeners("letter_frame_end"));

    app.tap("ground_mc/ground_mc/latter_box");
    untilFrame("review_pop_mc", 32);
    // Read before the sheet is moved, because changing its label replaces the text fields.
    const std::string shown = text(kReviewSheet + "/ar_txt_1");
    auto* sheet = app.clip(kReviewSheet);
    sheet->gotoAndStop("en");
    sheet->gotoAndStop("ar");  // fresh fields: the art's text
    // Equal to exactly one conversion of the art's text: if the dropped opening had left its
    // handler behind, the text would have been converted twice.
    EXPECT_EQ(shown, UnicodeStatic::convert(text(kReviewSheet + "/ar_txt_1")));
}

TEST_F(Letters, ThreeOpeningsAndOneYesOpenTheStorePageOnce) {
    start("en", "Android 14");
    app.tap("ground_mc/ground_mc/latter_box");
    untilFrame("review_pop_mc", 32);
    app.tap(kReviewSheet + "/no_btn");
    app.tap("ground_mc/ground_mc/latter_box");
    app.ticks(12);
    app.hub().FreviewPop();  // the snow over the letter box, while it opens: starts over
    EXPECT_EQ(envelope("review_pop_mc")->currentFrame(), 1);
    untilFrame("review_pop_mc", 33);
    app.ticks(20);
    EXPECT_TRUE(opened().empty());
    app.tap(kReviewSheet + "/yes_btn");
    EXPECT_EQ(opened(), std::vector<std::string>{kAndroidPage});
    EXPECT_FALSE(app.shown("review_pop_mc"));
    EXPECT_FALSE(app.hub().reviewLetterObj->isOpen());
    // Unwired with the letter: nothing left listening on its surround.
    EXPECT_FALSE(app.el("review_pop_mc/letter_mc/back_mc")->hasListeners(scene::ev::press));
}

TEST_F(Letters, InArabicTheSixFieldsAreConvertedOncePerOpening) {
    start("ar");
    const std::vector<std::string> fields = {kReviewSheet + "/ar_txt_1", kReviewSheet + "/ar_txt_2",
                                             kReviewSheet + "/ar_txt_3", kReviewSheet + "/ar_txt_4", kInvite + "/ar_txt",
                                             kInvite + "/go_store_btn/ar_txt"};
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        app.tap("ground_mc/ground_mc/latter_box");
        untilFrame("review_pop_mc", 32);
        app.ticks(14);  // resting
        std::vector<std::string> shown;
        for (auto& f : fields) shown.push_back(text(f));
        // The art's own texts, from fresh fields.
        app.clip(kReviewSheet)->gotoAndStop("en");
        app.clip(kReviewSheet)->gotoAndStop("ar");
        app.clip(kInvite)->gotoAndStop("en");
        app.clip(kInvite)->gotoAndStop("ar");
        for (size_t i = 0; i < fields.size(); ++i) {
            SCOPED_TRACE(fields[i]);
            const std::string authored = text(fields[i]);
            ASSERT_EQ(authored.find("<none"), std::string::npos);
            EXPECT_NE(shown[i], authored);
            EXPECT_EQ(shown[i], UnicodeStatic::convert(authored));
        }
        app.hub().reviewLetterObj->Fclose();
    }
}

TEST_F(Letters, TheUpdateLetterLeadsToTheStoreAndOnAndroidToTheReviewPage) {
    start("ar", "Android 14");
    app.hub().Fupdate();
    ASSERT_TRUE(app.shown("update_pop_mc"));
    EXPECT_EQ(app.clip("ground_mc/ground_mc/latter_box")->currentFrame(), 2) << "the letter box answers this letter too";
    app.ticks(10);
    app.hub().Fupdate();  // a second opening starts over
    // Counted from the restarted opening, so the ten ticks before it do not matter.
    untilFrame("update_pop_mc", 32);
    EXPECT_EQ(app.clip(kUpdateSheet)->currentFrameLabel(), "ar");
    // Kept for the later opening of the same letter, which has to show the same text.
    const std::string shown = text(kUpdateSheet + "/ar_txt_2");
    app.ticks(14);
    app.tap(kUpdateSheet + "/yes_btn");
    EXPECT_FALSE(app.shown("update_pop_mc"));
    EXPECT_EQ(envelope("update_pop_mc")->currentFrame(), 1);
    app.tap("ground_mc/ground_mc/latter_box");
    // Frame 46 is the fill-in at 32 plus the 14 ticks the other tests wait for the letter to rest.
    untilFrame("review_pop_mc", 46);
    app.tap(kReviewSheet + "/yes_btn");
    // Fatal, because the next lines index both entries.
    ASSERT_EQ(opened().size(), 2u);
    EXPECT_EQ(opened()[0], kAndroidPage);
    EXPECT_EQ(opened()[1], opened()[0]) << "android: one page for review and update";

    app.hub().Fupdate();
    untilFrame("update_pop_mc", 32);
    auto* sheet = app.clip(kUpdateSheet);
    EXPECT_EQ(text(kUpdateSheet + "/ar_txt_2"), shown);
    sheet->gotoAndStop("en");
    sheet->gotoAndStop("ar");
    EXPECT_EQ(shown, UnicodeStatic::convert(text(kUpdateSheet + "/ar_txt_2")));
    // This no button closes the letter and leaves the list at the two pages already opened.
    app.tap(kUpdateSheet + "/no_btn_2");
    EXPECT_FALSE(app.shown("update_pop_mc"));
    EXPECT_EQ(opened().size(), 2u);
}

}  // namespace
