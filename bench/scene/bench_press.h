#pragma once
// The benches' finger: presses and releases an element where a user would.
#include "platform/headless/host.h"
#include "scene/press_point.h"

namespace bench {

inline bool pressOn(platform::headless::Host& host, const scene::Element& e) {
    bool found = false;
    const scene::Point p = scene::pressPoint(host.stage(), e, {}, &found);
    if (!found) return false;
    host.press(p.x, p.y);
    host.release(p.x, p.y);
    return true;
}

}  // namespace bench
