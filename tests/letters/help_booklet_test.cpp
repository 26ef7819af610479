// The help booklet on the shipped scene: a press on the help button opens it, its pages
// show the live controls they explain, and its light stays off once it has been read.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

#include "SolutionMain.h"
#include "app_run.h"
#include "platform/sqlite_store.h"
#include "quorvel/container/content/helpBooklet.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/stageUiControl.h"
#include "quorvel/control/stageContentControl.h"
#include "quorvel/container/content/storeKeys.h"

namespace {

using namespace letters_test;

// The scene's own controls that the pages show or hide.
const char* const kScene[] = {
    "help_btn", "roop_mc", "vol_con_btn", "reward_video_btn", "snow_star_con_btn",
    "ground_mc/ground_mc/prev_btn", "ground_mc/ground_mc/next_btn", "ground_mc/ground_mc/home_btn",
    "ground_mc/ground_mc/tree_mc", "ground_mc/list_set_mc", "ground_mc/fire_mc", "ground_mc/footPrint_mc"};

// Each test gets an app of its own, started in SetUp. Paths given to pop() are relative to
// help_pop_mc, while app.el() and app.tap() take them from the root.
struct HelpBooklet : ::testing::Test {
    AppRun app;
    void SetUp() override { app.start(); }
    scene::Element* pop(const std::string& path) { return app.el("help_pop_mc/" + path); }
    // 0 stands for a closed booklet, and also for one whose object does not exist yet, so a test
    // can ask before the first press.
    int page() { return app.hub().helpBookletObj ? app.hub().helpBookletObj->page() : 0; }
    // Reads each element's own visible flag, not that of its ancestors, so a control counts as
    // hidden here when it was itself switched off. Each path in kScene must exist in the scene,
    // since the result of el() is used directly.
    std::set<std::string> hiddenScene() {
        std::set<std::string> h;
        for (const char* e : kScene)
            if (!app.el(e)->visible()) h.insert(e);
        return h;
    }
    void tapButton(const char* name) { app.tap(std::string("help_pop_mc/help_page_set_mc/") + name); }
    // The page set's indicator clip has one frame per page, so its frame number is compared with
    // the page number.
    int indicator() { return pop("help_page_set_mc/help_page_btn_mc")->asClip()->currentFrame(); }
    bool pageShown(int n) { return app.shown("help_pop_mc/help_page_" + std::to_string(n) + "_mc"); }
};

TEST_F(HelpBooklet, EachPageShowsTheControlsItExplainsAndClosingBringsAllBack) {
    // The steps below compare whole sets, so a control that was hidden before the first press
    // would show up as a difference on each page.
    ASSERT_TRUE(hiddenScene().empty());
    // These sets are exact: a control of kScene that is not listed must be visible on that page.
    // From page 1 to 2, roop_mc, home_btn and tree_mc have to come back while prev_btn, next_btn
    // and list_set_mc go.
    const std::set<std::string> page1 = {"help_btn", "roop_mc", "vol_con_btn", "reward_video_btn", "snow_star_con_btn",
                                         "ground_mc/ground_mc/home_btn", "ground_mc/ground_mc/tree_mc"};
    const std::set<std::string> page2 = {"help_btn", "vol_con_btn", "reward_video_btn", "snow_star_con_btn",
                                         "ground_mc/ground_mc/prev_btn", "ground_mc/ground_mc/next_btn",
                                         "ground_mc/list_set_mc"};
    const std::set<std::string> page3 = {"help_btn", "vol_con_btn", "reward_video_btn", "snow_star_con_btn",
                                         "ground_mc/list_set_mc", "ground_mc/fire_mc", "ground_mc/footPrint_mc"};
    struct Step {
        const char* press;  // "help" = the help button, "close", or a button of the page set
        int page;
        std::set<std::string> hidden;
    };
    // The walk turns pages both ways, closes from the middle and opens again, which must start at
    // page 1 and not at the page 2 it was closed on. The last step presses next on page 3, which
    // closes the booklet like the close button does.
    const Step walk[] = {
        {"help", 1, page1},         {"help_next_btn", 2, page2}, {"help_next_btn", 3, page3},
        {"help_prev_btn", 2, page2}, {"help_prev_btn", 1, page1}, {"help_next_btn", 2, page2},
        {"close", 0, {}},            {"help", 1, page1},          {"help_next_btn", 2, page2},
        {"help_next_btn", 3, page3}, {"help_next_btn", 0, {}},
    };
    int n = 0;
    for (const Step& s : walk) {
        // The running number tells apart steps with the same button: "3: help_next_btn" leads to
        // page 3, "11: help_next_btn" closes.
        SCOPED_TRACE(std::to_string(++n) + ": " + s.press);
        if (std::string(s.press) == "help") app.tap("help_btn");
        else if (std::string(s.press) == "close") app.tap("help_pop_mc/help_close_btn");
        else tapButton(s.press);
        app.ticks(1);
        EXPECT_EQ(page(), s.page);
        EXPECT_EQ(app.shown("help_pop_mc"), s.page != 0);
        EXPECT_EQ(hiddenScene(), s.hidden);
        // With the booklet closed there is no current page for the indicator and the page clips to
        // agree with.
        if (s.page == 0) continue;
        EXPECT_EQ(indicator(), s.page);
        for (int p = 1; p <= 3; ++p) EXPECT_EQ(pageShown(p), p == s.page) << "page " << p;
        // Next stays on page 3, where it closes the booklet; previous has nowhere to lead from
        // page 1 and is hidden there.
        EXPECT_EQ(app.shown("help_pop_mc/help_page_set_mc/help_prev_btn"), s.page != 1);
    }
    // Closed: its buttons are unwired (a call-free check: pressing where they were does nothing).
    EXPECT_FALSE(pop("help_close_btn")->hasListeners(scene::ev::press));
    EXPECT_FALSE(pop("help_page_set_mc/help_next_btn")->hasListeners(scene::ev::press));
}

TEST_F(HelpBooklet, ClosingOnPage2BringsBackTheScenesPreviousAndNext) {
    app.tap("help_btn");
    tapButton("help_next_btn");
    // Page 2 is the page that hides the scene's own previous and next buttons, so closing from
    // here tests that they are restored without passing through another page.
    ASSERT_EQ(page(), 2);
    EXPECT_FALSE(app.shown("ground_mc/ground_mc/prev_btn"));
    EXPECT_FALSE(app.shown("ground_mc/ground_mc/next_btn"));
    app.tap("help_pop_mc/help_close_btn");
    EXPECT_TRUE(app.shown("ground_mc/ground_mc/prev_btn"));
    EXPECT_TRUE(app.shown("ground_mc/ground_mc/next_btn"));
    EXPECT_TRUE(app.shown("ground_mc/list_set_mc"));
    // And they answer again.
    app.tap("ground_mc/ground_mc/next_btn");
    bool next = false;
    // The notice is polled tick by tick and the loop ends at the first one that shows the label,
    // so the test does not depend on the fade's exact length; 90 ticks is the upper limit. The
    // notice clip may be absent on a tick, which counts as not yet.
    for (int i = 0; i < 90 && !next; ++i) {
        app.ticks(1);
        auto* notice = app.clip("touch_notice_mc/notice_mc");
        next = notice && notice->currentFrameLabel() == "next_music";
    }
    EXPECT_TRUE(next) << "the next track follows after its fade";
}

TEST_F(HelpBooklet, Page3BackTo2ResetsTheDemosAndShowsTheHint) {
    app.tap("help_btn");
    tapButton("help_next_btn");
    tapButton("help_next_btn");
    ASSERT_EQ(page(), 3);
    // Both clips belong to page 3 and are read again after the return to page 2, so they have to
    // stay in the tree while their page is hidden.
    auto* river = pop("help_page_3_mc/river_mc")->asClip();
    auto* foot = pop("help_page_3_mc/footPrint_mc")->asClip();
    // Frame 2 is where the demos stand right after page 3 opens, with no tick run since the press;
    // frame 1 is their resting frame, checked after going back.
    EXPECT_EQ(river->currentFrame(), 2);
    EXPECT_EQ(foot->currentFrame(), 2);
    EXPECT_FALSE(app.shown("help_pop_mc/help_page_set_mc/help_next_btn/point_mc"));
    app.ticks(20);  // page 2's demos ran on while page 3 was up
    tapButton("help_prev_btn");
    ASSERT_EQ(page(), 2);
    EXPECT_EQ(river->currentFrame(), 1);
    EXPECT_EQ(foot->currentFrame(), 1);
    EXPECT_FALSE(river->playing());
    EXPECT_TRUE(app.shown("help_pop_mc/help_page_set_mc/help_next_btn/point_mc"));
    // No tick runs between the press and these checks, so the frames are the ones the page change
    // itself sets: 1 for the timer, 2 for the three demos below, all of them playing from there.
    auto* timer = pop("help_page_2_mc/help_timer_set_mc/timer_motion_mc")->asClip();
    EXPECT_EQ(timer->currentFrame(), 1);
    EXPECT_TRUE(timer->playing());
    for (const char* demo : {"list_mc", "prev_btn", "next_btn"}) {
        auto* c = pop(std::string("help_page_2_mc/") + demo)->asClip();
        EXPECT_EQ(c->currentFrame(), 2) << demo;
        EXPECT_TRUE(c->playing()) << demo;
    }
    // The scene's fire and footprints come back with page 2.
    EXPECT_TRUE(app.shown("ground_mc/fire_mc"));
    EXPECT_TRUE(app.shown("ground_mc/footPrint_mc"));
}

// What a page puts on screen (its pieces, the page buttons, the close button) leaves every
// live control it does not hide free to see and to press, on phones, the tablet and the
// desktop's screens, with the banner's room and without: no point of a control's shape lies
// under a piece.
TEST_F(HelpBooklet, NoPageCoversALiveControl) {
    // The river is left out: the ice tip points into it and page 3's river demo sits on it.
    const char* const live[] = {"moon_mc", "roop_mc", "title_mc", "help_btn", "vol_con_btn", "snow_star_con_btn",
                                "reward_video_btn", "ground_mc/ground_mc/home_btn", "ground_mc/ground_mc/prev_btn",
                                "ground_mc/ground_mc/next_btn", "ground_mc/ground_mc/tree_mc",
                                "ground_mc/ground_mc/latter_box", "ground_mc/list_set_mc", "ground_mc/fire_mc",
                                "ground_mc/footPrint_mc"};
    struct Shape { const char* os; int w, h; bool unlocked = false; };
    const Shape shapes[] = {{"Linux", 1080, 1920},       {"Android 14", 1080, 2160}, {"Android 14", 1080, 2160, true},
                            {"Linux", 1080, 2160},       {"iPad", 1536, 2048},       {"iPad", 1536, 2048, true},
                            {"Linux", 1536, 2048},       {"Linux", 1366, 768},       {"Linux", 800, 600},
                            {"Linux", 2560, 1080}};
    // A press can land on a child of a control, so the walk goes up through the parents until it
    // meets the control or runs out of them. A null hit gives false.
    auto within = [](const scene::Element* e, const scene::Element* control) {
        for (; e; e = e->parent())
            if (e == control) return true;
        return false;
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::string(s.os) + " " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                     (s.unlocked ? " unlocked" : ""));
        // SetUp has already started an app at the default size, and each round leaves one running,
        // so the old one is stopped before the next start.
        app.stop();
        StartOptions o;
        o.os = s.os;
        o.width = s.w;
        o.height = s.h;
        app.start(o);
        if (s.unlocked) {  // as a reward's yes leaves it: no banner's room
            // The flag is set after the app has laid itself out, so the layout has to be computed
            // again for it to take effect.
            SolutionMain::premium_mode = true;
            SolutionMain::stageContentObj->mainContentObj->stageUiControlObj->FsetDeviceForLayout();
        }
        // The points where a press lands on each control, the booklet closed.
        std::map<std::string, std::vector<scene::Point>> shape;
        // Must run before the booklet opens, or its pieces could take the hits. The bounds are
        // sampled every 2 units and a point is kept if a press there reaches the control: a box 10
        // wide and 6 high gives 6 columns by 4 rows, 24 candidates.
        for (const char* control : live) {
            scene::Element* c = app.el(control);
            const scene::Rect b = c->bounds();
            for (double y = b.y; y <= b.bottom(); y += 2)
                for (double x = b.x; x <= b.right(); x += 2)
                    if (within(app.host().stage().hitTarget({x, y}), c)) shape[control].push_back({x, y});
            // With no points the control could never be reported as covered, and the test would
            // pass without having checked it.
            ASSERT_FALSE(shape[control].empty()) << control;
        }
        app.tap("help_btn");
        for (int page = 1; page <= 3; ++page) {
            app.ticks(1);
            // A piece counts with its whole bounding box, stricter than its drawn shape, while the
            // controls count with the points that take a press.
            std::vector<std::pair<std::string, scene::Rect>> pieces;
            const std::string pagePath = "help_page_" + std::to_string(page) + "_mc";
            for (const auto& c : pop(pagePath)->children())
                if (c->visible()) pieces.emplace_back(pagePath + "/" + c->name(), c->bounds());
            for (const auto& c : pop("help_page_set_mc")->children())
                if (c->visible()) pieces.emplace_back("help_page_set_mc/" + c->name(), c->bounds());
            pieces.emplace_back("help_close_btn", pop("help_close_btn")->bounds());
            // The close button is added unconditionally, so at least four visible pieces must come
            // from the page and the page set; fewer would mean the wrong clips were looked at.
            ASSERT_GT(pieces.size(), 4u);
            for (const char* control : live) {
                // A control that this page hides cannot be covered by it.
                if (!app.shown(control)) continue;
                // Points are grouped by piece, so an overlap gives one failure per piece and
                // control, with a count, instead of one per point.
                std::map<std::string, std::vector<scene::Point>> covered;
                for (scene::Point p : shape[control])
                    for (auto& [name, r] : pieces)
                        if (r.contains(p)) covered[name].push_back(p);
                for (auto& [name, pts] : covered)
                    ADD_FAILURE() << "page " << page << ": " << name << " covers " << pts.size() << " points of " << control
                                  << ", the first at " << pts.front().x << "," << pts.front().y;
            }
            // On page 3 the same button would close the booklet, so it is pressed after pages 1
            // and 2 only.
            if (page < 3) tapButton("help_next_btn");
        }
    }
}

