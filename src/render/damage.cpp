#include "render/damage.h"

#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "render/raster.h"

namespace render {
namespace {

struct Key {
    const scene::Element* e;
    Slot slot;
    bool operator==(const Key&) const = default;
};
struct KeyHash {
    size_t operator()(const Key& k) const {
        return std::hash<const void*>()(k.e) * 31 + static_cast<size_t>(k.slot);
    }
};

constexpr size_t kExactMerge = 48;  // above this many rectangles, merge touching groups
constexpr size_t kMaxRects = 1024;  // still more than this: merge on tiles
constexpr int kTile = 32;
constexpr double kFullShare = 0.7;  // damage beyond this share of the target: redraw it all

long unionWaste(const PixelRect& a, const PixelRect& b) {
    return a.united(b).area() - (a.area() + b.area() - a.intersected(b).area());
}

void mergeExact(std::vector<PixelRect>& r) {
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < r.size() && !merged; ++i)
            for (size_t j = i + 1; j < r.size(); ++j) {
                const bool touch = r[i].intersected(r[j]).area() > 0 ||
                                   PixelRect{r[i].x - 1, r[i].y - 1, r[i].w + 2, r[i].h + 2}.intersects(r[j]);
                if (!touch) continue;
                const long waste = unionWaste(r[i], r[j]);
                if (waste * 10 > r[i].united(r[j]).area()) continue;  // keep both: the union covers much else
                r[i] = r[i].united(r[j]);
                r.erase(r.begin() + static_cast<long>(j));
                merged = true;
                break;
            }
    }
}

// The exact area of overlapping rectangles, in pixman's bands.
void appendUnion(const std::vector<PixelRect>& rects, std::vector<PixelRect>& out) {
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(rects.size());
    for (const auto& r : rects) boxes.push_back({r.x, r.y, r.right(), r.bottom()});
    pixman_region32_t region;
    pixman_region32_init_rects(&region, boxes.data(), static_cast<int>(boxes.size()));
    int n = 0;
    const pixman_box32_t* b = pixman_region32_rectangles(&region, &n);
    for (int i = 0; i < n; ++i) out.push_back({b[i].x1, b[i].y1, b[i].x2 - b[i].x1, b[i].y2 - b[i].y1});
    pixman_region32_fini(&region);
}

// Many rectangles: groups of touching ones become their bounding box when that wastes
// little, else their exact union (banded within the group only, so far-off changes do
// not cut each other into strips).
std::vector<PixelRect> mergeGroups(const std::vector<PixelRect>& r) {
    const size_t n = r.size();
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return r[size_t(a)].x < r[size_t(b)].x; });
    std::vector<int> up(n);
    for (size_t i = 0; i < n; ++i) up[i] = static_cast<int>(i);
    auto root = [&](int i) {
        while (up[size_t(i)] != i) i = up[size_t(i)] = up[size_t(up[size_t(i)])];
        return i;
    };
    // Sweep by left edge: only rectangles starting before one's right edge can touch it.
    for (size_t i = 0; i < n; ++i) {
        const PixelRect& a = r[size_t(order[i])];
        for (size_t j = i + 1; j < n && r[size_t(order[j])].x <= a.right(); ++j) {
            const PixelRect& b = r[size_t(order[j])];
            if (b.y <= a.bottom() && a.y <= b.bottom()) up[size_t(root(order[j]))] = root(order[i]);
        }
    }
    // Each group's rectangles together, then one output per group.
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    std::vector<int> group(n);
    for (size_t i = 0; i < n; ++i) group[i] = root(static_cast<int>(i));
    std::sort(order.begin(), order.end(), [&](int a, int b) { return group[size_t(a)] < group[size_t(b)]; });
    std::vector<PixelRect> out, members;
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && group[size_t(order[j])] == group[size_t(order[i])]) ++j;
        if (j == i + 1) {
            out.push_back(r[size_t(order[i])]);
            i = j;
            continue;
        }
        members.clear();
        PixelRect box = r[size_t(order[i])];
        for (size_t k = i; k < j; ++k) {
            members.push_back(r[size_t(order[k])]);
            box = box.united(members.back());
        }
        const size_t mark = out.size();
        appendUnion(members, out);
        long covered = 0;
        for (size_t k = mark; k < out.size(); ++k) covered += out[k].area();
        if ((box.area() - covered) * 4 <= box.area()) {  // a quarter or less of the box is waste
            out.resize(mark);
            out.push_back(box);
        }
        i = j;
    }
    return out;
}

