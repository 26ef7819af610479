// The desktop's landscape layout: a screen of 4:3 or wider shows the stage's full height and
// much more at the sides. The top row goes to the screen's top-left corner, the moon to the
// right of the sky, and the ground's controls and props, drawn larger so that their texts
// read at laptop sizes, spread over the width.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "SolutionMain.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/moonTimer.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/stageUiControl.h"

namespace quorvel::container::content {

namespace {
constexpr double kStageW = 480, kStageH = 853.33;
}  // namespace

stageUiControl::Landscape stageUiControl::landscapeGeometry() {
    Landscape g;
    const double w = kStageH * SolutionMain::screenWidth / std::max(1, SolutionMain::screenHeight);
    g.left = (kStageW - w) / 2;
    g.width = w;
    return g;
}

void stageUiControl::scaleAt(const std::string& path, double s) {
    if (scene::Element* e = content ? content->find(path) : nullptr) e->setScale(s);
}

namespace {
// Everything the landscape layout moves or scales besides the list strip and the moon.
const char* const kLandscapeTouched[] = {
    "help_btn", "vol_con_btn", "snow_star_con_btn", "sunset_con_btn", "reward_video_btn", "vol_con_set_mc",
    "vol_con_set_mc/vol_close_btn", "help_pop_mc/help_close_btn", "reward_info_pop_mc", "review_pop_mc", "update_pop_mc", "timer_mc",
    "timer_mc/min_txt", "timer_mc/badge_mc", "title_mc", "roop_mc", "ground_mc/ground_mc/prev_btn",
    "ground_mc/ground_mc/home_btn", "ground_mc/ground_mc/next_btn", "ground_mc/ground_mc/tree_mc_3",
    "ground_mc/ground_mc/tree_mc_4", "ground_mc/ground_mc/tree_mc_5", "ground_mc/ground_mc/tree_mc_6",
    "ground_mc/ground_mc/tree_mc", "ground_mc/ground_mc/latter_box", "ground_mc/footPrint_mc", "ground_mc/fire_mc",
    "ground_mc/list_set_mc", "moon_mc", "help_pop_mc", "help_pop_mc/help_page_set_mc",
    "title_mc/title_mc_/time_txt", "title_mc/title_mc2_/time_txt"};

// The help pages' pictures of the ground's controls, each with the control it pictures: they
// move and grow with it.
const std::pair<const char*, const char*> kLandscapeDemos[] = {
    {"help_pop_mc/help_page_1_mc/home_btn", "ground_mc/ground_mc/home_btn"},
    {"help_pop_mc/help_page_2_mc/prev_btn", "ground_mc/ground_mc/prev_btn"},
    {"help_pop_mc/help_page_2_mc/prev_txt", "ground_mc/ground_mc/prev_btn"},
    {"help_pop_mc/help_page_2_mc/next_btn", "ground_mc/ground_mc/next_btn"},
    {"help_pop_mc/help_page_2_mc/next_txt", "ground_mc/ground_mc/next_btn"},
    {"help_pop_mc/help_page_2_mc/list_mc", "ground_mc/list_set_mc"},
    {"help_pop_mc/help_page_2_mc/list_txt", "ground_mc/list_set_mc"}};

bool moonIdle() {
    mainContent* h = mainContent::current();
    return !h || !h->moonTimerObj || h->moonTimerObj->idle();
}
}  // namespace

void stageUiControl::undoLandscape() {
    if (!landscapeApplied_) return;
    landscapeApplied_ = false;
    for (PagePart& p : bookletParts_) {
        const auto e = p.e.lock();
        if (!e || !p.grown) continue;
        const Placed& t = p.was;
        e->setX(t.x);
        e->setY(t.y);
        e->setScaleX(t.sx);
        e->setScaleY(t.sy);
    }
    for (const auto& [path, t] : landscapeLoad_) {
        scene::Element* e = content ? content->find(path) : nullptr;
        if (!e) continue;
        if (path == "moon_mc" || path == "timer_mc") {
            if (moonIdle()) e->setX(t.x);  // a running timer's moon keeps its place
            continue;
        }
        if (path == "ground_mc/list_set_mc") {
            // The player's own centring at the drawn size.
            e->setScaleX(t.sx);
            e->setScaleY(t.sy);
            e->setY(t.y);
            mainContent* h = mainContent::current();
            const double startX = h && h->playMusicEffectSndObj ? h->playMusicEffectSndObj->list_set_mc_ori_x : e->x();
            e->setX(e->numChildren() > 0 ? startX + 6 - e->bounds(e).w / 2 : startX);
            continue;
        }
        e->setX(t.x);
        e->setY(t.y);
        e->setScaleX(t.sx);
        e->setScaleY(t.sy);
    }
}

void stageUiControl::FscreenChanged(int width, int height) {
    if (width == SolutionMain::screenWidth && height == SolutionMain::screenHeight) return;
    const bool was = SolutionMain::landscape();
    SolutionMain::screenWidth = width;
    SolutionMain::screenHeight = height;
    if (!was && !SolutionMain::landscape()) return;
    FsetDeviceForLayout();
    // The moon's rest may have moved: the timer counts from where it rests now.
    if (mainContent* h = mainContent::current(); h && h->moonTimerObj) h->moonTimerObj->FrestMoved();
}

// After the tips: each picture of a ground control stands where a phone has it beside its
// control, measured about the control and scaled as the control is.
void stageUiControl::landscapeDemos() {
    auto origin = [](scene::Element* e) {
        const scene::Matrix m = e->parent() ? e->parent()->globalMatrix() : scene::Matrix{};
        return scene::Point{m.tx, m.ty};
    };
    for (const auto& [demo, control] : kLandscapeDemos) {
        scene::Element* d = content->find(demo);
        scene::Element* c = content->find(control);
        auto dl = landscapeLoad_.find(demo), cl = landscapeLoad_.find(control);
        if (!d || !c || dl == landscapeLoad_.end() || cl == landscapeLoad_.end()) continue;
        const scene::Rect own = c->bounds(c);
        const double lx = own.x + own.w / 2, ly = own.y + own.h / 2;
        const scene::Point co = origin(c), doo = origin(d);
        const Placed& was = cl->second;
        const double r = std::abs(c->scaleY() / was.sy);
        // The control's centre as loaded and now, and the picture now, all on the stage.
        const double ax0 = co.x + was.x + was.sx * lx, ay0 = co.y + was.y + was.sy * ly;
        const double ax1 = co.x + c->x() + c->scaleX() * lx, ay1 = co.y + c->y() + c->scaleY() * ly;
        const double px = doo.x + d->x(), py = doo.y + d->y();
        d->setX(ax1 + r * (px - ax0) - doo.x);
        d->setY(ay1 + r * (py - ay0) - doo.y);
        d->setScaleX(dl->second.sx * r);
        d->setScaleY(dl->second.sy * r);
    }
}

// After the pictures: each text on the help pages that would stand smaller than
// kLandscapeHelpFont on the stage grows to it together with the bubble or panel behind it.
// A bubble grows away from the arrow at its edge, a panel upwards (its page controls are
// under it); a text with nothing behind it grows about its centre.
void stageUiControl::landscapeBookletTexts() {
    struct Part { scene::Element* e; scene::Rect box; };
    std::vector<Part> texts, backs;
    for (PagePart& p : bookletParts_)
        if (auto e = p.e.lock()) (e->asText() ? texts : backs).push_back({e.get(), e->bounds()});
    auto fontOf = [](scene::Element* e) {
        const scene::Matrix m = e->globalMatrix();
        return e->asText()->style().size * std::sqrt(std::abs(m.a * m.d - m.b * m.c));
    };
    // Grows e by f about the stage point (px, py).
    std::set<scene::Element*> grown;
    auto grow = [&grown](scene::Element* e, double f, double px, double py) {
        grown.insert(e);
        const scene::Matrix m = e->parent() ? e->parent()->globalMatrix() : scene::Matrix{};
        const double gx = m.tx + m.a * e->x(), gy = m.ty + m.d * e->y();
        e->setX((px + f * (gx - px) - m.tx) / m.a);
        e->setY((py + f * (gy - py) - m.ty) / m.d);
        e->setScaleX(e->scaleX() * f);
        e->setScaleY(e->scaleY() * f);
    };
    // Each text to the smallest bubble or panel under its centre.
    std::map<scene::Element*, std::pair<double, std::vector<scene::Element*>>> groups;
    std::vector<std::pair<scene::Element*, double>> alone;
    for (const Part& t : texts) {
        const double font = fontOf(t.e);
        if (font <= 0) continue;
        const double f = std::max(1.0, kLandscapeHelpFont / font);
        const scene::Point c{t.box.x + t.box.w / 2, t.box.y + t.box.h / 2};
        const Part* back = nullptr;
        for (const Part& b : backs) {
            // On its own page: beside it, or in a piece beside it.
            scene::Element* bp = b.e->parent();
            if (bp != t.e->parent() && (!bp || bp->parent() != t.e->parent())) continue;
            if (b.box.contains(c) && (!back || b.box.w * b.box.h < back->box.w * back->box.h)) back = &b;
        }
        if (!back) {
            if (f > 1) alone.push_back({t.e, f});
            continue;
        }
        auto& g = groups[back->e];
        g.first = std::max(g.first, f);
        g.second.push_back(t.e);
    }
    for (auto& [back, g] : groups) {
        if (g.first <= 1) continue;
        const scene::Rect b = back->bounds();
        // The arrow: the nearest other piece beside it over its width, within a few units.
        double gap = 12, py = b.bottom();
        if (scene::Element* parent = back->parent())
            for (const auto& s : parent->children()) {
                if (s.get() == back || s->asText() || !s->visible()) continue;
                const scene::Rect r = s->bounds();
                const double cx = r.x + r.w / 2;
                if (cx < b.x || cx > b.right()) continue;
                const double d = std::max({0.0, r.y - b.bottom(), b.y - r.bottom()});
                if (d >= gap) continue;
                gap = d;
                py = r.y + r.h / 2 < b.y + b.h / 2 ? b.y : b.bottom();
            }
        const double px = b.x + b.w / 2;
        // A bubble that would grow onto another piece of its page stays as it is (a unit of
        // their boxes may meet: the pieces' own edges lie inside them).
        const double f = g.first;
        const scene::Rect big{px + f * (b.x - px), py + f * (b.y - py), f * b.w, f * b.h};
        scene::Element* page = back->parent();
        while (page && page->parent() && page->parent()->name() != "help_pop_mc") page = page->parent();
        bool clear = true;
        if (page)
            for (const auto& c : page->children()) {
                if (!c->visible() || c->asText() || c->contains(back)) continue;
                const scene::Rect r = c->bounds();
                constexpr double meet = 1;
                if (!(big.right() <= r.x + meet || r.right() <= big.x + meet || big.bottom() <= r.y + meet ||
                      r.bottom() <= big.y + meet))
                    clear = false;
            }
        if (!clear) continue;
        grow(back, g.first, px, py);
        for (scene::Element* t : g.second) grow(t, g.first, px, py);
    }
    for (auto& [t, f] : alone) {
        const scene::Rect r = t->bounds();
        grow(t, f, r.x + r.w / 2, r.y + r.h / 2);
    }
    for (PagePart& p : bookletParts_)
        if (auto e = p.e.lock())
            p.grown = p.grown || grown.count(e.get());
}

void stageUiControl::landscapeLayout() {
    if (landscapeLoad_.empty())
        {
        for (const char* path : kLandscapeTouched)
            if (scene::Element* e = content ? content->find(path) : nullptr)
                landscapeLoad_[path] = {e->x(), e->y(), e->scaleX(), e->scaleY()};
        for (const auto& [demo, control] : kLandscapeDemos)
            if (scene::Element* e = content ? content->find(demo) : nullptr)
                landscapeLoad_[demo] = {e->x(), e->y(), e->scaleX(), e->scaleY()};
        // The pages' texts and the unnamed pieces that may lie behind them, two levels down;
        // the pictures of the ground's controls keep to their controls.
        std::set<scene::Element*> demos;
        for (const auto& [demo, control] : kLandscapeDemos)
            if (scene::Element* e = content ? content->find(demo) : nullptr) demos.insert(e);
        auto keep = [&](const scene::ElementPtr& e) {
            if (e->asText() || e->name().empty())
                bookletParts_.push_back({e, {e->x(), e->y(), e->scaleX(), e->scaleY()}});
        };
        for (const char* page : {"help_pop_mc/help_page_1_mc", "help_pop_mc/help_page_2_mc", "help_pop_mc/help_page_3_mc"})
            if (scene::Element* e = content ? content->find(page) : nullptr)
                for (const auto& c : e->children()) {
                    if (demos.count(c.get()) && !c->asText()) continue;
                    keep(c);
                    if (!c->asText())
                        for (const auto& g : c->children()) keep(g);
                }
    }
    landscapeApplied_ = true;
    const Landscape g = landscapeGeometry();
    const double right = g.left + g.width;
    const double k = kLandscapeScale, kt = kLandscapeTopScale;

    // The top row in the corner, a little larger, at the same gap from both edges.
    const double m = kLandscapeMargin;
    setX("help_btn", g.left + m);
    setY("help_btn", m);
    const double step = 49 * kt;
    const bool rewardTheme = SolutionMain::themeName == "ori" || SolutionMain::themeName == "rerede";
    const std::string sw = SolutionMain::themeName == "rerede" ? "snow_star_con_btn" : "sunset_con_btn";
    std::vector<std::string> row = {"help_btn", "vol_con_btn", sw};
    if (rewardTheme) row.push_back("reward_video_btn");
    for (std::size_t i = 0; i < row.size(); ++i) {
        setX(row[i], g.left + m + step * double(i));
        setY(row[i], m);
        scaleAt(row[i], kt);
    }
    // The volume panel above the larger title; its close button on the help button's face.
    setY("vol_con_set_mc", kLandscapeVolumeY);
    const double faceX = x("help_btn") + kButtonHalf * kt, faceY = y("help_btn") + kButtonHalf * kt;
    setX("vol_con_set_mc/vol_close_btn", faceX - kCloseFaceX);
    setY("vol_con_set_mc/vol_close_btn", faceY - kCloseFaceY - y("vol_con_set_mc"));
    // The booklet higher, its page controls between its pages and the larger title.
    setY("help_pop_mc", y("help_pop_mc") - kBookletUp);
    setY("help_pop_mc/help_page_set_mc", kLandscapeNavY - kNavDotsY - y("help_pop_mc"));
    // The booklet's close button too.
    setX("help_pop_mc/help_close_btn", faceX - kCloseFaceX);
    setY("help_pop_mc/help_close_btn", faceY - kCloseFaceY - y("help_pop_mc"));

    // The reward popup and the letters, larger about the screen's centre so that their
    // small lines read too (the booklet stays: its tips point at the controls).
    // The reward panel then goes down until its foot is past the player buttons: its edges
    // cross no control (it dims those it covers).
    struct Pop { const char* path; double scale, down; };
    for (const Pop& p : {Pop{"reward_info_pop_mc", kLandscapeRewardScale, kLandscapeRewardDown},
                         Pop{"review_pop_mc", kLandscapeLetterScale, 0}, Pop{"update_pop_mc", kLandscapeLetterScale, 0}}) {
        scene::Element* e = content->child(p.path);
        if (!e) continue;
        // The point of the popup that the phone layout puts at the centre stays there.
        const double lx = kStageW / 2 - loadX(p.path), ly = kStageH / 2 - e->y();
        e->setScale(p.scale);
        e->setX(kStageW / 2 - p.scale * lx);
        e->setY(kStageH / 2 - p.scale * ly + p.down);
    }

    // The moon at the right of the sky; its read-out keeps its place beside it. While a
    // sleep timer runs both keep the x they walked to.
    // A whole x: the timer counts minutes from the rest cut to a whole number.
    const double moonX = std::floor(right - kLandscapeMoonFromRight);
    if (moonIdle()) {
        setX("moon_mc", moonX);
        setX("timer_mc", loadX("timer_mc") + moonX - loadX("moon_mc"));
    }
    moonRestX_ = moonX;
    for (const char* part : {"timer_mc/min_txt", "timer_mc/badge_mc"}) scaleAt(part, kLandscapeBadgeScale);

    // The centre column: the title panel over the rows, the player buttons and the loop
    // button under them.
    const double gy = y("ground_mc");
    auto inner = [](const std::string& n) { return "ground_mc/ground_mc/" + n; };
    const double buttonsY = kLandscapeButtonsY;
    setX("title_mc", kStageW / 2);
    setY("title_mc", kLandscapeTitleY - kTitlePanelY * k);
    scaleAt("title_mc", k);
    // The running time's small digits a little larger again (about 14 px at 1366 x 768).
    for (const char* t : {"title_mc/title_mc_/time_txt", "title_mc/title_mc2_/time_txt"}) scaleAt(t, kLandscapeTimeScale);
    const double spacing = 72 * k;
    const char* buttons[] = {"prev_btn", "home_btn", "next_btn"};
    for (int i = 0; i < 3; ++i) {
        setX(inner(buttons[i]), kStageW / 2 + spacing * (i - 1));
        setY(inner(buttons[i]), buttonsY - gy);
        if (scene::Element* b = content->find(inner(buttons[i]))) {
            b->setScaleX(i == 0 ? -k : k);
            b->setScaleY(k);
        }
    }
    setX("roop_mc", kStageW / 2 + spacing * 2.2);
    setY("roop_mc", buttonsY - kRoopIconY * k);
    scaleAt("roop_mc", k);

    // The rows, centred under the title; the player shifts a strip it fills by half its
    // (scaled) width, so an empty strip stays at its start.
    if (scene::Element* s = content->find("ground_mc/list_set_mc")) {
        s->setScale(kLandscapeRowScale);
        s->setY(kLandscapeRowsY - gy);
        mainContent* h = mainContent::current();
        const double startX = h && h->playMusicEffectSndObj ? h->playMusicEffectSndObj->list_set_mc_ori_x : s->x();
        if (s->numChildren() > 0) s->setX(startX + 6 - kLandscapeRowScale * s->bounds(s).w / 2);
        else s->setX(startX);
    }

    // The pines that stood behind the ends of the rows step aside.
    for (const char* pine : {"tree_mc_3", "tree_mc_4", "tree_mc_6"}) setX(inner(pine), loadX(inner(pine)) + kPinesAside);
    setX(inner("tree_mc_5"), loadX(inner("tree_mc_5")) - kPinesAside / 3);

    // The props on the snow, on either side of the centre column: the volume tree and the
    // letter box at the left, the footprints and the fire at the right. A narrow screen
    // draws them smaller.
    const double room = std::clamp(g.width / kWideWidth, 0.75, 1.0);
    const double centreLeft = kStageW / 2 - kCentreHalfWidth, centreRight = kStageW / 2 + kCentreHalfWidth;
    const double leftRoom = centreLeft - g.left, rightRoom = right - centreRight;
    const double snow = kLandscapeSnowY - gy;
    const double treeScale = 0.8 * kLandscapePropScale * room;
    setX(inner("tree_mc"), g.left + leftRoom * 0.35);
    setY(inner("tree_mc"), snow - kTreeBaseGap - kTreeBaseBelow * treeScale);
    scaleAt(inner("tree_mc"), treeScale);
    setX(inner("latter_box"), g.left + leftRoom * 0.75);
    setY(inner("latter_box"), snow);
    scaleAt(inner("latter_box"), kLandscapePropScale * room);
    const double printScale = kLandscapePrintScale * room;
    setX("ground_mc/footPrint_mc", centreRight + rightRoom * 0.38 - kPrintsHalfWidth * printScale);
    setY("ground_mc/footPrint_mc", snow - 6);
    scaleAt("ground_mc/footPrint_mc", printScale);
    setX("ground_mc/fire_mc", centreRight + rightRoom * 0.82);
    setY("ground_mc/fire_mc", snow);
    scaleAt("ground_mc/fire_mc", kLandscapePropScale * room);
}

}  // namespace quorvel::container::content
