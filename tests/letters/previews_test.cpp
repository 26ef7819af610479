// Each help page and both letters over the live scene, in English, Arabic and Japanese.
// With LULLORA_PREVIEW_DIR set, each state is also written there as a PNG to look at.
#include <gtest/gtest.h>

#include "SolutionMain.h"
#include "app_run.h"
#include "quorvel/container/content/letterPop.h"
#include "quorvel/container/content/mainTotalEvent.h"

namespace {

using namespace letters_test;

void shot(AppRun& app, const std::string& name) {
    const std::string dir = previewDir();
    if (dir.empty()) return;
    EXPECT_TRUE(app.host().screenshot(dir + "/" + name + ".png")) << name;
}

TEST(Previews, HelpPagesAndLettersInThreeLanguages) {
    for (const char* lang : {"en", "ar", "ja"}) {
        SCOPED_TRACE(lang);
        AppRun app;
        StartOptions o;
        o.lang = lang;
        app.start(o);
        app.ticks(30);
        app.tap("help_btn");
        for (int page = 1; page <= 3; ++page) {
            app.ticks(24);
            shot(app, std::string("help_") + std::to_string(page) + "_" + lang);
            if (page < 3) app.tap("help_pop_mc/help_page_set_mc/help_next_btn");
        }
        app.tap("help_pop_mc/help_close_btn");
        app.tap("ground_mc/ground_mc/latter_box");
        ASSERT_TRUE(app.shown("review_pop_mc"));
        app.ticks(7);
        shot(app, std::string("review_opening_") + lang);
        app.ticks(43);
        shot(app, std::string("review_") + lang);
        app.hub().reviewLetterObj->Fclose();
        app.hub().Fupdate();
        app.ticks(50);
        shot(app, std::string("update_") + lang);
    }
}

// The review letter on a desktop, without a page (it thanks) and with one (it asks), on a
// window, on a landscape screen and on a portrait one (the tablet's layout).
TEST(Previews, TheDesktopReviewLetterWithAndWithoutAPage) {
    struct Shape { int w, h; };
    for (const Shape sh : {Shape{540, 960}, Shape{1920, 1080}, Shape{768, 1024}})
        for (const char* lang : {"en", "ar", "ko"})
            for (const std::string page : {"", "https://lullora.example/review"}) {
                SCOPED_TRACE(std::string(lang) + " " + std::to_string(sh.w) + " '" + page + "'");
                AppRun app;
                StartOptions o;
                o.lang = lang;
                o.os = "Linux 6.1";
                o.desktopPage = page;
                if (sh.w != 540) o.width = sh.w, o.height = sh.h;
                app.start(o);
                app.ticks(30);
                app.tap("ground_mc/ground_mc/latter_box");
                ASSERT_TRUE(app.shown("review_pop_mc"));
                app.ticks(50);
                shot(app, std::string("review_desktop_") + (page.empty() ? "thanks_" : "ask_") + lang + "_" +
                              std::to_string(sh.w) + "x" + std::to_string(sh.h));
            }
}

}  // namespace
