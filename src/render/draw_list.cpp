#include "render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "render/raster.h"
#include "render/raster_cache.h"
#include "scene/text_field.h"

namespace render {

const std::string& rasterId(const Raster& r) { return r.id; }
Image rasterImage(const Raster& r) { return r.image(); }

namespace {

// Far-off (or NaN) coordinates saturate, so the int arithmetic on the edges cannot overflow.
PixelRect outerPixels(const scene::Rect& r) {
    if (r.empty()) return {};
    using scene::saturateInt;
    // Rounds outwards so that partly covered pixels count: from 10.2 to 20.1 gives left 10 and
    // width 11.
    const int l = saturateInt(std::floor(r.x)), t = saturateInt(std::floor(r.y));
    return {l, t, saturateInt(std::ceil(r.right())) - l, saturateInt(std::ceil(r.bottom())) - t};
}

// Rounds each edge by itself rather than the width, so rectangles that share an edge still meet
// without gap or overlap. From 10.4 to 20.6 gives left 10 and width 11.
PixelRect roundPixels(const scene::Rect& r) {
    if (r.empty()) return {};
    using scene::saturateInt;
    const int l = saturateInt(std::round(r.x)), t = saturateInt(std::round(r.y));
    return {l, t, saturateInt(std::round(r.right())) - l, saturateInt(std::round(r.bottom())) - t};
}

bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }

// A matrix entry on a grid of 2^-40: found from a turn, it wobbles in its last bits from
// frame to frame; on the grid it stays the same, and so do the copies drawn from it.
double onGrid(double v) { return std::ldexp(std::round(std::ldexp(v, 40)), -40); }

constexpr double kPhases = 4;          // shifted copies per pixel and axis
constexpr int kShiftedArea = 128 * 128;  // raster pixels of art small enough to keep shifted copies of

struct Builder {
    const StageView& view;
    RasterCache& cache;
    DrawList& out;
    PixelRect target;
    const DrawList* prev = nullptr;  // the last frame's list, built for the same view
    size_t cursor = 0;               // where in prev.nodes the walk is expected to be
    size_t itemCursor = 0;           // and in prev.items
    std::vector<int> open;           // nodes being walked, outermost first
    std::vector<int> prevEnd;        // for each: where its last-frame span ends in prev.nodes
    bool shifted = true;             // quarter-pixel copies and turned steps (see buildDrawList)

    // A resampled placement of art becomes a copy of a ready raster once it holds still.
    bool settle(RasterPtr& r, scene::Matrix& im) {
        // A null result means there is no ready copy, and the caller's raster and matrix stay as
        // they were.
        RasterPtr p = cache.placed(r, im);
        if (!p) return false;
        // Scale and turn are now in the copy's pixels, so only a whole-pixel shift is left: tx
        // 12.7 with an origin of -3 gives 9.
        im = {1, 0, 0, 1, std::floor(im.tx) + p->originX, std::floor(im.ty) + p->originY};
        r = std::move(p);
        return true;
    }

    // The last frame's item of `e` in `slot`, looked for just ahead of where the walk was.
    const DrawItem* prevItem(const scene::Element& e, Slot slot) {
        if (!prev) return nullptr;
        // Looks at four items at most, so a few removed items are skipped cheaply. A miss leaves
        // the cursor alone and merely sends the item down the full path.
        for (size_t k = itemCursor; k < prev->items.size() && k < itemCursor + 4; ++k)
            if (prev->items[k].element == &e && prev->items[k].slot == slot) {
                itemCursor = k + 1;
                return &prev->items[k];
            }
        return nullptr;
    }

    // Bounds of an item's raster placed by its image matrix, within what is visible.
    PixelRect boundsOf(const DrawItem& it) const {
        PixelRect b = outerPixels(it.imageMatrix.mapRect({0, 0, double(it.image->width), double(it.image->height)}));
        if (!it.blit) b = {b.x - 1, b.y - 1, b.w + 2, b.h + 2};  // filter reach
        return b.intersected(it.clipped ? target.intersected(it.clip) : target);
    }

