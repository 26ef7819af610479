#include "render/paint.h"

#include <pixman.h>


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
    cairo_surface_t* surface;
    cairo_t* cr = nullptr;
    pixman_image_t* opacity = nullptr;  // solid mask of the last alpha used
    double opacityOf = -1;

    ~Painter() {
        if (opacity) pixman_image_unref(opacity);
        if (cr) cairo_destroy(cr);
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
            pixman_image_composite32(op, src, m, dst, r.x - tx, r.y - ty, 0, 0, r.x, r.y, r.w, r.h);
            return;
        }
        // A resampled raster goes through cairo, whose fixed-point set-up decides the pixels.
        if (!cr) cr = cairo_create(surface);
        cairo_save(cr);
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_clip(cr);
        paintItem(cr, it);
        cairo_restore(cr);
    }
};

// An item that leaves no pixel of `r` showing what is below it.
bool covers(const DrawItem& it, const PixelRect& r) {
    return it.blit && it.image && it.image->opaque && it.alpha >= kOpaqueAlpha && it.bounds.contains(r);
}

}  // namespace

void paintRects(Raster& target, const std::vector<DrawItem>& items, const DamageList& damage, std::uint32_t night) {
    // Written around cairo's back: it must not take the target for clear.
    cairo_surface_flush(target.surface);
    cairo_surface_mark_dirty(target.surface);
    Painter p{target.pixman(), target.surface};
    if (!p.dst) return;
    auto* bits = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target.surface));
    const int stride = cairo_image_surface_get_stride(target.surface) / 4;
    const PixelRect whole{0, 0, target.width, target.height};
    for (const PixelRect& r0 : damage) {
        const PixelRect r = r0.intersected(whole);
        if (r.empty()) continue;
        size_t first = items.size();
        while (first > 0 && !covers(items[first - 1], r)) --first;
        if (first == 0) {
            pixman_fill(bits, stride, 32, r.x, r.y, r.w, r.h, night);
        } else {
            --first;
            p.paint(items[first], r, PIXMAN_OP_SRC);
            ++first;
        }
        for (size_t i = first; i < items.size(); ++i) {
            const PixelRect a = items[i].bounds.intersected(r);
            if (!a.empty()) p.paint(items[i], a, PIXMAN_OP_OVER);
        }
    }
    if (p.cr) cairo_surface_flush(target.surface);
    cairo_surface_mark_dirty(target.surface);
}

}  // namespace render
