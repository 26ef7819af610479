// The start-up language pass: language frames of the help pages, letters at frame 1,
// and the Arabic help texts converted exactly once, per theme.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SolutionMain.h"
#include "fixture_scene.h"
#include "com/zentrova/Unicode.h"
#include "com/zentrova/UnicodeStatic.h"
#include "quorvel/container/content/stageUiControl.h"
#include "scene/library.h"
#include "scene/stage.h"
#include "scene/text_field.h"

namespace {

using namespace scene;
using quorvel::container::content::stageUiControl;

// Runs the start-up language pass over a small scene built in memory, then checks which language
// frame the help pages end on and which Arabic fields were converted. kPages and authored() are
// the one source of names and texts: helpScene() builds the scene from them, and the fixture works
// out the expected texts from them again. A test calls runPass() first, since it sets theme and
// device language, builds root and runs the pass; textAt(), converted() and convertedCount() then
// read that root. The order of kLangs fixes the frame numbers, from ko on frame 1 to fr on frame
// 8.
const std::vector<std::string> kLangs = {"ko", "en", "it", "zh", "ar", "ja", "es", "fr"};

// Fields of each page: "name" for a field of the page, "clip/name" for one inside a tip clip.
const std::map<std::string, std::vector<std::string>> kPages = {
    {"help_page_1_mc", {"reward_tip_mc/ar_txt", "t1", "t2", "t3", "t4", "t5", "t6", "t7"}},
    {"help_page_2_mc", {"sunset_on_off_tip/t1", "snow_on_off_tip_mc/t1", "timer_tip_txt", "touch_tip_mc/t1",
                        "prev_txt", "next_txt", "list_txt"}},
    {"help_page_3_mc", {"e_vol_tip_mc/t1", "touch_tip_mc/t1", "t1", "t2", "t3"}},
};

// The authored text of a field on a language frame; Arabic in logical order.
std::string authored(const std::string& lang, const std::string& page, const std::string& field) {
    // The character at index 10 is the page number, the 1 in help_page_1_mc, so page names have to
    // keep that shape.
    if (lang == "ar") return "مرحبا بك " + page.substr(10, 1) + " " + field;
    return lang + ":" + page + "/" + field;
}

using fixture::at;

// A scene root with help_pop_mc (three pages with one frame per language) and two letters.
std::shared_ptr<Library> helpScene() {
    auto lib = Library::create();
    SymbolDef text;
    text.name = "text";
    text.kind = SymbolKind::Text;
    lib->add(text);
    for (auto& [page, fields] : kPages) {
        SymbolDef pd;
        pd.name = page;
        pd.frames = static_cast<int>(kLangs.size());
        int id = 1;
        for (int f = 1; f <= pd.frames; ++f) {
            const std::string& lang = kLangs[f - 1];
            pd.labels[lang] = f;
            std::map<std::string, SymbolDef> tips;
            for (auto& field : fields) {
                auto slash = field.find('/');
                if (slash == std::string::npos) {
                    // The field is placed from frame f to frame f, so it lives on one language
                    // frame, and another frame brings another field with its own authored text.
                    Placement p = at(id++, field, "text", f, f);
                    p.text = authored(lang, page, field);
                    pd.placements.push_back(p);
                    continue;
                }
                std::string tip = field.substr(0, slash);
                SymbolDef& td = tips[tip];
                // A tip clip gets its own symbol per page and language, such as
                // help_page_2_mc_touch_tip_mc_ar, because its text differs between them and
                // touch_tip_mc occurs on two pages.
                td.name = page + "_" + tip + "_" + lang;
                Placement p = at(static_cast<int>(td.placements.size()) + 1, field.substr(slash + 1), "text", 1, 1);
                p.text = authored(lang, page, field);
                td.placements.push_back(p);
            }
            for (auto& [tip, td] : tips) {
                pd.placements.push_back(at(id++, tip, td.name, f, f));
                lib->add(td);
            }
        }
        lib->add(pd);
    }
    SymbolDef help;
    help.name = "help";
    int id = 1;
    for (auto& [page, fields] : kPages) help.placements.push_back(at(id++, page, page, 1, 1));
    lib->add(help);
    SymbolDef letter;
    letter.name = "letter";
    letter.frames = 46;
    lib->add(letter);
    SymbolDef pop;
    pop.name = "pop";
    pop.placements.push_back(at(1, "letter_mc", "letter", 1, 1));
    lib->add(pop);
    SymbolDef root;
    root.name = "root";
    root.placements.push_back(at(1, "help_pop_mc", "help", 1, 1));
    root.placements.push_back(at(2, "review_pop_mc", "pop", 1, 1));
    root.placements.push_back(at(3, "update_pop_mc", "pop", 1, 1));
    lib->add(root);
    return lib;
}

struct UiLanguageTest : ::testing::Test {
    Stage stage;
    std::shared_ptr<Library> lib = helpScene();
    std::shared_ptr<Clip> root;

