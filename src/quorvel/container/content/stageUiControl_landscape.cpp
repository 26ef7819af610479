// The desktop's landscape layout: a screen of 4:3 or wider shows the stage's full height and
// much more at the sides. The top row goes to the screen's top-left corner, the moon to the
// right of the sky, and the ground's controls and props, drawn larger so that their texts
// read at laptop sizes, spread over the width.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "SolutionMain.h"
#include "scene/art.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/moonTimer.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/pressShape.h"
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
    "title_mc/title_mc_/time_txt", "title_mc/title_mc2_/time_txt", "help_pop_mc/help_page_3_mc/touch_tip_mc",
    "help_pop_mc/help_page_3_mc/river_mc"};

// The help pages' pictures of the ground's controls, each with the control it pictures: they
// move and grow with it.
const std::pair<const char*, const char*> kLandscapeDemos[] = {
    {"help_pop_mc/help_page_1_mc/home_btn", "ground_mc/ground_mc/home_btn"},
    {"help_pop_mc/help_page_2_mc/prev_btn", "ground_mc/ground_mc/prev_btn"},
    {"help_pop_mc/help_page_2_mc/prev_txt", "ground_mc/ground_mc/prev_btn"},
    {"help_pop_mc/help_page_2_mc/next_btn", "ground_mc/ground_mc/next_btn"},
    {"help_pop_mc/help_page_2_mc/next_txt", "ground_mc/ground_mc/next_btn"},
    {"help_pop_mc/help_page_2_mc/list_mc", "ground_mc/list_set_mc"},
    {"help_pop_mc/help_page_2_mc/list_txt", "ground_mc/list_set_mc"},
    {"help_pop_mc/help_page_3_mc/footPrint_mc", "ground_mc/footPrint_mc"}};

constexpr const char* kIceTip = "help_pop_mc/help_page_3_mc/touch_tip_mc";
constexpr const char* kRiverPicture = "help_pop_mc/help_page_3_mc/river_mc";

// The controls the booklet leaves on every page: no page's piece may grow onto them.
const char* const kLiveOnEveryPage[] = {"moon_mc", "title_mc"};

bool meets(const scene::Rect& a, const scene::Rect& b, double meet = 1) {
    return !(a.right() <= b.x + meet || b.right() <= a.x + meet || a.bottom() <= b.y + meet || b.bottom() <= a.y + meet);
}

// A text's font size on the stage, and how much it must grow to read.
double stageFont(scene::Element* e) {
    const scene::Matrix m = e->globalMatrix();
    return e->asText()->style().size * std::sqrt(std::abs(m.a * m.d - m.b * m.c));
}

bool moonIdle() {
    mainContent* h = mainContent::current();
    return !h || !h->moonTimerObj || h->moonTimerObj->idle();
}
}  // namespace

