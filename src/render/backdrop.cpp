#include "render/backdrop.h"

#include <algorithm>

#include "render/paint.h"
#include "render/raster.h"

namespace render {
namespace {

// An opaque copy over the whole target costs what the backdrop's own copy would: with only
// that below, the backdrop spares nothing.
bool coversTarget(const DrawItem& it, const PixelRect& target) {
    return it.blit && it.image && it.image->opaque && it.alpha >= 1 && !it.clipped && it.bounds.contains(target);
}

// Whether `it` leaves any pixel of `r` (target pixels) other than clear: a still item whose
// box meets a moving one below it may only be clear there. Drawn rasters are looked at up to
// this many pixels; anything else counts as inked.
constexpr long kInkLooked = 256 * 256;
bool inkIn(const DrawItem& it, const PixelRect& area) {
    const PixelRect r = area.intersected(it.bounds);
    if (r.empty()) return false;
    if (!it.blit || !it.image || r.area() > kInkLooked) return true;
    const Image im = rasterImage(*it.image);
    const int tx = static_cast<int>(it.imageMatrix.tx), ty = static_cast<int>(it.imageMatrix.ty);
    if (r.x < tx || r.y < ty || r.right() > tx + im.width || r.bottom() > ty + im.height) return true;
    for (int y = r.y; y < r.bottom(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(im.pixels) +
                                                                 static_cast<long>(y - ty) * im.stride);
        for (int x = r.x; x < r.right(); ++x)
            if (row[x - tx] >> 24) return true;
    }
    return false;
}

constexpr int kLongestWait = 512;  // frames
constexpr long kGrowEvery = 16;    // frames between looks for more still items while one is kept
constexpr int kClashesKept = 60;   // frames with clashes a backdrop may have
// A member that clashed that long keeps out of the next ones for a while (frames), twice as
// long each time.
constexpr long kFirstShy = 30 * 30, kLongestShy = 30 * 60 * 30;

}  // namespace

void Backdrop::clear() {
    tracks_.clear();
    drop();
    spare_.reset();
    wait_ = -1;
}

void Backdrop::shy(const std::vector<int>& at) {
    // The members the clashes meet now.
    for (size_t c = 0; c < clashes_.size(); ++c)
        for (size_t k = clashAbove_[c]; k < members_.size(); ++k)
            if (inkIn(members_[k], clashes_[c])) {
                Track& t = tracks_[size_t(at[k])];
                t.shyFor = t.shyFor ? std::min(t.shyFor * 2, kLongestShy) : kFirstShy;
                t.shyUntil = frame_ + t.shyFor;
            }
}

void Backdrop::drop() {
    members_.clear();
    above_.clear();
    clashes_.clear();
    clashAbove_.clear();
    if (image_) spare_ = std::move(image_);  // painted over by the next one
}

long Backdrop::bytes() const {
    const Raster* r = image_ ? image_.get() : spare_.get();
    return r ? static_cast<long>(cairo_image_surface_get_stride(r->surface)) * r->height : 0;
}

void Backdrop::track(const std::vector<DrawItem>& items) {
    // Most frames keep every item in its place: each is paired with the last frame's by
    // index, else by what it is.
    bool aligned = items.size() == tracks_.size();
    for (size_t i = 0; aligned && i < items.size(); ++i)
        aligned = tracks_[i].element == items[i].element && tracks_[i].slot == items[i].slot;
    if (!aligned) {
        std::unordered_map<Key, size_t, KeyHash> was;
        was.reserve(tracks_.size() * 2);
        for (size_t i = 0; i < tracks_.size(); ++i) was.emplace(Key{tracks_[i].element, tracks_[i].slot}, i);
        std::vector<Track> now(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            if (const auto f = was.find(Key{items[i].element, items[i].slot}); f != was.end()) now[i] = tracks_[f->second];
            now[i].element = items[i].element;
            now[i].slot = items[i].slot;
        }
        tracks_ = std::move(now);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        Track& t = tracks_[i];
        const bool same = t.seen == frame_ - 1 && t.image == it.image.get() && t.imageMatrix == it.imageMatrix &&
                          t.alpha == it.alpha && t.clipped == it.clipped && (!it.clipped || t.clip == it.clip);
        if (!same) {
            t.image = it.image.get();
            t.imageMatrix = it.imageMatrix;
            t.alpha = it.alpha;
            t.clipped = it.clipped;
            t.clip = it.clip;
            t.since = frame_;
        }
        t.seen = frame_;
    }
}

std::vector<int> Backdrop::choose(const std::vector<DrawItem>& items, long still) const {
    std::vector<int> chosen;
    std::vector<PixelRect> movers;  // bounds of what does not join, below the item looked at
    PixelRect moversBox;
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        const Track& t = tracks_[i];
        bool joins = it.image && frame_ - t.since >= still && t.shyUntil <= frame_;
        if (joins && moversBox.intersects(it.bounds))
            joins = std::none_of(movers.begin(), movers.end(), [&](const PixelRect& m) { return inkIn(it, m); });
        if (joins) {
            chosen.push_back(static_cast<int>(i));
        } else if (!it.bounds.empty()) {
            movers.push_back(it.bounds);
            moversBox = moversBox.empty() ? it.bounds : moversBox.united(it.bounds);
        }
    }
    return chosen;
}

