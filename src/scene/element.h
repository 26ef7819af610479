#pragma once
// The scene tree. An Element has a name, a parent, ordered children (order is
// stacking: later children draw on top), a transform, alpha, visibility, mouse
// flags, an optional rectangular mask, optional art, dynamic properties, event
// listeners and per-tick handlers.
//
// Ownership: parents hold their children by shared_ptr; the app may keep its own
// shared_ptr to an element that a timeline removes (it then lives on detached).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "scene/art.h"
#include "scene/events.h"
#include "scene/geometry.h"

namespace scene {

class Clip;
class TextField;
class Stage;

using PropValue = std::variant<double, std::string, bool>;
using ElementPtr = std::shared_ptr<Element>;

// Transform properties the timeline may drive; bits of Element::overridden().
enum Prop : std::uint8_t { kX = 1, kY = 2, kScaleX = 4, kScaleY = 8, kRotation = 16, kAlpha = 32, kVisible = 64 };

struct Transform {
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
    bool visible = true;
    bool operator==(const Transform&) const = default;
};

class Element : public std::enable_shared_from_this<Element> {
public:
    Element();
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    static ElementPtr create() { return std::make_shared<Element>(); }

    // --- identity
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    virtual Clip* asClip() { return nullptr; }
    virtual TextField* asText() { return nullptr; }
    const TextField* asText() const { return const_cast<Element*>(this)->asText(); }
    // Graphics (pure drawings) never become event targets: a hit on them is a hit on their parent.
    bool interactive() const { return interactive_; }
    void setInteractive(bool v) { interactive_ = v; }

    // --- tree
    Element* parent() const { return parent_; }
    const std::vector<ElementPtr>& children() const { return children_; }
    int numChildren() const { return static_cast<int>(children_.size()); }
    Element* childAt(int i) const;
    // First child with this instance name, or nullptr.
    Element* child(const std::string& name) const;
    // Follows a path of instance names ("ground_mc/ground_mc/tree_mc").
    Element* find(const std::string& path) const;
    int childIndex(const Element* c) const;  // -1 when not a child
    bool contains(const Element* e) const;   // e is this or a descendant
    // Adds on top (or at index); an element already elsewhere is moved. Returns the child.
    Element* addChild(ElementPtr c);
    Element* addChildAt(ElementPtr c, int index);
    void setChildIndex(Element* c, int index);
    // Removes and returns the child (nullptr when it is not a child).
    ElementPtr removeChild(Element* c);
    void removeFromParent();
    Element* root();  // topmost ancestor
    Stage* stage() const;  // the stage this element is shown on, or nullptr

    // --- transform (app writes take the property from the timeline for good)
    double x() const { return t_.x; }
    double y() const { return t_.y; }
    double scaleX() const { return t_.scaleX; }
    double scaleY() const { return t_.scaleY; }
    double rotation() const { return t_.rotation; }
    double alpha() const { return t_.alpha; }
    bool visible() const { return t_.visible; }
    void setX(double v) { write(kX, v); }
    void setY(double v) { write(kY, v); }
    void setScaleX(double v) { write(kScaleX, v); }
    void setScaleY(double v) { write(kScaleY, v); }
    void setScale(double v) { write(kScaleX, v); write(kScaleY, v); }
    void setRotation(double v) { write(kRotation, v); }
    void setAlpha(double v) { write(kAlpha, v); }
    void setVisible(bool v) { write(kVisible, v ? 1.0 : 0.0); }
    void setPosition(double x, double y) { setX(x); setY(y); }
    const Transform& transform() const { return t_; }
    std::uint8_t overridden() const { return overridden_; }
    // Timeline writes: only properties the app has not written.
    void applyTimeline(const Transform& t);

    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }
    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }

    // Rectangular mask: the bounds of `mask` (any element) clip this element. The mask
    // element itself is not drawn while it masks.
    Element* mask() const { return mask_.lock().get(); }
    void setMask(Element* m);
    bool isMask() const { return maskUsers_ > 0; }

    // --- art
    const ArtPtr& art() const { return art_; }
    void setArt(ArtPtr a);

    // --- coordinates and bounds
    // Kept until the transform changes.
    const Matrix& localMatrix() const {
        if (!localValid_) updateLocal();
        return local_;
    }
    Matrix globalMatrix() const;  // local -> root space, composed from the root down
    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;
    // Own content (art, text box) in local space.
    virtual Rect contentBounds() const;
    // Bounds of this subtree in `space`'s coordinates (nullptr: root space). The last
    // answer is kept until something in the subtree changes or it is asked in another space.
    Rect bounds(const Element* space = nullptr) const;
    // Bounding-box hit tests (the app's own tests). Points are in root space.
    bool hitTestPoint(Point global) const;
    bool hitTestElement(const Element& other) const;
    // Shape test at a root-space point of this element's own content.
    virtual bool contentHit(Point local) const;

    // --- dynamic properties (what prop() points at stays there until the key is removed)
    void setProp(const std::string& key, PropValue v) { props_[key] = std::move(v); }
    const PropValue* prop(const std::string& key) const;
    std::optional<double> number(const std::string& key) const;
    std::optional<std::string> text(const std::string& key) const;
    std::optional<bool> flag(const std::string& key) const;
    bool hasProp(const std::string& key) const { return props_.count(key) > 0; }
    void removeProp(const std::string& key) { props_.erase(key); }

    // --- events
    void addListener(const std::string& type, ListenerKey key, Handler h);
    void removeListener(const std::string& type, ListenerKey key);
    bool hasListener(const std::string& type, ListenerKey key) const;
    bool hasListeners(const std::string& type) const;
    // Dispatches on this element, then (when it bubbles) its ancestors up to the stage.
    void dispatch(Event& e);
    void dispatch(const std::string& type);

    // --- per-tick handlers (30 a second, run by the stage)
    // What a handler is for: one that only changes what is drawn (a flake's fall, a button's
    // bounce) may stand still while nothing can be seen; the others (a fade of the sound, a
    // countdown, a re-arm count) run on every tick.
    enum class TickUse { timed, drawing };
    void addTick(ListenerKey key, TickHandler h, TickUse use = TickUse::timed);
    void removeTick(ListenerKey key);
    bool hasTick(ListenerKey key) const;
    bool hasTick() const { return !ticks_.empty(); }
    // Runs every tick handler of every element once (the stage calls this each tick);
    // without `drawing`, only the timed ones.
    static void runAllTicks(bool drawing = true);
    // Some element has a timed handler.
    static bool anyTimedTick();

    // --- change tracking for the compositor
    std::uint64_t revision() const { return rev_; }
    std::uint64_t subtreeRevision() const { return subtreeRev_; }
    // Something below may play now (a clip told to play, a child added).
    void wakeTimeline();
    void markChanged();
    static std::uint64_t globalRevision();

    // Number of elements alive (leak checks).
    static long liveCount();

    // While a walk over the tree holds plain pointers (the tick's), elements taken out of
    // the tree stay alive until the outermost walk ends. Walks nest.
    class WalkScope {
    public:
        WalkScope();
        ~WalkScope();
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;
        static bool active();
    };

