// Every notice kind and language frame holds its text; the texts are authored the way the
// app reads them (logical-order Arabic on one line, CJK in the CJK font, markers once).
#include <gtest/gtest.h>

#include "popup_asset.h"
#include "preview/preview.h"
#include "scene/clip.h"
#include "scene/text_field.h"

using namespace popups_test;

namespace {

// Looks at the first two bytes of each sequence only. The casts matter where char is signed, as
// 0xEF would otherwise compare as a negative number, and writing the bound as i + 1 < size() keeps
// an empty string from wrapping around.
bool hasPresentationForms(const std::string& s) {
    // UTF-8 of U+FB50..U+FEFF starts with EF AD..EF BB.
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) == 0xEF && static_cast<unsigned char>(s[i + 1]) >= 0xAD &&
            static_cast<unsigned char>(s[i + 1]) <= 0xBB)
            return true;
    return false;
}

// Counts matches that don't overlap, since each search resumes after the whole of the last match:
// "66" is found once in "666". The part must not be empty, or the search would never move on.
int count(const std::string& s, const std::string& part) {
    int n = 0;
    for (auto at = s.find(part); at != std::string::npos; at = s.find(part, at + part.size())) ++n;
    return n;
}

}  // namespace

TEST(PopupAsset, Loads) { ASSERT_TRUE(packedAsset()) << "the packed asset is missing"; }

// For each kind and language, the strip's language clip shows the kind's text in its field
// and leaves the other two fields empty.
TEST(NoticeFrames, EveryKindHasItsTextInEveryLanguage) {
    ASSERT_TRUE(packedAsset());
    for (const NoticeKind& k : noticeKinds()) {
        for (const std::string& lang : preview::languageCodes()) {
            SCOPED_TRACE(k.kind + " " + lang);
            preview::Options o;
            o.element = "touch_notice_mc";
            // The order matters: notice_mc can be addressed only once the strip stands on frame
            // 40, and only then can it be sent to the label of the kind.
            o.steps = {{preview::Step::Goto, "", "40"}, {preview::Step::Goto, "notice_mc", k.kind}};
            o.lang = lang;
            // Keeps the text as authored, so the checks below see what the asset holds and not the
            // converter's output.
            o.convert = false;
            preview::Prepared p = preview::prepare(o, packedAsset());
            ASSERT_TRUE(p.element) << p.error;
            scene::Element* inner = p.element->find("notice_mc/notice_mc_");
            ASSERT_TRUE(inner && inner->asClip());
            EXPECT_EQ(inner->asClip()->currentFrameLabel(), lang);
            for (const char* f : {"timer_txt", "vol_txt", "ar_txt"}) {
                scene::Element* t = inner->child(f);
                ASSERT_TRUE(t && t->asText()) << f;
                const std::string& text = t->asText()->text();
                // Compares contents, as k.field is a std::string. For timer_start, timer_txt must
                // hold text while vol_txt and ar_txt must be empty.
                if (k.field == f) {
                    EXPECT_FALSE(text.empty()) << f;
                    // The equality works both ways: Arabic has to be there on the "ar" frame and
                    // must not turn up on any other.
                    EXPECT_EQ(preview::hasArabic(text), lang == "ar") << text;
                } else {
                    EXPECT_TRUE(text.empty()) << f << ": " << text;
                }
            }
        }
    }
}

TEST(PopupTexts, ArabicIsLogicalOrderOnOneLineAndOnlyOnArabicFrames) {
    ASSERT_TRUE(packedAsset());
    int arabic = 0;
    for (const PlacedText& t : popupTexts()) {
        if (t.text.empty()) continue;
        SCOPED_TRACE(t.owner->name + "/" + t.placement->name + " [" + t.lang + "] " + t.text);
        // Stands before the Arabic filter so that it covers the texts of every language, including
        // any the filter would pass over.
        EXPECT_FALSE(hasPresentationForms(t.text)) << "already converted";
        if (!preview::hasArabic(t.text)) continue;
        ++arabic;
        EXPECT_EQ(t.lang, "ar");
        EXPECT_EQ(t.text.find('\n'), std::string::npos) << "the converter takes a field as one line";
    }
    // Without a lower bound the test would pass even if the walk found no Arabic text at all.
    EXPECT_GT(arabic, 50);
}

TEST(PopupTexts, KoreanChineseAndJapaneseUseTheCjkFont) {
    ASSERT_TRUE(packedAsset());
    for (const PlacedText& t : popupTexts()) {
        // A text without a language has no font to expect, so it is left out.
        if (t.text.empty() || t.lang.empty()) continue;
        SCOPED_TRACE(t.owner->name + "/" + t.placement->name + " [" + t.lang + "] " + t.text);
        const bool cjk = t.lang == "ko" || t.lang == "zh" || t.lang == "ja";
        EXPECT_EQ(t.style->style.font, cjk ? "cjk" : "sans");
    }
}

// The app cuts the timer and volume texts at their first " (" before adding the number.
TEST(PopupTexts, TimerAndVolumeTextsHoldNoBracket) {
    ASSERT_TRUE(packedAsset());
    int seen = 0;
    for (const PlacedText& t : popupTexts()) {
        if (t.placement->name != "timer_txt" && t.placement->name != "vol_txt") continue;
        if (t.text.empty()) continue;
        ++seen;
        // A bracket in the authored text would make that cut drop part of the wording along with
        // everything after it.
        EXPECT_EQ(t.text.find(" ("), std::string::npos) << t.text;
    }
    // Three notice kinds fill these fields, one the timer and two the volume, each in eight
    // languages, which makes 24 texts. Adding a language or such a kind means changing this
    // number.
    EXPECT_EQ(seen, 3 * 8);
}

