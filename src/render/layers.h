#pragma once
// Layers: a subtree whose items stay the same for a while is flattened into one image
// in target pixels and composited in their place. A layer is dropped as soon as any of
// its items changes; the flattened pixels equal the items drawn one by one.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/draw_list.h"

namespace render {

struct Raster;

class LayerCache {
public:
    struct Policy {
        bool enabled = true;
        int afterFrames = 10;
        int minItems = 8;
    };

    // The list to composite for this frame: items, with layers in place of static subtrees.
    // `changed` receives the areas where a layer appeared, was rebuilt or went away: their
    // pixels may differ from the items' by rounding, so they are redrawn whole.
    std::vector<DrawItem> compose(const DrawList& list, std::uint64_t frame, const Policy& policy,
                                  std::vector<PixelRect>& changed);
    void clear() {
        states_.clear();
        shown_.clear();
    }
    long inUse() const { return inUse_; }
    long built() const { return built_; }

private:
    struct Sig {
        const Raster* image;
        scene::Matrix m;
        double alpha;
        bool clipped;
        PixelRect clip;
        bool operator==(const Sig&) const = default;
    };
    // Kept only for subtrees that held still long enough to be considered (the draw list
    // counts how long each did).
    struct State {
        std::uint64_t seen = 0;
        int since = 0;  // the subtree's unchanged count when its layer last broke
        int wait = -1;  // frames of stillness it needs; doubles each time a layer breaks
        std::shared_ptr<Raster> image;
        PixelRect rect;
        std::vector<Sig> sigs;
    };
    void flatten(State& s, const DrawList& list, const NodeSpan& n);

    std::unordered_map<const scene::Element*, State> states_;
    struct Shown {
        const scene::Element* element;
        const Raster* image;
        PixelRect rect;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown_;  // layers composited last frame
    long inUse_ = 0, built_ = 0;
};

}  // namespace render
