/*
 * Keeps the scene tree and its bookkeeping: structure edits, property writes, coordinates and
 * bounds, events and per-tick handlers. Edits that affect what is drawn end in markChanged(),
 * which stamps a fresh revision up to the root, and bounds() compares that stamp to decide whether
 * its kept answer still holds. Changes to the child list also bump childrenVer_, and attaching a
 * child wakes the timeline, so Clip's walk knows when its list of awake children is stale.
 * Handlers may rearrange the tree while they run, so dispatch and ticks work on snapshots and hold
 * references. The counters, the ticker list and the list of elements removed in a walk are
 * process-wide.
 */
#include "scene/element.h"

#include <algorithm>

#include "scene/stage.h"

namespace scene {

namespace {
long g_live = 0;
std::uint64_t g_rev = 1;
// Elements that have (or had) tick handlers; pruned as they are destroyed.
std::vector<Element*>& tickers() {
    static std::vector<Element*> v;
    return v;
}

// A strong reference when the element is shared-owned, else a non-owning one.
ElementPtr hold(Element* e) {
    if (auto p = e->weak_from_this().lock()) return p;
    return ElementPtr(ElementPtr(), e);
}
}  // namespace

bool HitMask::contains(Point p) const {
    if (cols <= 0 || rows <= 0 || !area.contains(p)) return false;
    // Maps the point to a cell by its fraction of the area. With area.x = 10, area.w = 40 and cols
    // = 8, p.x = 25 gives 15 / 40 * 8 = 3; in row 2 that is cell 2 * 8 + 3 = 19. The clamps keep
    // the index inside the grid when a quotient reaches cols or rows.
    int cx = saturateInt((p.x - area.x) / area.w * cols);
    int cy = saturateInt((p.y - area.y) / area.h * rows);
    cx = std::clamp(cx, 0, cols - 1);
    cy = std::clamp(cy, 0, rows - 1);
    return cells[static_cast<size_t>(cy) * cols + cx] != 0;
}

bool Art::hit(Point local) const {
    // The bounds are the outer limit: a point outside them misses even where the mask has a set
    // cell.
    if (!bounds.contains(local)) return false;
    if (mask.cols <= 0) return true;
    return mask.contains(local);
}

// The same event gives a different local point at each level of the bubbling, because
// runListeners() sets currentTarget anew for each element.
Point Event::local() const { return currentTarget ? currentTarget->globalToLocal(stagePoint) : stagePoint; }

Element::Element() { ++g_live; }

Element::~Element() {
    --g_live;
    // A child can outlive its parent when the app holds its own reference, so its plain parent
    // pointer must not be left dangling.
    for (auto& c : children_) c->parent_ = nullptr;
    if (auto m = mask_.lock()) {
        --m->maskUsers_;
        m->markChanged();  // drawn again, and counted in its parent's bounds
    }
    if (registeredTicker_) {
        auto& v = tickers();
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

long Element::liveCount() { return g_live; }

namespace {
// A count, not a flag: advanceChildren() opens a scope at each level it descends, and only the
// outermost may release the elements.
int g_walks = 0;
std::vector<ElementPtr>& removedInWalk() {
    static std::vector<ElementPtr> v;
    return v;
}
}  // namespace

Element::WalkScope::WalkScope() { ++g_walks; }

Element::WalkScope::~WalkScope() {
    if (--g_walks > 0) return;
    // Destroyed here, outside the walk; what their destructors take out goes at once.
    std::vector<ElementPtr> done;
    done.swap(removedInWalk());
}

bool Element::WalkScope::active() { return g_walks > 0; }
std::uint64_t Element::globalRevision() { return g_rev; }

namespace {
std::uint64_t g_timeline = 1;
}

void Element::wakeTimeline() {
    // The whole path to the root gets one new value, so it differs from the quietAt_ and awakeAt_
    // stored there and the next walk comes down to this element. An element skipped with both at 7
    // is visited again once timelineRev_ is 8. Quiet siblings off the path keep their values and
    // are still passed over.
    const std::uint64_t v = ++g_timeline;
    for (Element* e = this; e; e = e->parent_) e->timelineRev_ = v;
}

void Element::markChanged() {
    // Only this element's own revision moves; its ancestors just learn that something in their
    // subtree changed.
    rev_ = ++g_rev;
    for (Element* e = this; e; e = e->parent_) e->subtreeRev_ = g_rev;
}

// --- tree

Element* Element::childAt(int i) const {
    if (i < 0 || i >= numChildren()) return nullptr;
    return children_[static_cast<size_t>(i)].get();
}

Element* Element::child(const std::string& n) const {
    for (auto& c : children_)
        if (c->name_ == n) return c.get();
    return nullptr;
}

Element* Element::find(const std::string& path) const {
    const Element* e = this;
    size_t start = 0;
    while (e && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty parts are skipped, so "a//b" and "a/b/" both lead to "a/b", and an empty path
        // gives this element. A missing name makes e null, which ends the search with nullptr.
        if (!part.empty()) e = e->child(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Element*>(e);
}

int Element::childIndex(const Element* c) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == c) return static_cast<int>(i);
    return -1;
}

bool Element::contains(const Element* e) const {
    for (; e; e = e->parent_)
        if (e == this) return true;
    return false;
}

void Element::attach(ElementPtr c, int index) {
    // Refusing an ancestor of this element keeps the tree free of cycles, on which every loop over
    // parent_ depends to end.
    if (!c || c.get() == this || c->contains(this)) return;
    if (c->parent_) c->parent_->removeChild(c.get());
    // Clamped after the removal above, since a move within the same parent shortens the list
    // first. With children A, B, C, addChild(A) passes 3, which becomes 2 and gives B, C, A.
    index = std::clamp(index, 0, numChildren());
    c->parent_ = this;
    children_.insert(children_.begin() + index, c);
    ++childrenVer_;
    c->markChanged();
    markChanged();
    // Must follow the setting of parent_, or the wake would not reach the new ancestors.
    c->wakeTimeline();
}

Element* Element::addChild(ElementPtr c) {
    Element* raw = c.get();
    attach(std::move(c), numChildren());
    return raw;
}

Element* Element::addChildAt(ElementPtr c, int index) {
    Element* raw = c.get();
    attach(std::move(c), index);
    return raw;
}

void Element::insertTimelineChild(ElementPtr c, int depth) {
    c->timelineDepth_ = depth;
    // Children without a depth were added by the app and are stepped over. For depths 1, none, 3,
    // a new depth 2 goes to index 2, just below the 3; depth 5 finds nothing higher and goes to
    // lastLower + 1 = 3. An equal depth lands above the existing one, and with no timeline
    // children the index is 0, beneath everything.
    int index = -1, lastLower = -1;
    for (size_t i = 0; i < children_.size(); ++i) {
        auto& d = children_[i]->timelineDepth_;
        if (!d) continue;
        if (*d > depth) { index = static_cast<int>(i); break; }
        lastLower = static_cast<int>(i);
    }
    if (index < 0) index = lastLower + 1;
    attach(std::move(c), index);
}

void Element::setChildIndex(Element* c, int index) {
    int from = childIndex(c);
    if (from < 0) return;
    ElementPtr keep = children_[static_cast<size_t>(from)];
    children_.erase(children_.begin() + from);
    // The index counts positions with the child already taken out.
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, keep);
    ++childrenVer_;
    markChanged();
}

ElementPtr Element::removeChild(Element* c) {
    int i = childIndex(c);
    if (i < 0) return nullptr;
    markChanged();  // before detaching, so the old bounds are damaged
    ElementPtr keep = children_[static_cast<size_t>(i)];
    children_.erase(children_.begin() + i);
    // Clip keeps plain pointers to children in awake_ and live_; this count tells it that they can
    // no longer be used unchecked.
    ++childrenVer_;
    keep->parent_ = nullptr;
    // The caller may drop the returned reference at once while a walk still holds a plain pointer
    // to the element.
    if (g_walks > 0) removedInWalk().push_back(keep);
    return keep;
}

void Element::removeFromParent() {
    // The returned reference is dropped here, so outside a walk this element may be destroyed
    // before the call returns unless someone else holds it.
    if (parent_) parent_->removeChild(this);
}

Element* Element::root() {
    Element* e = this;
    while (e->parent_) e = e->parent_;
    return e;
}

Stage* Element::stage() const {
    const Element* e = this;
    while (e->parent_) e = e->parent_;
    return e->stage_;
}

// --- properties

bool Element::setProperty(Prop p, double v) {
    double* slot = nullptr;
    switch (p) {
        case kX: slot = &t_.x; break;
        case kY: slot = &t_.y; break;
        case kScaleX: slot = &t_.scaleX; break;
        case kScaleY: slot = &t_.scaleY; break;
        case kRotation: slot = &t_.rotation; break;
        case kAlpha: slot = &t_.alpha; break;
        case kVisible: {
            bool b = v != 0;
            if (t_.visible == b) return false;
            t_.visible = b;
            return true;
        }
    }
    if (*slot == v) return false;
    *slot = v;
    // Alpha plays no part in the local matrix, so a fade keeps the cached one.
    if (p != kAlpha) localValid_ = false;
    return true;
}

void Element::write(Prop p, double v) {
    // Set even when the value is unchanged: writing the current x still takes x from the timeline.
    overridden_ |= p;
    if (setProperty(p, v)) markChanged();
}

void Element::applyTimeline(const Transform& t) {
    bool changed = false;
    // If the app wrote x and alpha, overridden_ is 1 + 32 = 33: kX is skipped, while kY (33 & 2 =
    // 0) is still driven.
    auto put = [&](Prop p, double v) { if (!(overridden_ & p) && setProperty(p, v)) changed = true; };
    put(kX, t.x);
    put(kY, t.y);
    put(kScaleX, t.scaleX);
    put(kScaleY, t.scaleY);
    put(kRotation, t.rotation);
    put(kAlpha, t.alpha);
    put(kVisible, t.visible ? 1 : 0);
    if (changed) markChanged();  // once for the whole keyframe
}

void Element::setMask(Element* m) {
    // Releasing the old mask before counting the new one keeps maskUsers_ balanced when the same
    // mask is set again. Both are marked because bounds() leaves out children that are masks, so
    // their parents' kept bounds change too.
    if (auto old = mask_.lock()) {
        --old->maskUsers_;
        old->markChanged();
    }
    mask_.reset();
    if (m && m != this) {
        mask_ = m->weak_from_this();
        ++m->maskUsers_;
        m->markChanged();
    }
    markChanged();
}

void Element::setArt(ArtPtr a) {
    art_ = std::move(a);
    markChanged();
}

// --- coordinates

void Element::updateLocal() const {
    local_ = Matrix::fromTransform(t_.x, t_.y, t_.scaleX, t_.scaleY, t_.rotation);
    localValid_ = true;
}

// From the root down, as a walk over the tree composes it: the same bits either way.
Matrix Element::globalMatrix() const {
    // Floating-point products depend on grouping, so the factors are always applied from the root.
    // At a depth of 70 the chain holds the nearest 64 and the recursion supplies the product of
    // the 6 above.
    const Element* chain[64];
    int n = 0;
    const Element* e = this;
    for (; e && n < 64; e = e->parent_) chain[n++] = e;
    Matrix m = e ? e->globalMatrix() : Matrix{};  // deeper than the chain holds: the rest first
    while (n > 0) m = m * chain[--n]->localMatrix();
    return m;
}

Point Element::localToGlobal(Point p) const { return globalMatrix().apply(p); }
Point Element::globalToLocal(Point p) const { return globalMatrix().inverted().apply(p); }

Rect Element::contentBounds() const { return art_ ? art_->bounds : Rect{}; }

bool Element::contentHit(Point local) const { return art_ && art_->hit(local); }

// The kept answer needs both keys: moving an ancestor leaves subtreeRev_ alone but changes
// toSpace, while a change below does the opposite.
Rect Element::bounds(const Element* space) const {
    // Transform from this element's local space into `space`.
    const Matrix toSpace = space ? space->globalMatrix().inverted() * globalMatrix() : globalMatrix();
    // Every change below marks the subtree (transforms, art, text boxes, children, masks).
    if (boundsMemo_ && boundsMemo_->subtreeRev == subtreeRev_ && boundsMemo_->toSpace == toSpace) return boundsMemo_->bounds;
    Rect r;
    struct Walk {
        static void run(const Element& e, const Matrix& m, Rect& out) {
            out = out.united(m.mapRect(e.contentBounds()));
            for (auto& c : e.children_) {
                // Only children are left out, so bounds() asked of a mask itself still gives its
                // area. Visibility is not considered: hidden children count.
                if (c->isMask()) continue;
                run(*c, m * c->localMatrix(), out);
            }
        }
    };
    Walk::run(*this, toSpace, r);
    if (!boundsMemo_) boundsMemo_ = std::make_unique<BoundsMemo>();
    *boundsMemo_ = {subtreeRev_, toSpace, r};
    return r;
}

bool Element::hitTestPoint(Point global) const { return bounds(nullptr).contains(global); }

// Both boxes are in root space, so the test means something only for elements under the same root.
bool Element::hitTestElement(const Element& other) const { return bounds(nullptr).intersects(other.bounds(nullptr)); }

// --- dynamic properties

const PropValue* Element::prop(const std::string& key) const {
    auto it = props_.find(key);
    return it == props_.end() ? nullptr : &it->second;
}

std::optional<double> Element::number(const std::string& key) const {
    auto* v = prop(key);
    // No conversion is made: a missing key and a value of another type, such as the string "5",
    // both give nullopt. text() and flag() work likewise.
    if (auto* d = v ? std::get_if<double>(v) : nullptr) return *d;
    return std::nullopt;
}

std::optional<std::string> Element::text(const std::string& key) const {
    auto* v = prop(key);
    if (auto* s = v ? std::get_if<std::string>(v) : nullptr) return *s;
    return std::nullopt;
}

std::optional<bool> Element::flag(const std::string& key) const {
    auto* v = prop(key);
    if (auto* b = v ? std::get_if<bool>(v) : nullptr) return *b;
    return std::nullopt;
}

// --- events

void Element::addListener(const std::string& type, ListenerKey key, Handler h) {
    auto& list = listeners_[type];
    for (auto& l : list)
        if (l.key == key) return;
    list.push_back({key, std::make_shared<Handler>(std::move(h))});
}

void Element::removeListener(const std::string& type, ListenerKey key) {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Listener& l) { return l.key == key; }), list.end());
    // Empty lists are dropped so that hasListeners() can answer from the presence of the key
    // alone.
    if (list.empty()) listeners_.erase(it);
}

