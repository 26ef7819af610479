/*
 * Samples a grid over the element's bounds, hit-tests the usable points on the stage and picks one
 * that reaches the element.
 */
#include "scene/press_point.h"

#include <vector>

namespace scene {

Point pressPoint(const Stage& stage, const Element& e, const std::function<bool(Point)>& usable, bool* found) {
    constexpr int kSteps = 32;
    const Rect b = e.bounds();
    std::vector<Point> reach;
    for (int i = 1; i < kSteps; ++i)
        for (int j = 1; j < kSteps; ++j) {
            // Only interior points are tried: a box 64 wide at x 0 gives x = 2, 4 .. 62, not its
            // edges.
            const Point p{b.x + b.w * i / kSteps, b.y + b.h * j / kSteps};
            if (usable && !usable(p)) continue;
            const Element* t = stage.hitTarget(p);
            if (t && e.contains(t)) reach.push_back(p);
        }
    if (found) *found = !reach.empty();
    if (reach.empty()) return {b.x + b.w / 2, b.y + b.h / 2};
    Point c{0, 0};
    for (const Point& p : reach) c.x += p.x / reach.size(), c.y += p.y / reach.size();
    // The centroid itself may fall in a gap between reached points, so a sampled point is
    // returned.
    Point best = reach.front();
    double bestD = 1e300;
    for (const Point& p : reach) {
        const double d = (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y);
        if (d < bestD) bestD = d, best = p;
    }
    return best;
}

}  // namespace scene
