#pragma once
// A dimmed picture: the same colours, darker. Every colour channel of a premultiplied pixel is
// scaled by one factor and its alpha kept, so hues stay and nothing greys; drawing dimmed
// rasters over a dimmed night gives the undimmed frame scaled by the same factor.
#include <cstdint>

#include "render/raster.h"

namespace render {

// 0xAARRGGBB with its colour scaled by `factor` (0 to 1).
std::uint32_t darkenColour(std::uint32_t argb, double factor);
// Scales the colour of every pixel of `r` by `factor` (1: unchanged).
void darken(Raster& r, double factor);
// `r`, just made and held by no one else, darkened in place.
RasterPtr darkened(RasterPtr r, double factor);

}  // namespace render
