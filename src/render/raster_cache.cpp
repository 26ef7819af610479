#include "render/raster_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/raster.h"
#include "render/svg_raster.h"
#include "render/text_raster.h"

namespace render {

namespace {
constexpr double kMaxRasterSide = 4096;
constexpr int kMaxTurnedSide = 128;  // bigger art turns by resampling each frame
}

int RasterCache::bucketFor(double pixelsPerUnit, double stageScale, const scene::Rect& extent) {
    int n = static_cast<int>(std::ceil(4 * std::log2(pixelsPerUnit / stageScale) - 1e-6));
    n = std::clamp(n, -40, 40);
    const double side = std::max(extent.w, extent.h);
    while (n > -40 && side * bucketScale(n, stageScale) > kMaxRasterSide) --n;
    return n;
}

double RasterCache::bucketScale(int bucket, double stageScale) { return stageScale * std::exp2(bucket / 4.0); }

RasterPtr RasterCache::art(const scene::ArtPtr& art, int bucket, double stageScale) {
    if (stageScale != stageScale_) clear();  // a new target size: the old buckets are of no use
    stageScale_ = stageScale;
    auto& e = arts_[{art.get(), bucket}];
    e.used = frame_;
    if (!e.raster) {
        e.hold = art;
        e.raster = rasteriseArt(*art, bucketScale(bucket, stageScale));
        ++made_;
    }
    return e.raster;
}

int RasterCache::turnsFor(const Raster& r) {
    const double radius = std::hypot(r.width, r.height) / 2;
    if (std::max(r.width, r.height) > kMaxTurnedSide) return 0;
    // A multiple of 8, so quarter and eighth turns are exact.
    const int steps = std::clamp(static_cast<int>(std::ceil(2 * M_PI * radius / 1.2)), 24, 360);
    return (steps + 7) / 8 * 8;
}

RasterPtr RasterCache::turned(const scene::ArtPtr& art, int bucket, double stageScale, int turn, int turns) {
    RasterPtr up = this->art(art, bucket, stageScale);
    if (turn == 0) return up;
    auto& e = turned_[{art.get(), bucket, turn * 1000 + turns}];
    e.used = frame_;
    if (e.raster) return e.raster;
    e.hold = art;
    const double deg = 360.0 * turn / turns;
    const scene::Matrix rot = scene::Matrix::fromTransform(0, 0, 1, 1, deg);
    const scene::Rect area = rot.mapRect({double(up->originX), double(up->originY), double(up->width), double(up->height)});
    // Edges within rounding noise of a whole pixel (quarter turns) stay on it.
    auto down = [](double v) { return static_cast<int>(std::floor(v + 1e-6)); };
    auto ceilOf = [](double v) { return static_cast<int>(std::ceil(v - 1e-6)); };
    const int x0 = down(area.x), y0 = down(area.y);
    auto r = std::make_shared<Raster>(ceilOf(area.right()) - x0, ceilOf(area.bottom()) - y0);
    r->originX = x0;
    r->originY = y0;
    r->scale = up->scale;
    char t[32];
    std::snprintf(t, sizeof t, "r%.2f", deg);
    r->id = up->id + t;
    cairo_t* cr = cairo_create(r->surface);
    cairo_translate(cr, -x0, -y0);
    cairo_matrix_t cm{rot.a, rot.b, rot.c, rot.d, 0, 0};
    cairo_transform(cr, &cm);
    cairo_set_source_surface(cr, up->surface, up->originX, up->originY);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(r->surface);
    e.raster = std::move(r);
    ++made_;
    ++turnedMade_;
    return e.raster;
}

RasterPtr RasterCache::text(const std::string& text, const scene::TextStyle& s, int bucket, double stageScale) {
    if (stageScale != stageScale_) clear();
    stageScale_ = stageScale;
    char num[160];
    std::snprintf(num, sizeof num, "|%g|%08x|%d|%d|%g,%g,%g,%g|%d|%g|%d", s.size, s.color, static_cast<int>(s.align),
                  s.bold, s.box.x, s.box.y, s.box.w, s.box.h, s.multiline, s.leading, bucket);
    std::string key = text;
    key += '\x1f';
    key += s.font;
    key += num;
    auto& e = texts_[key];
    e.used = frame_;
    if (!e.raster) {
        e.raster = rasteriseText(text, s, bucketScale(bucket, stageScale));
        ++made_;
    }
    return e.raster;
}

void RasterCache::beginFrame(std::uint64_t frame, std::uint64_t keepFrames) {
    frame_ = frame;
    if (frame % 32 != 0) return;
    for (auto it = arts_.begin(); it != arts_.end();)
        it = it->second.used + keepFrames < frame ? arts_.erase(it) : std::next(it);
    for (auto it = turned_.begin(); it != turned_.end();)
        it = it->second.used + keepFrames < frame ? turned_.erase(it) : std::next(it);
    for (auto it = texts_.begin(); it != texts_.end();)
        it = it->second.used + keepFrames < frame ? texts_.erase(it) : std::next(it);
}

void RasterCache::clear() {
    arts_.clear();
    turned_.clear();
    texts_.clear();
}

}  // namespace render