    // An item whose element neither changed nor moved since the last frame is the last
    // frame's, with this frame's alpha and clip; resampled art that held still is settled.
    bool repeat(const DrawItem& p, const scene::Element& e, const scene::Matrix& m, double alpha, bool clipped,
                const PixelRect& clip) {
        // The revision covers the element's own changes, the matrix those of its ancestors. Both
        // must match.
        if (p.revision != e.revision() || !(p.matrix == m)) return false;
        DrawItem it = p;
        it.alpha = alpha;
        it.clipped = clipped;
        // An unclipped item carries an empty rectangle, so a leftover clip cannot count as a
        // difference below.
        it.clip = clipped ? clip : PixelRect{};
        cache.touch(*it.image);
        if (!it.blit && it.slot == Slot::Art && settle(it.image, it.imageMatrix)) it.blit = true;
        // Alpha does not affect the bounds, so they are worked out again only for a new clip or
        // image.
        if (it.clipped != p.clipped || it.clip != p.clip || it.image != p.image) it.bounds = boundsOf(it);
        // An item with nothing visible is dropped but still counts as handled, otherwise item()
        // would go on to fetch a raster for it.
        if (!it.bounds.empty()) out.items.push_back(std::move(it));
        return true;
    }

    // The last frame's node of `e`: where the walk is, or a later sibling there (earlier
    // siblings dropped out); -1 when it is not among them (new, or moved elsewhere).
    int prevNode(const scene::Element& e) const {
        const size_t end = std::min(prevEnd.empty() ? prev->nodes.size() : size_t(prevEnd.back()), prev->nodes.size());
        for (size_t j = cursor; j < end; j = size_t(prev->nodes[j].nodeEnd))
            if (prev->nodes[j].element == &e) return static_cast<int>(j);
        return -1;
    }

    // The last frame's items and nodes of `e` when nothing in its subtree or above it that
    // reaches it has changed: copied as they were, the rasters they use kept fresh.
    bool reuse(int k, const scene::Element& e, const scene::Matrix& m, double parentAlpha, bool clipped,
               const PixelRect& clip) {
        const NodeSpan& n = prev->nodes[static_cast<size_t>(k)];
        cursor = static_cast<size_t>(k) + 1;
        itemCursor = static_cast<size_t>(n.begin);
        if (n.innerMask || n.revision != e.subtreeRevision() || !(n.matrix == m) || n.parentAlpha != parentAlpha ||
            n.clipped != clipped || (clipped && !(n.clip == clip)))
            return false;
        const int itemShift = static_cast<int>(out.items.size()) - n.begin;
        const int nodeShift = static_cast<int>(out.nodes.size()) - k;
        for (int i = n.begin; i < n.end; ++i) {
            DrawItem it = prev->items[static_cast<size_t>(i)];
            cache.touch(*it.image);
            if (!it.blit && it.slot == Slot::Art && settle(it.image, it.imageMatrix)) {
                it.blit = true;
                it.bounds = boundsOf(it);
            }
            if (!it.bounds.empty()) out.items.push_back(std::move(it));
        }
        for (int j = k; j < n.nodeEnd; ++j) {
            NodeSpan c = prev->nodes[static_cast<size_t>(j)];
            c.begin += itemShift;
            c.end += itemShift;
            c.nodeEnd += nodeShift;
            ++c.unchanged;
            out.nodes.push_back(c);
        }
        if (n.ownMask)
            for (int o : open) out.nodes[static_cast<size_t>(o)].innerMask = true;
        cursor = static_cast<size_t>(n.nodeEnd);
        itemCursor = static_cast<size_t>(n.end);
        return true;
    }

