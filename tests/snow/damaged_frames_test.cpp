// The shipped night drawn from its damage over the backdrop (what holds still under what
// moves, and where they clash), with sparse sheets and loops' frames, against the same frames
// drawn whole item by item: pixel for pixel, with the three nature sounds playing, in snow
// and in the star sky.
#include <cstdint>
#include <cstring>

#include "app_fixture.h"
#include "render/compositor.h"

namespace {

using DamagedFrames = snowtest::App;

bool samePixels(const render::Image& a, const render::Image& b) {
    if (a.width != b.width || a.height != b.height) return false;
    auto row = [](const render::Image& i, int y) {
        return reinterpret_cast<const std::uint8_t*>(i.pixels) + static_cast<long>(y) * i.stride;
    };
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(row(a, y), row(b, y), static_cast<size_t>(a.width) * 4) != 0) return false;
    return true;
}

TEST_F(DamagedFrames, TheNightDrawnFromItsDamageIsTheNightDrawnWhole) {
    start(1080, 1920);
    render::Compositor& partial = host->compositor();
    render::CompositorOptions whole = partial.options();
    whole.damage = false;
    whole.backdrop = false;
    render::Compositor full{whole};
    full.setTarget(1080, 1920);
    for (const char* path : {"ground_mc/fire_mc", "ground_mc/footPrint_mc", "ground_mc/river_mc/river_btn"}) {
        scene::Element* e = root().find(path);
        ASSERT_NE(e, nullptr) << path;
        tap(centre(*e), 2);
    }
    const scene::Element& top = host->stage().root();
    long deepest = 0;
    for (int f = 0; f < 1200; ++f) {
        // A flake coming to rest over the help button, which is drawn over the snow.
        if (f == 200) flakeOver(centre(*root().child("help_btn")), 0.05);
        if (f == 700) tap(centre(*root().child("snow_star_con_btn")), 0);  // the star sky
        host->tick();
        partial.render(top);
        full.render(top);
        deepest = std::max(deepest, partial.stats().backdropDepth);
        ASSERT_TRUE(samePixels(partial.image(), full.image())) << "frame " << f;
    }
    EXPECT_GE(deepest, 4);  // the sky, the ground and more
    EXPECT_LT(partial.stats().damagedPixels, 1080 * 1920 / 3);  // drawn from its damage
}

}  // namespace
