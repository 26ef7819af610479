// The desktop's landscape layout with the shipped scene, at the usual monitor and laptop
// shapes: the top row in the screen's corner, the moon at the right, the ground's pieces
// apart from each other and on the screen, texts large enough to read, and the sleep
// timer counting the moon's drag as on every other screen.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "device_app.h"
#include "quorvel/container/content/letterPop.h"
#include "quorvel/container/content/mainTotalEvent.h"

namespace {

using device_app::Device;
using quorvel::container::content::stageUiControl;

struct Screen {
    int w, h;
    double minTextPx;  // the least cap height of a text, in screen pixels
};
// 12 px from a laptop's 1366 x 768 up; an 800 x 600 screen still reads, the help booklet too.
const Screen kScreens[] = {{1920, 1080, 12}, {1366, 768, 12}, {2560, 1080, 12}, {3440, 1440, 12}, {800, 600, 9}};

// The pieces that must stand apart (each with its own area on the screen).
const char* const kPieces[] = {"help_btn",
                               "vol_con_btn",
                               "snow_star_con_btn",
                               "reward_video_btn",
                               "moon_mc",
                               "title_mc",
                               "ground_mc/list_set_mc",
                               "ground_mc/ground_mc/prev_btn",
                               "ground_mc/ground_mc/home_btn",
                               "ground_mc/ground_mc/next_btn",
                               "roop_mc",
                               "ground_mc/ground_mc/tree_mc",
                               "ground_mc/ground_mc/latter_box",
                               "ground_mc/footPrint_mc",
                               "ground_mc/fire_mc"};

// The top row's buttons share a tray: they stand side by side, as one piece.
// Two boxes alike but for rounding.
bool same(const scene::Rect& a, const scene::Rect& b) {
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 && std::abs(a.w - b.w) < 1e-9 && std::abs(a.h - b.h) < 1e-9;
}

bool sameRow(const std::string& a, const std::string& b) {
    auto top = [](const std::string& p) {
        return p == "help_btn" || p == "vol_con_btn" || p == "snow_star_con_btn" || p == "reward_video_btn";
    };
    return top(a) && top(b);
}

struct LandscapeTest : device_app::DeviceApp {
    Screen screen{};
    double pxPerUnit() const { return screen.h / 853.33; }
    void startAt(const Screen& s) {
        screen = s;
        start(Device{"Linux 6.1", s.w, s.h});
    }
    scene::Rect box(const std::string& path) { return el(path)->bounds(&root()); }
    scene::Rect shown() {
        const auto g = stageUiControl::landscapeGeometry();
        return {g.left, 0, g.width, 853.33};
    }
    // Every text field shown now, with its cap height in screen pixels.
    void texts(scene::Element& e, std::vector<std::pair<std::string, double>>& out) {
        if (!e.visible()) return;
        if (scene::TextField* t = e.asText(); t && !t->text().empty()) {
            const scene::Matrix m = e.globalMatrix();
            const double scale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
            out.push_back({t->text(), t->style().size * 0.73 * scale * pxPerUnit()});
        }
        for (auto& c : e.children()) texts(*c, out);
    }
    // Press on the moon's face, move it by dx, let go there.
    void dragMoon(double dx) {
        const scene::Rect b = box("moon_mc");
        scene::Point p{b.x + b.w / 2, b.y + b.h / 2};
        for (double f = 0.3; f <= 0.7; f += 0.1) {
            scene::Element* t = host->stage().hitTarget({b.x + b.w * f, b.y + b.h * f});
            if (t && el("moon_mc")->contains(t)) {
                p = {b.x + b.w * f, b.y + b.h * f};
                break;
            }
        }
        ASSERT_TRUE(el("moon_mc")->contains(host->stage().hitTarget(p))) << "the moon takes a press";
        host->press(p.x, p.y);
        host->tick();
        for (int i = 1; i <= 4; ++i) {
            host->move(p.x + dx * i / 4, p.y);
            host->tick();
        }
        host->release(p.x + dx, p.y);
        host->tick();
    }
};

TEST_F(LandscapeTest, TheTopRowStandsInTheScreensCornerAndTheMoonAtTheRight) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        startAt(s);
        ASSERT_TRUE(SolutionMain::landscape());
        const scene::Rect view = shown();
        const scene::Rect help = box("help_btn");
        // Within 5 % of the left and top edges, in the screen's own pixels.
        EXPECT_GE(help.x, view.x);
        EXPECT_LE((help.x - view.x) * pxPerUnit(), 0.05 * s.w);
        EXPECT_GE(help.y, 0);
        EXPECT_LE(help.y * pxPerUnit(), 0.05 * s.h);
        double x = help.x;
        for (const char* b : {"vol_con_btn", "snow_star_con_btn", "reward_video_btn"}) {
            EXPECT_GT(box(b).x, x) << b << ": left to right";
            x = box(b).x;
            EXPECT_DOUBLE_EQ(el(b)->y(), el("help_btn")->y()) << b;
        }
        const scene::Rect moon = box("moon_mc");
        EXPECT_GT(moon.x + moon.w / 2, view.x + view.w * 0.6) << "the right part of the sky";
        EXPECT_LE(moon.right(), view.right());
    }
}

