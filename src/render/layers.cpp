#include "render/layers.h"

#include <algorithm>

#include "render/paint.h"
#include "render/raster.h"

namespace render {
namespace {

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

}  // namespace

void LayerCache::flatten(State& s, const DrawList& list, const NodeSpan& n) {
    PixelRect rect;
    for (int i = n.begin; i < n.end; ++i) rect = rect.united(list.items[static_cast<size_t>(i)].bounds);
    auto img = std::make_shared<Raster>(rect.w, rect.h);
    img->originX = rect.x;
    img->originY = rect.y;
    img->id = "layer";
    cairo_t* cr = cairo_create(img->surface);
    cairo_translate(cr, -rect.x, -rect.y);
    s.sigs.clear();
    for (int i = n.begin; i < n.end; ++i) {
        const DrawItem& it = list.items[static_cast<size_t>(i)];
        paintItem(cr, it);
        s.sigs.push_back({it.image.get(), it.imageMatrix, it.alpha, it.clipped, it.clipped ? it.clip : PixelRect{}});
    }
    cairo_destroy(cr);
    cairo_surface_flush(img->surface);
    s.image = std::move(img);
    s.rect = rect;
    ++built_;
}

std::vector<DrawItem> LayerCache::compose(const DrawList& list, std::uint64_t frame, const Policy& policy,
                                          std::vector<PixelRect>& changed) {
    std::vector<DrawItem> out;
    out.reserve(list.items.size());
    inUse_ = 0;
    struct Chosen {
        int begin, end;  // the items it stands for
        DrawItem item;
    };
    std::vector<Chosen> chosen;  // in item order: nodes come in pre-order
    for (size_t ni = 0; ni < list.nodes.size();) {
        const NodeSpan& n = list.nodes[ni];
        // Flattening under a translucent ancestor would blend overlaps differently.
        if (!policy.enabled || n.parentAlpha < 1 || n.end - n.begin < policy.minItems ||
            n.unchanged < policy.afterFrames) {
            ++ni;
            continue;
        }
        State& s = states_[n.element];
        s.seen = frame;
        if (s.wait < 0) s.wait = policy.afterFrames;
        if (n.unchanged < s.since) s.since = 0;  // it changed since its layer broke
        if (n.unchanged - s.since < s.wait) {
            ++ni;
            continue;
        }
        // Items can change without the subtree's revision moving (a mask elsewhere moved):
        // such a layer is dropped, not rebuilt every frame.
        if (s.image && !sameSigs(list.items, n.begin, n.end, s.sigs)) {
            s.since = n.unchanged;
            s.wait = std::min(std::max(s.wait, 1) * 2, 512);
            s.image.reset();
            s.sigs.clear();
            ++ni;
            continue;
        }
        if (!s.image) flatten(s, list, n);
        DrawItem li;
        li.element = n.element;
        li.slot = Slot::Layer;
        li.image = s.image;
        li.imageMatrix = {1, 0, 0, 1, double(s.rect.x), double(s.rect.y)};
        li.blit = true;
        li.bounds = s.rect;
        chosen.push_back({n.begin, n.end, std::move(li)});
        ++inUse_;
        ni = static_cast<size_t>(n.nodeEnd);
    }
    // Layers that came or went since the last frame; those that went are let go.
    std::vector<Shown> shown;
    for (auto& c : chosen) shown.push_back({c.item.element, c.item.image.get(), c.item.bounds});
    for (auto& l : shown)
        if (std::find(shown_.begin(), shown_.end(), l) == shown_.end()) changed.push_back(l.rect);
    for (auto& l : shown_)
        if (std::find(shown.begin(), shown.end(), l) == shown.end()) {
            changed.push_back(l.rect);
            auto it = states_.find(l.element);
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
    if (frame % 64 == 0)
        for (auto it = states_.begin(); it != states_.end();)
            it = it->second.seen + 64 < frame ? states_.erase(it) : std::next(it);
    return out;
}

}  // namespace render
