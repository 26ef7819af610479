/*
 * Parses SVG data with librsvg and draws it through cairo into a raster placed on the pixel grid
 * of its scale. artPixels fixes where the whole raster lies, and both rasteriseArt overloads start
 * from it. A whole raster is drawn directly; a part is cut from a temporary full-size drawing.
 * Failures still return a raster, never null.
 */
#include "render/svg_raster.h"

#include <librsvg/rsvg.h>

#include <sys/mman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

namespace render {
namespace {

void warnOnce(const std::string& id, const char* what) {
    static std::set<std::string> warned;
    // insert reports true only for a new id, so a later, different message for the same art is
    // dropped too.
    if (warned.insert(id).second) std::fprintf(stderr, "render: art '%s': %s\n", id.c_str(), what);
}

// The viewport that maps the document's user units 1:1 onto local units.
RsvgRectangle localViewport(RsvgHandle* h, const scene::Rect& bounds) {
    gboolean hasW = FALSE, hasH = FALSE, hasVb = FALSE;
    RsvgLength w{}, hgt{};
    RsvgRectangle vb{};
    rsvg_handle_get_intrinsic_dimensions(h, &hasW, &w, &hasH, &hgt, &hasVb, &vb);
    // Returning the viewBox itself as the viewport makes librsvg's mapping the identity: a viewBox
    // of 10 10 100 50 is drawn at (10, 10), 100 by 50 units.
    if (hasVb && vb.width > 0 && vb.height > 0) return vb;
    double pw = 0, ph = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(h, &pw, &ph) && pw > 0 && ph > 0) return {0, 0, pw, ph};
    return {0, 0, std::max(bounds.right(), 1.0), std::max(bounds.bottom(), 1.0)};
}

}  // namespace

PixelRect artPixels(const scene::Art& art, double scale) {
    const scene::Rect& b = art.bounds;
    // Rounded outwards so partly covered edge pixels are kept: x = -0.5, width 10.2 at scale 2
    // spans -1 to 19.4, hence pixels -1 to 20, 21 wide.
    const int x0 = scene::saturateInt(std::floor(b.x * scale)), y0 = scene::saturateInt(std::floor(b.y * scale));
    const int x1 = scene::saturateInt(std::ceil(b.right() * scale)), y1 = scene::saturateInt(std::ceil(b.bottom() * scale));
    return {x0, y0, x1 - x0, y1 - y0};
}

RasterPtr rasteriseArt(const scene::Art& art, double scale) { return rasteriseArt(art, scale, artPixels(art, scale)); }

namespace {

// Draws the art into `r`, whose pixel (0, 0) is grid pixel (r.originX, r.originY).
void render(const scene::Art& art, double scale, Raster& r) {
    if (art.bounds.empty() || art.svg.empty()) return;
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(art.svg.data()), art.svg.size(), &err);
    if (!h) {
        warnOnce(art.id, err ? err->message : "cannot parse SVG");
        if (err) g_error_free(err);
        return;
    }
    cairo_t* cr = cairo_create(r.surface);
    // Translating before scaling keeps the origin in pixels: local x lands at x * scale - originX.
    cairo_translate(cr, -r.originX, -r.originY);
    cairo_scale(cr, scale, scale);
    const RsvgRectangle vp = localViewport(h, art.bounds);
    if (!rsvg_handle_render_document(h, cr, &vp, &err)) {
        warnOnce(art.id, err ? err->message : "cannot render SVG");
        if (err) g_error_free(err);
    }
    cairo_destroy(cr);
    g_object_unref(h);
    cairo_surface_flush(r.surface);
}

// Pixels for a raster drawn only to be copied from, given straight back to the system.
struct Scratch {
    void* bytes = MAP_FAILED;
    size_t size = 0;
    explicit Scratch(size_t n) : size(n) {
        // Anonymous pages arrive zeroed, so the drawing starts out transparent.
        bytes = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    ~Scratch() {
        if (bytes != MAP_FAILED) munmap(bytes, size);
    }
};

}  // namespace

RasterPtr rasteriseArt(const scene::Art& art, double scale, const PixelRect& part) {
    const PixelRect whole = artPixels(art, scale);
    // A part that misses the art becomes one pixel at the whole's corner, so the raster never has
    // a zero side.
    const PixelRect p = part.intersected(whole).empty() ? PixelRect{whole.x, whole.y, 1, 1} : part.intersected(whole);
    auto r = std::make_shared<Raster>(p.w, p.h);
    r->originX = p.x;
    r->originY = p.y;
    r->scale = scale;
    char sc[32];
    std::snprintf(sc, sizeof sc, "@%.2f", scale);
    r->id = "art:" + art.id + sc;
    if (p == whole) {
        render(art, scale, *r);
    } else {
        // Drawn whole and cut: a part drawn alone would round its edges and gradients a
        // little differently from the whole, and the two may be on screen side by side.
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, whole.w);
        Scratch scratch(static_cast<size_t>(stride) * static_cast<size_t>(whole.h));
        // Also the way out for art with an empty whole, since mapping zero bytes fails; `opaque`
        // then keeps its default of false.
        if (scratch.bytes == MAP_FAILED) return r;
        {
            // Lives in its own block so its surface is gone before the bytes are read, and well
            // before scratch unmaps them.
            Raster full(whole.w, whole.h, scratch.bytes, stride);
            full.originX = whole.x;
            full.originY = whole.y;
            render(art, scale, full);
        }
        cairo_surface_flush(r->surface);
        auto* dst = cairo_image_surface_get_data(r->surface);
        const int dstStride = cairo_image_surface_get_stride(r->surface);
        const auto* src = static_cast<const unsigned char*>(scratch.bytes);
        // Rows and columns are offset by the part's place in the whole: with whole.x = -10 and p.x
        // = 22, each row is read from 32 pixels, or 128 bytes, in.
        for (int y = 0; y < p.h; ++y)
            std::memcpy(dst + static_cast<long>(y) * dstStride,
                        src + static_cast<long>(y + p.y - whole.y) * stride + 4L * (p.x - whole.x), 4 * static_cast<size_t>(p.w));
        cairo_surface_mark_dirty(r->surface);
    }
    r->findOpaque();
    return r;
}

}  // namespace render
