#include "render/paint.h"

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

}  // namespace render
