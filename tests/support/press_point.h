#pragma once
// Where a finger presses an element: the point nearest its bounds' centre that the stage's hit
// test gives to the element or something inside it (bounds may take in drawings that let the
// pointer through). `found` tells whether any point of the bounds reaches it.
#include <cmath>

#include "scene/element.h"
#include "scene/stage.h"

namespace support {

inline scene::Point pressPoint(const scene::Stage& stage, const scene::Element& e, bool* found = nullptr) {
    const scene::Rect b = e.bounds();
    scene::Point best{b.x + b.w / 2, b.y + b.h / 2};
    double bestD = 1e18;
    for (int i = 1; i < 24; ++i)
        for (int j = 1; j < 24; ++j) {
            const scene::Point p{b.x + b.w * i / 24, b.y + b.h * j / 24};
            const scene::Element* t = stage.hitTarget(p);
            if (!t || !e.contains(t)) continue;
            const double d = std::hypot(p.x - (b.x + b.w / 2), p.y - (b.y + b.h / 2));
            if (d < bestD) bestD = d, best = p;
        }
    if (found) *found = bestD < 1e18;
    return best;
}

}  // namespace support
