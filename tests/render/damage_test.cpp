// Damaged rectangles, idle frames and layers, checked against full redraws pixel for pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "fixtures.h"
#include "render/damage.h"
#include "support/golden.h"

namespace {

using render::PixelRect;

// A night backdrop, a static group of many items (a layer candidate) and free sprites.
struct Scene {
    scene::ElementPtr root = scene::Element::create();
    scene::Element* hills = nullptr;
    std::vector<scene::Element*> sprites;
    std::shared_ptr<scene::TextField> text;
    scene::Element* window = nullptr;

    Scene() {
        root->addChild(rt::sprite("sky", rt::boxArt("sky", 480, 500, "#1a2660")));
        hills = root->addChild(scene::Element::create());
        hills->setName("hills");
        for (int i = 0; i < 12; ++i)
            hills->addChild(rt::sprite("h" + std::to_string(i), rt::discArt("hill", 60, "#dde6f6", "#8090c0"),
                                       i * 40.0, 520 + (i % 3) * 30));
        for (int i = 0; i < 10; ++i) {
            auto s = root->addChild(rt::sprite("s" + std::to_string(i), rt::discArt("flake", 8, "#ffffff", "#a0b0ff"),
                                               30 + i * 40.0, 100 + i * 20.0));
            sprites.push_back(s);
        }
        text = rt::label("readout", "0:45", 30, 200);
        text->setPosition(60, 300);
        root->addChild(text);
        window = root->addChild(rt::sprite("window", rt::boxArt("win", 70, 40, "#000000"), 60, 300));
        text->setMask(window);
    }
};

// Compositors of a 480x854 target drawing from their damage, without layers: one with the
// backdrop, one without.
struct BackdropPair {
    static render::CompositorOptions options(bool backdrop) {
        render::CompositorOptions o = rt::options(false, true);
        o.backdrop = backdrop;
        return o;
    }
    render::Compositor with{options(true)}, without{options(false)};
    BackdropPair() {
        with.setTarget(480, 854);
        without.setTarget(480, 854);
    }
};

bool samePixels(const render::Image& a, const render::Image& b) {
    return a.width == b.width && a.height == b.height && render::golden::countDiffering(a, b, 0) == 0;
}

bool covered(const PixelRect& r, const render::DamageList& d) {
    // Every pixel of r lies in some damage rectangle.
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x) {
            bool in = false;
            for (auto& q : d) in = in || (x >= q.x && x < q.right() && y >= q.y && y < q.bottom());
            if (!in) return false;
        }
    return true;
}

// A box sprite on an empty stage at scale 1 (480 x 854: stage y 0 sits at pixel 0.335).
struct OneSprite : ::testing::Test {
    scene::ElementPtr root = scene::Element::create();
    scene::Element* box = root->addChild(rt::sprite("box", rt::boxArt("box", 20, 10, "#ffcc00"), 100, 100));
    render::Compositor c{rt::options(false, true)};
    void SetUp() override {
        c.setTarget(480, 854);
        c.render(*root);
    }
};

TEST_F(OneSprite, DamageIsExactlyTheOldAndNewPlaceOfAMovedSprite) {
    struct Case {
        const char* name;
        double x, y;
        render::DamageList want;
    } cases[] = {
        {"far away: two rectangles", 300, 400, {{100, 100, 20, 10}, {300, 400, 20, 10}}},
        {"a step sideways: their union", 305, 400, {{300, 400, 25, 10}}},
        {"back where it was before", 100, 100, {{100, 100, 25 + 180, 10}}},
    };
    // The last case moves from (305,400) to (100,100): again two rectangles.
    cases[2].want = {{305, 400, 20, 10}, {100, 100, 20, 10}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        box->setPosition(k.x, k.y);
        auto d = c.render(*root);
        std::sort(d.begin(), d.end(), [](auto& a, auto& b) { return a.y < b.y; });
        auto want = k.want;
        std::sort(want.begin(), want.end(), [](auto& a, auto& b) { return a.y < b.y; });
        EXPECT_EQ(d, want);
    }
}

