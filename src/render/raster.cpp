#include "render/raster.h"

#include <algorithm>

namespace render {

Raster::Raster(int w, int h) : width(std::max(w, 1)), height(std::max(h, 1)) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

Raster::~Raster() { cairo_surface_destroy(surface); }

Image Raster::image() const {
    cairo_surface_flush(surface);
    return {width, height, cairo_image_surface_get_stride(surface),
            reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface))};
}

}  // namespace render