void stageUiControl::undoLandscape() {
    if (!landscapeApplied_) return;
    landscapeApplied_ = false;
    // Before the rest: what was moved in goes back to where the pass had it.
    for (auto& [e, x] : tipsIn_)
        if (auto p = e.lock()) p->setX(x);
    tipsIn_.clear();
    for (PagePart& p : bookletParts_) {
        const auto e = p.e.lock();
        if (!e || !p.grown) continue;
        const Placed& t = p.was;
        e->setX(t.x);
        e->setY(t.y);
        e->setScaleX(t.sx);
        e->setScaleY(t.sy);
    }
    for (auto& [pine, x] : pines_)
        if (auto e = pine.lock()) e->setX(x);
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
    // Page 3's ice tip, at the size its text reads, and the river picture beside it stand on
    // the river under the player buttons (where a phone has them, they would cover the
    // buttons drawn larger here); the tip's bubble grows up from its foot.
    scene::Element* tip = content->find(kIceTip);
    scene::Element* river = content->find(kRiverPicture);
    scene::Element* text = tip ? tip->find("t1") : nullptr;
    scene::Element* bubble = tip && tip->numChildren() > 0 ? tip->children().front().get() : nullptr;
    if (!tip || !river || !text || !text->asText() || !bubble) return;
    const double f = std::max(1.0, kLandscapeHelpFont / stageFont(text));
    const scene::Rect t = tip->bounds(), b = bubble->bounds(), rv = river->bounds();
    const double arrow = t.bottom() - b.bottom(), grownW = f * b.w, grownH = f * b.h;
    const double foot = kStageH - kIceTipAbove, groupW = grownW + kIceGap + rv.w;
    const double tipX = kStageW / 2 - groupW / 2 + grownW / 2;  // the bubble's centre
    const scene::Matrix m = tip->parent()->globalMatrix();
    tip->setX(tip->x() + (tipX - (b.x + b.w / 2)) / m.a);
    tip->setY(tip->y() + (foot - arrow - b.bottom()) / m.d);
    const double riverX = tipX + grownW / 2 + kIceGap, riverY = foot - arrow - grownH / 2 - rv.h / 2;
    river->setX(river->x() + (riverX - rv.x) / m.a);
    river->setY(river->y() + (riverY - rv.y) / m.d);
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
    // Grows e by f about the stage point (px, py), then moves it dx across.
    std::set<scene::Element*> grown;
    auto grow = [&grown](scene::Element* e, double f, double px, double py, double dx) {
        grown.insert(e);
        const scene::Matrix m = e->parent() ? e->parent()->globalMatrix() : scene::Matrix{};
        const double gx = m.tx + m.a * e->x(), gy = m.ty + m.d * e->y();
        e->setX((px + f * (gx - px) + dx - m.tx) / m.a);
        e->setY((py + f * (gy - py) - m.ty) / m.d);
        e->setScaleX(e->scaleX() * f);
        e->setScaleY(e->scaleY() * f);
    };
    // Each text to the smallest bubble or panel under its centre.
    std::map<scene::Element*, std::pair<double, std::vector<scene::Element*>>> groups;
    std::vector<std::pair<scene::Element*, double>> alone;
    for (const Part& t : texts) {
        const double font = stageFont(t.e);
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
    // How each group grows: a bubble away from the arrow at its edge, a panel upwards (its
    // page controls are under it).
    struct Growth {
        scene::Element* back;
        double f, px, py;
        bool bubble;
        scene::Rect big;
        const std::vector<scene::Element*>* texts;
    };
    std::vector<Growth> growths;
    for (auto& [back, g] : groups) {
        if (g.first <= 1) continue;
        const scene::Rect b = back->bounds();
        // The arrow: the nearest other piece beside it over its width, within a few units.
        double gap = 12, py = b.bottom();
        bool arrow = false;
        if (scene::Element* parent = back->parent())
            for (const auto& s : parent->children()) {
                if (s.get() == back || s->asText() || !s->visible()) continue;
                const scene::Rect r = s->bounds();
                const double cx = r.x + r.w / 2;
                if (cx < b.x || cx > b.right()) continue;
                const double d = std::max({0.0, r.y - b.bottom(), b.y - r.bottom()});
                if (d >= gap) continue;
                gap = d;
                arrow = true;
                py = r.y + r.h / 2 < b.y + b.h / 2 ? b.y : b.bottom();
            }
        const double px = b.x + b.w / 2, f = g.first;
        growths.push_back({back, f, px, py, arrow, {px + f * (b.x - px), py + f * (b.y - py), f * b.w, f * b.h}, &g.second});
    }
    std::vector<scene::Rect> live;
    for (const char* c : kLiveOnEveryPage)
        if (scene::Element* e = content->find(c); e && e->visible()) live.push_back(shapeBox(*e, e->globalMatrix()));
    auto pageOf = [](scene::Element* e) {
        while (e && e->parent() && e->parent()->name() != "help_pop_mc") e = e->parent();
        return e;
    };
    // What a grown box would meet: another piece of its page (a bubble as it
    // will be grown), or a control left on every page. A unit of their boxes may meet: the
    // pieces' own edges lie inside them.
    auto blockedOnPage = [&](const Growth& g, const scene::Rect& big) {
        scene::Element* page = pageOf(g.back);
        if (!page) return false;
        for (const auto& c : page->children()) {
            if (!c->visible() || c->asText() || c->contains(g.back)) continue;
            scene::Rect r = c->bounds();
            for (const Growth& o : growths)
                if (o.bubble && &o != &g && c->contains(o.back)) r = r.united(o.big);
            if (meets(big, r)) return true;
        }
        return false;
    };
    // A panel also keeps off the controls every page leaves (a bubble's arrow points at one).
    auto blocked = [&](const Growth& g, const scene::Rect& big) {
        for (const scene::Rect& r : live)
            if (meets(big, r)) return true;
        return blockedOnPage(g, big);
    };
    // A panel that would meet another piece slides across to the nearest place that is clear
    // and on the screen; a bubble points at its control and stays, as does a panel with no
    // such place: those keep their size.
    const Landscape view = landscapeGeometry();
    const double lo = view.left + kLandscapeMargin, hi = view.left + view.width - kLandscapeMargin;
    for (bool bubbles : {false, true})
        for (const Growth& g : growths) {
            if (g.bubble != bubbles) continue;
            std::vector<double> tries = {0};
            if (!g.bubble)
                for (double d = kSlideStep; d <= view.width; d += kSlideStep) {
                    tries.push_back(d);
                    tries.push_back(-d);
                }
            for (double dx : tries) {
                scene::Rect big = g.big;
                big.x += dx;
                if (!g.bubble && (big.x < lo || big.right() > hi || blocked(g, big))) continue;
                if (g.bubble && blockedOnPage(g, big)) continue;
                grow(g.back, g.f, g.px, g.py, dx);
                for (scene::Element* t : *g.texts) grow(t, g.f, g.px, g.py, dx);
                break;
            }
        }
    for (auto& [t, f] : alone) {
        const scene::Rect r = t->bounds();
        grow(t, f, r.x + r.w / 2, r.y + r.h / 2, 0);
    }
    for (PagePart& p : bookletParts_)
        if (auto e = p.e.lock())
            p.grown = p.grown || grown.count(e.get());
}

void stageUiControl::landscapeTipsInside() {
    const Landscape view = landscapeGeometry();
    const double lo = view.left + kTipInside, hi = view.left + view.width - kTipInside;
    auto hasText = [](const scene::Element& e, auto& self) -> bool {
        if (e.asText()) return true;
        for (const auto& c : e.children())
            if (self(*c, self)) return true;
        return false;
    };
    std::set<scene::Element*> moved;
    for (const char* path : {"help_pop_mc/help_page_1_mc", "help_pop_mc/help_page_2_mc", "help_pop_mc/help_page_3_mc"}) {
        scene::Element* page = content->find(path);
        if (!page) continue;
        for (const auto& c : page->children()) {
            if (c->asText() || moved.count(c.get())) continue;
            const scene::Rect b = c->bounds();
            std::vector<scene::Element*> texts;  // the texts on it, beside it on the page
            for (const auto& t : page->children()) {
                if (!t->asText()) continue;
                const scene::Rect r = t->bounds();
                if (b.contains({r.x + r.w / 2, r.y + r.h / 2})) texts.push_back(t.get());
            }
            if (texts.empty() && !hasText(*c, hasText)) continue;
            const double dx = std::max(0.0, lo - b.x) - std::max(0.0, b.right() - hi);
            if (dx == 0) continue;
            texts.push_back(c.get());
            for (scene::Element* e : texts) {
                if (!moved.insert(e).second) continue;
                tipsIn_.push_back({e->weak_from_this(), e->x()});
                e->setX(e->x() + dx / page->globalMatrix().a);
            }
        }
    }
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
        // The side pines: the unnamed pieces of the inner ground narrower than a hill.
        if (scene::Element* ground = content ? content->find("ground_mc/ground_mc") : nullptr)
            for (const auto& c : ground->children())
                if (c->name().empty() && c->bounds(ground).w < kHillWidth) pines_.push_back({c, c->x()});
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
    // A narrow screen has it nearer the edge, clear of the booklet's panel.
    const double room = std::clamp(g.width / kWideWidth, 0.75, 1.0);
    const double fromRight = kNarrowMoonFromRight + (kLandscapeMoonFromRight - kNarrowMoonFromRight) * (room - 0.75) / 0.25;
    const double moonX = std::floor(right - fromRight);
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
    const double centreLeft = kStageW / 2 - kCentreHalfWidth, centreRight = kStageW / 2 + kCentreHalfWidth;
    const double leftRoom = centreLeft - g.left, rightRoom = right - centreRight;
    const double snow = kLandscapeSnowY - gy;
    const double treeScale = 0.8 * kLandscapePropScale * room;
    scene::Element* tree = content->find(inner("tree_mc"));
    setX(inner("tree_mc"), g.left + leftRoom * 0.35);
    setY(inner("tree_mc"), snow - kTreeBaseGap - kTreeBaseBelow * treeScale);
    scaleAt(inner("tree_mc"), treeScale);
    setX(inner("latter_box"), g.left + leftRoom * 0.75);
    setY(inner("latter_box"), snow);
    scaleAt(inner("latter_box"), kLandscapePropScale * room);
    // The side pines (drawn without names) that stand behind the tree step out past it.
    if (scene::Element* ground = content->find("ground_mc/ground_mc"); ground && tree)
        for (auto& [pine, x0] : pines_) {
            auto p = pine.lock();
            if (!p) continue;
            const scene::Rect t = tree->bounds(), b = p->bounds();
            if (!meets(t, b)) continue;
            p->setX(x0 + (t.x - kPineGap - b.right()) / ground->globalMatrix().a);
        }
    const double printScale = kLandscapePrintScale * room;
    setX("ground_mc/footPrint_mc", centreRight + rightRoom * 0.38 - kPrintsHalfWidth * printScale);
    setY("ground_mc/footPrint_mc", snow - 6);
    scaleAt("ground_mc/footPrint_mc", printScale);
    setX("ground_mc/fire_mc", centreRight + rightRoom * 0.82);
    setY("ground_mc/fire_mc", snow);
    scaleAt("ground_mc/fire_mc", kLandscapePropScale * room);
}

}  // namespace quorvel::container::content
