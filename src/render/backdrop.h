#pragma once
// What holds still under what moves: the night colour and the items that have not changed
// for a while, painted once into an opaque image the size of the target. A damaged rectangle
// then starts with one copy of it instead of a fill and a composite per item.
// The items it stands for need not be the bottom run: a still item above a moving one joins
// while their pixels do not meet, since then at every pixel the still items come first
// anyway. Where something moving comes to meet a still item above it later (a shooting star
// behind the hills), the image is wrong there only: those places are given out as clashes,
// to be painted from all the items as they stand.
// It is painted by the same painter as the frame, so what it shows is pixel for pixel what
// those items would paint.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/draw_list.h"

namespace render {

class Backdrop {
public:
    struct Policy {
        bool enabled = true;
        int afterFrames = 10;  // frames an item must hold still
        int minItems = 2;      // fewer items are not worth a target-sized image
    };

    // Replaces the items the backdrop stands for by the backdrop, once it is ready. When
    // there are clashes, `whole` is given the items as they were.
    void apply(std::vector<DrawItem>& items, const PixelRect& target, std::uint32_t night, const Policy& policy,
               std::vector<DrawItem>& whole);
    // Target pixels the last frame's backdrop does not stand for: paint them from `whole`.
    const std::vector<PixelRect>& clashes() const { return clashes_; }
    void clear();
    int depth() const { return static_cast<int>(members_.size()); }  // items it stands for (0: none)
    long built() const { return built_; }
    long bytes() const;  // pixels of the image held (or kept for the next)

private:
    struct Key {
        const scene::Element* element;
        Slot slot;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return std::hash<const void*>()(k.element) * 31 + size_t(k.slot); }
    };
    // How an item looked when last seen, and since which frame it has looked so.
    struct Track {
        const scene::Element* element = nullptr;
        Slot slot = Slot::Art;
        const Raster* image = nullptr;
        scene::Matrix imageMatrix;
        double alpha = 1;
        bool clipped = false;
        PixelRect clip;
        long since = 0, seen = -2;
        long shyUntil = 0, shyFor = 0;  // kept out of the image until then, after clashes
    };
    void track(const std::vector<DrawItem>& items);  // before the others: they read tracks_ by index
    // The items that may join: still for `still` frames and not met by an item below them
    // that does not join. Their indices in `items`, bottom first.
    std::vector<int> choose(const std::vector<DrawItem>& items, long still) const;
    // Whether this frame's items still fit the image (the members' indices go to `at`, the
    // places where a moving item meets a member above it to clashes_).
    bool holds(const std::vector<DrawItem>& items, std::vector<int>& at);
    void build(const std::vector<DrawItem>& items, const std::vector<int>& chosen, const PixelRect& target,
               std::uint32_t night);
    void shy(const std::vector<int>& at);  // keeps the members the clashes meet out for a while
    void drop();

    std::vector<Track> tracks_;  // one for each item of the last frame, in its order
    std::vector<DrawItem> members_;  // the items the image stands for, bottom first
    std::vector<PixelRect> above_;   // bounds of members_[j..] together
    std::vector<PixelRect> clashes_;
    std::vector<size_t> clashAbove_;  // for each clash, the first member above what met it
    std::shared_ptr<Raster> image_;
    std::shared_ptr<Raster> spare_;  // the last image, for the next to be painted into
    long frame_ = 0, builtAt_ = 0;
    int wait_ = -1;
    int clashed_ = 0;  // frames with clashes since it was made
    PixelRect target_;
    std::uint32_t night_ = 0;
    long built_ = 0;
};

}  // namespace render
