// A small synthetic night scene against stored goldens: its draw list as text and its
// pixels at two target shapes.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "support/golden.h"

namespace {

scene::ArtPtr skyArt() {
    auto a = std::make_shared<scene::Art>();
    a->id = "sky";
    a->bounds = {0, 0, 480, 600};
    // x1 equals x2, so the gradient runs straight down the rectangle.
    a->svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 480 600'><defs><linearGradient id='s' x1='0' y1='0' "
             "x2='0' y2='1'><stop offset='0' stop-color='#101a4a'/><stop offset='1' stop-color='#3a4a8a'/>"
             "</linearGradient></defs><rect width='480' height='600' fill='url(#s)'/></svg>";
    return a;
}

scene::ArtPtr hillArt() {
    auto a = std::make_shared<scene::Art>();
    a->id = "hill";
    a->bounds = {0, 0, 480, 260};
    // The second path is painted over the first, and both close along y 260, the bottom of the
    // bounds.
    a->svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 480 260'><path d='M0 80 C120 0 300 40 480 60 "
             "L480 260 L0 260 Z' fill='#e8eefa'/><path d='M0 140 C160 90 320 130 480 110 L480 260 L0 260 Z' "
             "fill='#c4d0ea'/></svg>";
    return a;
}

// Later children are drawn over earlier ones, so the order of the addChild calls is part of what
// the goldens record.
scene::ElementPtr nightScene() {
    auto root = scene::Element::create();
    root->setName("root");
    root->addChild(rt::sprite("sky", skyArt()));
    root->addChild(rt::sprite("moon", rt::discArt("moon", 40, "#fffbe0", "#f0d890"), 360, 140));
    auto ground = root->addChild(rt::sprite("ground", hillArt(), 0, 600));
    // Positions are relative to the parent: ground sits at y 600, so -380 puts the star at y 220,
    // over the sky. The turn below is about the star's own origin, the top left corner of its box.
    auto star = ground->addChild(rt::sprite("star", rt::boxArt("star", 20, 20, "#ffe070"), 100, -380));
    star->setRotation(45);
    star->setAlpha(0.7);
    // A read-out clipped by a rectangular mask.
    auto panel = root->addChild(scene::Element::create());
    panel->setName("timer");
    panel->setPosition(40, 260);
    auto t = rt::label("readout", "Sleep 0:45 \xef\xba\x8d\xef\xba\xb3 \xe6\x9c\x88 hidden", 28, 400);
    panel->addChild(t);
    // The mask is in the panel's coordinates, like the text, and spans x 0 to 250 and y -10 to 50.
    // The text box is 400 wide and 39.2 high, so its full height fits and whatever runs past x 250
    // is cut.
    auto m = panel->addChild(rt::sprite("window", rt::boxArt("window", 250, 60, "#000000"), 0, -10));
    t->setMask(m);
    return root;
}

TEST(Golden, NightSceneMatchesStoredDrawListAndPixels) {
    auto root = nightScene();
    struct Case {
        int w, h;
        const char* name;
    } cases[] = {{240, 427, "night_240x427"}, {300, 400, "night_300x400"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new compositor for each size keeps rasters and layers of one case out of the next. The
        // dump and the image are read after render, and both checks are EXPECTs, so a text
        // mismatch still lets the pixels be compared.
        render::Compositor comp;
        comp.setTarget(c.w, c.h);
        comp.render(*root);
        auto text = render::golden::compareText(comp.dump(*root), rt::goldenPath(std::string(c.name) + ".txt"));
        EXPECT_TRUE(text.ok) << text.message;
        auto png = render::golden::comparePng(comp.image(), rt::goldenPath(std::string(c.name) + ".png"));
        EXPECT_TRUE(png.ok) << png.message;
    }
}

}  // namespace
