// The preview draws what the app would show: every notice label in several languages,
// Arabic fields converted once, and clear complaints for what it cannot find.
#include <gtest/gtest.h>

#include <functional>

#include "com/zentrova/Unicode.h"
#include "com/zentrova/UnicodeStatic.h"
#include "popup_asset.h"
#include "preview/preview.h"
#include "render/compositor.h"
#include "scene/text_field.h"

using namespace popups_test;

namespace {

constexpr int kW = 180, kH = 320;

// Copies the pixels out row by row, because the compositor that holds the image ends with this
// function. Reading through at() leaves any row padding out, so two results can be compared as
// plain vectors.
std::vector<std::uint32_t> draw(preview::Prepared& p) {
    render::Compositor c;
    c.setTarget(kW, kH);
    c.renderFull(p.stage->root());
    render::Image im = c.image();
    std::vector<std::uint32_t> px;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) px.push_back(im.at(x, y));
    return px;
}

// Going to frame 40 first is what brings notice_mc onto the strip; on frame 1 prepare reports that
// there is no such element. The convert option stays at its default.
preview::Options notice(const std::string& kind, const std::string& lang) {
    preview::Options o;
    o.element = "touch_notice_mc";
    o.steps = {{preview::Step::Goto, "", "40"}, {preview::Step::Goto, "notice_mc", kind}};
    o.lang = lang;
    return o;
}

// Visits an element before its children, in child order. Two previews of the same element are
// therefore walked in the same order, which lets the Arabic test pair their texts by index.
void eachText(scene::Element& e, const std::function<void(scene::TextField&)>& f) {
    if (scene::TextField* t = e.asText()) f(*t);
    for (auto& c : e.children()) eachText(*c, f);
}

}  // namespace

// Each label draws a strip with its own text: languages and kinds give different pictures.
TEST(Preview, DrawsEveryNoticeLabel) {
    ASSERT_TRUE(packedAsset());
    // The compositor's background colour; a pixel that differs from it counts as drawn.
    const std::uint32_t night = render::CompositorOptions{}.night;
    // Empty for the first kind, so its comparison with a previous picture passes without saying
    // anything.
    std::vector<std::uint32_t> previousKind;
    for (const NoticeKind& k : noticeKinds()) {
        std::vector<std::vector<std::uint32_t>> byLang;
        for (const char* lang : {"en", "ar", "ja"}) {
            SCOPED_TRACE(k.kind + " " + lang);
            preview::Prepared p = preview::prepare(notice(k.kind, lang), packedAsset());
            ASSERT_TRUE(p.element) << p.error;
            byLang.push_back(draw(p));
            long inked = std::count_if(byLang.back().begin(), byLang.back().end(), [&](auto v) { return v != night; });
            // With a 180 by 320 target the drawn pixels must number more than 1440 and fewer than
            // 14400, a quarter of the picture. The range catches a missing strip as well as a
            // popup that fills the screen.
            EXPECT_GT(inked, kW * 8) << "the strip is missing";
            EXPECT_LT(inked, kW * kH / 4) << "more than the strip is drawn";
        }
        // Index 0 is English, 1 Arabic and 2 Japanese. A clip stuck on one language frame would
        // give equal pictures here.
        EXPECT_NE(byLang[0], byLang[1]) << k.kind;
        EXPECT_NE(byLang[0], byLang[2]) << k.kind;
        // Compares neighbours in the list only, so two kinds further apart could look alike
        // without failing.
        EXPECT_NE(byLang[0], previousKind) << k.kind;
        previousKind = byLang[0];
    }
}

