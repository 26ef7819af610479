#pragma once
// Where a finger presses an element: the middle of the part of it that takes the press.
// An element's bounds may take in drawings that let the pointer through (a tray behind a row
// of buttons) or a small child far from its face (a notice light), so the bounds' middle may
// miss it or sit on the edge: of the points of its bounds whose hit target is the element or
// inside it, the one nearest their centroid.
#include <functional>

#include "scene/element.h"
#include "scene/stage.h"

namespace scene {

// `usable` narrows the points to those a user can reach (inside the window); none: all.
// `found` tells whether any point reaches the element (else the bounds' middle is given).
Point pressPoint(const Stage& stage, const Element& e, const std::function<bool(Point)>& usable = {},
                 bool* found = nullptr);

}  // namespace scene
