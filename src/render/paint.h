#pragma once
// Painting draw items in target pixels: straight into a target raster over damaged
// rectangles (frames), or into a layer's raster (layers and loops' frames); paintItem draws
// one onto a cairo context (cairo's own resampling, to hold the painter against).
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "render/draw_list.h"

namespace render {

struct Raster;

void paintItem(cairo_t* cr, const DrawItem& item);

// Repaints each rectangle of `damage` on `target`: the night colour (0xAARRGGBB), then the
// items that meet it, bottom up. The pixels are those of paintItem on a cleared context;
// where an opaque item covers a rectangle whole, nothing below it is drawn.
// Which items each damaged rectangle draws, bottom up, and what that costs in copied pixels
// (a resampled pixel counts several times, each composite adds a fixed set-up).
struct PaintPlan {
    struct Rect {
        PixelRect rect;              // inside the target
        int cover = -1;              // the topmost item covering it whole (copied), or -1: the night
        std::vector<int> items;      // the items above that meet it
        double cost = 0;
    };
    std::vector<Rect> rects;
    double cost = 0;
    std::vector<int> order, reach;  // scratch
};

// What compositing `area` pixels of an item costs, in the units of PaintPlan::cost.
double itemCost(const DrawItem& item, long area);

// Builds `plan` (reusing its room) for painting `damage`, clipped to `target`.
// wholeCost is the cost of the plan for the whole target, without making it.
void planPaint(const std::vector<DrawItem>& items, const DamageList& damage, const PixelRect& target, PaintPlan& plan);
double wholeCost(const std::vector<DrawItem>& items, const PixelRect& target);
void paintPlan(Raster& target, const std::vector<DrawItem>& items, const PaintPlan& plan, std::uint32_t night);

// Paints `count` items (target pixels) over what `layer` holds, bottom up, by the frame's
// painter: the layer's pixel (0, 0) is target pixel (originX, originY). Composited in their
// place, the layer differs from the items painted one by one only by the rounding of the
// group's blend.
void paintLayer(Raster& layer, const DrawItem* items, size_t count);

void paintRects(Raster& target, const std::vector<DrawItem>& items, const DamageList& damage, std::uint32_t night);

}  // namespace render