TEST_F(LandscapeTest, TheGroundsPiecesStandApartOnTheScreen) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        startAt(s);
        const scene::Rect view = shown();
        for (const char* p : kPieces) {
            const scene::Rect b = box(p);
            EXPECT_TRUE(b.x >= view.x && b.right() <= view.right() && b.y >= 0 && b.bottom() <= 853.33)
                << p << " at " << b.x << "," << b.y << " " << b.w << "x" << b.h;
        }
        for (std::size_t i = 0; i < std::size(kPieces); ++i)
            for (std::size_t j = i + 1; j < std::size(kPieces); ++j) {
                if (sameRow(kPieces[i], kPieces[j])) continue;
                const scene::Rect a = box(kPieces[i]), b = box(kPieces[j]);
                const bool apart = a.right() <= b.x || b.right() <= a.x || a.bottom() <= b.y || b.bottom() <= a.y;
                EXPECT_TRUE(apart) << kPieces[i] << " touches " << kPieces[j];
            }
        // The pieces use the width: the props reach out beyond the centre's 480 units.
        EXPECT_LT(box("ground_mc/ground_mc/tree_mc").x, -0.15 * view.w + 240);
        EXPECT_GT(box("ground_mc/fire_mc").right(), 0.15 * view.w + 240);
        // The volume tree stands clear of the side pines (drawn without names).
        const scene::Rect tree = box("ground_mc/ground_mc/tree_mc");
        for (const auto& c : el("ground_mc/ground_mc")->children()) {
            const scene::Rect b = c->bounds(&root());
            if (!c->name().empty() || b.w >= 300) continue;
            const double dx = std::min(tree.right(), b.right()) - std::max(tree.x, b.x);
            const double dy = std::min(tree.bottom(), b.bottom()) - std::max(tree.y, b.y);
            EXPECT_FALSE(dx > 1 && dy > 1) << "a pine at " << b.x << "," << b.y << " " << b.w << "x" << b.h
                                           << " behind the tree by " << dx << " x " << dy;
        }
    }
    // The phones' and the tablet's ground: its props apart as well.
    const char* const props[] = {"ground_mc/ground_mc/tree_mc", "ground_mc/ground_mc/latter_box", "ground_mc/footPrint_mc",
                                 "ground_mc/fire_mc", "ground_mc/ground_mc/prev_btn", "ground_mc/ground_mc/home_btn",
                                 "ground_mc/ground_mc/next_btn", "roop_mc"};
    for (const Device d : {Device{"Linux 6.1", 1080, 1920}, Device{"Android 14", 1080, 2160}, Device{"iPad", 1536, 2048},
                           Device{"Linux 6.1", 1536, 2048}}) {
        SCOPED_TRACE(std::string(d.os) + " " + std::to_string(d.w) + "x" + std::to_string(d.h));
        start(d);
        for (std::size_t i = 0; i < std::size(props); ++i)
            for (std::size_t j = i + 1; j < std::size(props); ++j) {
                const scene::Rect a = box(props[i]), b = box(props[j]);
                const bool apart = a.right() <= b.x || b.right() <= a.x || a.bottom() <= b.y || b.bottom() <= a.y;
                EXPECT_TRUE(apart) << props[i] << " touches " << props[j] << " by "
                                   << std::min(a.right() - b.x, b.right() - a.x) << " x "
                                   << std::min(a.bottom() - b.y, b.bottom() - a.y);
            }
    }
}

