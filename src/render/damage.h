#pragma once
// Damaged rectangles between two frames' draw lists, and their merging.
#include <vector>

#include "render/draw_list.h"
#include "render/image.h"

namespace render {

// Old and new bounds of every item that moved, changed image, alpha, clip or place in
// the stacking order, appeared or vanished; of a raster that changed where it is (same
// size, same place), only where its pixels differ. Unmerged, possibly overlapping.
std::vector<PixelRect> diffItems(const std::vector<DrawItem>& before, const std::vector<DrawItem>& after);

// Merges rectangles (clipped to `target`) into few: overlapping ones whose union wastes
// little become one; many small ones are gathered on a tile grid; when most of the target
// is damaged the whole target is returned.
DamageList mergeDamage(std::vector<PixelRect> rects, const PixelRect& target);

// What merging `rects` damaged rectangles and planning the paint of the result cost, in the
// paint plan's units (about a composited pixel each): a frame drawn whole pays neither.
double mergeCost(size_t rects);
// What showing `pixels` of a frame costs (the window copies what was damaged to the screen),
// in the same units.
double presentCost(long pixels);

}  // namespace render