    void item(const scene::Element& e, Slot slot, const scene::Matrix& m, double alpha, bool clipped,
              const PixelRect& clip) {
        const DrawItem* p = prevItem(e, slot);
        if (p && repeat(*p, e, m, alpha, clipped, clip)) return;  // its matrix passed below
        const double ppu = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
        if (!(ppu > 1e-6) || !std::isfinite(ppu) || std::fabs(m.determinant()) < 1e-12) return;
        const PixelRect visible = clipped ? target.intersected(clip) : target;
        RasterPtr r;
        if (slot == Slot::Art) {
            const scene::Rect& b = e.art()->bounds;
            PixelRect rough = outerPixels(m.mapRect(b));
            rough = {rough.x - 2, rough.y - 2, rough.w + 4, rough.h + 4};
            if (!rough.intersects(visible)) return;  // culled before it costs a raster
            const int bucket = RasterCache::bucketFor(ppu, view.scale, b);
            // Big art: what may show, on the raster's grid (with the filter's reach).
            const double k = RasterCache::bucketScale(bucket, view.scale);
            PixelRect need;
            if (b.w * k * b.h * k >= double(RasterCache::kPartFrom)) {
                const scene::Rect local = m.inverted().mapRect({double(visible.x), double(visible.y),
                                                                double(visible.w), double(visible.h)});
                need = outerPixels({local.x * k, local.y * k, local.w * k, local.h * k});
                need = {need.x - 2, need.y - 2, need.w + 4, need.h + 4};
            }
            // A turned similarity (rotation and one scale) uses a raster turned to the nearest
            // step, so it composites as a scaled or plain copy instead of a resampled turn.
            const bool similar = std::fabs(m.a - m.d) < 1e-9 * ppu && std::fabs(m.b + m.c) < 1e-9 * ppu;
            const bool turnable = similar && shifted;
            // Moving art keeps its raster from the last frame while the choice is the same.
            bool again = p && p->drawn && p->heldAt == cache.letGo() && p->art == e.art().get() &&
                         p->bucket == bucket && p->turnable == turnable && need.empty();
            int turns = 0, turn = 0;
            if (again) {
                turns = p->turns;
            } else {
                r = cache.art(e.art(), bucket, view.scale, need.empty() ? nullptr : &need);
                turns = turnable ? RasterCache::turnsFor(*r, k / r->scale) : 0;
            }
            if (turns > 0) {
                const double deg = std::atan2(m.b, m.a) * 180 / M_PI;
                turn = scene::saturateInt(std::round(deg / 360 * turns)) % turns;
                if (turn < 0) turn += turns;
            }
            if (again && turn != p->turn) {
                again = false;
                r = cache.art(e.art(), bucket, view.scale);
            }
            bool turned = false;
            if (again) {
                r = p->drawn;
                cache.touch(*r);
                turned = turn != 0;
            } else if (turn != 0) {
                if (RasterPtr t = cache.turned(e.art(), bucket, view.scale, turn, turns)) {
                    r = std::move(t);
                    turned = true;
                }
            }
            const bool memo = turn == 0 || turned;  // not a turn resampled for want of room
            const size_t at = out.items.size();
            // At its nearest step, the upright one included, a turn is dropped: art turning a
            // little about upright (a floe rocking) is copied as unturned art is.
            if (turned || (turns > 0 && turn == 0)) {
                const double f = onGrid(ppu / r->scale);
                const scene::Matrix im{f, 0, 0, f, m.tx + f * r->originX, m.ty + f * r->originY};
                place(e, slot, m, im, r, alpha, clipped, clip, visible, p);
            } else {
                const double s = r->scale;
                const scene::Matrix lin = shifted && !similar && need.empty() ? nearestStep(m, *r, ppu) : m;
                const scene::Matrix im = lin * scene::Matrix{1 / s, 0, 0, 1 / s, r->originX / s, r->originY / s};
                place(e, slot, m, im, r, alpha, clipped, clip, visible, p);
            }
            if (memo && need.empty() && out.items.size() > at) {
                DrawItem& it = out.items.back();
                it.drawn = std::move(r);
                it.art = e.art().get();
                it.heldAt = cache.letGo();
                it.bucket = bucket;
                it.turns = turns;
                it.turn = turn;
                it.turnable = turnable;
            }
            return;
        } else {
            const auto& t = *e.asText();
            r = cache.text(t.text(), t.style(), RasterCache::bucketFor(ppu, view.scale, t.style().box), view.scale);
        }
        const double k = r->scale;
        const scene::Matrix im = m * scene::Matrix{1 / k, 0, 0, 1 / k, r->originX / k, r->originY / k};
        place(e, slot, m, im, std::move(r), alpha, clipped, clip, visible, p);
    }

    // Art scaled by two scales (or mirrored) and turned, a floe squashed and rocking, is
    // placed at the nearest of the steps a similarity of its size would turn by: from one
    // frame to the next on a step it only moves, and is drawn from shifted copies. Skewed,
    // it is drawn as it is.
    static scene::Matrix nearestStep(const scene::Matrix& m, const Raster& r, double ppu) {
        if (m.b == 0 && m.c == 0) return m;  // not turned
        const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
        if (!(sx > 0 && sy > 0) || std::fabs(m.a * m.c + m.b * m.d) > 1e-9 * sx * sy) return m;
        const double flip = m.determinant() < 0 ? -1 : 1;
        const int turns = RasterCache::turnsFor(r, ppu / r.scale);
        if (turns == 0) return m;
        const double step = 2 * M_PI / turns, angle = std::round(std::atan2(m.b, m.a) / step) * step;
        const double c = std::cos(angle), sn = std::sin(angle);
        return {onGrid(sx * c), onGrid(sx * sn), onGrid(-flip * sy * sn), onGrid(flip * sy * c), m.tx, m.ty};
    }

