#pragma once
// What --stats prints for people and scripts that check the running app: where every control
// that takes a press sits in the picture (window points, or the screenshot's pixels: what a
// press or an --input step there reaches), and the music, the effects and the volumes.
#include <functional>
#include <memory>
#include <utility>

#include "platform/timer.h"
#include "scene/stage.h"

namespace app::stats {

struct Picture {
    std::function<scene::Point(scene::Point)> toPixels;  // a stage point in the picture
    std::function<std::pair<int, int>()> size;           // the picture's size
};

// Where every shown control that takes a press sits, and the effect-volume controls by path.
void printControls(const scene::Stage& stage, const Picture& picture);
// One report: each effect, the music with the effects, the sleep timer while it runs.
void printState();

// Once a second: the controls once (when the volume controls exist, after the first track
// loads, or after three reports when none can load), then the state.
class Reporter {
public:
    Reporter(const scene::Stage& stage, Picture picture);
    bool placed() const { return placed_; }
    void report();  // the controls and the state now (a screenshot's picture)

private:
    const scene::Stage& stage_;
    Picture picture_;
    std::unique_ptr<platform::Timer> timer_;
    bool placed_ = false;
    int reports_ = 0;
};

}  // namespace app::stats
