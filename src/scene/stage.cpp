#include "scene/stage.h"

#include <algorithm>

#include "scene/clip.h"

namespace scene {

namespace {

bool maskAllows(const Element& e, Point g) {
    Element* m = e.mask();
    return !m || m->bounds(nullptr).contains(g);
}

// The walks carry each element's root-space matrix `m` down instead of composing it
// again from the root at every element.
bool contentUnder(const Element& e, const Matrix& m, Point g) { return e.contentHit(m.inverted().apply(g)); }

// Any visible drawing of the subtree under g.
bool shapeHit(const Element& e, const Matrix& m, Point g) {
    if (!e.visible() || e.isMask() || !maskAllows(e, g)) return false;
    if (contentUnder(e, m, g)) return true;
    for (auto& c : e.children())
        if (shapeHit(*c, m * c->localMatrix(), g)) return true;
    return false;
}

Element* hitIn(Element& e, const Matrix& m, Point g) {
    if (!e.visible() || e.isMask() || !maskAllows(e, g)) return nullptr;
    if (!e.mouseChildren()) return (e.mouseEnabled() && shapeHit(e, m, g)) ? &e : nullptr;
    const bool selfTarget = e.interactive() && e.mouseEnabled();
    auto& kids = e.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        Element& c = **it;
        const Matrix cm = m * c.localMatrix();
        if (!c.interactive()) {
            // A drawing belongs to its clip; with the clip mouse-disabled it lets the pointer through.
            if (selfTarget && shapeHit(c, cm, g)) return &e;
            continue;
        }
        if (Element* t = hitIn(c, cm, g)) return t;
    }
    if (selfTarget && contentUnder(e, m, g)) return &e;
    return nullptr;
}

ElementPtr hold(Element* e) {
    if (!e) return nullptr;
    if (auto p = e->weak_from_this().lock()) return p;
    // An element with no shared owner gets a non-null pointer that owns nothing: usable in the
    // same way, but it does not extend the element's life.
    return ElementPtr(ElementPtr(), e);
}

}  // namespace

Stage::Stage(double width, double height)
    : width_(width), height_(height), shown_{0, 0, width, height}, root_(Element::create()) {
    root_->setName("stage");
    root_->stage_ = this;
}

Stage::~Stage() { root_->stage_ = nullptr; }

void Stage::tick(bool drawing) {
    ++ticks_;
    // One count for every stage of the process: "born this tick" must not depend on
    // which stage's clock a clip was made under.
    const std::uint64_t now = ++Clip::s_tick;
    Element::runAllTicks(drawing);
    if (drawing) Clip::advanceChildren(*root_, now);
}

Element* Stage::hitTarget(Point p) const {
    Element* t = hitIn(*root_, root_->globalMatrix(), p);
    return t == root_.get() ? nullptr : t;
}

void Stage::send(Element* target, const std::string& type, bool bubbles) {
    Event e;
    e.type = type;
    e.target = target ? target : root_.get();
    e.stagePoint = pointer_;
    e.bubbles = bubbles;
    auto keep = hold(e.target);
    keep->dispatch(e);
}

void Stage::updateHover(Element* target) {
    std::vector<std::weak_ptr<Element>> chain;
    for (Element* e = target; e && e != root_.get(); e = e->parent()) chain.push_back(e->weak_from_this());
    auto inChain = [&](Element* e) {
        return std::any_of(chain.begin(), chain.end(), [&](auto& w) { return w.lock().get() == e; });
    };
    auto old = std::move(hover_);
    // Stored before any leave goes out, so a listener that calls back into the stage finds the new
    // chain. Moving from a child B of A to its sibling C sends leave to B only, as A is in both
    // chains.
    hover_ = chain;
    for (auto& w : old) {
        auto e = w.lock();
        if (e && !inChain(e.get())) send(e.get(), ev::leave, false);
    }
}

// The leave events may take the new target out of the stage (a handler removing it):
// it is kept alive across them, and then the event goes to what is under the pointer now.
Element* Stage::hoverTo(Point p, ElementPtr& keep) {
    Element* t = hitTarget(p);
    keep = hold(t);
    updateHover(t);
    if (t && !root_->contains(t)) {
        t = hitTarget(p);
        keep = hold(t);
    }
    return t;
}

void Stage::pointerDown(Point p) {
    pointer_ = p;
    updateDrag();
    Element* t = hoverTo(p, downHold_);
    down_ = t;
    downOnNothing_ = t == nullptr;
    send(t, ev::press);
}

void Stage::pointerMove(Point p) {
    pointer_ = p;
    updateDrag();
    ElementPtr keep;
    Element* t = hoverTo(p, keep);
    send(t, ev::move);
}

void Stage::pointerUp(Point p) {
    pointer_ = p;
    updateDrag();
    Element* t = hitTarget(p);
    auto keepTarget = hold(t);
    // Keeps a shared-owned pressed element alive while the release listeners run, even if they
    // remove it from the tree. The press state is cleared before sending, so pointerIsDown() is
    // already false inside them.
    auto pressed = std::move(downHold_);
    Element* down = down_;
    down_ = nullptr;
    downOnNothing_ = false;
    send(t, ev::release);
    if (down) {
        if (down == t) send(t, ev::click);
        else if (!(t && down->contains(t))) send(down, ev::releaseOutside);
    }
    // Hit-tested again because the listeners above may have moved or removed elements.
    updateHover(hitTarget(p));
}

void Stage::startDrag(Element* e, Rect bounds, bool lockCenter) {
    if (!e) return;
    drag_ = e->weak_from_this();
    dragBounds_ = bounds;
    Point local = e->parent() ? e->parent()->globalToLocal(pointer_) : pointer_;
    // The offset is in the parent's space: with the pointer at x 50 and the element at 30 it is
    // 20, so a pointer at 70 puts the element at 50. Bounds of 0 to 40 would hold it at 40; empty
    // bounds set no limit.
    dragOffset_ = lockCenter ? Point{0, 0} : Point{local.x - e->x(), local.y - e->y()};
    updateDrag();
}

void Stage::stopDrag() { drag_.reset(); }

void Stage::updateDrag() {
    auto e = drag_.lock();
    if (!e) return;
    Point local = e->parent() ? e->parent()->globalToLocal(pointer_) : pointer_;
    double x = local.x - dragOffset_.x, y = local.y - dragOffset_.y;
    if (!dragBounds_.empty()) {
        x = std::clamp(x, dragBounds_.x, dragBounds_.right());
        y = std::clamp(y, dragBounds_.y, dragBounds_.bottom());
    }
    e->setPosition(x, y);
}

}  // namespace scene
