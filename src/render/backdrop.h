#pragma once
// The bottom of the picture that holds still: the night colour and the items at the bottom
// of the stack that have not changed for a while, painted once into an opaque image the
// size of the target. A damaged rectangle then starts with one copy of it instead of a
// fill and a composite per item. It is painted by the same painter as the frame, so what
// it shows is pixel for pixel what those items would paint.
#include <cstdint>
#include <memory>
#include <vector>

#include "render/draw_list.h"

namespace render {

class Backdrop {
public:
    struct Policy {
        bool enabled = true;
        int afterFrames = 10;  // frames the bottom must hold still
        int minItems = 2;      // fewer items are not worth a target-sized image
    };

    // Replaces the still bottom of `items` by the backdrop, once it is ready.
    void apply(std::vector<DrawItem>& items, const PixelRect& target, std::uint32_t night, const Policy& policy);
    void clear();
    int depth() const { return depth_; }  // items it stands for in the last frame (0: none)
    long built() const { return built_; }
    long bytes() const;  // pixels of the image held

private:
    void build(const std::vector<DrawItem>& items, const PixelRect& target, std::uint32_t night);

    std::vector<DrawItem> last_;  // the last frame's bottom items, as they looked
    std::vector<int> still_;      // how many bottom items held still, over the recent frames
    std::shared_ptr<Raster> image_;
    int depth_ = 0, wait_ = -1;
    PixelRect target_;
    std::uint32_t night_ = 0;
    long built_ = 0;
};

}  // namespace render
