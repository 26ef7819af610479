/*
 * Builds a scene tree with two groups, a backdrop of gradient shapes and a set of flakes, and
 * moves the flakes on request. The constructor makes the drawings as SVG text, attaches them to
 * elements and records a velocity and spin for each flake. Later calls to animate change positions
 * and rotations in place, wrapping flakes that leave the area, so the number of elements stays
 * constant.
 */
#include "bench_scene.h"

#include <cstdio>
#include <string>

namespace bench {
namespace {

// Gives a bluish "#rrggbb". Base 150 yields red 50 to 89, green 75 to 114 and blue 150 to 204. The
// base must stay at or below 201 so that blue fits two hex digits; the buffer holds exactly seven
// characters and the terminator.
std::string colour(std::mt19937& rng, int base) {
    char b[8];
    std::snprintf(b, sizeof b, "#%02x%02x%02x", base / 3 + static_cast<int>(rng() % 40), base / 2 + static_cast<int>(rng() % 40),
                  base + static_cast<int>(rng() % 55));
    return b;
}

// A hill-like blob of w x h with a vertical gradient.
scene::ArtPtr blob(std::mt19937& rng, int i) {
    const double w = 60 + rng() % 200, h = 30 + rng() % 120;
    auto a = std::make_shared<scene::Art>();
    a->id = "blob" + std::to_string(i);
    a->bounds = {0, 0, w, h};
    char svg[900];
    std::snprintf(svg, sizeof svg,
                  "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 %g %g'><defs><linearGradient id='g' x1='0' y1='0' "
                  "x2='0' y2='1'><stop offset='0' stop-color='%s'/><stop offset='1' stop-color='%s' stop-opacity='0.5'/>"
                  "</linearGradient></defs><path d='M0 %g C%g %g %g %g %g %g L%g %g L0 %g Z' fill='url(#g)'/></svg>",
                  w, h, colour(rng, 150).c_str(), colour(rng, 60).c_str(), h * 0.6, w * 0.3, -h * 0.2, w * 0.7, h * 0.3, w,
                  h * 0.5, w, h, h);
    a->svg = svg;
    return a;
}

// A six-pointed flake of radius r with a radial gradient.
scene::ArtPtr flake(int i, double r) {
    auto a = std::make_shared<scene::Art>();
    a->id = "flake" + std::to_string(i);
    // Centred on zero, matching the viewBox below, so the element's origin is the middle of the
    // flake.
    a->bounds = {-r, -r, 2 * r, 2 * r};
    std::string d = "M";
    // Twelve corners 30 degrees apart, alternating between the full radius and 0.4 of it: k = 0 is
    // (r, 0), k = 1 is about (0.35r, 0.2r).
    for (int k = 0; k < 12; ++k) {
        const double ang = k * M_PI / 6, rr = k % 2 ? r * 0.4 : r;
        d += std::to_string(rr * std::cos(ang)) + " " + std::to_string(rr * std::sin(ang)) + (k < 11 ? " L" : " Z");
    }
    a->svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='" + std::to_string(-r) + " " + std::to_string(-r) + " " +
             std::to_string(2 * r) + " " + std::to_string(2 * r) +
             "'><defs><radialGradient id='f'><stop offset='0' stop-color='#ffffff'/><stop offset='1' "
             "stop-color='#9fb4ff' stop-opacity='0.4'/></radialGradient></defs><path d='" + d +
             "' fill='url(#f)'/></svg>";
    return a;
}

}  // namespace

BusyScene::BusyScene(int backdropPaths, int count, unsigned seed) {
    std::mt19937 rng(seed);
    auto sky = root->addChild(scene::Element::create());
    sky->setName("backdrop");
    for (int i = 0; i < backdropPaths; ++i) {
        auto e = scene::Element::create();
        e->setArt(blob(rng, i));
        // The generator returns unsigned numbers; without the cast, 10 - 60 would wrap to a huge
        // value instead of -50.
        e->setPosition(static_cast<double>(rng() % 520) - 60, static_cast<double>(rng() % 900) - 40);
        sky->addChild(e);
    }
    auto flakes = root->addChild(scene::Element::create());
    flakes->setName("flakes");
    std::vector<scene::ArtPtr> kinds;
    // Radii 6, 9 and so on up to 27. Sprites share these eight drawings in turn, while each
    // backdrop shape has its own.
    for (int k = 0; k < 8; ++k) kinds.push_back(flake(k, 6 + 3 * k));
    for (int i = 0; i < count; ++i) {
        auto e = scene::Element::create();
        e->setArt(kinds[static_cast<size_t>(i) % kinds.size()]);
        e->setPosition(rng() % 480, rng() % 853);
        flakes->addChild(e);
        // The pointer is not owning; the tree under root keeps the element alive. Ranges per tick:
        // vx -1 to 0.98, vy 0.5 to 2.975, spin -2.5 to 2.45.
        sprites.push_back({e.get(), (rng() % 100) / 50.0 - 1, 0.5 + (rng() % 100) / 40.0, (rng() % 100) / 20.0 - 2.5});
    }
}

void BusyScene::animate(int moving) {
    for (int i = 0; i < moving && i < static_cast<int>(sprites.size()); ++i) {
        auto& s = sprites[static_cast<size_t>(i)];
        double x = s.e->x() + s.vx, y = s.e->y() + s.vy;
        // Wrapping subtracts a span instead of setting an edge, which keeps the overshoot: y 871
        // becomes -29. Sideways, -20.5 becomes 499.5, still under the next limit, so the two x
        // tests do not undo each other.
        if (y > 870) y -= 900;
        if (x < -20) x += 520;
        if (x > 500) x -= 520;
        s.e->setPosition(x, y);
        s.e->setRotation(s.e->rotation() + s.spin);
    }
}

}  // namespace bench
