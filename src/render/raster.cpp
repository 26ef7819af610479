/*
 * Holds ARGB pixels in a cairo image surface and lends them out in two other forms, a plain Image
 * view and a pixman image over the same memory. Neither is a copy, so both are valid only while
 * the raster lives.
 */
#include "render/raster.h"

#include <pixman.h>

#include <algorithm>

namespace render {

// Sides beyond any screen's are cut (what they would show is off every target).
Raster::Raster(int w, int h) : width(std::clamp(w, 1, kMaxSide)), height(std::clamp(h, 1, kMaxSide)) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

// Wraps the caller's memory without copying it, so the pixels must outlive the raster.
Raster::Raster(int w, int h, void* pixels, int stride) : width(std::max(w, 1)), height(std::max(h, 1)) {
    surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, width, height,
                                                  stride);
}

// The pixman image borrows the surface's memory, so it is released first.
Raster::~Raster() {
    if (pixman_) pixman_image_unref(pixman_);
    cairo_surface_destroy(surface);
}

Image Raster::image() const {
    cairo_surface_flush(surface);
    return {width, height, cairo_image_surface_get_stride(surface),
            reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface))};
}

// Made on first use and kept; the raster owns the reference, so callers must not release it.
pixman_image_t* Raster::pixman() const {
    if (!pixman_) {
        auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
        // An image cairo could not make has no pixels: it stands for nothing.
        if (!data) return nullptr;
        pixman_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, data, cairo_image_surface_get_stride(surface));
    }
    return pixman_;
}

void Raster::findOpaque() {
    const Image im = image();
    opaque = im.pixels != nullptr;
    for (int y = 0; y < im.height && opaque; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(im.pixels) +
                                                                 static_cast<long>(y) * im.stride);
        std::uint32_t all = 0xff000000u;
        // An alpha bit survives only if the whole row has it: 0xff102030 with 0x80ffffff leaves
        // 0x80 on top, which ends the scan as not opaque.
        for (int x = 0; x < im.width; ++x) all &= row[x];
        opaque = (all & 0xff000000u) == 0xff000000u;
    }
}

}  // namespace render
