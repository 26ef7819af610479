#include "render/dim.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {
// The factor in 1/256ths; scaling by it never lifts a channel above its alpha.
std::uint32_t fixedFactor(double factor) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(factor, 0.0, 1.0) * 256));
}

std::uint32_t scaled(std::uint32_t p, std::uint32_t k) {
    // Red and blue together, then green: each channel times k / 256, rounded.
    const std::uint32_t rb = (((p & 0x00ff00ffu) * k + 0x00800080u) >> 8) & 0x00ff00ffu;
    const std::uint32_t g = (((p & 0x0000ff00u) * k + 0x00008000u) >> 8) & 0x0000ff00u;
    return (p & 0xff000000u) | rb | g;
}
}  // namespace

std::uint32_t darkenColour(std::uint32_t argb, double factor) {
    const std::uint32_t k = fixedFactor(factor);
    return k >= 256 ? argb : scaled(argb, k);
}

void darken(Raster& r, double factor) {
    const std::uint32_t k = fixedFactor(factor);
    if (k >= 256) return;
    cairo_surface_flush(r.surface);
    auto* data = cairo_image_surface_get_data(r.surface);
    if (!data) return;
    const int stride = cairo_image_surface_get_stride(r.surface);
    for (int y = 0; y < r.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<long>(y) * stride);
        for (int x = 0; x < r.width; ++x) row[x] = scaled(row[x], k);
    }
    cairo_surface_mark_dirty(r.surface);
}

RasterPtr darkened(RasterPtr r, double factor) {
    if (r && factor < 1) darken(const_cast<Raster&>(*r), factor);
    return r;
}

}  // namespace render