TEST_F(OneSprite, UnchangedFrameReportsNothingAndDrawsNothing) {
    const long frames = c.stats().frames;
    EXPECT_TRUE(c.render(*root).empty());
    box->setX(box->x());  // same value: no change
    EXPECT_TRUE(c.render(*root).empty());
    EXPECT_EQ(c.stats().frames, frames);
    // A change that draws nothing different (off screen) damages nothing.
    auto off = root->addChild(rt::sprite("off", rt::boxArt("box", 20, 10, "#ffcc00"), -500, 0));
    c.render(*root);
    off->setX(-600);
    EXPECT_TRUE(c.render(*root).empty());
    // A new target size redraws everything.
    c.setTarget(240, 427);
    EXPECT_EQ(c.render(*root), (render::DamageList{{0, 0, 240, 427}}));
}

TEST_F(OneSprite, ChangesThatKeepBoundsStillDamage) {
    auto other = root->addChild(rt::sprite("other", rt::boxArt("other", 20, 10, "#00ccff"), 110, 100));
    c.render(*root);
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"alpha", [&] { box->setAlpha(0.5); }},
        {"art", [&] { box->setArt(rt::boxArt("box2", 20, 10, "#ff0000")); }},
        {"stacking", [&] { root->setChildIndex(other, 0); }},
        {"hidden", [&] { box->setVisible(false); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        k.change();
        const auto d = c.render(*root);
        ASSERT_FALSE(d.empty());
        EXPECT_TRUE(covered({100, 100, 20, 10}, d));
    }
}

// Random edits frame after frame: a compositor drawing damage only must show what one
// redrawing everything shows, with and without layers.
TEST(Damage, DamageOnlyFramesEqualFullFramesPixelForPixel) {
    for (bool layers : {false, true}) {
        SCOPED_TRACE(layers ? "layers" : "no layers");
        Scene s;
        render::Compositor partial{rt::options(layers, true)}, full{rt::options(layers, false)};
        partial.setTarget(240, 427);
        full.setTarget(240, 427);
        std::mt19937 rng(7);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        long damaged = 0;
        for (int f = 0; f < 40; ++f) {
            for (int k = 0; k < 3; ++k) {
                auto* sp = s.sprites[static_cast<size_t>(pick(10))];
                switch (pick(8)) {
                    case 0: sp->setPosition(sp->x() + pick(21) - 10, sp->y() + pick(21) - 10); break;
                    case 1: sp->setRotation(pick(360)); break;
                    case 2: sp->setScale(0.5 + pick(10) * 0.2); break;
                    case 3: sp->setAlpha(pick(5) * 0.25); break;
                    case 4: sp->setVisible(!sp->visible()); break;
                    case 5: s.root->setChildIndex(sp, pick(s.root->numChildren())); break;
                    case 6: s.text->setText(std::to_string(pick(60)) + ":0" + std::to_string(pick(10))); break;
                    case 7: s.window->setX(40 + pick(40)); break;
                }
            }
            if (f == 30) s.hills->childAt(3)->setY(500);  // breaks the layer once
            partial.render(*s.root);
            full.render(*s.root);
            damaged += partial.stats().damagedPixels;
            if (!samePixels(partial.image(), full.image())) {  // leave both for a look
                render::golden::writePng(partial.image(), "damage_partial.png");
                render::golden::writePng(full.image(), "damage_full.png");
            }
            ASSERT_TRUE(samePixels(partial.image(), full.image())) << "frame " << f;
        }
        EXPECT_LT(damaged, 40L * 240 * 427 / 2);  // damage did most frames only in part
        if (layers) {
            EXPECT_GE(partial.stats().layersBuilt, 2);
        }
    }
}

TEST(Damage, LayersDrawTheSamePixelsAsSeparateItems) {
    Scene s;
    render::Compositor flat{rt::options(true, false)}, plain{rt::options(false, false)};
    flat.setTarget(300, 400);
    plain.setTarget(300, 400);
    for (int f = 0; f < 5; ++f) {
        s.sprites[0]->setX(50 + f * 7);
        flat.render(*s.root);
        plain.render(*s.root);
    }
    EXPECT_EQ(flat.stats().layers, 1);  // the hills
    EXPECT_EQ(plain.stats().layers, 0);
    EXPECT_LT(flat.stats().composited, plain.stats().composited);
    // The same painter: only the group's blend of overlapping translucent art rounds a step apart.
    EXPECT_EQ(render::golden::countDiffering(flat.image(), plain.image(), 1), 0);
    // The same draw list either way: layers are not items.
    EXPECT_EQ(flat.dump(*s.root), plain.dump(*s.root));
}