bool Element::hasListener(const std::string& type, ListenerKey key) const {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return false;
    for (auto& l : it->second)
        if (l.key == key) return true;
    return false;
}

bool Element::hasListeners(const std::string& type) const { return listeners_.count(type) > 0; }

void Element::runListeners(Event& e) {
    auto it = listeners_.find(e.type);
    if (it == listeners_.end()) return;
    // Snapshot: listeners added during the dispatch wait for the next one; a listener
    // removed during the dispatch is skipped if it has not run yet.
    std::vector<Listener> snapshot = it->second;
    for (auto& l : snapshot) {
        if (!hasListener(e.type, l.key)) continue;
        e.currentTarget = this;
        (*l.fn)(e);
    }
}

void Element::dispatch(Event& e) {
    if (!e.target) e.target = this;
    // Hold the chain alive: a handler may remove elements from the tree.
    std::vector<ElementPtr> chain;
    // The path is fixed before any handler runs, so the event still reaches the original ancestors
    // if a handler detaches part of it.
    for (Element* p = this; p; p = p->parent_) {
        chain.push_back(hold(p));
        if (!e.bubbles) break;
    }
    for (auto& p : chain) {
        p->runListeners(e);
        // Checked between elements: the remaining listeners of the element that stopped the event
        // still run.
        if (e.stopped) break;
    }
    e.currentTarget = nullptr;
}

