#pragma once
// A Clip is an element with a timeline. Frames are numbered from 1 and may carry
// labels. A playing clip advances one frame per stage tick and wraps from its last
// frame to frame 1.
//
// Timeline children live over a span of frames: entering the span creates a fresh
// instance, leaving it destroys it, jumps within it keep it. Keyframes drive the
// transform of each child except the properties the app has written.
//
// Frame actions (registered per clip class name, see frame_actions.h) run on every
// arrival at a frame, by play or by jump. A jump to the frame already shown is not an
// arrival. A jump made while the clip's own action runs does not re-enter: the
// target's action runs when the running one returns.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/element.h"
#include "scene/frame_actions.h"
#include "scene/symbol.h"

namespace scene {

class Library;

class Clip : public Element {
public:
    // An empty clip of `frames` frames (no definition).
    explicit Clip(int frames = 1);
    Clip(SymbolPtr def, std::shared_ptr<const Library> lib);
    ~Clip() override;
    Clip* asClip() override { return this; }

    static std::shared_ptr<Clip> createEmpty(int frames = 1) { return std::make_shared<Clip>(frames); }

    const std::string& className() const { return className_; }
    void setClassName(std::string c) {
        className_ = std::move(c);
        actionsVersion_ = 0;
    }
    const SymbolDef* definition() const { return def_.get(); }

    int currentFrame() const { return frame_; }
    int totalFrames() const { return frames_; }
    bool playing() const { return playing_; }
    // Label of the current frame, or the last label before it ("" when none).
    std::string currentLabel() const;
    // Label exactly at the current frame ("" when none).
    std::string currentFrameLabel() const;
    // Frame of a label, 0 when the clip has no such label.
    int labelFrame(const std::string& label) const;
    bool hasLabel(const std::string& label) const { return labelFrame(label) > 0; }

    void play();
    void stop();
    // Frames outside 1..total are clamped. An unknown label leaves the clip as it was
    // and returns false.
    void gotoAndStop(int frame);
    void gotoAndPlay(int frame);
    bool gotoAndStop(const std::string& label);
    bool gotoAndPlay(const std::string& label);
    void nextFrame();
    void prevFrame();

    // One frame of time: a playing clip moves on one frame; then the children. True when
    // something in the subtree plays (else it is passed over until woken).
    bool advance(std::uint64_t tick);
    // Advances the clips below `e` (any element); true when any of them plays.
    static bool advanceChildren(Element& e, std::uint64_t tick);
    // The process-wide tick number; clips created during a tick start moving on the next.
    static std::uint64_t s_tick;
    // Runs the first arrival (frame 1) of a clip that was just created.
    void start();

    static long liveCount();
    // The table of what each frame changes, for a definition's clips.
    static std::shared_ptr<const FrameSteps> stepsOf(const SymbolDef& def);

private:
    void arrive(int frame);
    void syncChildren();
    void runArrivals();

    SymbolPtr def_;
    std::shared_ptr<const Library> lib_;
    std::string className_;
    // The registry's table for the class, looked up again when the registry changes.
    const FrameActions::ByFrame* actions_ = nullptr;
    std::uint64_t actionsVersion_ = 0;
    int frames_ = 1;
    int frame_ = 1;
    bool playing_ = true;
    bool inAction_ = false;
    bool started_ = false;
    friend class Library;
    int pendingArrival_ = 0;     // frame whose action waits for the running one
    std::uint64_t bornTick_ = 0;  // children created in a tick advance from the next

    struct Live {
        int placement;  // index in the definition's placements
        Element* raw;   // el while it is a child here
        std::weak_ptr<Element> el;
    };
    std::vector<Live> live_;
    int synced_ = 0;                     // the frame the children were last set to
    std::uint64_t syncedChildren_ = 0;   // and the count of changes to the children then
};

}  // namespace scene
