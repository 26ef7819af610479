#include "scene/clip.h"

#include <algorithm>

#include "scene/frame_actions.h"
#include "scene/library.h"
#include "scene/text_field.h"

namespace scene {

namespace {
long g_clips = 0;

ElementPtr hold(Element* e) {
    if (auto p = e->weak_from_this().lock()) return p;
    return ElementPtr(ElementPtr(), e);
}

bool inSpan(const Placement& p, int f) { return f >= p.first && f <= p.last; }

Transform sample(const Placement& p, int frame) {
    const auto& keys = p.keys;
    if (keys.empty()) return {};
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].frame <= frame) ++i;
    const Keyframe& k = keys[i];
    if (!k.tween || i + 1 >= keys.size() || frame <= k.frame) return k.t;
    const Keyframe& n = keys[i + 1];
    double t = double(frame - k.frame) / double(n.frame - k.frame);
    t = t + k.ease * t * (1 - t);
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    Transform r = k.t;
    r.x = mix(k.t.x, n.t.x);
    r.y = mix(k.t.y, n.t.y);
    r.scaleX = mix(k.t.scaleX, n.t.scaleX);
    r.scaleY = mix(k.t.scaleY, n.t.scaleY);
    r.rotation = mix(k.t.rotation, n.t.rotation);
    r.alpha = mix(k.t.alpha, n.t.alpha);
    return r;
}
}  // namespace

std::shared_ptr<const FrameSteps> Clip::stepsOf(const SymbolDef& def) {
    auto s = std::make_shared<FrameSteps>();
    const int frames = std::max(1, def.frames);
    const size_t n = def.placements.size();
    s->spans.assign(static_cast<size_t>(frames), 0);
    s->moved.assign(static_cast<size_t>(frames) * n, 0);
    for (int f = 1; f <= frames; ++f) {
        const int before = f == 1 ? frames : f - 1;
        for (size_t i = 0; i < n; ++i) {
            const Placement& p = def.placements[i];
            const bool now = inSpan(p, f), then = inSpan(p, before);
            if (now != then) s->spans[size_t(f - 1)] = 1;
            else if (now && (!p.maskedBy.empty() || !(sample(p, f) == sample(p, before))))
                s->moved[size_t(f - 1) * n + i] = 1;
        }
    }
    return s;
}

std::uint64_t Clip::s_tick = 0;

Clip::Clip(int frames) : frames_(std::max(1, frames)), started_(true) { ++g_clips; }

Clip::Clip(SymbolPtr def, std::shared_ptr<const Library> lib)
    : def_(std::move(def)), lib_(std::move(lib)) {
    ++g_clips;
    className_ = def_->className;
    frames_ = std::max(1, def_->frames);
    playing_ = def_->autoplay;
    setArt(def_->art);
    setInteractive(def_->kind != SymbolKind::Graphic);
}

Clip::~Clip() { --g_clips; }

long Clip::liveCount() { return g_clips; }

std::string Clip::currentLabel() const {
    if (!def_) return "";
    std::string best;
    int bestFrame = 0;
    for (auto& [label, f] : def_->labels)
        if (f <= frame_ && f > bestFrame) { best = label; bestFrame = f; }
    return best;
}

std::string Clip::currentFrameLabel() const {
    if (!def_) return "";
    for (auto& [label, f] : def_->labels)
        if (f == frame_) return label;
    return "";
}

int Clip::labelFrame(const std::string& label) const {
    if (!def_) return 0;
    auto it = def_->labels.find(label);
    return it == def_->labels.end() ? 0 : it->second;
}

void Clip::play() {
    if (!playing_) wakeTimeline();
    playing_ = true;
}
void Clip::stop() { playing_ = false; }

void Clip::gotoAndStop(int frame) {
    playing_ = false;
    frame = std::clamp(frame, 1, frames_);
    if (frame != frame_) arrive(frame);
}

