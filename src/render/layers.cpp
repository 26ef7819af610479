#include "render/layers.h"

#include <algorithm>

#include "render/paint.h"
#include "render/raster.h"
#include "render/raster_cache.h"
#include "scene/clip.h"

namespace render {
namespace {

// The type of sigs is deduced because LayerCache::Sig is private. Order matters: signature i
// belongs to item begin + i.
bool sameSigs(const std::vector<DrawItem>& items, int begin, int end, const auto& sigs) {
    if (static_cast<int>(sigs.size()) != end - begin) return false;
    for (int i = begin; i < end; ++i) {
        const DrawItem& it = items[static_cast<size_t>(i)];
        const auto& s = sigs[static_cast<size_t>(i - begin)];
        if (s.image != it.image.get() || !(s.m == it.imageMatrix) || s.alpha != it.alpha || s.clipped != it.clipped ||
            (it.clipped && !(s.clip == it.clip)))
            return false;
    }
    return true;
}

// `count` items painted into one raster over `rect` (target pixels).
std::shared_ptr<Raster> flattened(const DrawItem* items, size_t count, const PixelRect& rect, const char* id) {
    auto img = std::make_shared<Raster>(rect.w, rect.h);
    img->originX = rect.x;
    img->originY = rect.y;
    img->id = id;
    paintLayer(*img, items, count);
    return img;
}

}  // namespace

void LayerCache::flatten(State& s, const DrawList& list, const NodeSpan& n) {
    PixelRect rect;
    for (int i = n.begin; i < n.end; ++i) rect = rect.united(list.items[static_cast<size_t>(i)].bounds);
    auto img = flattened(list.items.data() + n.begin, static_cast<size_t>(n.end - n.begin), rect, "layer");
    s.sigs.clear();
    for (int i = n.begin; i < n.end; ++i) {
        const DrawItem& it = list.items[static_cast<size_t>(i)];
        s.sigs.push_back({it.image.get(), it.imageMatrix, it.alpha, it.clipped, it.clipped ? it.clip : PixelRect{}});
    }
    s.image = std::move(img);
    s.rect = rect;
    ++built_;
}

void LayerCache::clear() {
    if (rasters_)
        for (auto& [e, l] : loops_) dropFrames(l, *rasters_);
    states_.clear();
    loops_.clear();
    shown_.clear();
}

void LayerCache::dropFrames(Loop& l, RasterCache& rasters) {
    for (LoopFrame& f : l.frames)
        if (RasterPtr img = f.image.lock()) rasters.release(img.get());
    l.frames.clear();
    l.visits = l.misses = l.hits = 0;
}

RasterPtr LayerCache::loopFrame(const DrawList& list, const NodeSpan& n, std::uint64_t frame, RasterCache& rasters) {
    const scene::Clip* clip = const_cast<scene::Element*>(n.element)->asClip();
    if (!clip || !clip->playing() || clip->totalFrames() < 2 || clip->totalFrames() > kMaxLoopFrames) return nullptr;
    // Worth it where what a frame saves pays for the memory of all of them (a short loop that
    // resamples much), and never more than a quarter of the budget.
    PixelRect rect;
    double cost = 0;
    bool resampled = false;
    for (int i = n.begin; i < n.end; ++i) {
        const DrawItem& it = list.items[static_cast<size_t>(i)];
        rect = rect.united(it.bounds);
        cost += itemCost(it, it.bounds.area());
        resampled = resampled || !it.blit;
    }
    const int frames = clip->totalFrames();
    const double bytes = 4.0 * double(rect.area()) * frames;
    if (rect.empty() || bytes > double(rasters.budget()) / 4) return nullptr;
    Loop& l = loops_[n.element];
    // Judged now and then, on a frame that resamples: one that held still draws settled copies.
    if (frame >= l.judgeAt && resampled) {
        DrawItem flat;
        flat.blit = true;
        l.worth = cost - itemCost(flat, rect.area()) >= kLoopWorth * bytes;
        l.judgeAt = frame + static_cast<std::uint64_t>(4 * frames);
    }
    if (!l.worth) {
        l.seen = frame;
        return nullptr;
    }
    l.seen = frame;
    if (frame < l.retryAt) return nullptr;
    if (!(l.m == n.matrix) || l.frames.size() != static_cast<size_t>(frames)) {
        dropFrames(l, rasters);  // moved, turned or scaled: its frames look otherwise now
        l.m = n.matrix;
        l.frames.resize(static_cast<size_t>(frames));
        l.stillFrom = frame;
    }
    if (frame < l.stillFrom + kLoopStill) return nullptr;  // a clip on the move is drawn as it goes
    LoopFrame& f = l.frames[static_cast<size_t>(std::clamp(clip->currentFrame(), 1, frames) - 1)];
    const size_t count = static_cast<size_t>(n.end - n.begin);
    const DrawItem* items = list.items.data() + n.begin;
    auto lookOf = [](const DrawItem& it) {
        const void* source = it.slot == Slot::Art ? static_cast<const void*>(it.element->art().get()) : it.image.get();
        return Look{source, it.matrix, it.alpha, it.clipped, it.clipped ? it.clip : PixelRect{}};
    };
    bool same = f.looks.size() == count;
    for (size_t k = 0; same && k < count; ++k) same = f.looks[k] == lookOf(items[k]);
    RasterPtr img = same ? f.image.lock() : nullptr;
    if (img) {
        rasters.touch(*img);
        ++l.hits;
    } else if (same) {
        // The frame came back as it looked last time round: worth flattening.
        if (f.made) ++l.misses;  // made before and let go for room
        img = flattened(items, count, rect, "loop");
        f.image = rasters.hold(img) ? img : nullptr;  // without room: drawn this once
        f.made = true;
        ++loopsBuilt_;
    } else {
        // Seen for the first time, or otherwise than last time round: drawn item by item.
        if (!f.looks.empty()) ++l.misses;
        if (RasterPtr old = f.image.lock()) rasters.release(old.get());
        f = {};
        for (size_t k = 0; k < count; ++k) {
            const DrawItem& it = items[k];
            f.looks.push_back(lookOf(it));
            f.pins.push_back(it.slot == Slot::Art ? std::shared_ptr<const void>(it.element->art())
                                                  : std::shared_ptr<const void>(it.image));
        }
    }
    // A clip whose frames mostly did not come back twice running (once is a change made to
    // it) is drawn item by item for a while, a longer one each time.
    if (++l.visits >= frames) {
        const bool bad = 2 * l.misses > frames;
        if (bad && l.lastBad) {
            dropFrames(l, rasters);
            l.wait = std::clamp(l.wait * 2, 16, 1024);
            l.retryAt = frame + static_cast<std::uint64_t>(l.wait);
        } else if (bad || 2 * l.hits > frames) {
            l.lastBad = bad;  // a round of first looks tells nothing
        }
        l.visits = l.misses = l.hits = 0;
    }
    return img;
}

std::vector<DrawItem> LayerCache::compose(const DrawList& list, std::uint64_t frame, const Policy& policy,
                                          std::vector<PixelRect>& changed, RasterCache& rasters) {
    rasters_ = &rasters;
    std::vector<DrawItem> out;
    out.reserve(list.items.size());
    inUse_ = 0;
    loopsShown_ = 0;
    struct Chosen {
        int begin, end;  // the items it stands for
        DrawItem item;
        bool loop;
    };
    std::vector<Chosen> chosen;  // in item order: nodes come in pre-order
    auto choose = [&](const NodeSpan& n, RasterPtr image, const PixelRect& rect, bool loop) {
        DrawItem li;
        li.element = n.element;
        li.slot = Slot::Layer;
        li.image = std::move(image);
        li.imageMatrix = {1, 0, 0, 1, double(rect.x), double(rect.y)};
        li.blit = true;
        li.bounds = rect;
        chosen.push_back({n.begin, n.end, std::move(li), loop});
    };
    // A still subtree's layer, or false.
    auto still = [&](const NodeSpan& n) {
        // Flattening under a translucent ancestor would blend overlaps differently.
        if (!policy.enabled || n.parentAlpha < 1 || n.end - n.begin < policy.minItems ||
            n.unchanged < policy.afterFrames)
            return false;
        State& s = states_[n.element];
        s.seen = frame;
        if (s.wait < 0) s.wait = policy.afterFrames;
        if (n.unchanged < s.since) s.since = 0;  // it changed since its layer broke
        if (n.unchanged - s.since < s.wait) return false;
        // Items can change without the subtree's revision moving (a mask elsewhere moved):
        // such a layer is dropped, not rebuilt every frame.
        if (s.image && !sameSigs(list.items, n.begin, n.end, s.sigs)) {
            s.since = n.unchanged;
            s.wait = std::min(std::max(s.wait, 1) * 2, 512);
            s.image.reset();
            s.sigs.clear();
            return false;
        }
        if (!s.image) flatten(s, list, n);
        choose(n, s.image, s.rect, false);
        ++inUse_;
        return true;
    };
    for (size_t ni = 0; ni < list.nodes.size();) {
        const NodeSpan& n = list.nodes[ni];
        bool taken = still(n);
        if (!taken && policy.loops && n.end > n.begin) {
            if (RasterPtr img = loopFrame(list, n, frame, rasters)) {
                const PixelRect rect{img->originX, img->originY, img->width, img->height};
                choose(n, std::move(img), rect, true);
                ++loopsShown_;
                taken = true;
            }
        }
        ni = taken ? static_cast<size_t>(n.nodeEnd) : ni + 1;
    }
    // Layers that came or went since the last frame; those that went are let go.
    std::vector<Shown> shown;
    for (auto& c : chosen) shown.push_back({c.item.element, c.loop ? nullptr : c.item.image.get(), c.item.bounds});
    auto in = [](const std::vector<Shown>& v, const Shown& l) {
        return std::any_of(v.begin(), v.end(), [&](const Shown& o) { return o.same(l); });
    };
    for (auto& l : shown)
        if (!in(shown_, l)) changed.push_back(l.rect);
    for (auto& l : shown_)
        if (!in(shown, l)) {
            changed.push_back(l.rect);
            auto it = l.image ? states_.find(l.element) : states_.end();
            if (it != states_.end() && it->second.image.get() == l.image) {
                it->second.image.reset();
                it->second.sigs.clear();
            }
        }
    shown_ = std::move(shown);

    size_t next = 0;
    for (size_t i = 0; i < list.items.size();) {
        if (next < chosen.size() && static_cast<size_t>(chosen[next].begin) == i) {
            i = static_cast<size_t>(chosen[next].end);
            out.push_back(std::move(chosen[next].item));
            ++next;
            continue;
        }
        out.push_back(list.items[i]);
        ++i;
    }
    // Forget subtrees not seen for a while.
    if (frame % 64 == 0) {
        for (auto it = states_.begin(); it != states_.end();)
            it = it->second.seen + 64 < frame ? states_.erase(it) : std::next(it);
        for (auto it = loops_.begin(); it != loops_.end();) {
            if (it->second.seen + 64 < frame) {
                dropFrames(it->second, rasters);
                it = loops_.erase(it);
            } else {
                ++it;
            }
        }
    }
    return out;
}

}  // namespace render
