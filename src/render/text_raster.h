#pragma once
// Text field -> raster: the layout drawn glyph by glyph with cairo.
#include "render/raster.h"
#include "scene/symbol.h"

namespace render {

RasterPtr rasteriseText(const std::string& utf8, const scene::TextStyle& style, double scale);

}  // namespace render
