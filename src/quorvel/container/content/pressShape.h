#pragma once
// Where a press reaches an element, on the stage: the cells of its drawings' hit masks (a
// drawing without a mask: its bounds).
#include <vector>

#include "scene/art.h"
#include "scene/element.h"

namespace quorvel::container::content {

// The stage boxes of e's press cells, e drawn with matrix m.
inline void pressCells(const scene::Element& e, const scene::Matrix& m, std::vector<scene::Rect>& out) {
    if (const scene::ArtPtr& art = e.art()) {
        const scene::HitMask& k = art->mask;
        if (k.cells.empty() || k.cols <= 0 || k.rows <= 0) out.push_back(m.mapRect(art->bounds));
        else {
            const double cw = k.area.w / k.cols, ch = k.area.h / k.rows;
            for (int r = 0; r < k.rows; ++r)
                for (int c = 0; c < k.cols; ++c)
                    if (k.cells[std::size_t(r * k.cols + c)])
                        out.push_back(m.mapRect({k.area.x + c * cw, k.area.y + r * ch, cw, ch}));
        }
    }
    for (const auto& c : e.children())
        if (!c->isMask() && c->visible()) pressCells(*c, m * c->localMatrix(), out);
}

// The box of those cells.
inline scene::Rect shapeBox(const scene::Element& e, const scene::Matrix& m) {
    std::vector<scene::Rect> cells;
    pressCells(e, m, cells);
    scene::Rect out;
    for (const scene::Rect& r : cells) out = out.united(r);
    return out;
}

}  // namespace quorvel::container::content
