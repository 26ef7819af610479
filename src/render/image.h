#pragma once
// Pixel-level types the compositor hands out; free of any drawing library header.
#include <cstdint>
#include <vector>

namespace render {

// Integer pixel rectangle; w or h of 0 or less is empty.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    long area() const { return empty() ? 0 : static_cast<long>(w) * h; }
    bool intersects(const PixelRect& o) const {
        return !empty() && !o.empty() && x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
    bool contains(const PixelRect& o) const {
        return !o.empty() && o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom();
    }
    PixelRect intersected(const PixelRect& o) const {
        const int l = x > o.x ? x : o.x, t = y > o.y ? y : o.y;
        const int r = right() < o.right() ? right() : o.right(), b = bottom() < o.bottom() ? bottom() : o.bottom();
        if (r <= l || b <= t) return {};
        return {l, t, r - l, b - t};
    }
    PixelRect united(const PixelRect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        const int l = x < o.x ? x : o.x, t = y < o.y ? y : o.y;
        return {l, t, (right() > o.right() ? right() : o.right()) - l, (bottom() > o.bottom() ? bottom() : o.bottom()) - t};
    }
    bool operator==(const PixelRect&) const = default;
};

// Rectangles of the target that changed in a frame (they may overlap).
using DamageList = std::vector<PixelRect>;

// A view of an image: premultiplied ARGB, one 32-bit word a pixel (0xAARRGGBB in native
// byte order), rows `stride` bytes apart.
struct Image {
    int width = 0, height = 0, stride = 0;
    const std::uint32_t* pixels = nullptr;

    std::uint32_t at(int x, int y) const {
        return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(pixels) +
                                                      static_cast<long>(y) * stride)[x];
    }
};

}  // namespace render
