#pragma once
// Where a finger presses an element in a test: the app's own rule (scene/press_point.h).
#include "scene/press_point.h"

namespace support {

inline scene::Point pressPoint(const scene::Stage& stage, const scene::Element& e, bool* found = nullptr) {
    return scene::pressPoint(stage, e, {}, found);
}

}  // namespace support
