#include "render/raster_cache.h"

#include <cmath>
#include <cstdio>

#include "render/raster.h"
#include "render/svg_raster.h"
#include "render/text_raster.h"

namespace render {

namespace {
constexpr double kMaxRasterSide = 4096;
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
    for (auto it = texts_.begin(); it != texts_.end();)
        it = it->second.used + keepFrames < frame ? texts_.erase(it) : std::next(it);
}

void RasterCache::clear() {
    arts_.clear();
    texts_.clear();
}

}  // namespace render
