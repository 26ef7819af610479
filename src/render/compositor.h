#pragma once
// The one compositor: turns a scene tree into pixels on an image the size of the
// target, for the window and for screenshots alike.
//
//   render::Compositor c;
//   c.setTarget(1080, 1920);
//   render::DamageList d = c.render(stage.root());  // rectangles to present
//   c.writePng("shot.png");
//
// Each frame builds the draw list, keeps static subtrees as flattened layers and what holds
// still under what moves as one backdrop, and recomposites only the damaged rectangles; a
// frame where nothing changed does nothing.
// Not thread-safe: one thread renders (the main loop's).
#include <cstdint>
#include <memory>
#include <string>

#include "render/image.h"
#include "render/stage_view.h"
#include "scene/element.h"

namespace render {

struct DrawList;

struct CompositorOptions {
    std::uint32_t night = 0xff0b1030;  // 0xAARRGGBB, shown where no art is
    bool layers = true;                // flatten static subtrees into layer images
    bool loops = true;                 // draw looping clips from their frames flattened once
    bool backdrop = true;              // paint what holds still under what moves once (see Backdrop)
    bool damage = true;                // recomposite only what changed (false: every frame in full)
    bool chooseByCost = true;          // with damage: redraw in full when that paints less
    bool shifted = true;               // small moving art from quarter-pixel copies, turned art from
                                       // turned steps (false: resampled exactly every frame)
    int layerAfterFrames = 10;         // a subtree unchanged this many frames ...
    int layerMinItems = 8;             // ... with at least this many items becomes a layer
};

struct CompositorStats {
    long frames = 0;           // frames that drew anything
    long items = 0;            // draw-list items of the last frame
    long composited = 0;       // images composited in the last frame's full list (layers count once)
    long layers = 0;           // layers in use
    long layersBuilt = 0;      // layer images made so far
    long loopFrames = 0;       // looping clips drawn from a flattened frame in the last frame
    long loopFramesBuilt = 0;  // loops' frames flattened so far
    long backdropDepth = 0;    // items the backdrop stands for in the last frame (0: none)
    long backdropsBuilt = 0;   // backdrop images made so far
    long rasterised = 0;       // art and text rasters made so far, turned copies included
    long turnedCopies = 0;     // of those, resampled turns of an upright raster (no drawing)
    long placedCopies = 0;     // resampled art kept ready on the target's grid while it holds still
    long rasterBytes = 0;      // pixels the raster cache holds
    long turnedBytes = 0;      // of those, in turned copies
    long placedBytes = 0;      // and in placed copies
    long loopBytes = 0;        // and in loops' flattened frames
    long backdropBytes = 0;    // pixels of the backdrop image
    long damagedPixels = 0;    // area redrawn in the last frame
    long fullByCost = 0;       // frames drawn in full because that cost less than their damage
};

class Compositor {
public:
    explicit Compositor(CompositorOptions options = {});
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // Target size in pixels; a change redraws everything on the next frame.
    void setTarget(int width, int height);
    // The same, drawing straight into pixels the caller owns (32-bit, the top byte alpha or
    // unused, native order; `stride` bytes a row), such as a window's surface. They must stay
    // valid until the next setTarget.
    void setTarget(int width, int height, void* pixels, int stride);
    const StageView& view() const;
    void setOptions(const CompositorOptions& o);  // takes effect with a full redraw
    const CompositorOptions& options() const;
    // The picture's brightness, 0 to 1 (1: the art as drawn): art, texts and the night are
    // darkened as they are rasterised, so a dimmed frame costs what an undimmed one does. A
    // change makes the rasters, layers and backdrop anew and redraws whole.
    void setBrightness(double factor);
    double brightness() const;

    // Draws a frame of the tree under `root` and returns what changed (empty: nothing).
    DamageList render(const scene::Element& root);
    // Draws the whole frame regardless of what changed; returns the whole target.
    DamageList renderFull(const scene::Element& root);

    Image image() const;  // the target's pixels (valid until the next setTarget)
    bool writePng(const std::string& path) const;

    // The last frame's draw list (its element pointers are valid while the scene is).
    const DrawList& drawList() const;
    // The draw list of `root` as text, one line per item (see dumpDrawList).
    std::string dump(const scene::Element& root);
    const CompositorStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace render