TEST(Damage, LayerWhoseItemsChangeFromOutsideIsDroppedNotRebuiltEachFrame) {
    Scene s;
    auto window = s.root->addChild(rt::sprite("hillWindow", rt::boxArt("win", 200, 200, "#000000"), 0, 450));
    s.hills->childAt(0)->setMask(window);  // the mask lives outside the layer's subtree
    render::Compositor layered{rt::options(true, true)}, plain{rt::options(false, false)};
    layered.setTarget(240, 427);
    plain.setTarget(240, 427);
    for (int f = 0; f < 20; ++f) {
        if (f >= 4) window->setX(f * 5);
        layered.render(*s.root);
        plain.render(*s.root);
        // Flattened overlaps of translucent art round a little differently.
        EXPECT_EQ(render::golden::countDiffering(layered.image(), plain.image(), 2), 0) << "frame " << f;
    }
    EXPECT_LE(layered.stats().layersBuilt, 3);  // it waits longer after each break
}

// The still bottom of the picture is painted once and copied: the frames are those drawn
// without it, pixel for pixel, while it holds, when part of it moves and once it is kept
// again (deeper, when more of the bottom holds still).
TEST(Damage, TheStillBottomIsCopiedFromABackdropThatPaintsTheSamePixels) {
    Scene s;
    // Under the sprites: the sky, a turned moon (resampled) and the hills' layer.
    auto moon = rt::sprite("moon", rt::discArt("moon", 30, "#fff6d0", "#c0b080"), 300.4, 80.7);
    moon->setRotation(12.5);
    scene::Element* moonEl = s.root->addChildAt(std::move(moon), 1);
    render::CompositorOptions with = rt::options(true, true), without = with;
    without.backdrop = false;
    render::Compositor a{with}, b{without};
    a.setTarget(240, 427);
    b.setTarget(240, 427);
    long deepest = 0;
    for (int f = 0; f < 60; ++f) {
        s.sprites[static_cast<size_t>(f % 10)]->setX(30 + (f * 13) % 180);
        s.sprites[static_cast<size_t>((f + 5) % 10)]->setAlpha((f % 4) * 0.3);
        if (f == 20) moonEl->setX(moonEl->x() + 3.5);  // breaks it
        if (f == 24) s.hills->childAt(2)->setY(560);   // and again, below the sprites only
        a.render(*s.root);
        b.render(*s.root);
        ASSERT_EQ(render::golden::countDiffering(a.image(), b.image(), 0), 0) << "frame " << f;
        if (f == 15) {
            EXPECT_GE(a.stats().backdropDepth, 2);  // the sky and the moon at least
        }
        deepest = std::max(deepest, a.stats().backdropDepth);
    }
    EXPECT_GE(a.stats().backdropsBuilt, 2);
    EXPECT_GE(deepest, 3);  // the sky, the moon and the hills' layer
    EXPECT_LT(a.stats().composited, b.stats().composited);
    EXPECT_EQ(b.stats().backdropsBuilt, 0);
}

