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
            if (target.empty() || target[0] == '#' || target.rfind("data:", 0) == 0) continue;
            throw std::runtime_error("refers to " + target + " outside the drawing");
        }
    for (const char* bad : {"<!ENTITY", "@import"})
        if (svg.find(bad) != std::string::npos) throw std::runtime_error(std::string("uses ") + bad);
}

struct HandleDel {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};

constexpr int kMaxCells = 64;         // hit mask cells per side, at most
constexpr double kRasterSide = 512;   // pixels on the longer side of the measuring raster
constexpr double kMaxScale = 4;       // pixels per unit, at most
constexpr unsigned kAlphaOn = 48;     // a cell with this much cover is inside the shape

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

    // Rasterise the viewBox once: the ink's extent gives the bounds, coarse cells the mask.
    const double scale = std::min(kMaxScale, kRasterSide / std::max(vb.width, vb.height));
    const int pw = std::max(1, static_cast<int>(std::ceil(vb.width * scale)));
    const int ph = std::max(1, static_cast<int>(std::ceil(vb.height * scale)));
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surf(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph), cairo_surface_destroy);
    cairo_t* cr = cairo_create(surf.get());
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -vb.x, -vb.y);
    gboolean drawn = rsvg_handle_render_document(h.get(), cr, &vb, &err);
    cairo_destroy(cr);
    cairo_surface_flush(surf.get());
    if (!drawn) {
        std::string m = err ? err->message : "unknown error";
        if (err) g_error_free(err);
        throw std::runtime_error("cannot be drawn: " + m);
    }
    const unsigned char* px = cairo_image_surface_get_data(surf.get());
    const int stride = cairo_image_surface_get_stride(surf.get());
    auto alpha = [&](int x, int y) { return reinterpret_cast<const std::uint32_t*>(px + std::size_t(y) * stride)[x] >> 24; };

    int x0 = pw, y0 = ph, x1 = -1, y1 = -1;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            if (alpha(x, y)) {
                x0 = std::min(x0, x); x1 = std::max(x1, x);
                y0 = std::min(y0, y); y1 = std::max(y1, y);
            }
    if (x1 < 0) throw std::runtime_error("draws nothing");
    ++x1;
    ++y1;  // exclusive
    SvgInfo info;
    info.bounds = {vb.x + x0 / scale, vb.y + y0 / scale, (x1 - x0) / scale, (y1 - y0) / scale};

    const int cell = std::max(1, (std::max(x1 - x0, y1 - y0) + kMaxCells - 1) / kMaxCells);  // pixels
    const int cols = (x1 - x0 + cell - 1) / cell, rows = (y1 - y0 + cell - 1) / cell;
    scene::HitMask m;
    m.area = {info.bounds.x, info.bounds.y, cols * cell / scale, rows * cell / scale};
    m.cols = cols;
    m.rows = rows;
    m.cells.assign(std::size_t(cols) * rows, 0);
    bool full = true;
    for (int cy = 0; cy < rows; ++cy)
        for (int cx = 0; cx < cols; ++cx) {
            unsigned maxA = 0;
            for (int y = y0 + cy * cell; y < std::min(y1, y0 + (cy + 1) * cell); ++y)
                for (int x = x0 + cx * cell; x < std::min(x1, x0 + (cx + 1) * cell); ++x) maxA = std::max(maxA, alpha(x, y));
            bool on = maxA >= kAlphaOn;
            m.cells[std::size_t(cy) * cols + cx] = on;
            full = full && on;
        }
    if (!full) info.mask = std::move(m);
    return info;
}

}  // namespace scenepack
