#pragma once
// A rasterised image (art, text or a flattened layer) on a cairo image surface.
// Raster pixel (px, py) shows local point ((px + originX) / scale, (py + originY) / scale).
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/image.h"

typedef union pixman_image pixman_image_t;

namespace render {

struct Raster {
    static constexpr int kMaxSide = 8192;
    Raster(int w, int h);
    // Over pixels the caller owns (32-bit, alpha in the top byte, native order); they must
    // outlive the raster.
    Raster(int w, int h, void* pixels, int stride);
    ~Raster();
    Raster(const Raster&) = delete;
    Raster& operator=(const Raster&) = delete;

    cairo_surface_t* surface = nullptr;
    int width = 0, height = 0;
    int originX = 0, originY = 0;  // raster origin on the scale's pixel grid
    double scale = 1;              // raster pixels per local unit
    std::string id;                // readable, for draw-list dumps
    bool opaque = false;           // every pixel fully opaque (see findOpaque)
    mutable std::uint64_t used = 0;  // the raster cache's frame of last use
    const Raster* placedFrom = nullptr;  // a placed copy: the raster it was resampled from
    double placedLinear[4] = {1, 0, 0, 1};  // and the scale and turn it was resampled by
    mutable double reach = -1;  // farthest corner of a pixel with ink from the local origin (-1: not found yet)

    Image image() const;
    // The same pixels as a pixman image, for compositing without a cairo context.
    pixman_image_t* pixman() const;
    // Sets `opaque` from the pixels (after drawing them).
    void findOpaque();
    // Raster pixels with ink (alpha above 0), as rectangles of whole kInkTile squares, found
    // once: the pixels must not change after the first call.
    static constexpr int kInkTile = 16;
    const std::vector<PixelRect>& ink() const;

private:
    mutable pixman_image_t* pixman_ = nullptr;
    mutable std::vector<PixelRect> ink_;
    mutable bool inkFound_ = false;
};

// Rectangles over the marked squares of a grid of `tile`-pixel squares laid from the corner
// of `area` (`on` row by row, `cols` to a row): each row's runs, a run grown down while the
// row below has the same one; clipped to `area`.
std::vector<PixelRect> tileRects(const std::vector<char>& on, int cols, int tile, const PixelRect& area);

using RasterPtr = std::shared_ptr<const Raster>;

}  // namespace render
