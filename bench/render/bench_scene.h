#pragma once
// A busy night scene: a static backdrop of gradient paths and animated gradient sprites.
#include <random>
#include <vector>

#include "scene/element.h"

namespace bench {

struct BusyScene {
    BusyScene(int backdropPaths, int sprites, unsigned seed = 1);
    // One tick of animation: the first `moving` sprites drift and turn.
    void animate(int moving);

    scene::ElementPtr root = scene::Element::create();
    struct Sprite {
        scene::Element* e;
        double vx, vy, spin;
    };
    std::vector<Sprite> sprites;
};

}  // namespace bench