// A backdrop is made only where it spares work: an opaque sky over the whole target already
// costs one copy, so the sky and one still item above it are not worth a target-sized image
// while two are, and a sky with clear parts counts. Lit and dimmed, the pixels are those
// drawn without a backdrop.
TEST(Damage, ABackdropIsMadeOnlyWhenItSparesMoreThanAnOpaqueSky) {
    struct Case {
        const char* name;
        bool opaqueSky;
        int still;  // items above the sky that hold still
        int depth;  // the backdrop's, once settled
    } cases[] = {{"opaque sky, one still item", true, 1, 0},
                 {"opaque sky, two still items", true, 2, 3},
                 {"sky with clear parts, one still item", false, 1, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        scene::ElementPtr root = scene::Element::create();
        root->addChild(k.opaqueSky ? rt::sprite("sky", rt::boxArt("sky", 480, 854, "#1a2660"))
                                   : rt::sprite("sky", rt::discArt("sky", 400, "#1a2660", "#304080"), 240, 427));
        for (int i = 0; i < k.still; ++i)
            root->addChild(rt::sprite("still" + std::to_string(i), rt::discArt("moon", 30, "#fff6d0", "#c0b080"),
                                      100 + 150 * i, 120));
        scene::Element* flake = root->addChild(rt::sprite("flake", rt::discArt("flake", 8, "#ffffff", "#a0b0ff"), 50, 50));
        BackdropPair pair;
        render::Compositor &a = pair.with, &b = pair.without;
        for (double level : {1.0, 0.5}) {
            a.setBrightness(level);
            b.setBrightness(level);
            for (int f = 0; f < 40; ++f) {
                flake->setPosition(50 + 7 * f, 50 + 11 * f);
                a.render(*root);
                b.render(*root);
                ASSERT_TRUE(samePixels(a.image(), b.image())) << "frame " << f << " at " << level;
            }
            EXPECT_EQ(a.stats().backdropDepth, k.depth) << "at " << level;
        }
    }
}

// Still art above something moving joins the backdrop while their pixels do not meet (the
// hills above a twinkling star); where the moving one comes under them later (a shooting
// star setting behind the hills) those places are drawn from the items, and one that stays
// there long sends the hills out of the next backdrop. The pixels are those drawn without
// it throughout.
TEST(Damage, StillArtAboveMovingArtJoinsTheBackdropWhileTheyDoNotMeet) {
    scene::ElementPtr root = scene::Element::create();
    root->addChild(rt::sprite("sky", rt::boxArt("sky", 480, 854, "#1a2660")));
    scene::Element* twinkle = root->addChild(rt::sprite("twinkle", rt::discArt("star", 6, "#ffffff", "#8090ff"), 300, 80));
    scene::Element* shooting = root->addChild(rt::sprite("shooting", rt::discArt("star", 5, "#fff0c0", "#ffd080"), 40, 60));
    root->addChild(rt::sprite("hills", rt::discArt("hill", 200, "#dde6f6", "#8090c0"), 240, 854));
    root->addChild(rt::sprite("moon", rt::discArt("moon", 30, "#fff6d0", "#c0b080"), 400, 100));
    root->addChild(rt::sprite("planet", rt::discArt("planet", 12, "#ffe0d0", "#c08070"), 100, 300));
    scene::Element* flake = root->addChild(rt::sprite("flake", rt::discArt("flake", 8, "#ffffff", "#a0b0ff"), 50, 50));
    BackdropPair pair;
    render::Compositor &a = pair.with, &b = pair.without;
    long deepest = 0;
    for (int f = 0; f < 260; ++f) {
        twinkle->setAlpha(0.4 + 0.3 * (f % 3));
        flake->setPosition(50 + (f * 7) % 380, 50 + (f * 11) % 700);
        // Across the sky first, then down behind the hills, where it stays a while.
        shooting->setPosition(f < 80 ? 40 + 4 * f : 240 + 0.25 * (f - 80), f < 80 ? 60 : std::min(60 + 8.0 * (f - 80), 720.0));
        a.render(*root);
        b.render(*root);
        ASSERT_TRUE(samePixels(a.image(), b.image())) << "frame " << f;
        if (f == 70) {
            EXPECT_EQ(a.stats().backdropDepth, 4) << "the sky, the hills, the moon and the planet";
        }
        deepest = std::max(deepest, a.stats().backdropDepth);
    }
    EXPECT_EQ(deepest, 4);
    EXPECT_EQ(a.stats().backdropDepth, 3) << "the hills left it";
}

// A wide clear sheet with a few glints on it (a river's) sliding by whole pixels damages its
// inked tiles where it was and where it is, not its whole box; the pixels are those of a
// full redraw.
TEST(Damage, ASparseSheetMovingDamagesOnlyItsInkedTiles) {
    auto sheet = std::make_shared<scene::Art>();
    sheet->id = "glints";
    sheet->bounds = {0, 0, 600, 80};
    sheet->svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 600 80'>"
                 "<ellipse cx='60' cy='20' rx='30' ry='3' fill='#e0e8ff'/>"
                 "<ellipse cx='300' cy='50' rx='40' ry='3' fill='#fff6d0'/>"
                 "<ellipse cx='520' cy='30' rx='25' ry='2' fill='#e0e8ff'/></svg>";
    scene::ElementPtr root = scene::Element::create();
    root->addChild(rt::sprite("sky", rt::boxArt("sky", 480, 854, "#1a2660")));
    scene::Element* river = root->addChild(rt::sprite("river", sheet, -60, 600));
    render::Compositor partial{rt::options(false, true)}, full{rt::options(false, false)};
    partial.setTarget(480, 854);
    full.setTarget(480, 854);
    for (int f = 0; f < 12; ++f) {
        river->setX(-60 + f);
        partial.render(*root);
        full.render(*root);
        ASSERT_TRUE(samePixels(partial.image(), full.image())) << "frame " << f;
        if (f > 0) {
            EXPECT_GT(partial.stats().damagedPixels, 0);
            EXPECT_LT(partial.stats().damagedPixels, 480 * 80 / 4) << "frame " << f;
        }
    }
}

// Small changes scattered under a deep stack of full-screen art: on a phone-sized target
// they are drawn as rectangles; on a small one, where each rectangle's set-up under every
// veil costs more than the whole frame's pixels, in one pass. The pixels are the same.
TEST(Damage, ScatteredDamageUnderDeepArtIsDrawnInFullOnlyWhenThatCostsLess) {
    struct Case {
        const char* name;
        int w, h, flakes;
        double radius;
        bool whole;
    } cases[] = {
        {"phone-sized target, 120 flakes", 480, 854, 120, 4, false},
        {"small target, 400 specks", 120, 214, 400, 4, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        scene::ElementPtr root = scene::Element::create();
        for (int i = 0; i < 12; ++i) {
            auto veil = root->addChild(rt::sprite("veil" + std::to_string(i), rt::boxArt("veil", 480, 854, "#203040")));
            veil->setAlpha(0.2);
        }
        std::vector<scene::Element*> flakes;
        for (int i = 0; i < k.flakes; ++i)
            flakes.push_back(root->addChild(rt::sprite("f" + std::to_string(i), rt::discArt("flake", k.radius, "#ffffff", "#a0b0ff"),
                                                       (i * 37) % 470, (i * 71) % 840)));
        render::Compositor chosen{rt::options(false, true)}, full{rt::options(false, false)};
        chosen.setTarget(k.w, k.h);
        full.setTarget(k.w, k.h);
        chosen.render(*root);
        full.render(*root);
        for (int f = 0; f < 4; ++f) {
            for (auto* fl : flakes) fl->setY(fl->y() + 3);
            chosen.render(*root);
            full.render(*root);
            EXPECT_TRUE(samePixels(chosen.image(), full.image())) << "frame " << f;
            if (!k.whole) {
                EXPECT_LT(chosen.stats().damagedPixels, long(k.w) * k.h / 10) << "frame " << f;
            }
        }
        EXPECT_EQ(chosen.stats().fullByCost, k.whole ? 4 : 0);
        // One small change stays a rectangle.
        flakes[0]->setX(flakes[0]->x() + 5);
        chosen.render(*root);
        EXPECT_EQ(chosen.stats().fullByCost, k.whole ? 4 : 0);
        EXPECT_LT(chosen.stats().damagedPixels, long(k.w) * k.h / 20);
    }
}

// Scaled art that holds still is copied from a copy placed once, which looks like the art
// resampled; once it moves it is copied from a copy shifted to the nearest quarter pixel.
TEST(Damage, StillScaledArtIsCopiedFromAPlacedCopyThatLooksTheSame) {
    scene::ElementPtr root = scene::Element::create();
    root->addChild(rt::sprite("sky", rt::boxArt("sky", 480, 854, "#1a2660")));
    scene::Element* moon = root->addChild(rt::sprite("moon", rt::discArt("moon", 40, "#fff6d0", "#c0b080"), 200.3, 150.6));
    moon->setScale(1.37);
    scene::Element* other = root->addChild(rt::sprite("other", rt::boxArt("o", 10, 10, "#ffffff"), 20, 700));
    render::Compositor c{rt::options(false, true)};
    c.setTarget(480, 854);
    c.render(*root);
    auto moonItem = [&]() -> const render::DrawItem& {
        for (const auto& it : c.drawList().items)
            if (it.element == moon) return it;
        throw std::runtime_error("no moon");
    };
    EXPECT_FALSE(moonItem().blit);
    const render::Image first = c.image();
    const std::vector<std::uint32_t> kept(first.pixels, first.pixels + size_t(first.stride / 4) * first.height);
    render::Image resampled = first;
    resampled.pixels = kept.data();
    for (double x : {21, 20, 21, 20}) {  // frames go on elsewhere and end as they began
        other->setX(x);
        c.render(*root);
    }
    EXPECT_TRUE(moonItem().blit);
    EXPECT_EQ(c.stats().placedCopies, 1);
    EXPECT_EQ(render::golden::countDiffering(c.image(), resampled, 1), 0);
    moon->setY(160.2);
    c.render(*root);
    EXPECT_TRUE(moonItem().blit);
    EXPECT_EQ(c.stats().placedCopies, 2);
}

namespace {

int largestDifference(const render::Image& a, const render::Image& b) {
    int d = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int k = 0; k < 32; k += 8)
                d = std::max(d, std::abs(int((a.at(x, y) >> k) & 0xff) - int((b.at(x, y) >> k) & 0xff)));
    return d;
}

struct Frame {
    std::vector<std::uint32_t> px;
    render::Image image;
    explicit Frame(const render::Image& i) : px(i.pixels, i.pixels + size_t(i.stride / 4) * i.height), image(i) {
        image.pixels = px.data();
    }
};

}  // namespace

// Small art moving by fractions of a pixel, scaled and turned (or turning a little, by one
// scale or two), is drawn from at most 16 shifted copies per look, placed on whole pixels; each frame stays as close to the exact
// resampling as the art moved by a quarter pixel is, and without shifted copies it is exact.
TEST(Damage, MovingArtIsDrawnFromShiftedCopiesWithinAQuarterPixelOfExact) {
    struct Case {
        const char* name;
        double scale, turn;
        bool copies;  // unscaled art is copied on whole pixels as it is
        double spin = 0;    // degrees a frame
        double squash = 1;  // of the height (below 0: mirrored)
    } cases[] = {{"scaled", 1.37, 0, true},
                 {"turned", 0.83, 33, true},
                 {"unscaled", 1, 0, false},
                 {"rocking about upright", 1.37, -0.3, true, 0.015},
                 {"squashed and rocking", 1.37, 4, true, 0.05, 0.6},
                 {"mirrored, squashed and rocking", 1.37, 4, true, 0.05, -0.6}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        scene::ElementPtr root = scene::Element::create();
        root->addChild(rt::sprite("sky", rt::boxArt("sky", 480, 854, "#1a2660")));
        scene::Element* flake = root->addChild(rt::sprite("flake", rt::discArt("flake", 9, "#ffffff", "#6070c0")));
        flake->setScaleX(k.scale);
        flake->setScaleY(k.scale * k.squash);
        flake->setRotation(k.turn);
        render::Compositor shifted{rt::options(false, true)};
        render::CompositorOptions o = rt::options(false, true);
        o.shifted = false;
        render::Compositor exact{o}, moved{o};
        for (auto* c : {&shifted, &exact, &moved}) c->setTarget(480, 854);
        const double unit = 1 / shifted.view().scale;  // stage units a target pixel
        int copied = 0;
        for (int f = 0; f < 40; ++f) {
            const double x = 100.1 + 0.13 * f * unit, y = 200.05 + 0.29 * f * unit;
            flake->setRotation(k.turn + k.spin * f);
            flake->setPosition(x, y);
            shifted.render(*root);
            exact.render(*root);
            const Frame want(exact.image());
            flake->setPosition(x + 0.25 * unit, y + 0.25 * unit);
            moved.render(*root);
            const int bound = largestDifference(want.image, moved.image());
            flake->setPosition(x, y);
            ASSERT_LE(largestDifference(shifted.image(), want.image), bound + 1) << "frame " << f;
            const render::DrawItem& it = shifted.drawList().items.back();
            if (f > 0 && (k.spin == 0 || it.blit)) {  // while turning, a new step is resampled once
                EXPECT_TRUE(it.blit) << "frame " << f;
                EXPECT_EQ(it.imageMatrix.tx, std::floor(it.imageMatrix.tx));
                ++copied;
            }
            EXPECT_FALSE(exact.drawList().items.back().blit && k.scale != 1);
        }
        EXPECT_GE(copied, k.spin ? 30 : 39);
        EXPECT_LE(shifted.stats().placedCopies, k.spin ? 32 : 16);  // two steps of the turn
        EXPECT_EQ(shifted.stats().placedCopies > 0, k.copies);
        EXPECT_EQ(exact.stats().placedCopies, 0);
        if (!k.copies) continue;
        // Gone from the screen, its copies go within two seconds (still art keeps its ten).
        const long held = shifted.stats().rasterBytes;
        flake->setVisible(false);
        for (int f = 0; f < 64; ++f) root->children().front()->setX(f % 2), shifted.render(*root);
        EXPECT_LT(shifted.stats().rasterBytes, held);
    }
}

TEST(Damage, ManySmallRectanglesMergeToCoverEveryOne) {
    const PixelRect target{0, 0, 1080, 1920};
    std::vector<PixelRect> in;
    std::mt19937 rng(3);
    for (int i = 0; i < 280; ++i)
        in.push_back({static_cast<int>(rng() % 1060), static_cast<int>(rng() % 1900), 12, 12});
    const auto out = render::mergeDamage(in, target);
    EXPECT_LT(out.size(), in.size());
    long area = 0;
    for (auto& r : out) {
        EXPECT_TRUE(target.contains(r));
        area += r.area();
    }
    EXPECT_LT(area, target.area() / 2);
    for (auto& r : in) ASSERT_TRUE(covered(r, out));
    // Damage over most of the target becomes the whole target; outside it, nothing.
    EXPECT_EQ(render::mergeDamage({{0, 0, 1000, 1800}}, target), (render::DamageList{target}));
    EXPECT_TRUE(render::mergeDamage({{-50, -50, 40, 40}, {0, 0, 0, 10}}, target).empty());
}

}  // namespace