    // Small art resampled by the same scale and turn as in the last frame: it only moved.
    static bool onlyMoved(const DrawItem* p, const Raster& r, const scene::Matrix& im) {
        if (!p || !p->image || r.width * r.height > kShiftedArea) return false;
        if (p->image.get() == &r && !p->blit)
            return p->imageMatrix.a == im.a && p->imageMatrix.b == im.b && p->imageMatrix.c == im.c &&
                   p->imageMatrix.d == im.d;
        const double* l = p->image->placedLinear;
        return p->image->placedFrom == &r && l[0] == im.a && l[1] == im.b && l[2] == im.c && l[3] == im.d;
    }

    void place(const scene::Element& e, Slot slot, const scene::Matrix& m, scene::Matrix im, RasterPtr r, double alpha,
               bool clipped, const PixelRect& clip, const PixelRect& visible, const DrawItem* p) {
        bool blit = near(im.a, 1) && near(im.d, 1) && near(im.b, 0) && near(im.c, 0);
        if (blit) {
            im = {1, 0, 0, 1, std::round(im.tx), std::round(im.ty)};
        } else if (shifted && slot == Slot::Art && onlyMoved(p, *r, im)) {
            // Moving art: a copy resampled at the nearest quarter pixel, placed on whole pixels.
            scene::Matrix q = im;
            q.tx = std::round(im.tx * kPhases) / kPhases;
            q.ty = std::round(im.ty * kPhases) / kPhases;
            if (RasterPtr c = cache.placed(r, q, true)) {
                im = {1, 0, 0, 1, std::floor(q.tx) + c->originX, std::floor(q.ty) + c->originY};
                r = std::move(c);
                blit = true;
            }
        }
        PixelRect bounds = outerPixels(im.mapRect({0, 0, double(r->width), double(r->height)}));
        if (!blit) bounds = {bounds.x - 1, bounds.y - 1, bounds.w + 2, bounds.h + 2};  // filter reach
        bounds = bounds.intersected(visible);
        if (bounds.empty()) return;
        DrawItem it;
        it.element = &e;
        it.slot = slot;
        it.image = std::move(r);
        it.matrix = m;
        it.imageMatrix = im;
        it.blit = blit;
        it.alpha = alpha;
        it.clipped = clipped;
        if (clipped) it.clip = clip;
        it.bounds = bounds;
        it.revision = e.revision();
        out.items.push_back(std::move(it));
    }