std::vector<PixelRect> mergeTiles(const std::vector<PixelRect>& rects, const PixelRect& target) {
    const int cols = (target.w + kTile - 1) / kTile, rows = (target.h + kTile - 1) / kTile;
    std::vector<char> on(static_cast<size_t>(cols) * rows, 0);
    for (const auto& r : rects)
        for (int ty = (r.y - target.y) / kTile; ty <= (r.bottom() - 1 - target.y) / kTile; ++ty)
            for (int tx = (r.x - target.x) / kTile; tx <= (r.right() - 1 - target.x) / kTile; ++tx)
                on[static_cast<size_t>(ty) * cols + tx] = 1;
    return tileRects(on, cols, kTile, target);
}

// A big raster drawn as it is with little ink (a river's glints on a clear sheet) changes
// only its inked tiles where it was and where it is.
constexpr long kSparseFrom = 128 * 128;  // raster pixels
constexpr size_t kSparseRects = 64;
void pushLook(const DrawItem& it, std::vector<PixelRect>& out) {
    const Raster* r = it.image.get();
    if (!it.blit || !r || long(r->width) * r->height < kSparseFrom || r->opaque) {
        out.push_back(it.bounds);
        return;
    }
    const std::vector<PixelRect>& ink = r->ink();
    long inked = 0;
    for (const PixelRect& k : ink) inked += k.area();
    if (ink.size() > kSparseRects || inked * 2 > long(r->width) * r->height) {
        out.push_back(it.bounds);
        return;
    }
    const int tx = static_cast<int>(it.imageMatrix.tx), ty = static_cast<int>(it.imageMatrix.ty);
    for (const PixelRect& k : ink)
        if (const PixelRect p = PixelRect{k.x + tx, k.y + ty, k.w, k.h}.intersected(it.bounds); !p.empty()) out.push_back(p);
}

constexpr long kComparedPixels = 256 * 256;  // rasters up to this size are compared pixel by pixel

// Old and new look of an item whose raster changed but not its size, place, alpha or clip
// (a clock's readout): only where the pixels differ is damaged.
void pushChange(const DrawItem& before, const DrawItem& after, std::vector<PixelRect>& out) {
    const Raster* a = before.image.get();
    const Raster* b = after.image.get();
    if (a && b && a != b && before.blit && after.blit && before.imageMatrix == after.imageMatrix &&
        before.alpha == after.alpha && before.clipped == after.clipped && (!before.clipped || before.clip == after.clip) &&
        a->width == b->width && a->height == b->height && long(a->width) * a->height <= kComparedPixels) {
        const Image ia = rasterImage(*a), ib = rasterImage(*b);
        int x0 = ia.width, y0 = ia.height, x1 = -1, y1 = -1;
        for (int y = 0; y < ia.height; ++y) {
            const auto* ra = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(ia.pixels) +
                                                                   static_cast<long>(y) * ia.stride);
            const auto* rb = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(ib.pixels) +
                                                                   static_cast<long>(y) * ib.stride);
            int l = 0;
            while (l < ia.width && ra[l] == rb[l]) ++l;
            if (l == ia.width) continue;
            int r = ia.width - 1;
            while (ra[r] == rb[r]) --r;
            x0 = std::min(x0, l), x1 = std::max(x1, r), y0 = std::min(y0, y), y1 = y;
        }
        if (x1 >= 0) {
            const int tx = static_cast<int>(after.imageMatrix.tx), ty = static_cast<int>(after.imageMatrix.ty);
            out.push_back(PixelRect{tx + x0, ty + y0, x1 - x0 + 1, y1 - y0 + 1}.intersected(after.bounds));
        }
        return;
    }
    // Small art that moved a little (a flake falling): one rectangle over both places.
    auto small = [](const DrawItem& it) {
        return !it.image || it.image->placedFrom || long(it.image->width) * it.image->height < kSparseFrom;
    };
    if (small(before) && small(after) && before.bounds.intersects(after.bounds)) {
        const PixelRect both = before.bounds.united(after.bounds);
        if (unionWaste(before.bounds, after.bounds) * 8 <= both.area()) {
            // A flake's parts change together: what the last change covers is not pushed again.
            if (!out.empty() && out.back().contains(both)) return;
            if (!out.empty() && both.contains(out.back())) out.back() = both;
            else out.push_back(both);
            return;
        }
    }
    pushLook(before, out);
    pushLook(after, out);
}