bool Backdrop::holds(const std::vector<DrawItem>& items, std::vector<int>& at) {
    at.clear();
    clashes_.clear();
    clashAbove_.clear();
    size_t j = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& it = items[i];
        if (j < members_.size() && it.element == members_[j].element && it.slot == members_[j].slot) {
            if (!it.sameLook(members_[j])) return false;
            at.push_back(static_cast<int>(i));
            ++j;
            continue;
        }
        // Not in the image: where it meets a member above it, the image is wrong.
        if (j == members_.size() || it.bounds.empty() || !it.bounds.intersects(above_[j])) continue;
        for (size_t k = j; k < members_.size(); ++k) {
            if (members_[k].element == it.element) return false;  // it changed
            if (inkIn(members_[k], it.bounds)) {
                clashes_.push_back(it.bounds);
                clashAbove_.push_back(j);
                break;
            }
        }
    }
    return j == members_.size();
}

void Backdrop::build(const std::vector<DrawItem>& items, const std::vector<int>& chosen, const PixelRect& target,
                     std::uint32_t night) {
    members_.clear();
    for (int i : chosen) members_.push_back(items[size_t(i)]);
    above_.assign(members_.size(), PixelRect{});
    for (size_t k = members_.size(); k-- > 0;)
        above_[k] = k + 1 < members_.size() && !above_[k + 1].empty()
                        ? (members_[k].bounds.empty() ? above_[k + 1] : members_[k].bounds.united(above_[k + 1]))
                        : members_[k].bounds;
    std::shared_ptr<Raster> img = std::move(spare_);
    if (!img || img.use_count() > 1 || img->width != target.w || img->height != target.h)
        img = std::make_shared<Raster>(target.w, target.h);
    img->id = "backdrop";
    paintRects(*img, members_, {target}, night);
    img->opaque = true;  // the night colour is under everything
    image_ = std::move(img);
    target_ = target;
    night_ = night;
    builtAt_ = frame_;
    clashed_ = 0;
    ++built_;
}

void Backdrop::apply(std::vector<DrawItem>& items, const PixelRect& target, std::uint32_t night, const Policy& policy,
                     std::vector<DrawItem>& whole) {
    if (!policy.enabled || target.empty() || target.x != 0 || target.y != 0 || (night >> 24) != 0xff) {
        clear();
        return;
    }
    if (wait_ < 0) wait_ = std::max(1, policy.afterFrames);
    ++frame_;
    track(items);
    std::vector<int> at;
    if (image_ && (!(target == target_) || night != night_ || !holds(items, at))) {
        drop();  // something in it changed: wait longer before the next
        wait_ = std::min(wait_ * 2, kLongestWait);
    }
    // Clashes over many frames (a moving item stays below a member): made again without
    // the members then met.
    if (image_ && !clashes_.empty() && ++clashed_ > kClashesKept) {
        shy(at);
        drop();
    }
    // A new backdrop takes what held still over `wait_` frames; a kept one is made again
    // only for more items, each still four times as long (a deeper one breaks more easily).
    const bool grow = image_ && frame_ - builtAt_ >= 4L * wait_ && frame_ % kGrowEvery == 0;
    if (!image_ || grow) {
        std::vector<int> chosen = choose(items, grow ? 4L * wait_ : wait_);
        const size_t cover = !chosen.empty() && chosen.front() == 0 && coversTarget(items.front(), target) ? 1 : 0;
        const bool worth = grow ? chosen.size() > members_.size()
                                : chosen.size() - cover >= static_cast<size_t>(std::max(1, policy.minItems));
        if (worth) {
            build(items, chosen, target, night);
            at = std::move(chosen);
            clashes_.clear();
            clashAbove_.clear();
        }
    }
    if (!image_) return;
    if (!clashes_.empty()) whole = items;
    std::vector<DrawItem> out;
    out.reserve(items.size() - at.size() + 1);
    DrawItem& b = out.emplace_back();
    b.element = members_.front().element;
    b.slot = Slot::Layer;
    b.image = image_;
    b.imageMatrix = {1, 0, 0, 1, double(target.x), double(target.y)};
    b.blit = true;
    b.bounds = target;
    size_t j = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (j < at.size() && at[j] == static_cast<int>(i)) {
            ++j;
            continue;
        }
        out.push_back(std::move(items[i]));
    }
    items = std::move(out);
}

}  // namespace render
