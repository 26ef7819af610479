/*
 * Fits the stage into a pixel target: fit picks one scale and the centring offsets, and the other
 * methods derive their rectangles from these.
 */
#include "render/stage_view.h"

#include <algorithm>
#include <cmath>

namespace render {

StageView StageView::fit(int width, int height) {
    StageView v;
    v.width = std::max(width, 0);
    v.height = std::max(height, 0);
    // The tighter axis decides: 1080 x 2400 gives min(2.25, 2.81) = 2.25, which leaves an offsetY
    // of about 240.
    v.scale = std::min(v.width / kStageWidth, v.height / kStageHeight);
    if (v.scale <= 0) v.scale = 1;  // empty target: any finite scale keeps the maths sane
    v.offsetX = (v.width - kStageWidth * v.scale) / 2;
    v.offsetY = (v.height - kStageHeight * v.scale) / 2;
    return v;
}

PixelRect StageView::artFrame() const {
    const int l = static_cast<int>(std::lround(offsetX + kArtLeft * scale));
    const int r = static_cast<int>(std::lround(offsetX + kArtRight * scale));
    return PixelRect{l, 0, r - l, height}.intersected(target());
}

scene::Rect StageView::visibleStage() const {
    return {-offsetX / scale, -offsetY / scale, width / scale, height / scale};
}

}  // namespace render
