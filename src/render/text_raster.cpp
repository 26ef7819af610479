/*
 * Draws the glyphs of a laid-out text into a new raster. The layout's extent, scaled and rounded
 * outward to whole pixels, fixes both the surface size and its origin, and the cairo transform
 * maps layout units onto that surface. Glyphs go out in batches that share a face. A layout with
 * no glyphs returns its raster before a cairo context is created.
 */
#include "render/text_raster.h"

#include <cmath>
#include <cstdio>

#include "render/fonts.h"
#include "render/text_layout.h"

namespace render {

RasterPtr rasteriseText(const std::string& utf8, const scene::TextStyle& style, double scale) {
    const TextLayout layout = layoutText(utf8, style);
    const scene::Rect& e = layout.extent;
    // Floor on the near edges and ceil on the far ones keep partly covered pixels: 1.2 to 3.4 at
    // scale 2 becomes 2 to 7, five pixels wide.
    const int x0 = scene::saturateInt(std::floor(e.x * scale)), y0 = scene::saturateInt(std::floor(e.y * scale));
    const int x1 = scene::saturateInt(std::ceil(e.right() * scale)), y1 = scene::saturateInt(std::ceil(e.bottom() * scale));
    auto r = std::make_shared<Raster>(x1 - x0, y1 - y0);
    r->originX = x0;
    r->originY = y0;
    r->scale = scale;
    std::string shown = utf8.size() > 40 ? utf8.substr(0, 40) + "..." : utf8;
    for (auto& c : shown)
        if (c == '\n' || c == '"') c = c == '\n' ? '|' : '\'';
    char sc[32];
    std::snprintf(sc, sizeof sc, "@%.2f", scale);
    r->id = "text:\"" + shown + "\"" + sc;
    if (layout.glyphs.empty()) return r;

    cairo_t* cr = cairo_create(r->surface);
    // Cairo applies the later call to coordinates first, so glyphs are scaled and then shifted by
    // whole pixels.
    cairo_translate(cr, -x0, -y0);
    cairo_scale(cr, scale, scale);
    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, opt);
    cairo_font_options_destroy(opt);
    const std::uint32_t c = style.color;
    cairo_set_source_rgba(cr, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0,
                          ((c >> 24) & 0xff) / 255.0);
    cairo_set_font_size(cr, layout.size);

    // One show_glyphs call per run of glyphs from the same face.
    std::vector<cairo_glyph_t> run;
    const FontFace* face = nullptr;
    auto flush = [&] {
        if (run.empty()) return;
        cairo_set_font_face(cr, face->cairo);
        cairo_show_glyphs(cr, run.data(), static_cast<int>(run.size()));
        run.clear();
    };
    for (const PlacedGlyph& g : layout.glyphs) {
        if (g.face != face) {
            // The pending run belongs to the old face, so it is drawn before `face` changes.
            flush();
            face = g.face;
        }
        run.push_back({g.index, g.x, g.y});
    }
    flush();
    cairo_destroy(cr);
    cairo_surface_flush(r->surface);
    return r;
}

}  // namespace render
