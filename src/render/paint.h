#pragma once
// Painting draw items in target pixels: onto a cairo context (layers), or straight into a
// target raster over damaged rectangles (frames).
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
void paintRects(Raster& target, const std::vector<DrawItem>& items, const DamageList& damage, std::uint32_t night);

}  // namespace render
