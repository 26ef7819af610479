#include "render/raster_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "render/dim.h"
#include "render/raster.h"
#include "render/svg_raster.h"
#include "render/text_raster.h"

namespace render {

namespace {
constexpr double kMaxRasterSide = 4096;
constexpr int kMaxTurnedSide = 256;  // bigger art turns by resampling each frame
}

RasterCache::RasterCache() {
#if defined(__GLIBC__)
    // Big rasters (art, layers, loops' frames) made and let go over a night would leave holes
    // in the heap that smaller ones fill only in part: from mappings of their own they go
    // back to the system whole (about 10 MiB less at 1080x1920).
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
#endif
}

int RasterCache::bucketFor(double pixelsPerUnit, double stageScale, const scene::Rect& extent) {
    int n = scene::saturateInt(std::ceil(4 * std::log2(pixelsPerUnit / stageScale) - 1e-6));
    n = std::clamp(n, -40, 40);
    const double side = std::max(extent.w, extent.h);
    while (n > -40 && side * bucketScale(n, stageScale) > kMaxRasterSide) --n;
    return n;
}

double RasterCache::bucketScale(int bucket, double stageScale) { return stageScale * std::exp2(bucket / 4.0); }

namespace {
long rasterBytes(const RasterPtr& r) {
    return r ? static_cast<long>(cairo_image_surface_get_stride(r->surface)) * r->height : 0;
}
}  // namespace

namespace {
// `src`, its pixel (0, 0) put at (atX, atY) and then mapped by `m`, resampled once onto `dst`,
// whose pixel (0, 0) lies at (dst.originX, dst.originY).
void resampleOnto(Raster& dst, const Raster& src, const scene::Matrix& m, double atX, double atY) {
    cairo_t* cr = cairo_create(dst.surface);
    cairo_translate(cr, -dst.originX, -dst.originY);
    cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_transform(cr, &cm);
    cairo_set_source_surface(cr, src.surface, atX, atY);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(dst.surface);
}
}  // namespace

void RasterCache::keep(const RasterPtr& r, Kind k) {
    bytes_ += rasterBytes(r);
    kindBytes_[k] += rasterBytes(r);
}
void RasterCache::forget(const RasterPtr& r, Kind k) {
    ++letGo_;
    bytes_ -= rasterBytes(r);
    kindBytes_[k] -= rasterBytes(r);
}

bool RasterCache::makeRoom(long need) {
    if (bytes_ + need <= budget_) return true;
    // Oldest first; what this frame uses stays.
    struct Victim {
        std::uint64_t used;
        int kind;
        const void* key;
    };
    std::vector<Victim> v;
    // A raster's own stamp counts too: draw lists copied from the last frame touch it.
    auto last = [](std::uint64_t used, const RasterPtr& r) { return std::max(used, r ? r->used : 0); };
    for (auto& [k, e] : arts_)
        if (last(e.used, e.raster) < frame_) v.push_back({last(e.used, e.raster), 0, &k});
    for (auto& [k, e] : turned_)
        if (last(e.used, e.raster) < frame_) v.push_back({last(e.used, e.raster), 1, &k});
    for (auto& [k, e] : texts_)
        if (last(e.used, e.raster) < frame_) v.push_back({last(e.used, e.raster), 2, &k});
    for (auto& [k, e] : placed_)
        if (last(e.used, e.raster) < frame_) v.push_back({last(e.used, e.raster), 3, &k});
    for (auto& [k, r] : held_)
        if (r->used < frame_) v.push_back({r->used, 4, k});
    std::sort(v.begin(), v.end(), [](const Victim& a, const Victim& b) { return a.used < b.used; });
    for (const Victim& x : v) {
        if (bytes_ + need <= budget_) break;
        if (x.kind == 0) {
            auto it = arts_.find(*static_cast<const ArtKey*>(x.key));
            forget(it->second.raster, kArt);
            arts_.erase(it);
        } else if (x.kind == 1) {
            auto it = turned_.find(*static_cast<const TurnedKey*>(x.key));
            forget(it->second.raster, kTurned);
            turned_.erase(it);
        } else if (x.kind == 2) {
            auto it = texts_.find(*static_cast<const std::string*>(x.key));
            forget(it->second.raster, kText);
            texts_.erase(it);
        } else if (x.kind == 3) {
            auto it = placed_.find(*static_cast<const PlacedKey*>(x.key));
            forget(it->second.raster, kPlaced);
            placed_.erase(it);
        } else {
            release(static_cast<const Raster*>(x.key));
        }
    }
    return bytes_ + need <= budget_;
}

namespace {

// The part of `whole` to keep for `need`, holding what `had` held: what shows (and a margin
// after a move), or the whole when that is little more.
PixelRect partFor(const PixelRect& whole, const PixelRect& need, const PixelRect& had) {
    if (whole.area() < RasterCache::kPartFrom) return whole;
    // Art that holds still keeps what shows; once it moved, a margin spares it making its
    // raster again at each small move.
    const int m = had.empty() ? 0 : std::max(32, std::max(need.w, need.h) / 16);
    PixelRect p = PixelRect{need.x - m, need.y - m, need.w + 2 * m, need.h + 2 * m}.intersected(whole);
    if (!had.empty()) p = p.united(had).intersected(whole);
    if (p.empty() || p.area() * 4 >= whole.area() * 3) return whole;
    return p;
}

bool holds(const Raster& r, const PixelRect& need) {
    return PixelRect{r.originX, r.originY, r.width, r.height}.contains(need);
}

}  // namespace

RasterPtr RasterCache::art(const scene::ArtPtr& art, int bucket, double stageScale, const PixelRect* need) {
    if (stageScale != stageScale_) clear();  // a new target size: the old buckets are of no use
    stageScale_ = stageScale;
    const double scale = bucketScale(bucket, stageScale);
    const PixelRect whole = artPixels(*art, scale);
    const PixelRect wanted = need ? need->intersected(whole) : whole;
    PixelRect had;
    auto found = arts_.find({art.get(), bucket});
    if (found != arts_.end()) {
        ArtEntry& e = found->second;
        e.used = frame_;
        // A coarser stand-in is whole; what shows is in it.
        if (e.raster->scale != scale || wanted.empty() || holds(*e.raster, wanted)) return e.raster;
        had = {e.raster->originX, e.raster->originY, e.raster->width, e.raster->height};
        forget(e.raster, kArt);
        e.raster.reset();
    }
    PixelRect part = wanted.empty() ? whole : partFor(whole, wanted, had);
    // No room even after freeing what this frame does not use: a coarser raster stands in.
    int b = bucket;
    while (!makeRoom(4L * part.area()) && b > -40) {
        --b;
        part = artPixels(*art, bucketScale(b, stageScale));
    }
    auto& e = arts_[{art.get(), bucket}];
    e.used = frame_;
    e.hold = art;
    e.raster = darkened(b == bucket ? rasteriseArt(*art, scale, part) : rasteriseArt(*art, bucketScale(b, stageScale)), dim_);
    keep(e.raster, kArt);
    ++made_;
    return e.raster;
}

namespace {

// How far from the local origin (the centre of a turn) the raster has ink, in its pixels:
// the farthest corner of a pixel that is not wholly transparent.
double reachOf(const Raster& r) {
    const Image im = r.image();
    if (!im.pixels) return std::hypot(r.width, r.height);
    const double cx = -r.originX, cy = -r.originY;
    double far2 = 0;
    for (int y = 0; y < im.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(im.pixels) +
                                                                 static_cast<long>(y) * im.stride);
        const double dy = std::max(std::fabs(y - cy), std::fabs(y + 1 - cy));
        for (int x = 0; x < im.width; ++x) {
            if ((row[x] >> 24) == 0) continue;
            const double dx = std::max(std::fabs(x - cx), std::fabs(x + 1 - cx));
            far2 = std::max(far2, dx * dx + dy * dy);
        }
    }
    return std::sqrt(far2);
}

// `r` without its wholly transparent border (the same picture: outside a raster is clear).
std::shared_ptr<Raster> trimmed(std::shared_ptr<Raster> r) {
    const Image im = r->image();
    if (!im.pixels) return r;
    auto row = [&](int y) {
        return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(im.pixels) +
                                                      static_cast<long>(y) * im.stride);
    };
    int x0 = im.width, x1 = -1, y0 = im.height, y1 = -1;
    for (int y = 0; y < im.height; ++y) {
        const std::uint32_t* p = row(y);
        int a = 0;
        while (a < im.width && (p[a] >> 24) == 0) ++a;
        if (a == im.width) continue;
        int b = im.width - 1;
        while ((p[b] >> 24) == 0) --b;
        x0 = std::min(x0, a);
        x1 = std::max(x1, b);
        y0 = std::min(y0, y);
        y1 = y;
    }
    if (x1 < 0) x0 = x1 = y0 = y1 = 0;  // nothing shows: one clear pixel
    if (x0 == 0 && y0 == 0 && x1 == im.width - 1 && y1 == im.height - 1) return r;
    auto t = std::make_shared<Raster>(x1 - x0 + 1, y1 - y0 + 1);
    t->originX = r->originX + x0;
    t->originY = r->originY + y0;
    t->scale = r->scale;
    t->id = std::move(r->id);
    auto* dst = cairo_image_surface_get_data(t->surface);
    const int stride = cairo_image_surface_get_stride(t->surface);
    for (int y = y0; y <= y1; ++y)
        std::memcpy(dst + static_cast<long>(y - y0) * stride, row(y) + x0, static_cast<size_t>(t->width) * 4);
    cairo_surface_mark_dirty(t->surface);
    return t;
}

}  // namespace

