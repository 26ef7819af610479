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

}  // namespace render
