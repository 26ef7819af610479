#include "render/paint.h"

#include <pixman.h>

#include <algorithm>
#include <climits>
#include <cmath>


#include "render/raster.h"

namespace render {

void paintItem(cairo_t* cr, const DrawItem& it) {
    cairo_save(cr);
    if (it.clipped) {
        cairo_rectangle(cr, it.clip.x, it.clip.y, it.clip.w, it.clip.h);
        cairo_clip(cr);
    }
    if (it.blit) {
        cairo_set_source_surface(cr, it.image->surface, it.imageMatrix.tx, it.imageMatrix.ty);
    } else {
        const auto& m = it.imageMatrix;
        cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
        cairo_transform(cr, &cm);
        cairo_set_source_surface(cr, it.image->surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    }
    if (it.alpha >= 1) cairo_paint(cr);
    else cairo_paint_with_alpha(cr, it.alpha);
    cairo_restore(cr);
}

namespace {

// Alphas cairo treats as opaque or as nothing when painting with alpha.
constexpr double kOpaqueAlpha = double(0xff00) / double(0xffff);
constexpr double kClearAlpha = double(0x00ff) / double(0xffff);

struct Painter {
    pixman_image_t* dst;
    int ox = 0, oy = 0;  // the target pixel at dst's (0, 0)
    pixman_image_t* opacity = nullptr;  // solid mask of the last alpha used
    double opacityOf = -1;

    ~Painter() {
        if (opacity) pixman_image_unref(opacity);
    }

    pixman_image_t* mask(double alpha) {
        if (alpha == opacityOf) return opacity;
        if (opacity) pixman_image_unref(opacity);
        const pixman_color_t c{0, 0, 0, static_cast<std::uint16_t>(alpha * 65535.0 + 0.5)};
        opacity = pixman_image_create_solid_fill(&c);
        opacityOf = alpha;
        return opacity;
    }

    // The item over `r` (target pixels, inside its bounds).
    void paint(const DrawItem& it, const PixelRect& r, pixman_op_t op) {
        if (it.alpha <= kClearAlpha && op == PIXMAN_OP_OVER) return;
        pixman_image_t* src = it.image ? it.image->pixman() : nullptr;
        if (!src) return;
        pixman_image_t* m = it.alpha >= kOpaqueAlpha ? nullptr : mask(it.alpha);
        if (it.blit) {
            pixman_image_set_transform(src, nullptr);
            pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
            const int tx = static_cast<int>(it.imageMatrix.tx), ty = static_cast<int>(it.imageMatrix.ty);
            pixman_image_composite32(op, src, m, dst, r.x - tx, r.y - ty, 0, 0, r.x - ox, r.y - oy, r.w, r.h);
            return;
        }
        // Resampled: pixman maps each target pixel centre back into the raster. The matrix
        // is taken about a whole pixel near the item's middle, so its fixed-point rounding
        // stays well under a bilinear weight step, and the same whatever rectangle is drawn.
        const scene::Matrix inv = it.imageMatrix.inverted();
        const int mx = it.bounds.x + it.bounds.w / 2, my = it.bounds.y + it.bounds.h / 2;
        auto fixed = [](double v) { return static_cast<pixman_fixed_t>(std::lround(v * 65536.0)); };
        pixman_transform_t t{{{fixed(inv.a), fixed(inv.c), fixed(inv.tx + inv.a * mx + inv.c * my)},
                              {fixed(inv.b), fixed(inv.d), fixed(inv.ty + inv.b * mx + inv.d * my)},
                              {0, 0, pixman_fixed_1}}};
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_composite32(op, src, m, dst, r.x - mx, r.y - my, 0, 0, r.x - ox, r.y - oy, r.w, r.h);
        pixman_image_set_transform(src, nullptr);
    }
};

// An item that leaves no pixel of `r` showing what is below it.
bool covers(const DrawItem& it, const PixelRect& r) {
    return it.blit && it.image && it.image->opaque && it.alpha >= kOpaqueAlpha && it.bounds.contains(r);
}

}  // namespace

namespace {
// Fitted to pixman on this machine (frames of the scene bench): a pixel composited over
// what is below about 0.8 ns, a resampled one 4.5 times that; copying an opaque cover or
// filling with the night a small part of it; a call costs about as much as 400
// composited pixels, 1500 when resampled (the many small calls of scattered damage).
constexpr double kResampled = 4.5, kCall = 400, kResampledCall = 1500, kCover = 0.15;

}  // namespace

double itemCost(const DrawItem& it, long area) {
    return it.blit ? kCall + static_cast<double>(area) : kResampledCall + static_cast<double>(area) * kResampled;
}

double wholeCost(const std::vector<DrawItem>& items, const PixelRect& target) {
    double cost = kCall + static_cast<double>(target.area()) * kCover;
    for (const DrawItem& it : items) {
        const long a = it.bounds.intersected(target).area();
        if (a <= 0) continue;
        if (covers(it, target)) cost = kCall + static_cast<double>(a) * kCover;
        else cost += itemCost(it, a);
    }
    return cost;
}

void planPaint(const std::vector<DrawItem>& items, const DamageList& damage, const PixelRect& target, PaintPlan& plan) {
    plan.rects.resize(damage.size());
    size_t n = 0;
    for (const PixelRect& r0 : damage) {
        const PixelRect r = r0.intersected(target);
        if (r.empty()) continue;
        PaintPlan::Rect& pr = plan.rects[n++];
        pr.rect = r;
        pr.cover = -1;
        pr.items.clear();
        pr.cost = kCall + static_cast<double>(r.area()) * kCover;  // the night colour
    }
    plan.rects.resize(n);
    // Rectangles by their top; `reach` is the lowest bottom up to each, so the ones an item
    // meets are found from two searches (exact unions come in bands: the range is tight).
    plan.order.resize(n);
    for (size_t i = 0; i < n; ++i) plan.order[i] = static_cast<int>(i);
    std::sort(plan.order.begin(), plan.order.end(),
              [&](int a, int b) { return plan.rects[size_t(a)].rect.y < plan.rects[size_t(b)].rect.y; });
    plan.reach.resize(n);
    for (size_t i = 0; i < n; ++i)
        plan.reach[i] = std::max(i ? plan.reach[i - 1] : INT_MIN, plan.rects[size_t(plan.order[i])].rect.bottom());
    for (size_t k = 0; k < items.size(); ++k) {
        const DrawItem& it = items[k];
        if (it.bounds.empty()) continue;
        const size_t from = static_cast<size_t>(std::upper_bound(plan.reach.begin(), plan.reach.end(), it.bounds.y) - plan.reach.begin());
        for (size_t i = from; i < n; ++i) {
            PaintPlan::Rect& pr = plan.rects[size_t(plan.order[i])];
            if (pr.rect.y >= it.bounds.bottom()) break;
            const long a = it.bounds.intersected(pr.rect).area();
            if (a <= 0) continue;
            const double c = itemCost(it, a);
            if (covers(it, pr.rect)) {  // nothing under it shows
                pr.cover = static_cast<int>(k);
                pr.items.clear();
                pr.cost = kCall + static_cast<double>(a) * kCover;
            } else {
                pr.items.push_back(static_cast<int>(k));
                pr.cost += c;
            }
        }
    }
    plan.cost = 0;
    for (const auto& pr : plan.rects) plan.cost += pr.cost;
}

void paintPlan(Raster& target, const std::vector<DrawItem>& items, const PaintPlan& plan, std::uint32_t night) {
    // Written around cairo's back: it must not take the target for clear.
    cairo_surface_flush(target.surface);
    cairo_surface_mark_dirty(target.surface);
    Painter p{target.pixman()};
    if (!p.dst) return;
    auto* bits = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target.surface));
    const int stride = cairo_image_surface_get_stride(target.surface) / 4;
    for (const PaintPlan::Rect& pr : plan.rects) {
        const PixelRect& r = pr.rect;
        if (pr.cover < 0) pixman_fill(bits, stride, 32, r.x, r.y, r.w, r.h, night);
        else p.paint(items[size_t(pr.cover)], r, PIXMAN_OP_SRC);
        for (int i : pr.items) p.paint(items[size_t(i)], items[size_t(i)].bounds.intersected(r), PIXMAN_OP_OVER);
    }
    cairo_surface_mark_dirty(target.surface);
}

void paintLayer(Raster& layer, const DrawItem* items, size_t count) {
    cairo_surface_flush(layer.surface);
    Painter p{layer.pixman(), layer.originX, layer.originY};
    if (!p.dst) return;
    const PixelRect area{layer.originX, layer.originY, layer.width, layer.height};
    for (size_t i = 0; i < count; ++i) {
        const PixelRect r = items[i].bounds.intersected(area);
        if (!r.empty()) p.paint(items[i], r, PIXMAN_OP_OVER);
    }
    cairo_surface_mark_dirty(layer.surface);
}

void paintRects(Raster& target, const std::vector<DrawItem>& items, const DamageList& damage, std::uint32_t night) {
    PaintPlan plan;
    planPaint(items, damage, {0, 0, target.width, target.height}, plan);
    paintPlan(target, items, plan, night);
}

}  // namespace render
