/*
 * Measures an SVG drawing by rendering it in memory. analyseSvg first turns away text with outside
 * references, loads the document with librsvg and draws it twice through Raster: coarsely over a
 * wide region to find where the ink lies, then finely over that ink alone. Bounds and hit mask
 * both come from the fine raster, converted from pixels back to user units. Each rejected drawing
 * ends in a std::runtime_error whose message has no file name, so the caller has to add it.
 */
#include "svg_art.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>
#include <stdexcept>

namespace scenepack {

namespace {

// Drawings are self-contained: references stay inside the document.
void checkReferences(const std::string& svg) {
    static const std::regex href(R"((?:xlink:)?href\s*=\s*["']\s*([^"']*)["'])");
    static const std::regex url(R"(url\(\s*['"]?\s*([^)'"]*))");
    for (const std::regex* re : {&href, &url})
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), *re); it != std::sregex_iterator(); ++it) {
            std::string target = (*it)[1].str();
            // Fragments such as #glow and embedded data: URIs stay inside the document; rfind with
            // position 0 tests the prefix only.
            if (target.empty() || target[0] == '#' || target.rfind("data:", 0) == 0) continue;
            throw std::runtime_error("refers to " + target + " outside the drawing");
        }
    for (const char* bad : {"<!ENTITY", "@import"})
        if (svg.find(bad) != std::string::npos) throw std::runtime_error(std::string("uses ") + bad);
}

// librsvg handles are GObjects, so they are released by dropping the reference, not with delete.
struct HandleDel {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};

constexpr int kMaxCells = 64;         // hit mask cells per side, at most
constexpr double kRasterSide = 512;   // pixels on the longer side of the measuring raster
constexpr double kMaxScale = 4;       // pixels per unit, at most
constexpr unsigned kAlphaOn = 48;     // a cell with this much cover is inside the shape
constexpr double kCoarseSide = 1024;  // pixels on the longer side of the look around

struct Ink {
    int x0, y0, x1, y1;  // pixel box, exclusive end; x1 < 0 when nothing is drawn
};

// A drawing rasterised over a region of its user space.
struct Raster {
    scene::Rect region;
    double scale;
    int w, h;
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surf{nullptr, cairo_surface_destroy};

    // Rounding up with a minimum of one pixel keeps a very thin region from giving an empty
    // surface.
    Raster(RsvgHandle* handle, const RsvgRectangle& vb, const scene::Rect& r, double s) : region(r), scale(s) {
        w = std::max(1, static_cast<int>(std::ceil(r.w * s)));
        h = std::max(1, static_cast<int>(std::ceil(r.h * s)));
        surf.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
        cairo_t* cr = cairo_create(surf.get());
        cairo_scale(cr, s, s);
        // Cairo applies the latest transform to the coordinates first, so a point p lands on pixel
        // (p - r) * s and the region's corner on pixel 0,0.
        cairo_translate(cr, -r.x, -r.y);
        GError* err = nullptr;
        // Using the viewBox itself as the viewport keeps one drawing unit equal to one user unit,
        // which the conversion in area() relies on.
        gboolean drawn = rsvg_handle_render_document(handle, cr, &vb, &err);
        cairo_destroy(cr);
        // Cairo requires a flush before the pixels are read directly, as alpha() does.
        cairo_surface_flush(surf.get());
        if (!drawn) {
            std::string m = err ? err->message : "unknown error";
            if (err) g_error_free(err);
            throw std::runtime_error("cannot be drawn: " + m);
        }
    }
    // ARGB32 keeps alpha in the top byte of a native-endian word. Rows are stride bytes apart,
    // which may be more than 4 * w.
    unsigned alpha(int x, int y) const {
        const unsigned char* px = cairo_image_surface_get_data(surf.get());
        const int stride = cairo_image_surface_get_stride(surf.get());
        return reinterpret_cast<const std::uint32_t*>(px + std::size_t(y) * stride)[x] >> 24;
    }
    Ink ink() const {
        // Starts as an inverted box, so the first inked pixel sets all four sides; without one x1
        // stays -1, which callers must test before using the box.
        Ink k{w, h, -1, -1};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (alpha(x, y)) {
                    k.x0 = std::min(k.x0, x); k.x1 = std::max(k.x1, x + 1);
                    k.y0 = std::min(k.y0, y); k.y1 = std::max(k.y1, y + 1);
                }
        return k;
    }
    // The user-space rectangle of a pixel box (outward).
    scene::Rect area(const Ink& k) const {
        return {region.x + k.x0 / scale, region.y + k.y0 / scale, (k.x1 - k.x0) / scale, (k.y1 - k.y0) / scale};
    }
};

}  // namespace

