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

constexpr int kMaxCells = 64;  // per side
constexpr double kMinCell = 2;  // units
constexpr int kSamples = 4;     // pixels per cell side
constexpr int kAlphaOn = 48;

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

    RsvgRectangle ink, logical;
    if (!rsvg_handle_get_geometry_for_layer(h.get(), nullptr, &vb, &ink, &logical, &err)) {
        std::string m = err ? err->message : "unknown error";
        if (err) g_error_free(err);
        throw std::runtime_error("cannot be measured: " + m);
    }
    if (!(ink.width > 0 && ink.height > 0)) throw std::runtime_error("draws nothing");

    SvgInfo info;
    info.bounds = {ink.x, ink.y, ink.width, ink.height};

    const double cell = std::max(kMinCell, std::max(ink.width, ink.height) / kMaxCells);
    const int cols = std::max(1, static_cast<int>(std::ceil(ink.width / cell)));
    const int rows = std::max(1, static_cast<int>(std::ceil(ink.height / cell)));
    const int pw = cols * kSamples, ph = rows * kSamples;
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surf);
    cairo_scale(cr, pw / ink.width, ph / ink.height);
    cairo_translate(cr, -ink.x, -ink.y);
    gboolean drawn = rsvg_handle_render_document(h.get(), cr, &vb, &err);
    cairo_destroy(cr);
    cairo_surface_flush(surf);
    if (!drawn) {
        cairo_surface_destroy(surf);
        std::string m = err ? err->message : "unknown error";
        if (err) g_error_free(err);
        throw std::runtime_error("cannot be drawn: " + m);
    }
    const unsigned char* px = cairo_image_surface_get_data(surf);
    const int stride = cairo_image_surface_get_stride(surf);
    scene::HitMask m;
    m.area = info.bounds;
    m.cols = cols;
    m.rows = rows;
    m.cells.assign(std::size_t(cols) * rows, 0);
    bool full = true;
    for (int cy = 0; cy < rows; ++cy)
        for (int cx = 0; cx < cols; ++cx) {
            int maxA = 0;
            for (int y = cy * kSamples; y < (cy + 1) * kSamples; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(px + std::size_t(y) * stride);
                for (int x = cx * kSamples; x < (cx + 1) * kSamples; ++x) maxA = std::max<int>(maxA, row[x] >> 24);
            }
            bool on = maxA >= kAlphaOn;
            m.cells[std::size_t(cy) * cols + cx] = on;
            full = full && on;
        }
    cairo_surface_destroy(surf);
    if (!full) info.mask = std::move(m);
    return info;
}

}  // namespace scenepack
