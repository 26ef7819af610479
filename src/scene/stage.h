#pragma once
// The stage: the top of the scene tree, the clock of ticks and the pointer.
//
// tick(): per-element tick handlers run first (every element that has one, on the
// stage or not), then every playing clip on the stage advances a frame, parents
// before children; frame actions run as their clips arrive. While nothing can be seen
// only the timed handlers run (Element::TickUse).
//
// Pointer input (stage units): the target is the innermost mouse-enabled element
// under the pointer by shape; events bubble from it to its ancestors and the stage
// root. "press" and "release" go to the target under the pointer; "click" follows a
// release over the pressed element; "releaseOutside" goes to the pressed element
// when the release is elsewhere; "leave" (no bubbling) goes to each element the
// pointer has left; "move" goes to the target under the pointer, or the stage root.
#include <cstdint>
#include <memory>

#include "scene/element.h"

namespace scene {

class Stage {
public:
    explicit Stage(double width = 480, double height = 853.33);
    ~Stage();

    Element& root() { return *root_; }
    double width() const { return width_; }
    double height() const { return height_; }
    // The part of the stage plane the screen shows (a wide screen shows more at the sides);
    // the stage's own rectangle until the host says otherwise.
    void setShown(Rect r) { shown_ = r; }
    Rect shown() const { return shown_; }

    // Without `drawing` (nothing can be seen) only the timed tick handlers run and no clip
    // advances: what only draws stands still.
    void tick(bool drawing = true);
    std::uint64_t ticks() const { return ticks_; }
    static constexpr int kTicksPerSecond = 30;

    void pointerDown(Point p);
    void pointerMove(Point p);
    void pointerUp(Point p);
    Point pointer() const { return pointer_; }
    bool pointerIsDown() const { return down_ != nullptr || downOnNothing_; }
    // The element a pointer event at p would go to (nullptr: the stage itself).
    Element* hitTarget(Point p) const;

    // Drags `e` with the pointer, keeping the pointer's offset from it (or its origin
    // under the pointer with lockCenter), within `bounds` of the parent's space.
    void startDrag(Element* e, Rect bounds, bool lockCenter = false);
    void stopDrag();
    Element* dragging() const { return drag_.lock().get(); }

private:
    void updateDrag();
    void updateHover(Element* target);
    Element* hoverTo(Point p, ElementPtr& keep);
    void send(Element* target, const std::string& type, bool bubbles = true);

    double width_, height_;
    Rect shown_;
    ElementPtr root_;
    std::uint64_t ticks_ = 0;
    Point pointer_;
    std::shared_ptr<Element> downHold_;
    Element* down_ = nullptr;
    bool downOnNothing_ = false;
    std::vector<std::weak_ptr<Element>> hover_;  // chain under the pointer, innermost first
    std::weak_ptr<Element> drag_;
    Rect dragBounds_;
    Point dragOffset_;
};

}  // namespace scene
