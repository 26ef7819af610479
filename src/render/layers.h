#pragma once
// Layers: a subtree whose items stay the same for a while is flattened into one image
// in target pixels and composited in their place. A layer is dropped as soon as any of
// its items changes; the flattened pixels equal the items drawn one by one.
// A playing clip that loops draws the same items at a frame every time round: a frame that
// comes back looking as it did last time is flattened (by the frame's painter, kept in the
// raster cache's budget) and composited while its items look so and the clip stays where it
// was. A clip whose frames do not come back that way is drawn item by item for a while.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/draw_list.h"

namespace render {

struct Raster;
class RasterCache;

class LayerCache {
public:
    struct Policy {
        bool enabled = true;
        int afterFrames = 10;
        int minItems = 8;
        bool loops = true;  // flattened frames of looping clips
    };
    // Longer loops are drawn item by item: they come round too seldom to be worth their frames
    // (the least recently used rasters are let go first).
    static constexpr int kMaxLoopFrames = 64;
    static constexpr int kLoopStill = 4;  // frames a loop holds its place before it is flattened
    // Paint cost a frame must save per byte of all the loop's frames (a fire that resamples
    // its glow saves 0.04, a star's twinkle 0.02).
    static constexpr double kLoopWorth = 0.015;

    // The list to composite for this frame: items, with layers in place of static subtrees.
    // `changed` receives the areas where a layer appeared, was rebuilt or went away: their
    // pixels may differ from the items' by rounding, so they are redrawn whole.
    // Loops' frames are kept in `rasters`.
    std::vector<DrawItem> compose(const DrawList& list, std::uint64_t frame, const Policy& policy,
                                  std::vector<PixelRect>& changed, RasterCache& rasters);
    void clear();
    long inUse() const { return inUse_; }
    long built() const { return built_; }
    long loopFrames() const { return loopsShown_; }  // loops drawn from a flattened frame
    long loopFramesBuilt() const { return loopsBuilt_; }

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

    // How an item looks, whatever copy of its art stands for it.
    struct Look {
        const void* source;  // the art, or the text's raster
        scene::Matrix m;
        double alpha;
        bool clipped;
        PixelRect clip;
        bool operator==(const Look&) const = default;
    };
    struct LoopFrame {
        std::vector<Look> looks;
        std::vector<std::shared_ptr<const void>> pins;  // the sources, so no other takes their address
        std::weak_ptr<const Raster> image;              // held by the raster cache
        bool made = false;                              // flattened since it looked so
    };
    struct Loop {
        std::uint64_t seen = 0;
        scene::Matrix m;  // the clip's transform its frames were made at
        std::vector<LoopFrame> frames;  // by the clip's frame
        int visits = 0, misses = 0, hits = 0;  // over this time round
        bool lastBad = false;           // most frames of the round before did not come back
        std::uint64_t retryAt = 0;      // drawn item by item until then
        std::uint64_t stillFrom = 0;    // the frame it came to `m`
        bool worth = false;             // what its frames save pays for their memory
        std::uint64_t judgeAt = 0;      // when that is looked at again
        int wait = 0;
    };
    // The flattened frame for node `n` (a looping clip), made when missing; null when the
    // clip is drawn item by item.
    RasterPtr loopFrame(const DrawList& list, const NodeSpan& n, std::uint64_t frame, RasterCache& rasters);
    void dropFrames(Loop& l, RasterCache& rasters);

    std::unordered_map<const scene::Element*, State> states_;
    std::unordered_map<const scene::Element*, Loop> loops_;
    struct Shown {
        const scene::Element* element;
        const Raster* image;  // null for a loop's frame: one frame after another adds no damage
        PixelRect rect;
        bool operator==(const Shown&) const = default;
        bool same(const Shown& o) const {
            return element == o.element && (image ? image == o.image && rect == o.rect : !o.image);
        }
    };
    std::vector<Shown> shown_;  // layers composited last frame
    long inUse_ = 0, built_ = 0, loopsShown_ = 0, loopsBuilt_ = 0;
    RasterCache* rasters_ = nullptr;  // where loops' frames are held
};

}  // namespace render
