#pragma once
// The draw list of a frame: one item per drawn art or text, in stacking order (an
// element's art under its children, later children on top), with the pixel transform,
// the alpha (product of the ancestors') and the clip of rectangular masks. Invisible and
// fully transparent subtrees, mask elements and items outside the target are left out.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/image.h"
#include "render/stage_view.h"
#include "scene/element.h"

namespace render {

struct Raster;
using RasterPtr = std::shared_ptr<const Raster>;
class RasterCache;

// Readable id ("art:moon@2.25", "text:\"Hi\"@1.00") and pixels of a raster.
const std::string& rasterId(const Raster& r);
Image rasterImage(const Raster& r);

enum class Slot : std::uint8_t { Art, Text, Layer };

struct DrawItem {
    const scene::Element* element = nullptr;
    Slot slot = Slot::Art;
    RasterPtr image;
    scene::Matrix matrix;       // element local units -> target pixels
    scene::Matrix imageMatrix;  // raster pixels -> target pixels
    bool blit = false;          // imageMatrix is a whole-pixel translation
    double alpha = 1;
    bool clipped = false;
    PixelRect clip;             // target pixels; only with `clipped`
    PixelRect bounds;           // target pixels the item may touch (after clip)
    std::uint64_t revision = 0; // the element's revision when the item was made
    // Art: the raster it was drawn from (upright or a turned step, before a placed copy) and
    // what chose it, used again for the same choice while the cache has let go of nothing
    // since `heldAt` (see RasterCache::letGo).
    RasterPtr drawn;
    const scene::Art* art = nullptr;
    std::uint64_t heldAt = 0;
    int bucket = 0, turns = 0, turn = 0;
    bool turnable = false;      // a similarity with turned steps allowed

    // Same pixels on screen (the element may differ).
    bool sameLook(const DrawItem& o) const {
        return image == o.image && imageMatrix == o.imageMatrix && alpha == o.alpha && clipped == o.clipped &&
               (!clipped || clip == o.clip);
    }
};

// A drawn element with children: its items are items[begin, end), the spans of its
// descendants follow it up to nodes[nodeEnd).
struct NodeSpan {
    const scene::Element* element = nullptr;
    int begin = 0, end = 0, nodeEnd = 0;
    scene::Matrix matrix;
    double parentAlpha = 1;  // product of the ancestors' alpha, without its own
    bool clipped = false;
    PixelRect clip;          // clip of the ancestors and its own mask
    std::uint64_t revision = 0;
    bool ownMask = false;    // the element itself is masked
    bool innerMask = false;  // something below it is: its items may change with the mask
    int unchanged = 0;       // frames its items were copied from the last frame's list as they were
};

struct DrawList {
    std::vector<DrawItem> items;
    std::vector<NodeSpan> nodes;
};

// `last`, when given, is the last frame's list of the same root for the same view and cache:
// subtrees unchanged since then are copied from it instead of walked.
// With `shifted`, small art turned by a similarity is drawn from the turned copy nearest its
// angle (within half a pixel at the rim), and small art that only moved since `last` from a
// copy resampled at the nearest quarter pixel and placed on whole pixels; without it, both
// are resampled exactly every frame.
DrawList buildDrawList(const scene::Element& root, const StageView& view, RasterCache& cache,
                       const DrawList* last = nullptr, bool shifted = true);

// "sky/hill_mc"; an unnamed element shows as "#<child index>", the root as ".".
std::string elementPath(const scene::Element& e, const scene::Element& root);

// One line per item: path, image, transform, alpha and clip, numbers rounded to 0.01.
std::string dumpDrawList(const DrawList& list, const scene::Element& root);

}  // namespace render