TEST_F(HelpBooklet, OpeningTurnsTheLightOffClearsTheNoticeAndStoresThatItWasRead) {
    auto* light = app.clip("help_btn/notice_btn_light_mc");
    app.ticks(5);
    ASSERT_TRUE(light->playing()) << "a first start shows the light's animation";
    // Puts a notice up first, so that finding the notice clip at frame 1 after the press shows
    // that opening the booklet cleared it.
    app.hub().FnoticePop("fire_on");
    app.ticks(3);
    // Taken right before the press, so flushes made during the start are not counted.
    const int flushes = app.memoryStores().flushCount();
    app.tap("help_btn");
    EXPECT_EQ(light->currentFrame(), 1);
    EXPECT_FALSE(light->playing());
    EXPECT_EQ(app.clip("touch_notice_mc")->currentFrame(), 1);
    auto& store = app.memoryStores().open(SolutionMain::cookieNameNotice);
    EXPECT_EQ(platform::readAs<bool>(store, quorvel::container::content::storeKeys::noticeReadState), true);
    EXPECT_EQ(app.memoryStores().flushCount(), flushes + 1) << "written and flushed at once";
    EXPECT_TRUE(app.clip("help_pop_mc/help_page_1_mc/home_btn")->playing());
}

// Opens the booklet in a process of its own on the store file, which then ends at once.
int readInAnotherProcess(const std::filesystem::path& db, bool openHelp) {
    // A real second process keeps the app's static state out of this one, so what the next start
    // knows can come only from the store file.
    pid_t pid = ::fork();
    if (pid == 0) {
        int code = 3;
        {
            platform::SqliteStoreProvider stores(db);
            AppRun child;
            StartOptions o;
            o.stores = &stores;
            child.start(o);
            if (openHelp) child.tap("help_btn");
            // Exit code 0 means the booklet's visibility matches what was asked for, 4 that it
            // does not. The parent turns a failed fork or an end by a signal into -1.
            code = child.shown("help_pop_mc") == openHelp ? 0 : 4;
            ::_exit(code);  // like a kill: nothing is saved at exit
        }
    }
    int status = 0;
    // Waiting for the child to end also ensures that it no longer has the store file open when the
    // caller opens it.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HelpBookletRestart, TheLightIsOffAtTheNextStartOnceTheBookletWasOpened) {
    TempDir dir;
    const auto db = dir.path() / "stores.db";
    // Both rounds share one file, so the order matters: once the booklet has been opened, the
    // stored state stays, and a "never opened" round after it would find the light off.
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "after an opening" : "never opened");
        ASSERT_EQ(readInAnotherProcess(db, opened), 0);
        // Declared before the app, so it is destroyed after it and the app can still use its
        // stores while it shuts down.
        platform::SqliteStoreProvider stores(db);
        AppRun app;
        StartOptions o;
        o.stores = &stores;
        app.start(o);
        // Gives an animated light time to leave frame 1 before it is looked at.
        app.ticks(5);
        auto* light = app.clip("help_btn/notice_btn_light_mc");
        // Off means both stopped and at frame 1; in the round without an opening, at least one of
        // the two must not hold.
        EXPECT_EQ(!light->playing() && light->currentFrame() == 1, opened);
    }
}

}  // namespace
