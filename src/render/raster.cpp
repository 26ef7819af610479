#include "render/raster.h"

#include <algorithm>

namespace render {

// Sides beyond any screen's are cut (what they would show is off every target).
Raster::Raster(int w, int h) : width(std::clamp(w, 1, kMaxSide)), height(std::clamp(h, 1, kMaxSide)) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

Raster::~Raster() { cairo_surface_destroy(surface); }

Image Raster::image() const {
    cairo_surface_flush(surface);
    return {width, height, cairo_image_surface_get_stride(surface),
            reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface))};
}

}  // namespace render