protected:
    friend class Clip;
    friend class Stage;
    // Inserts a timeline child by depth: above timeline children of lower depth, below
    // those of higher depth; app-added children stay where they are.
    void insertTimelineChild(ElementPtr c, int depth);
    bool isTimelineChild() const { return timelineDepth_.has_value(); }
    std::optional<int> timelineDepth_;

private:
    void write(Prop p, double v);
    bool setProperty(Prop p, double v);  // true when the value changed (not yet marked)
    void updateLocal() const;
    void attach(ElementPtr c, int index);
    void runListeners(Event& e);
    void setStageRecursive(Stage* s);

    std::string name_;
    Element* parent_ = nullptr;
    Stage* stage_ = nullptr;  // set on the stage root, read up the tree
    std::vector<ElementPtr> children_;
    Transform t_;
    mutable Matrix local_;
    mutable bool localValid_ = false;
    struct BoundsMemo {
        std::uint64_t subtreeRev;
        Matrix toSpace;
        Rect bounds;
    };
    mutable std::unique_ptr<BoundsMemo> boundsMemo_;  // made on the first bounds() asked
    std::uint8_t overridden_ = 0;
    bool mouseEnabled_ = true, mouseChildren_ = true, interactive_ = true;
    std::weak_ptr<Element> mask_;
    int maskUsers_ = 0;
    ArtPtr art_;
    std::map<std::string, PropValue> props_;

    struct Listener {
        ListenerKey key;
        std::shared_ptr<Handler> fn;  // shared so a dispatch survives removal mid-call
    };
    std::map<std::string, std::vector<Listener>> listeners_;

    struct Tick {
        ListenerKey key;
        std::shared_ptr<TickHandler> fn;
        TickUse use = TickUse::timed;
    };
    std::vector<Tick> ticks_;

    bool registeredTicker_ = false;
    std::uint64_t rev_ = 0, subtreeRev_ = 0;

    // Timeline activity for the tick's walk: `timelineRev_` moves (up to the root) when a
    // clip below may have started to play; a subtree found with nothing playing at a value
    // keeps `quietAt_` at it and is passed over until it moves.
    std::uint64_t timelineRev_ = 1, quietAt_ = 0;
    // The children that were not quiet in the last walk, in order: the next walk visits only
    // them while nothing below woke (`awakeAt_` is still `timelineRev_`) and no child came,
    // went or moved in the order (`childrenVer_` is still `awakeVer_`).
    std::vector<Element*> awake_;
    std::uint64_t awakeAt_ = 0, awakeVer_ = 0, childrenVer_ = 0;
};

}  // namespace scene
