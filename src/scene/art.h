#pragma once
// A drawing of the scene asset: vector source (SVG) plus what the runtime needs
// without rasterising: its bounds in local units and a coarse shape mask for hit tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/geometry.h"

namespace scene {

struct HitMask {
    // Covers `area` (local units) with cols x rows cells; a set cell is inside the shape.
    Rect area;
    int cols = 0, rows = 0;
    std::vector<std::uint8_t> cells;  // row-major, 0 or 1

    bool contains(Point p) const;
};

struct Art {
    std::string id;       // unique within the asset
    std::string svg;      // SVG document; its user units are the element's local units
    Rect bounds;          // drawn area in local units
    HitMask mask;         // empty mask: the bounds are the shape

    bool hit(Point local) const;
};

using ArtPtr = std::shared_ptr<const Art>;

}  // namespace scene