int RasterCache::turnsFor(const Raster& r, double upTo) {
    if (std::max(r.width, r.height) > kMaxTurnedSide) return 0;
    if (r.reach < 0) r.reach = reachOf(r);
    // A step moves the farthest ink on screen by at most a pixel, so the nearest step is
    // within half a pixel of the exact angle; a multiple of 8, so quarter and eighth turns
    // are exact.
    const double radius = r.reach * std::max(1.0, upTo);
    const int steps = std::clamp(scene::saturateInt(std::ceil(2 * M_PI * radius)), 24, 720);
    return (steps + 7) / 8 * 8;
}

RasterPtr RasterCache::turned(const scene::ArtPtr& art, int bucket, double stageScale, int turn, int turns) {
    const TurnedKey key{art.get(), bucket, turn * 1000 + turns};
    if (auto found = turn != 0 ? turned_.find(key) : turned_.end(); found != turned_.end()) {
        found->second.used = frame_;
        return found->second.raster;
    }
    RasterPtr up = this->art(art, bucket, stageScale);
    if (turn == 0) return up;
    if (!makeRoom(2 * rasterBytes(up))) return nullptr;  // a turned copy is at most twice the upright
    auto& e = turned_[key];
    e.used = frame_;
    e.hold = art;
    const double deg = 360.0 * turn / turns;
    const scene::Matrix rot = scene::Matrix::fromTransform(0, 0, 1, 1, deg);
    const scene::Rect area = rot.mapRect({double(up->originX), double(up->originY), double(up->width), double(up->height)});
    // Edges within rounding noise of a whole pixel (quarter turns) stay on it.
    auto down = [](double v) { return scene::saturateInt(std::floor(v + 1e-6)); };
    auto ceilOf = [](double v) { return scene::saturateInt(std::ceil(v - 1e-6)); };
    const int x0 = down(area.x), y0 = down(area.y);
    auto r = std::make_shared<Raster>(ceilOf(area.right()) - x0, ceilOf(area.bottom()) - y0);
    r->originX = x0;
    r->originY = y0;
    r->scale = up->scale;
    char t[32];
    std::snprintf(t, sizeof t, "r%.2f", deg);
    r->id = up->id + t;
    resampleOnto(*r, *up, {rot.a, rot.b, rot.c, rot.d, 0, 0}, up->originX, up->originY);
    e.raster = trimmed(std::move(r));  // the turned corners of the box are clear
    keep(e.raster, kTurned);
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
    if (auto found = texts_.find(key); found != texts_.end()) {
        found->second.used = frame_;
        return found->second.raster;
    }
    RasterPtr r = darkened(rasteriseText(text, s, bucketScale(bucket, stageScale)), dim_);
    ++made_;
    if (!makeRoom(rasterBytes(r))) return r;  // drawn this once, not kept
    auto& e = texts_[key];
    e.used = frame_;
    e.raster = std::move(r);
    keep(e.raster, kText);
    return e.raster;
}

