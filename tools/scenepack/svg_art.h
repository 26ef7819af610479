#pragma once
// What the packer learns from a drawing: its bounds in user units and a coarse hit mask.
#include <string>

#include "scene/art.h"

namespace scenepack {

struct SvgInfo {
    scene::Rect bounds;
    scene::HitMask mask;  // empty when the drawing fills its bounds
};

// Parses and rasterises the SVG document (from memory, no base location). Throws
// std::runtime_error for a document that is not valid SVG, has no viewBox, draws
// nothing or refers to anything outside itself.
SvgInfo analyseSvg(const std::string& svg);

}  // namespace scenepack