namespace {

// A clock's readout that changes one digit damages that digit, not the whole text, and the
// frame still equals a full redraw.
TEST(Damage, AReadoutDamagesOnlyTheDigitsThatChanged) {
    scene::ElementPtr root = scene::Element::create();
    root->addChild(rt::sprite("sky", rt::boxArt("sky", 480, 854, "#1a2660")));
    auto clock = rt::label("clock", "12:41", 40, 300);
    clock->setPosition(100.4, 200.2);
    root->addChild(clock);
    render::Compositor chosen{rt::options(false, true)}, full{rt::options(false, false)};
    chosen.setTarget(480, 854);
    full.setTarget(480, 854);
    chosen.render(*root);
    const long textArea = chosen.drawList().items.back().bounds.area();
    for (const char* t : {"12:42", "12:43", "12:50"}) {
        SCOPED_TRACE(t);
        clock->setText(t);
        const render::DamageList d = chosen.render(*root);
        full.render(*root);
        EXPECT_TRUE(samePixels(chosen.image(), full.image()));
        EXPECT_GT(chosen.stats().damagedPixels, 0);
        EXPECT_LT(chosen.stats().damagedPixels * 2, textArea);  // the digits, not the whole readout
        ASSERT_EQ(d.size(), 1u);
        EXPECT_GT(d[0].x, chosen.drawList().items.back().bounds.x);  // "12:" stays as it was
    }
}

}  // namespace