void Clip::gotoAndPlay(int frame) {
    if (!playing_) wakeTimeline();
    playing_ = true;
    frame = std::clamp(frame, 1, frames_);
    if (frame != frame_) arrive(frame);
}

bool Clip::gotoAndStop(const std::string& label) {
    int f = labelFrame(label);
    if (!f) return false;
    gotoAndStop(f);
    return true;
}

bool Clip::gotoAndPlay(const std::string& label) {
    int f = labelFrame(label);
    if (!f) return false;
    gotoAndPlay(f);
    return true;
}

void Clip::nextFrame() { gotoAndStop(std::min(frame_ + 1, frames_)); }
void Clip::prevFrame() { gotoAndStop(std::max(frame_ - 1, 1)); }

void Clip::start() {
    if (started_) return;
    started_ = true;
    bornTick_ = s_tick;
    frame_ = 1;
    arrive(1);
}

bool Clip::advance(std::uint64_t tick) {
    // Called in a tick's walk only: `this` outlives it even if an action takes it out.
    if (bornTick_ != tick && playing_ && frames_ > 1) arrive(frame_ == frames_ ? 1 : frame_ + 1);
    const bool below = advanceChildren(*this, tick);
    return below || (playing_ && frames_ > 1);
}

bool Clip::advanceChildren(Element& e, std::uint64_t tick) {
    const auto& children = e.children();
    if (children.empty()) return false;
    // The children as they were, on one stack shared by every level (a tick allocates
    // nothing once it has grown); what actions take out stays alive until the walk ends.
    // Only those awake in the last walk, while that still holds: the quiet ones are not
    // touched at all.
    const Element::WalkScope walk;
    static std::vector<Element*> held;
    const size_t base = held.size();
    const std::uint64_t rev = e.timelineRev_, ver = e.childrenVer_;
    if (e.awakeAt_ == rev && e.awakeVer_ == ver) held.insert(held.end(), e.awake_.begin(), e.awake_.end());
    else
        for (const auto& c : children) held.push_back(c.get());
    const size_t end = held.size();
    bool any = false;
    size_t awake = base;  // the ones that play are kept in place, from `base`
    for (size_t i = base; i < end; ++i) {
        Element* c = held[i];
        if (c->parent() != &e) continue;  // removed by an earlier sibling's action
        if (c->quietAt_ == c->timelineRev_) continue;  // nothing plays below, nothing woke it
        const std::uint64_t crev = c->timelineRev_;  // a wake during the walk keeps it awake
        Clip* cc = c->asClip();
        const bool plays = cc ? cc->advance(tick) : advanceChildren(*c, tick);
        if (plays) {
            any = true;
            held[awake++] = c;
        } else {
            c->quietAt_ = crev;
        }
    }
    // Kept for the next walk only when nothing woke or came meanwhile (else it is made again).
    e.awake_.assign(held.begin() + static_cast<long>(base), held.begin() + static_cast<long>(awake));
    e.awakeAt_ = rev;
    e.awakeVer_ = ver;
    held.resize(base);
    return any;
}

void Clip::arrive(int frame) {
    // An action may take this clip out of the tree; in a tick's walk it stays alive anyway.
    const ElementPtr self = Element::WalkScope::active() ? nullptr : hold(this);
    // The frame number draws nothing itself: what the frame shows changes through the
    // children it adds, removes or moves, and those mark themselves.
    frame_ = frame;
    syncChildren();
    if (def_) {
        auto s = def_->sounds.find(frame);
        if (s != def_->sounds.end())
            if (auto* sink = sceneSoundSink())
                for (auto& id : s->second) sink->playSceneSound(id);
    }
    if (inAction_) {
        pendingArrival_ = frame;  // runs when the current action returns
        return;
    }
    int next = frame;
    const FrameActions& registry = frameActions();
    while (next) {
        pendingArrival_ = 0;
        if (actionsVersion_ != registry.version()) {
            actions_ = className_.empty() ? nullptr : registry.actionsOf(className_);
            actionsVersion_ = registry.version();
        }
        const FrameAction* a = nullptr;
        if (actions_)
            if (auto f = actions_->find(next); f != actions_->end()) a = &f->second;
        if (a) {
            FrameAction act = *a;  // the registry may change while it runs
            inAction_ = true;
            act(*this);
            inAction_ = false;
        }
        next = pendingArrival_;
    }
}