TEST_F(LandscapeTest, EveryTextShownReadsAtTheScreensSize) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        startAt(s);
        dragMoon(-90);  // the timer's read-out shows too
        tap("ground_mc/fire_mc");  // and a notice
        host->runTicks(5);
        std::vector<std::pair<std::string, double>> shownTexts;
        texts(root(), shownTexts);
        std::set<std::string> seen;
        for (auto& [text, px] : shownTexts) {
            seen.insert(text);
            EXPECT_GE(px, s.minTextPx) << '"' << text << '"';
        }
        EXPECT_TRUE(seen.count("30")) << "the timer's minutes";
        EXPECT_GE(seen.size(), 4u) << "the title, the time, the minutes, the notice";

        // The reward offer and the review letter, opened as a press opens them.
        struct Popup { const char* what; std::function<void()> open; std::function<void()> close; };
        const Popup popups[] = {
            {"the reward offer", [&] { tap("reward_video_btn"); },
             [&] { tap("reward_info_pop_mc/pop_mc/close_btn"); }},
            {"the review letter", [&] { tap("ground_mc/ground_mc/latter_box"); host->runTicks(50); },
             [&] { holder().mainTotalEventObj->reviewLetterObj->Fclose(); }},
        };
        for (const Popup& pop : popups) {
            SCOPED_TRACE(pop.what);
            pop.open();
            std::vector<std::pair<std::string, double>> popTexts;
            texts(root(), popTexts);
            EXPECT_GE(popTexts.size(), 5u);
            for (auto& [text, px] : popTexts) EXPECT_GE(px, s.minTextPx) << '"' << text << '"';
            pop.close();
        }
        // The booklet, each of its pages.
        tap("help_btn");
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE("the booklet's page " + std::to_string(page));
            host->runTicks(2);
            std::vector<std::pair<std::string, double>> pageTexts;
            for (const auto& c : el("help_pop_mc/help_page_" + std::to_string(page) + "_mc")->children()) texts(*c, pageTexts);
            EXPECT_GE(pageTexts.size(), 3u);
            for (auto& [text, px] : pageTexts) EXPECT_GE(px, s.minTextPx) << '"' << text << '"';
            tap("help_pop_mc/help_page_set_mc/help_next_btn");
        }
    }
}