size_t RasterCache::PlacedHash::operator()(const PlacedKey& k) const {
    size_t h = std::hash<const void*>()(k.source);
    for (double v : {k.a, k.b, k.c, k.d, k.fx, k.fy}) h = h * 0x9e3779b97f4a7c15u ^ std::hash<double>()(v);
    return h;
}

RasterPtr RasterCache::placed(const RasterPtr& source, const scene::Matrix& m, bool moving) {
    if (!source) return nullptr;
    const double fx = m.tx - std::floor(m.tx), fy = m.ty - std::floor(m.ty);
    const PlacedKey key{source.get(), m.a, m.b, m.c, m.d, fx, fy};
    auto [it, fresh] = placed_.try_emplace(key);
    PlacedEntry& e = it->second;
    if (!fresh && e.source.lock() != source) {  // a new raster where a freed one was
        forget(e.raster, kPlaced);
        e = {};
    }
    e.used = frame_;
    e.source = source;
    if (e.raster) {
        e.moving = e.moving && moving;  // still art keeps it longer
        return e.raster;
    }
    e.moving = moving;
    // The placement on a grid of its own, whole pixels from the target's: the same samples.
    const scene::Matrix local{m.a, m.b, m.c, m.d, fx, fy};
    const scene::Rect area = local.mapRect({0, 0, double(source->width), double(source->height)});
    const int x0 = scene::saturateInt(std::floor(area.x)) - 1, y0 = scene::saturateInt(std::floor(area.y)) - 1;
    const int w = scene::saturateInt(std::ceil(area.right())) + 1 - x0, h = scene::saturateInt(std::ceil(area.bottom())) + 1 - y0;
    if (w <= 0 || h <= 0 || w > Raster::kMaxSide || h > Raster::kMaxSide || !makeRoom(4L * w * h)) {
        placed_.erase(it);
        return nullptr;
    }
    auto r = std::make_shared<Raster>(w, h);
    r->originX = x0;
    r->originY = y0;
    r->scale = source->scale;
    r->id = source->id;
    r->placedFrom = source.get();
    r->placedLinear[0] = m.a;
    r->placedLinear[1] = m.b;
    r->placedLinear[2] = m.c;
    r->placedLinear[3] = m.d;
    resampleOnto(*r, *source, local, 0, 0);
    e.raster = std::move(r);
    keep(e.raster, kPlaced);
    ++placedMade_;
    return e.raster;
}