void Clip::syncChildren() {
    if (!def_ || !lib_) return;
    const int f = frame_;
    const auto& placements = def_->placements;
    // The next frame in play order with no span entered or left: only what moves is set.
    const FrameSteps* steps = def_->steps.get();
    const bool next = steps && synced_ != f && synced_ == (f == 1 ? frames_ : f - 1) &&
                      steps->spans.size() == static_cast<size_t>(frames_) && !steps->spans[size_t(f - 1)];
    synced_ = f;  // before any action a newborn runs (it may move this clip on)
    if (next) {
        const char* moved = steps->moved.data() + size_t(f - 1) * placements.size();
        // No child came or went since the last sync: every instance is still a child here,
        // and alive; only those that move (or are masked) are touched.
        const bool same = syncedChildren_ == childrenVer_;
        for (auto& l : live_) {
            if (same && !moved[l.placement]) continue;
            ElementPtr held;
            Element* el = l.raw;
            if (!same) {
                held = l.el.lock();
                el = held.get();
                if (!el || el->parent() != this) {  // taken away by the app: gone until its span ends
                    l.el.reset();
                    l.raw = el = nullptr;
                }
            }
            if (!el || !moved[l.placement]) continue;
            const Placement& p = placements[size_t(l.placement)];
            el->applyTimeline(sample(p, f));
            if (!p.maskedBy.empty()) {
                Element* m = child(p.maskedBy);
                if (m != el->mask()) el->setMask(m);
            }
        }
        syncedChildren_ = childrenVer_;
        return;
    }

    // Leave spans: destroy. An instance the app took away stays gone until its span ends.
    std::vector<char> present(placements.size(), 0);
    for (auto it = live_.begin(); it != live_.end();) {
        const Placement& p = placements[size_t(it->placement)];
        auto el = it->el.lock();
        bool mine = el && el->parent() == this;
        if (!inSpan(p, f)) {
            if (mine) removeChild(el.get());
            it = live_.erase(it);
            continue;
        }
        if (!mine) {
            it->el.reset();
            it->raw = nullptr;
        }
        present[size_t(it->placement)] = 1;
        ++it;
    }

    // Enter spans: create fresh instances.
    std::vector<std::shared_ptr<Clip>> newborn;
    for (size_t i = 0; i < placements.size(); ++i) {
        const Placement& p = placements[i];
        if (!inSpan(p, f) || present[i]) continue;
        ElementPtr el = lib_->build(p.symbol);
        if (!el) {
            live_.push_back({static_cast<int>(i), nullptr, {}});
            continue;
        }
        el->setName(p.name);
        if (!p.mouseEnabled) el->setMouseEnabled(false);
        if (p.text)
            if (auto* tf = el->asText()) tf->setText(*p.text);
        el->applyTimeline(sample(p, f));
        insertTimelineChild(el, p.depth);
        live_.push_back({static_cast<int>(i), el.get(), el});
        if (auto c = std::dynamic_pointer_cast<Clip>(el)) newborn.push_back(c);
    }

    // Keyframes and masks of the instances present.
    for (auto& l : live_) {
        auto el = l.el.lock();
        if (!el) continue;
        const Placement& p = placements[size_t(l.placement)];
        el->applyTimeline(sample(p, f));
        if (!p.maskedBy.empty()) {
            Element* m = child(p.maskedBy);
            if (m != el->mask()) el->setMask(m);
        }
    }

    syncedChildren_ = childrenVer_;  // what the newborns' actions change is seen next time
    for (auto& c : newborn)
        if (c->parent() == this) c->start();
}

}  // namespace scene