// The booklet's page controls stand clear of the title panel and the rows, and every piece of
// a page a few pixels inside the screen; its pictures of the ground's controls stand beside
// them at their size, as on a phone (offset and height against the control's, at 1080 x 1920).
TEST_F(LandscapeTest, TheBookletsPiecesStandClearOnTheScreenAndItsPicturesMatchTheirControls) {
    struct Demo { const char* picture; const char* control; };
    const Demo demos[] = {{"help_pop_mc/help_page_1_mc/home_btn", "ground_mc/ground_mc/home_btn"},
                          {"help_pop_mc/help_page_2_mc/prev_btn", "ground_mc/ground_mc/prev_btn"},
                          {"help_pop_mc/help_page_2_mc/next_txt", "ground_mc/ground_mc/next_btn"},
                          {"help_pop_mc/help_page_2_mc/list_mc", "ground_mc/list_set_mc"},
                          {"help_pop_mc/help_page_3_mc/footPrint_mc", "ground_mc/footPrint_mc"}};
    struct Rel { double dx, dy, h; };
    auto rel = [&](const Demo& d) {
        const scene::Rect p = box(d.picture), c = box(d.control);
        return Rel{(p.x + p.w / 2 - c.x - c.w / 2) / c.h, (p.y + p.h / 2 - c.y - c.h / 2) / c.h, p.h / c.h};
    };
    start(Device{"Android", 1080, 1920});
    tap("help_btn");
    std::vector<Rel> phone;
    for (const Demo& d : demos) phone.push_back(rel(d));
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        startAt(s);
        tap("help_btn");
        for (std::size_t i = 0; i < std::size(demos); ++i) {
            const Rel now = rel(demos[i]);
            EXPECT_NEAR(now.h, phone[i].h, 0.03) << demos[i].picture << ": its size against its control's";
            EXPECT_NEAR(now.dx, phone[i].dx, 0.05) << demos[i].picture;
            EXPECT_NEAR(now.dy, phone[i].dy, 0.05) << demos[i].picture;
        }
        const scene::Rect view = shown();
        const double edge = 3 / pxPerUnit();  // 3 px
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE("page " + std::to_string(page));
            for (const auto& c : el("help_pop_mc/help_page_" + std::to_string(page) + "_mc")->children()) {
                if (!c->visible()) continue;
                const scene::Rect b = c->bounds(&root());
                EXPECT_TRUE(b.x >= view.x + edge && b.right() <= view.right() - edge && b.y >= edge &&
                            b.bottom() <= view.bottom() - edge)
                    << c->name() << " at " << b.x << "," << b.y << " to " << b.right() << "," << b.bottom()
                    << ": past " << (view.x + edge) << ".." << (view.right() - edge) << " x " << edge << ".."
                    << (view.bottom() - edge);
            }
            for (const char* nav : {"help_page_btn_mc", "help_next_btn", "help_prev_btn"}) {
                scene::Element* e = el(std::string("help_pop_mc/help_page_set_mc/") + nav);
                if (!e || !e->visible()) continue;
                const scene::Rect n = e->bounds(&root());
                for (const char* other : {"title_mc", "ground_mc/list_set_mc"}) {
                    const scene::Rect o = box(other);
                    EXPECT_TRUE(n.bottom() < o.y || o.bottom() < n.y || n.right() < o.x || o.right() < n.x)
                        << nav << " touches " << other;
                }
            }
            tap("help_pop_mc/help_page_set_mc/help_next_btn");
        }
    }
}

// The reward offer's panel dims what it covers: each control it shows over lies wholly
// inside or wholly outside it, none under its edge.
TEST_F(LandscapeTest, TheRewardPanelsEdgesCrossNoControl) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        startAt(s);
        tap("reward_video_btn");
        const scene::Rect panel = box("reward_info_pop_mc/pop_mc/reward_box");
        for (const char* p : kPieces) {
            scene::Element* e = el(p);
            if (!e->visible()) continue;
            scene::Rect b = box(p);
            if (std::string(p) == "moon_mc") {  // its face: the disc (r 54 of 130) and a little more
                const double k = 58.0 / 130;
                b = {b.x + b.w * (1 - k) / 2, b.y + b.h * (1 - k) / 2, b.w * k, b.h * k};
            }
            const bool inside = b.x >= panel.x && b.right() <= panel.right() && b.y >= panel.y && b.bottom() <= panel.bottom();
            const bool outside = b.right() <= panel.x || panel.right() <= b.x || b.bottom() <= panel.y || panel.bottom() <= b.y;
            EXPECT_TRUE(inside || outside) << p << " at " << b.x << "," << b.y << " " << b.w << "x" << b.h << " under the edge of "
                                           << panel.x << "," << panel.y << " " << panel.w << "x" << panel.h;
        }
    }
}