// With Arabic every field holds the converted form of its authored text, converted once;
// the raw preview keeps the authored text.
TEST(Preview, ArabicFieldsComeOutConverted) {
    ASSERT_TRUE(packedAsset());
    using S = preview::Step;
    struct Case { std::string element; std::vector<S> steps; };
    // The steps bring up the different pages and frames of each popup, since a field can be
    // checked only while it is on show. An empty list takes the popup as prepare first sets it up.
    const std::vector<Case> cases{
        {"touch_notice_mc", {{S::Goto, "", "40"}, {S::Goto, "notice_mc", "snow_off"}}},
        {"help_pop_mc", {}},
        {"help_pop_mc", {{S::Show, "help_page_2_mc", ""}}},
        {"help_pop_mc", {{S::Show, "help_page_3_mc", ""}}},
        {"review_pop_mc", {{S::Goto, "letter_mc", "46"}, {S::Goto, "letter_mc/letter_mc_/go_other_link_mc/go_other_link_mc_", "rerede"}}},
        {"update_pop_mc", {{S::Goto, "letter_mc", "46"}}},
        {"reward_info_pop_mc", {{S::Goto, "", "1"}}},
        {"reward_info_pop_mc", {{S::Goto, "", "2"}}},
        {"reward_info_pop_mc", {{S::Goto, "", "4"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element + " with " + std::to_string(c.steps.size()) + " steps");
        preview::Options o;
        o.element = c.element;
        o.steps = c.steps;
        o.lang = "ar";
        // Both previews use the same options apart from this switch, so any difference in their
        // texts comes from the conversion.
        o.convert = false;
        preview::Prepared raw = preview::prepare(o, packedAsset());
        o.convert = true;
        preview::Prepared shown = preview::prepare(o, packedAsset());
        ASSERT_TRUE(raw.element && shown.element) << raw.error << shown.error;
        std::vector<std::string> authored, converted;
        eachText(*raw.element, [&](scene::TextField& t) { authored.push_back(t.text()); });
        eachText(*shown.element, [&](scene::TextField& t) { converted.push_back(t.text()); });
        // Has to stop the test on a mismatch, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(authored.size(), converted.size());
        int arabic = 0;
        for (std::size_t i = 0; i < authored.size(); ++i) {
            if (!preview::hasArabic(authored[i])) {
                // Text without Arabic, such as a bare number, must come through untouched.
                EXPECT_EQ(converted[i], authored[i]);
                continue;
            }
            ++arabic;
            // The expected value is a single pass of the converter over the authored text. The
            // check that follows makes sure this pass changes something, so the two can't agree
            // merely because neither was converted.
            EXPECT_EQ(converted[i], com::zentrova::UnicodeStatic::convert(authored[i])) << authored[i];
            EXPECT_NE(converted[i], authored[i]);
        }
        // Guards against a case whose steps lead to a frame without Arabic text, where the loop
        // would prove nothing.
        EXPECT_GT(arabic, 0);
    }
}

TEST(Preview, SaysWhatItCannotFind) {
    ASSERT_TRUE(packedAsset());
    using S = preview::Step;
    struct Case { std::string element; std::vector<S> steps; std::string complaint; };
    // Each complaint names the step that failed, not just the popup. The misspelt label has three
    // f's, one more than the real fire_off.
    const std::vector<Case> cases{
        {"no_such_mc", {}, "no element no_such_mc"},
        {"touch_notice_mc", {{S::Goto, "notice_mc", "fire_on"}}, "no element notice_mc in touch_notice_mc"},  // not on frame 1
        {"touch_notice_mc", {{S::Goto, "", "40"}, {S::Goto, "notice_mc", "fire_offf"}}, "notice_mc has no frame or label fire_offf"},
        {"touch_notice_mc", {{S::Goto, "", "500"}}, "touch_notice_mc has no frame or label 500"},
        {"help_pop_mc", {{S::Show, "help_page_9_mc", ""}}, "no element help_page_9_mc"},
    };
    for (const Case& c : cases) {
        preview::Options o;
        o.element = c.element;
        o.steps = c.steps;
        preview::Prepared p = preview::prepare(o, packedAsset());
        EXPECT_EQ(p.element, nullptr);
        // Searches for the complaint as a part of the error, so prepare may add words around it.
        EXPECT_NE(p.error.find(c.complaint), std::string::npos) << p.error;
    }
}

TEST(PreviewArgs, ParsesAndComplains) {
    struct Case { std::vector<std::string> args; std::string complaint; };
    // Here the whole message must match. "0x10" has the right shape but a width of zero, "1,2"
    // lacks its third number, and the lone --element is reported before the missing --out is.
    const std::vector<Case> cases{
        {{"--package", "p", "--out", "x.png", "--lang", "de"}, "unknown language de"},
        {{"--package", "p", "--out", "x.png", "--path", "notice_mc"}, "--path takes PATH=FRAME"},
        {{"--package", "p", "--out", "x.png", "--screen", "0x10"}, "--screen takes WxH"},
        {{"--package", "p", "--out", "x.png", "--zoom", "1,2"}, "--zoom takes X,Y,W"},
        {{"--package", "p", "--element"}, "--element needs a value"},
        {{"--element", "a"}, "--package and --out are needed"},
        {{"--package", "p", "--out", "x.png", "--bogus", "1"}, "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        preview::Options o;
        std::string out;
        EXPECT_EQ(preview::parseArgs(c.args, o, out), c.complaint);
    }
    preview::Options o;
    std::string out;
    // An empty result means success. The value of --y starts with a dash and must still be taken
    // as a value, not as the next option.
    ASSERT_EQ(preview::parseArgs({"--package", "p", "--element", "help_pop_mc", "--path", "a/b=2", "--show", "c",
                                  "--text", "t=x {}", "--lang", "ar", "--y", "-195.95", "--out", "x.png"},
                                 o, out),
              "");
    EXPECT_EQ(out, "x.png");
    // Steps from --path and --show go into one list in the order given, as a later step may need
    // what an earlier one brought up.
    ASSERT_EQ(o.steps.size(), 2u);
    EXPECT_EQ(o.steps[0].path, "a/b");
    EXPECT_EQ(o.steps[0].value, "2");
    EXPECT_EQ(o.steps[1].kind, preview::Step::Show);
    EXPECT_EQ(o.lang, "ar");
    EXPECT_DOUBLE_EQ(o.y, -195.95);
    ASSERT_EQ(o.texts.size(), 1u);
    // The text is what follows the equals sign, with its space and braces kept.
    EXPECT_EQ(o.texts[0].text, "x {}");
}
