/*
 * Keeps one block of pixels under two libraries: a cairo surface that holds or borrows the bytes,
 * and a pixman image laid over the same bytes when first asked for. What one draws the other sees,
 * provided cairo is flushed before its bytes are read. Two scans sum up the pixels: one sets the
 * flag that lets the painter copy an item instead of blending it, the other lists the tiles that
 * hold anything visible.
 */
#include "render/raster.h"

#include <pixman.h>

#include <algorithm>

namespace render {

// Sides beyond any screen's are cut (what they would show is off every target).
Raster::Raster(int w, int h) : width(std::clamp(w, 1, kMaxSide)), height(std::clamp(h, 1, kMaxSide)) {
    // Cairo hands the new surface out zeroed, so a flattened layer starts transparent and can be
    // composited onto with OVER.
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

// Cairo does not copy `pixels`: they must outlive the surface.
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
        // Also borrows the surface's bytes; pixman takes the stride in bytes here, unlike
        // pixman_fill, which counts 32-bit words.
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
        // ANDing a row keeps the top byte at ff only if every pixel has alpha ff; a single fe
        // clears a bit and ends the scan after that row.
        std::uint32_t all = 0xff000000u;
        for (int x = 0; x < im.width; ++x) all &= row[x];
        opaque = (all & 0xff000000u) == 0xff000000u;
    }
}

const std::vector<PixelRect>& Raster::ink() const {
    if (inkFound_) return ink_;
    // Set before the scan, so a raster without pixels answers with the empty list from then on.
    inkFound_ = true;
    const Image im = image();
    if (!im.pixels) return ink_;
    const int cols = (im.width + kInkTile - 1) / kInkTile, rows = (im.height + kInkTile - 1) / kInkTile;
    std::vector<char> on(static_cast<size_t>(cols) * rows, 0);
    for (int y = 0; y < im.height; ++y) {
        const auto* px = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(im.pixels) +
                                                                static_cast<long>(y) * im.stride);
        char* row = on.data() + static_cast<size_t>(y / kInkTile) * cols;
        for (int x = 0; x < im.width; ++x)
            if (px[x] >> 24) row[x / kInkTile] = 1;
    }
    ink_ = tileRects(on, cols, kInkTile, {0, 0, im.width, im.height});
    return ink_;
}

// Merges runs downwards only when first and last square both match: rows 0110, 0110, 0111 give one
// rectangle two tiles high, then a wider one below it. The results never overlap.
std::vector<PixelRect> tileRects(const std::vector<char>& on, int cols, int tile, const PixelRect& area) {
    std::vector<PixelRect> out;
    if (cols <= 0) return out;
    const int rows = static_cast<int>(on.size() / static_cast<size_t>(cols));
    std::vector<std::pair<std::pair<int, int>, size_t>> open, next;  // a run's first and last square -> its rectangle
    for (int ty = 0; ty < rows; ++ty) {
        const char* row = on.data() + static_cast<size_t>(ty) * cols;
        next.clear();
        for (int tx = 0; tx < cols;) {
            if (!row[tx]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end + 1 < cols && row[end + 1]) ++end;
            auto above = std::find_if(open.begin(), open.end(), [&](const auto& o) { return o.first == std::make_pair(tx, end); });
            if (above != open.end()) {
                out[above->second].h += tile;
                next.push_back(*above);
            } else {
                out.push_back({area.x + tx * tile, area.y + ty * tile, (end - tx + 1) * tile, tile});
                next.push_back({{tx, end}, out.size() - 1});
            }
            tx = end + 1;
        }
        // Only runs of the row just done stay open, so a gap of one row starts a new rectangle.
        std::swap(open, next);
    }
    // Edge tiles may overhang: with tiles of 16 and a width of 40, the third spans 32 to 48 and is
    // cut at 40.
    for (auto& r : out) r = r.intersected(area);
    return out;
}

}  // namespace render
