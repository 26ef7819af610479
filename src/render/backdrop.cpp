#include "render/backdrop.h"

#include <algorithm>

#include "render/paint.h"
#include "render/raster.h"

namespace render {
namespace {

constexpr size_t kCompared = 64;  // bottom items looked at

// An opaque copy over the whole target costs what the backdrop's own copy would: with only
// that below, the backdrop spares nothing.
bool coversTarget(const DrawItem& it, const PixelRect& target) {
    return it.blit && it.image && it.image->opaque && it.alpha >= 1 && !it.clipped && it.bounds.contains(target);
}

}  // namespace

void Backdrop::clear() {
    last_.clear();
    still_.clear();
    image_.reset();
    depth_ = 0;
    wait_ = -1;
}

long Backdrop::bytes() const {
    return image_ ? static_cast<long>(cairo_image_surface_get_stride(image_->surface)) * image_->height : 0;
}

void Backdrop::build(const std::vector<DrawItem>& items, const PixelRect& target, std::uint32_t night) {
    auto img = std::make_shared<Raster>(target.w, target.h);
    img->id = "backdrop";
    const std::vector<DrawItem> bottom(items.begin(), items.begin() + depth_);
    paintRects(*img, bottom, {target}, night);
    img->opaque = true;  // the night colour is under everything
    image_ = std::move(img);
    target_ = target;
    night_ = night;
    ++built_;
}

void Backdrop::apply(std::vector<DrawItem>& items, const PixelRect& target, std::uint32_t night, const Policy& policy) {
    if (!policy.enabled || target.empty() || target.x != 0 || target.y != 0 || (night >> 24) != 0xff) {
        clear();
        return;
    }
    if (wait_ < 0) wait_ = std::max(1, policy.afterFrames);
    // How many bottom items look as they did in the last frame.
    size_t same = 0;
    while (same < last_.size() && same < items.size() && items[same].sameLook(last_[same])) ++same;
    const int held = static_cast<int>(same);
    last_.assign(items.begin(), items.begin() + static_cast<long>(std::min(items.size(), kCompared)));
    if (image_ && (held < depth_ || !(target == target_) || night != night_)) {
        image_.reset();  // something in it changed: wait longer before the next
        depth_ = 0;
        wait_ = std::min(wait_ * 2, 512);
        still_.clear();
    }
    still_.push_back(held);
    // A new backdrop takes what held still over `wait_` frames; a kept one grows only with
    // what held still four times as long (a deeper one breaks more easily).
    const size_t window = static_cast<size_t>(image_ ? 4 * wait_ : wait_);
    if (still_.size() > static_cast<size_t>(4 * wait_)) still_.erase(still_.begin());
    if (still_.size() < window) {
        if (!image_) return;
    } else {
        const int steady = *std::min_element(still_.end() - static_cast<long>(window), still_.end());
        if (image_ && steady > depth_) image_.reset();  // more of the bottom holds still now
        if (!image_) {
            depth_ = 0;
            const int spared = steady - (!items.empty() && coversTarget(items.front(), target) ? 1 : 0);
            if (spared < policy.minItems) return;
            depth_ = steady;
            build(items, target, night);
        }
    }
    DrawItem b;
    b.element = items.front().element;
    b.slot = Slot::Layer;
    b.image = image_;
    b.imageMatrix = {1, 0, 0, 1, double(target.x), double(target.y)};
    b.blit = true;
    b.bounds = target;
    items.erase(items.begin() + 1, items.begin() + depth_);
    items.front() = std::move(b);
}

}  // namespace render