bool RasterCache::hold(const RasterPtr& r) {
    if (!r || held_.count(r.get())) return r != nullptr;
    if (!makeRoom(rasterBytes(r))) return false;
    r->used = frame_;
    held_.emplace(r.get(), r);
    keep(r, kHeld);
    return true;
}

void RasterCache::release(const Raster* r) {
    auto it = held_.find(r);
    if (it == held_.end()) return;
    forget(it->second, kHeld);
    held_.erase(it);
}

void RasterCache::touch(const Raster& r) { r.used = frame_; }

void RasterCache::beginFrame(std::uint64_t frame) {
    frame_ = frame;
    makeRoom(0);
    // Texts, turned and placed copies are cheap to make again and many are seen once (a
    // clock's readouts, flakes at random angles, flakes resting where they landed): those
    // not shown for a while go, so a night does not fill the budget with them.
    // Copies shifted for moving art are many and seldom met again: they go sooner.
    if (frame_ % 8 != 0 || frame_ < kStaleShiftedFrames) return;
#if defined(__GLIBC__)
    // The copies made and let go leave free pages in the heap: give them back now and then.
    if (frame_ % kTrimFrames == 0) malloc_trim(0);
#endif
    const std::uint64_t before = frame_ >= kStaleFrames && frame_ % 32 == 0 ? frame_ - kStaleFrames : 0;
    const std::uint64_t beforeShifted = frame_ - kStaleShiftedFrames;
    auto stale = [&](auto& map, Kind kind, std::uint64_t older) {
        for (auto it = map.begin(); it != map.end();) {
            const auto& e = it->second;
            std::uint64_t limit = older;
            if constexpr (std::is_same_v<std::decay_t<decltype(e)>, PlacedEntry>)
                if (e.moving) limit = beforeShifted;
            if (std::max(e.used, e.raster ? e.raster->used : 0) < limit) {
                forget(e.raster, kind);
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    };
    if (before > 0) {
        stale(texts_, kText, before);
        stale(turned_, kTurned, before);
        // Art not drawn for a minute (a notice gone, art shown through a placed copy).
        if (frame_ >= kStaleArtFrames) stale(arts_, kArt, frame_ - kStaleArtFrames);
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->second->used < before) {
                forget(it->second, kHeld);
                it = held_.erase(it);
            } else {
                ++it;
            }
        }
    }
    stale(placed_, kPlaced, before);
}

void RasterCache::setDim(double factor) {
    if (factor == dim_) return;
    dim_ = factor;
    clear();
}

void RasterCache::clear() {
    ++letGo_;
    bytes_ = 0;
    for (long& b : kindBytes_) b = 0;
    arts_.clear();
    turned_.clear();
    texts_.clear();
    placed_.clear();
    held_.clear();
}

}  // namespace render
