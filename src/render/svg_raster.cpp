#include "render/svg_raster.h"

#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <set>

namespace render {
namespace {

void warnOnce(const std::string& id, const char* what) {
    static std::set<std::string> warned;
    if (warned.insert(id).second) std::fprintf(stderr, "render: art '%s': %s\n", id.c_str(), what);
}

// The viewport that maps the document's user units 1:1 onto local units.
RsvgRectangle localViewport(RsvgHandle* h, const scene::Rect& bounds) {
    gboolean hasW = FALSE, hasH = FALSE, hasVb = FALSE;
    RsvgLength w{}, hgt{};
    RsvgRectangle vb{};
    rsvg_handle_get_intrinsic_dimensions(h, &hasW, &w, &hasH, &hgt, &hasVb, &vb);
    if (hasVb && vb.width > 0 && vb.height > 0) return vb;
    double pw = 0, ph = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(h, &pw, &ph) && pw > 0 && ph > 0) return {0, 0, pw, ph};
    return {0, 0, std::max(bounds.right(), 1.0), std::max(bounds.bottom(), 1.0)};
}

}  // namespace

RasterPtr rasteriseArt(const scene::Art& art, double scale) {
    const scene::Rect& b = art.bounds;
    const int x0 = scene::saturateInt(std::floor(b.x * scale)), y0 = scene::saturateInt(std::floor(b.y * scale));
    const int x1 = scene::saturateInt(std::ceil(b.right() * scale)), y1 = scene::saturateInt(std::ceil(b.bottom() * scale));
    auto r = std::make_shared<Raster>(x1 - x0, y1 - y0);
    r->originX = x0;
    r->originY = y0;
    r->scale = scale;
    char sc[32];
    std::snprintf(sc, sizeof sc, "@%.2f", scale);
    r->id = "art:" + art.id + sc;
    if (b.empty() || art.svg.empty()) return r;

    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(art.svg.data()), art.svg.size(), &err);
    if (!h) {
        warnOnce(art.id, err ? err->message : "cannot parse SVG");
        if (err) g_error_free(err);
        return r;
    }
    cairo_t* cr = cairo_create(r->surface);
    cairo_translate(cr, -x0, -y0);
    cairo_scale(cr, scale, scale);
    const RsvgRectangle vp = localViewport(h, b);
    if (!rsvg_handle_render_document(h, cr, &vp, &err)) {
        warnOnce(art.id, err ? err->message : "cannot render SVG");
        if (err) g_error_free(err);
    }
    cairo_destroy(cr);
    g_object_unref(h);
    cairo_surface_flush(r->surface);
    return r;
}

}  // namespace render