SvgInfo analyseSvg(const std::string& svg) {
    checkReferences(svg);
    GError* err = nullptr;
    std::unique_ptr<RsvgHandle, HandleDel> h(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err));
    if (!h) {
        std::string m = err ? err->message : "unknown error";
        if (err) g_error_free(err);
        throw std::runtime_error("not a valid SVG document: " + m);
    }
    gboolean hasW, hasH, hasVb;
    RsvgLength w, hh;
    RsvgRectangle vb;
    rsvg_handle_get_intrinsic_dimensions(h.get(), &hasW, &w, &hasH, &hh, &hasVb, &vb);
    if (!hasVb || vb.width <= 0 || vb.height <= 0)
        throw std::runtime_error("has no viewBox (its user units must be the element's units)");

    // A coarse look around the viewBox (drawings may reach past it), then a fine one at the ink.
    const scene::Rect around{vb.x - vb.width, vb.y - vb.height, 3 * vb.width, 3 * vb.height};
    // For a 100 x 100 viewBox the region is 300 units wide, so the scale is 1024 / 300, about 3.4
    // pixels per unit. Small drawings stop at kMaxScale.
    Raster coarse(h.get(), vb, around, std::min(kMaxScale, kCoarseSide / std::max(around.w, around.h)));
    Ink c = coarse.ink();
    if (c.x1 < 0) throw std::runtime_error("draws nothing");
    // Ink on the raster's edge may have been cut off there, so its true bounds would be unknown.
    if (c.x0 == 0 || c.y0 == 0 || c.x1 == coarse.w || c.y1 == coarse.h)
        throw std::runtime_error("draws far outside its viewBox");
    const scene::Rect inkArea = coarse.area(c);
    // Ink 200 units long is drawn at 512 / 200 = 2.56 pixels per unit; below 128 units the cap of
    // 4 applies.
    Raster fine(h.get(), vb, inkArea, std::min(kMaxScale, kRasterSide / std::max(inkArea.w, inkArea.h)));
    Ink f = fine.ink();
    if (f.x1 < 0) throw std::runtime_error("draws nothing");
    const int x0 = f.x0, y0 = f.y0, x1 = f.x1, y1 = f.y1;
    const double scale = fine.scale;
    auto alpha = [&](int x, int y) { return fine.alpha(x, y); };
    SvgInfo info;
    info.bounds = fine.area(f);

    // Rounded up so that neither side exceeds kMaxCells: 512 pixels give cells of 8 and 64
    // columns, 100 pixels give cells of 2 and 50 columns.
    const int cell = std::max(1, (std::max(x1 - x0, y1 - y0) + kMaxCells - 1) / kMaxCells);  // pixels
    const int cols = (x1 - x0 + cell - 1) / cell, rows = (y1 - y0 + cell - 1) / cell;
    scene::HitMask m;
    // Covers whole cells, so it can reach past the bounds: 101 pixels with cells of 2 make 51
    // columns, 102 pixels wide.
    m.area = {info.bounds.x, info.bounds.y, cols * cell / scale, rows * cell / scale};
    m.cols = cols;
    m.rows = rows;
    m.cells.assign(std::size_t(cols) * rows, 0);
    bool full = true;
    for (int cy = 0; cy < rows; ++cy)
        for (int cx = 0; cx < cols; ++cx) {
            // The strongest pixel decides, not the average, so a thin stroke still switches its
            // cell on.
            unsigned maxA = 0;
            for (int y = y0 + cy * cell; y < std::min(y1, y0 + (cy + 1) * cell); ++y)
                for (int x = x0 + cx * cell; x < std::min(x1, x0 + (cx + 1) * cell); ++x) maxA = std::max(maxA, alpha(x, y));
            bool on = maxA >= kAlphaOn;
            m.cells[std::size_t(cy) * cols + cx] = on;
            full = full && on;
        }
    // A mask with every cell on says no more than the bounds do, so it is left empty.
    if (!full) info.mask = std::move(m);
    return info;
}

}  // namespace scenepack