    void walk(const scene::Element& e, const scene::Matrix& m, double parentAlpha, bool clipped, PixelRect clip) {
        if (!e.visible() || e.isMask()) return;
        const double alpha = parentAlpha * std::clamp(e.alpha(), 0.0, 1.0);
        if (alpha < 1.0 / 512) return;
        const scene::Element* mk = e.mask();
        if (mk) {
            // The mask may live outside the subtree: what is above cannot be copied as it was.
            for (int o : open) out.nodes[static_cast<size_t>(o)].innerMask = true;
            const PixelRect r = roundPixels(view.matrix().mapRect(mk->bounds(nullptr)));
            clip = clipped ? clip.intersected(r) : r;
            clipped = true;
            if (clip.empty() || !clip.intersects(target)) return;
        }
        int node = -1, was = -1;  // its node in out and in prev
        if (!e.children().empty()) {
            if (prev && (was = prevNode(e)) >= 0 && reuse(was, e, m, parentAlpha, clipped, clip)) return;
            node = static_cast<int>(out.nodes.size());
            NodeSpan n;
            n.element = &e;
            n.begin = static_cast<int>(out.items.size());
            n.matrix = m;
            n.parentAlpha = parentAlpha;
            n.clipped = clipped;
            n.clip = clip;
            n.revision = e.subtreeRevision();
            n.ownMask = mk != nullptr;
            out.nodes.push_back(n);
            open.push_back(node);
            if (prev) prevEnd.push_back(was >= 0 ? prev->nodes[size_t(was)].nodeEnd : static_cast<int>(cursor));
        }
        if (e.art() && !e.art()->bounds.empty()) item(e, Slot::Art, m, alpha, clipped, clip);
        if (auto* t = e.asText(); t && !t->text().empty())
            item(e, Slot::Text, m, alpha, clipped, clip);
        // The children are scattered in memory (and out of the cache between frames): the
        // next one is fetched while one is walked.
        const auto& kids = e.children();
        auto fetch = [&](size_t i) {
            if (i >= kids.size()) return;
            const char* at = reinterpret_cast<const char*>(kids[i].get());
            for (size_t o = 0; o < sizeof(scene::Element); o += 64) __builtin_prefetch(at + o);
        };
        constexpr size_t kAhead = 4;
        for (size_t i = 0; i < kAhead; ++i) fetch(i);
        for (size_t i = 0; i < kids.size(); ++i) {
            fetch(i + kAhead);
            const scene::Element& c = *kids[i];
            if (c.visible() && !c.isMask()) walk(c, m * c.localMatrix(), alpha, clipped, clip);
        }
        if (node >= 0) {
            out.nodes[node].end = static_cast<int>(out.items.size());
            out.nodes[node].nodeEnd = static_cast<int>(out.nodes.size());
            open.pop_back();
            if (prev) {
                prevEnd.pop_back();
                if (was >= 0) {  // its next sibling follows its last-frame span
                    cursor = static_cast<size_t>(prev->nodes[size_t(was)].nodeEnd);
                    itemCursor = static_cast<size_t>(prev->nodes[size_t(was)].end);
                }
            }
        }
    }
};

}  // namespace

DrawList buildDrawList(const scene::Element& root, const StageView& view, RasterCache& cache, const DrawList* last,
                       bool shifted) {
    DrawList out;
    if (last) {
        out.items.reserve(last->items.size() + 16);
        out.nodes.reserve(last->nodes.size() + 16);
    }
    Builder b{view, cache, out, view.target(), nullptr, 0, 0, {}, {}};
    b.prev = last && !last->nodes.empty() ? last : nullptr;
    b.shifted = shifted;
    const PixelRect frame = view.artFrame();
    const bool framed = frame != view.target();  // wider than the art: clip to it
    b.walk(root, view.matrix() * root.globalMatrix(), 1.0, framed, framed ? frame : PixelRect{});
    return out;
}

// Climbs from the element to the root, which is itself left out, then joins the parts in reverse:
// an unnamed third child of "hud" reads "hud/#2". The root alone gives ".".
std::string elementPath(const scene::Element& e, const scene::Element& root) {
    std::vector<std::string> parts;
    for (const scene::Element* p = &e; p && p != &root; p = p->parent()) {
        if (!p->name().empty()) parts.push_back(p->name());
        else parts.push_back("#" + std::to_string(p->parent() ? p->parent()->childIndex(p) : 0));
    }
    if (parts.empty()) return ".";
    std::string s;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!s.empty()) s += '/';
        s += *it;
    }
    return s;
}

namespace {
std::string num(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.2f", v);
    std::string s = b;
    // Tiny negatives such as -0.001 print as "-0.00"; dropping the sign keeps rounding noise out
    // of dump comparisons.
    if (s == "-0.00") s = "0.00";
    return s;
}
}  // namespace

std::string dumpDrawList(const DrawList& list, const scene::Element& root) {
    std::string s;
    for (const DrawItem& it : list.items) {
        const auto& m = it.matrix;
        s += elementPath(*it.element, root);
        // An item without an image prints "-", so the fields keep their places.
        s += ' ' + (it.image ? it.image->id : std::string("-"));
        s += " m=[" + num(m.a) + ' ' + num(m.b) + ' ' + num(m.c) + ' ' + num(m.d) + ' ' + num(m.tx) + ' ' + num(m.ty) + ']';
        s += " a=" + num(it.alpha);
        if (it.clipped)
            s += " clip=[" + std::to_string(it.clip.x) + ' ' + std::to_string(it.clip.y) + ' ' + std::to_string(it.clip.w) +
                 ' ' + std::to_string(it.clip.h) + ']';
        else
            s += " clip=none";
        s += '\n';
    }
    return s;
}

}  // namespace render