// The reward texts carry each marker exactly once in every language.
TEST(RewardTexts, MarkersOncePerLanguage) {
    ASSERT_TRUE(packedAsset());
    struct Case { int popupFrame; const char* field; std::vector<std::string> markers; };
    const std::vector<Case> cases{{1, "reward_time_txt", {"24"}}, {5, "reward_time_txt", {"24"}},
                                  {2, "reward_ing_txt", {"66", "77"}}};
    for (const Case& c : cases) {
        for (const std::string& lang : preview::languageCodes()) {
            SCOPED_TRACE(std::string(c.field) + " " + lang);
            preview::Options o;
            o.element = "reward_info_pop_mc";
            o.steps = {{preview::Step::Goto, "", std::to_string(c.popupFrame)}};
            o.lang = lang;
            o.convert = false;
            preview::Prepared p = preview::prepare(o, packedAsset());
            ASSERT_TRUE(p.element) << p.error;
            scene::Element* f = p.element->find(std::string("pop_mc/") + c.field);
            ASSERT_TRUE(f && f->asText());
            for (const std::string& m : c.markers) EXPECT_EQ(count(f->asText()->text(), m), 1) << f->asText()->text();
        }
    }
}

// The desktop's offer (popup frame 5) and lock tip (frame 2) say what the yes does there: in
// every language the lines about the video and the banner are the desktop's own, and the
// English ones name no banner and ask for no video.
TEST(RewardTexts, TheDesktopsOfferAndTipPromiseNoVideoNorBanner) {
    ASSERT_TRUE(packedAsset());
    // The texts of the popup at `frame`, or of the lock tip at `tipFrame` (help page 1 shown
    // at the language first, as the language pass does).
    auto texts = [](const std::string& frame, int tipFrame, const std::string& lang,
                    std::initializer_list<const char*> fields) {
        preview::Options o;
        o.element = tipFrame ? "help_pop_mc/help_page_1_mc" : "reward_info_pop_mc";
        if (!tipFrame) o.steps = {{preview::Step::Goto, "", frame}};
        o.lang = lang;
        o.convert = false;
        preview::Prepared p = preview::prepare(o, packedAsset());
        std::vector<std::string> out;
        scene::Element* root = p.element;
        if (root && tipFrame) {
            root = root->find("reward_tip_mc");
            if (root && root->asClip()) root->asClip()->gotoAndStop(tipFrame);
        }
        for (const char* f : fields) {
            scene::Element* t = root ? root->find(f) : nullptr;
            out.push_back(t && t->asText() ? t->asText()->text() : "");
        }
        return out;
    };
    for (const std::string& lang : preview::languageCodes()) {
        SCOPED_TRACE(lang);
        const auto phone = texts("1", 0, lang, {"pop_mc/t2", "pop_mc/t4", "pop_mc/t5", "pop_mc/t6"});
        const auto desk = texts("5", 0, lang, {"pop_mc/t2", "pop_mc/t4", "pop_mc/t5", "pop_mc/t6"});
        for (std::size_t i = 0; i < desk.size(); ++i) {
            EXPECT_FALSE(desk[i].empty()) << i;
            EXPECT_NE(desk[i], phone[i]);
        }
        EXPECT_EQ(texts("5", 0, lang, {"pop_mc/t1", "pop_mc/t3", "pop_mc/reward_time_txt"}),
                  texts("1", 0, lang, {"pop_mc/t1", "pop_mc/t3", "pop_mc/reward_time_txt"}))
            << "what the yes opens is the same";
        const auto tips = texts("", 1, lang, {"ar_txt"});
        const auto deskTip = texts("", 2, lang, {"ar_txt"});
        EXPECT_FALSE(deskTip[0].empty());
        EXPECT_NE(deskTip[0], tips[0]);
        if (lang == "en") {
            for (const std::string& t : desk) EXPECT_EQ(t.find("banner"), std::string::npos) << t;
            EXPECT_EQ(desk[2].find("video"), std::string::npos) << "the button: " << desk[2];
            EXPECT_EQ(deskTip[0].find("video"), std::string::npos) << deskTip[0];
        }
    }
}

// Going to "empty" and back gives the authored texts again, markers included.
TEST(RewardTexts, EmptyFrameHasNoTexts) {
    ASSERT_TRUE(packedAsset());
    preview::Options o;
    o.element = "reward_info_pop_mc";
    o.steps = {{preview::Step::Goto, "", "2"}, {preview::Step::Goto, "pop_mc", "empty"}};
    o.lang = "en";
    preview::Prepared p = preview::prepare(o, packedAsset());
    ASSERT_TRUE(p.element) << p.error;
    scene::Clip* pop = p.element->find("pop_mc")->asClip();
    // Sent there directly on the clip, so the checks below don't depend on the frame that prepare
    // left it on.
    pop->gotoAndStop("empty");
    // A null child means the field is gone from the frame, which is stricter than a field with
    // empty text.
    for (const char* f : {"t1", "t2", "t3", "t4", "reward_ing_txt"}) EXPECT_EQ(pop->child(f), nullptr) << f;
    // Returns on a different language from the "en" that was prepared, so the text has to come
    // from the frame's own authored copy.
    pop->gotoAndStop("fr");
    ASSERT_TRUE(pop->child("reward_ing_txt"));
    EXPECT_EQ(count(pop->child("reward_ing_txt")->asText()->text(), "66"), 1);
}