// Measured in the night bench (540x960 and 1080x1920, about 160 rectangles a frame): merging
// takes about 0.15 us per rectangle before merging, planning what it leaves a little more,
// where a plan's unit paints in about 0.5 ns.
constexpr double kMergeCostPerRect = 400;
// A shown pixel is copied about as an opaque cover is, twice (into the window's buffer and by
// the display server to the screen).
constexpr double kPresentCostPerPixel = 0.3;

}  // namespace

double mergeCost(size_t rects) { return kMergeCostPerRect * static_cast<double>(rects); }
double presentCost(long pixels) { return kPresentCostPerPixel * static_cast<double>(pixels); }

std::vector<PixelRect> diffItems(const std::vector<DrawItem>& before, const std::vector<DrawItem>& after) {
    std::vector<PixelRect> out;
    // Most frames keep every item in its place: pair them by index.
    bool aligned = before.size() == after.size();
    for (size_t i = 0; aligned && i < after.size(); ++i)
        aligned = before[i].element == after[i].element && before[i].slot == after[i].slot;
    if (aligned) {
        for (size_t i = 0; i < after.size(); ++i)
            if (!after[i].sameLook(before[i])) pushChange(before[i], after[i], out);
        return out;
    }
    std::unordered_map<Key, int, KeyHash> old;
    old.reserve(before.size() * 2);
    for (size_t i = 0; i < before.size(); ++i) old.emplace(Key{before[i].element, before[i].slot}, static_cast<int>(i));
    std::vector<char> matched(before.size(), 0);
    // Matched pairs in the new order; a pair out of the old order changed stacking.
    std::vector<std::pair<int, int>> pairs;
    for (size_t i = 0; i < after.size(); ++i) {
        const DrawItem& a = after[i];
        auto f = old.find(Key{a.element, a.slot});
        if (f == old.end()) {
            pushLook(a, out);
            continue;
        }
        const DrawItem& b = before[static_cast<size_t>(f->second)];
        matched[static_cast<size_t>(f->second)] = 1;
        if (!a.sameLook(b)) {
            pushChange(b, a, out);
        } else {
            pairs.push_back({f->second, static_cast<int>(i)});
        }
    }
    for (size_t i = 0; i < before.size(); ++i)
        if (!matched[i]) pushLook(before[i], out);
    // Rank among unchanged pairs, old against new: any item whose rank moved is damaged.
    std::vector<std::pair<int, int>> byOld = pairs;
    std::sort(byOld.begin(), byOld.end());
    for (size_t r = 0; r < pairs.size(); ++r)
        if (byOld[r] != pairs[r]) out.push_back(after[static_cast<size_t>(pairs[r].second)].bounds),
                                  out.push_back(after[static_cast<size_t>(byOld[r].second)].bounds);
    return out;
}

DamageList mergeDamage(std::vector<PixelRect> rects, const PixelRect& target) {
    std::vector<PixelRect> r;
    r.reserve(rects.size());
    for (auto& x : rects) {
        PixelRect c = x.intersected(target);
        if (!c.empty()) r.push_back(c);
    }
    if (r.empty()) return {};
    if (r.size() <= kExactMerge) mergeExact(r);
    if (r.size() > kExactMerge) r = mergeGroups(r);
    if (r.size() > kMaxRects) r = mergeTiles(r, target);
    long area = 0;
    for (auto& x : r) area += x.area();
    if (area >= static_cast<long>(kFullShare * static_cast<double>(target.area()))) return {target};
    return r;
}

}  // namespace render
