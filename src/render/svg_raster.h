#pragma once
// Art -> raster through librsvg. The SVG's viewBox (or, without one, its user space from
// the origin) is taken as the element's local units.
#include "render/raster.h"
#include "scene/art.h"

namespace render {

// Rasterises `art.bounds` at `scale` pixels per local unit; the raster is aligned to the
// pixel grid of that scale. Unparsable SVG yields a transparent raster (and a message
// on stderr once per art id).
RasterPtr rasteriseArt(const scene::Art& art, double scale);
// The same, only the pixels of `part` (on that grid, within the whole raster's): each is
// the whole raster's pixel there.
RasterPtr rasteriseArt(const scene::Art& art, double scale, const PixelRect& part);
// The whole raster's place on the grid of `scale`.
PixelRect artPixels(const scene::Art& art, double scale);

}  // namespace render