// Unlocking and relocking run the pass again: everything comes back to the same places.
TEST_F(LandscapeTest, ARerunPlacesEverythingWhereTheFirstPassDid) {
    startAt(kScreens[0]);
    std::vector<scene::Rect> first;
    const std::vector<std::string> all = {"reward_info_pop_mc", "review_pop_mc", "vol_con_set_mc/vol_close_btn",
                                          "ground_mc/list_set_mc"};
    for (const char* p : kPieces) first.push_back(box(p));
    for (const std::string& p : all) first.push_back(box(p));
    for (int i = 0; i < 3; ++i) holder().stageUiControlObj->FsetDeviceForLayout();
    std::size_t k = 0;
    for (const char* p : kPieces) EXPECT_TRUE(same(box(p), first[k++])) << p;
    for (const std::string& p : all) EXPECT_TRUE(same(box(p), first[k++])) << p;
}

// The minutes are units of the moon's drag, whatever the layout moved: 3 units a minute.
TEST_F(LandscapeTest, TheSleepTimerCountsTheDragAsOnAPhone) {
    struct Case { double dx; const char* minutes; };
    const Case cases[] = {{-135, "45"}, {-30, "10"}, {-400, "60"}};
    for (const Device d : {Device{"Linux 6.1", 1920, 1080}, Device{"Linux 6.1", 1080, 1920}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(d.w) + "x" + std::to_string(d.h) + " drag " + std::to_string(c.dx));
            start(d);
            const double rest = el("moon_mc")->x();
            dragMoon(c.dx);
            EXPECT_EQ(text("timer_mc/min_txt"), c.minutes);
            EXPECT_NEAR(el("moon_mc")->x(), std::max(rest + c.dx, rest - 180), 1e-6);
            // The read-out's mask keeps its offset from the moon.
            EXPECT_NEAR(el("timer_mc/mask_mc")->x(), el("moon_mc")->x(), 1e-6);
        }
    }
}

// Full screen toggled or the window resized: the layout follows the window's new shape,
// as a fresh start at that shape has it, and back; a running timer's moon stays where it
// walks and its minutes stay right.
TEST_F(LandscapeTest, AWindowThatChangesShapeGetsThatShapesLayout) {
    std::vector<std::string> paths(std::begin(kPieces), std::end(kPieces));
    for (const char* p : {"reward_info_pop_mc", "review_pop_mc", "vol_con_set_mc/vol_close_btn",
                          "help_pop_mc/help_close_btn", "timer_mc"})
        paths.push_back(p);
    auto boxes = [&] {
        std::vector<scene::Rect> v;
        for (const std::string& p : paths) v.push_back(box(p));
        return v;
    };
    start(Device{"Linux 6.1", 540, 960});
    const auto portrait = boxes();
    start(Device{"Linux 6.1", 1920, 1080});
    const auto wide = boxes();
    auto& ui = *holder().stageUiControlObj;
    for (int round = 0; round < 2; ++round) {
        ui.FscreenChanged(540, 960);
        auto now = boxes();
        for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_TRUE(same(now[i], portrait[i])) << paths[i] << " round " << round;
        ui.FscreenChanged(1920, 1080);
        now = boxes();
        for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_TRUE(same(now[i], wide[i])) << paths[i] << " round " << round;
    }
    // The timer counts from the moon's rest in the shape in force.
    ui.FscreenChanged(540, 960);
    dragMoon(-135);
    EXPECT_EQ(text("timer_mc/min_txt"), "45");
    const double walking = el("moon_mc")->x();
    ui.FscreenChanged(1920, 1080);
    EXPECT_EQ(el("moon_mc")->x(), walking) << "a running timer's moon keeps its place";
    host->advanceMs(61000);
    EXPECT_EQ(text("timer_mc/min_txt"), "44");
}

}  // namespace
