#include "render/raster.h"

#include <pixman.h>

#include <algorithm>

namespace render {

// Sides beyond any screen's are cut (what they would show is off every target).
Raster::Raster(int w, int h) : width(std::clamp(w, 1, kMaxSide)), height(std::clamp(h, 1, kMaxSide)) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

Raster::Raster(int w, int h, void* pixels, int stride) : width(std::max(w, 1)), height(std::max(h, 1)) {
    surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, width, height,
                                                  stride);
}

Raster::~Raster() {
    if (pixman_) pixman_image_unref(pixman_);
    cairo_surface_destroy(surface);
}

Image Raster::image() const {
    cairo_surface_flush(surface);
    return {width, height, cairo_image_surface_get_stride(surface),
            reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface))};
}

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
        for (int x = 0; x < im.width; ++x) all &= row[x];
        opaque = (all & 0xff000000u) == 0xff000000u;
    }
}

const std::vector<PixelRect>& Raster::ink() const {
    if (inkFound_) return ink_;
    inkFound_ = true;
    const Image im = image();
    if (!im.pixels) return ink_;
    const int cols = (im.width + kInkTile - 1) / kInkTile;
    std::vector<char> row(static_cast<size_t>(cols));
    // Runs of inked tiles per tile row; a run spanning the same tiles as one in the row
    // above grows that rectangle.
    std::vector<std::pair<int, size_t>> open, next;  // a run's first and last tile (first * cols + last), its rectangle
    for (int ty = 0; ty * kInkTile < im.height; ++ty) {
        std::fill(row.begin(), row.end(), 0);
        const int y1 = std::min(im.height, (ty + 1) * kInkTile);
        for (int y = ty * kInkTile; y < y1; ++y) {
            const auto* px = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(im.pixels) +
                                                                    static_cast<long>(y) * im.stride);
            for (int x = 0; x < im.width; ++x)
                if (px[x] >> 24) row[static_cast<size_t>(x / kInkTile)] = 1;
        }
        next.clear();
        for (int tx = 0; tx < cols;) {
            if (!row[static_cast<size_t>(tx)]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end + 1 < cols && row[static_cast<size_t>(end + 1)]) ++end;
            const int run = tx * cols + end;
            auto above = std::find_if(open.begin(), open.end(), [&](const auto& o) { return o.first == run; });
            const int x = tx * kInkTile, w = std::min(im.width, (end + 1) * kInkTile) - x;
            if (above != open.end()) {
                ink_[above->second].h = y1 - ink_[above->second].y;
                next.push_back(*above);
            } else {
                ink_.push_back({x, ty * kInkTile, w, y1 - ty * kInkTile});
                next.push_back({run, ink_.size() - 1});
            }
            tx = end + 1;
        }
        std::swap(open, next);
    }
    return ink_;
}

}  // namespace render