void Element::dispatch(const std::string& type) {
    Event e;
    e.type = type;
    e.bubbles = false;
    dispatch(e);
}

// --- ticks

void Element::addTick(ListenerKey key, TickHandler h, TickUse use) {
    for (auto& t : ticks_)
        if (t.key == key) return;
    ticks_.push_back({key, std::make_shared<TickHandler>(std::move(h)), use});
    // Registered once and kept until destruction, even with no handlers left, so adding a handler
    // again does not list the element twice.
    if (!registeredTicker_) {
        registeredTicker_ = true;
        tickers().push_back(this);
    }
}

void Element::runAllTicks(bool drawing) {
    // Handlers can create or destroy ticking elements, which changes tickers() itself. Elements
    // that join during the pass wait for the next one, and being detached from the tree does not
    // stop an element's ticks.
    std::vector<ElementPtr> snapshot;
    snapshot.reserve(tickers().size());
    for (Element* e : tickers())
        if (!e->ticks_.empty()) snapshot.push_back(hold(e));
    std::vector<Tick> ticks;
    for (auto& e : snapshot) {
        // Handlers may remove themselves or others: those there when the element's turn
        // comes run, each only while it is still there. One tick needs no copy of the list.
        if (e->ticks_.size() == 1) {
            if (!drawing && e->ticks_.front().use == TickUse::drawing) continue;
            // The copy keeps the handler alive if it removes itself while running.
            const std::shared_ptr<TickHandler> fn = e->ticks_.front().fn;
            (*fn)();
            continue;
        }
        ticks.assign(e->ticks_.begin(), e->ticks_.end());
        for (auto& t : ticks) {
            if (!drawing && t.use == TickUse::drawing) continue;
            if (!e->hasTick(t.key)) continue;
            (*t.fn)();
        }
    }
}

bool Element::anyTimedTick() {
    for (Element* e : tickers())
        for (auto& t : e->ticks_)
            if (t.use == TickUse::timed) return true;
    return false;
}

void Element::removeTick(ListenerKey key) {
    // The element stays in tickers(); runAllTicks() passes over it while its list is empty.
    ticks_.erase(std::remove_if(ticks_.begin(), ticks_.end(), [&](const Tick& t) { return t.key == key; }), ticks_.end());
}

bool Element::hasTick(ListenerKey key) const {
    for (auto& t : ticks_)
        if (t.key == key) return true;
    return false;
}

}  // namespace scene