    void runPass(const std::string& theme, const std::string& deviceLanguage) {
        SolutionMain::FsetSettings(theme);
        SolutionMain::FsetDeviceProfile({"Android", 1080, 1920, deviceLanguage});
        root = std::dynamic_pointer_cast<Clip>(lib->instantiate("root"));
        stage.root().addChild(root);
        for (int i = 0; i < 5; ++i) stage.tick();  // the letters have played on
        stageUiControl ui(root);
        ui.FstageUiControl();
    }
    std::string textAt(const std::string& path) {
        // A missing field gives a marker text that equals no authored text, so a check fails with
        // the path instead of reading through a null pointer.
        Element* e = root->find("help_pop_mc/" + path);
        return e && e->asText() ? e->asText()->text() : "<missing " + path + ">";
    }
    // Fields and whether each was converted.
    std::map<std::string, bool> converted() {
        std::map<std::string, bool> out;
        const std::string lang = SolutionMain::defaultLan;
        for (auto& [page, fields] : kPages)
            for (auto& f : fields) {
                std::string now = textAt(page + "/" + f), orig = authored(lang, page, f);
                // A text converted twice matches neither side and fails here, so the flag stored
                // below stands for exactly one conversion.
                EXPECT_TRUE(now == orig || now == com::zentrova::UnicodeStatic::convert(orig)) << page << "/" << f;
                out[page + "/" + f] = now != orig;
            }
        return out;
    }
    int convertedCount() {
        int n = 0;
        for (auto& [k, v] : converted()) n += v;
        return n;
    }
};

TEST_F(UiLanguageTest, KoreanShowsKoreanFramesAndConvertsNothing) {
    runPass("rerede", "ko");
    for (auto& [page, fields] : kPages)
        EXPECT_EQ(root->find("help_pop_mc/" + page)->asClip()->currentFrameLabel(), "ko");
    EXPECT_EQ(textAt("help_page_1_mc/t1"), "ko:help_page_1_mc/t1");
    EXPECT_EQ(convertedCount(), 0);
    // The letters have 46 frames and ran for five ticks before the pass, so frame 1 shows that the
    // pass took them back.
    EXPECT_EQ(root->find("review_pop_mc/letter_mc")->asClip()->currentFrame(), 1);
    EXPECT_FALSE(root->find("update_pop_mc/letter_mc")->asClip()->playing());
}

TEST_F(UiLanguageTest, ArabicInThisThemeConvertsTheNineteenFieldsOnly) {
    runPass("rerede", "ar");
    auto c = converted();
    // The pages hold 8 + 7 + 5 = 20 fields; the one left as authored is the sunset tip of page 2.
    EXPECT_EQ(convertedCount(), 19);
    EXPECT_FALSE(c["help_page_2_mc/sunset_on_off_tip/t1"]);
    EXPECT_TRUE(c["help_page_2_mc/snow_on_off_tip_mc/t1"]);
    EXPECT_TRUE(c["help_page_2_mc/touch_tip_mc/t1"]);
    EXPECT_TRUE(c["help_page_1_mc/reward_tip_mc/ar_txt"]);
}

TEST_F(UiLanguageTest, ArabicPerTheme) {
    runPass("ori", "ar");
    auto c = converted();
    // Two of the 20 fields stay as authored here, one of them the touch tip of page 2.
    EXPECT_EQ(convertedCount(), 18);
    EXPECT_TRUE(c["help_page_2_mc/sunset_on_off_tip/t1"]);
    EXPECT_FALSE(c["help_page_2_mc/touch_tip_mc/t1"]);
    // runPass() adds a new root without taking the old one away, so the first scene has to leave
    // the stage here.
    root->removeFromParent();
    runPass("spring", "ar");
    EXPECT_EQ(root->find("help_pop_mc/help_page_3_mc")->asClip()->currentFrameLabel(), "ar");
    // The ar frame is still chosen in this theme, but its texts stay as authored.
    EXPECT_EQ(convertedCount(), 0);
}

TEST_F(UiLanguageTest, AnUnsupportedDeviceLanguageShowsEnglish) {
    // pt has no entry in kLangs, so the pages carry no frame label for it and the pass must fall
    // back to one they do have.
    runPass("rerede", "pt");
    EXPECT_EQ(root->find("help_pop_mc/help_page_2_mc")->asClip()->currentFrameLabel(), "en");
    EXPECT_EQ(textAt("help_page_2_mc/prev_txt"), "en:help_page_2_mc/prev_txt");
}

TEST_F(UiLanguageTest, AFieldShownAgainIsConvertedFromItsAuthoredText) {
    runPass("rerede", "ar");
    Clip* page = root->find("help_pop_mc/help_page_3_mc")->asClip();
    const std::string orig = authored("ar", "help_page_3_mc", "t2");
    const std::string once = com::zentrova::UnicodeStatic::convert(orig);
    ASSERT_NE(once, orig);
    EXPECT_NE(com::zentrova::UnicodeStatic::convert(once), once);  // not idempotent
    // Leaving the ar frame and coming back replaces the field, so the conversion made by the pass
    // is gone and has to be made again on the new one.
    page->gotoAndStop("en");
    page->gotoAndStop("ar");
    EXPECT_EQ(textAt("help_page_3_mc/t2"), orig);  // a fresh field holds the authored text
    stageUiControl::FchangeArabTxt(root->find("help_pop_mc/help_page_3_mc/t2")->asText());
    EXPECT_EQ(textAt("help_page_3_mc/t2"), once);
    stageUiControl::FchangeArabTxt(nullptr);  // nothing to do
}

}  // namespace
