// The draw list: transforms, stacking, masks, visibility, alpha and culling.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "fixtures.h"
#include "render/raster.h"
#include "render/raster_cache.h"

namespace {

using rt::boxArt;
using rt::sprite;

std::vector<std::string> paths(const render::DrawList& l, const scene::Element& root) {
    std::vector<std::string> out;
    for (auto& it : l.items) out.push_back(render::elementPath(*it.element, root));
    return out;
}

void expectMatrix(const scene::Matrix& a, const scene::Matrix& b) {
    EXPECT_NEAR(a.a, b.a, 1e-9);
    EXPECT_NEAR(a.b, b.b, 1e-9);
    EXPECT_NEAR(a.c, b.c, 1e-9);
    EXPECT_NEAR(a.d, b.d, 1e-9);
    EXPECT_NEAR(a.tx, b.tx, 1e-9);
    EXPECT_NEAR(a.ty, b.ty, 1e-9);
}

struct DrawListTest : ::testing::Test {
    render::RasterCache cache;
    scene::ElementPtr root = scene::Element::create();
    render::DrawList build(int w = 960, int h = 1707) {
        return render::buildDrawList(*root, render::StageView::fit(w, h), cache);
    }
};

TEST_F(DrawListTest, OwnArtUnderChildrenLaterChildrenOnTopWithComposedTransforms) {
    auto group = root->addChild(sprite("group", boxArt("panel", 50, 50, "#223344"), 100, 50));
    group->setScale(2);
    auto a = group->addChild(sprite("a", boxArt("a", 10, 10, "#ff0000"), 10, 0));
    a->setRotation(90);
    group->addChild(sprite("", boxArt("b", 10, 10, "#00ff00"), 20, 20));
    root->addChild(sprite("top", boxArt("top", 10, 10, "#0000ff"), 5, 5));

    const auto list = build();
    EXPECT_EQ(paths(list, *root), (std::vector<std::string>{"group", "group/a", "group/#1", "top"}));
    const auto view = render::StageView::fit(960, 1707);
    expectMatrix(list.items[1].matrix, view.matrix() * scene::Matrix{2, 0, 0, 2, 100, 50} *
                                           scene::Matrix{0, 1, -1, 0, 10, 0});
    // Unturned art at the stage's scale lands on whole pixels; a quarter turn takes a turned
    // raster and lands on whole pixels too; a turn under a squashing parent is resampled.
    EXPECT_TRUE(list.items[3].blit);
    EXPECT_EQ(list.items[3].bounds, (render::PixelRect{10, 10, 20, 20}));
    EXPECT_TRUE(list.items[1].blit);
    EXPECT_EQ(render::rasterId(*list.items[1].image), "art:a@4.00r90.00");
    EXPECT_EQ(list.items[1].bounds, (render::PixelRect{200, 100, 40, 40}));
    group->setScaleY(1.5);
    const auto squashed = build();
    EXPECT_FALSE(squashed.items[1].blit);
    const std::string id = render::rasterId(*squashed.items[1].image);
    EXPECT_LT(id.rfind('r'), id.find('@')) << id;  // no turned copy
}

TEST_F(DrawListTest, MaskClipsTheMaskedSubtreeAndIsNotDrawn) {
    auto panel = root->addChild(scene::Element::create());
    panel->setName("panel");
    panel->addChild(sprite("wide", boxArt("wide", 400, 100, "#ffffff"), 0, 0));
    auto inner = panel->addChild(sprite("inner", boxArt("inner", 400, 100, "#ffffff"), 0, 50));
    auto window = root->addChild(sprite("window", boxArt("win", 100, 40, "#000000"), 50, 30));
    panel->setMask(window);
    auto slit = root->addChild(sprite("slit", boxArt("slit", 20, 400, "#000000"), 60, 0));
    inner->setMask(slit);  // nested: both masks apply

    const auto list = build(480, 854);  // scale 1, stage origin at y 0.335
    ASSERT_EQ(paths(list, *root), (std::vector<std::string>{"panel/wide", "panel/inner"}));
    EXPECT_TRUE(list.items[0].clipped);
    EXPECT_EQ(list.items[0].clip, (render::PixelRect{50, 30, 100, 40}));
    EXPECT_EQ(list.items[0].bounds, (render::PixelRect{50, 30, 100, 40}));
    EXPECT_EQ(list.items[1].clip, (render::PixelRect{60, 30, 20, 40}));
    EXPECT_EQ(list.items[1].bounds, (render::PixelRect{60, 50, 20, 20}));

    // A mask that misses its element leaves nothing of it.
    window->setX(1000);
    EXPECT_TRUE(build(480, 854).items.empty());
}

TEST_F(DrawListTest, InvisibleAndTransparentSubtreesAreSkippedAndAlphaMultiplies) {
    auto parent = root->addChild(sprite("parent", boxArt("p", 10, 10, "#ffffff"), 10, 10));
    auto child = parent->addChild(sprite("child", boxArt("c", 10, 10, "#ffffff"), 20, 0));
    struct Case {
        const char* name;
        bool parentVisible;
        double parentAlpha, childAlpha;
        std::vector<double> alphas;  // of the items drawn
    } cases[] = {
        {"shown", true, 1, 1, {1, 1}},
        {"parent hidden", false, 1, 1, {}},
        {"parent transparent", true, 0, 1, {}},
        {"child transparent", true, 1, 0, {1}},
        {"halves multiply", true, 0.5, 0.5, {0.5, 0.25}},
        {"alpha above one is one", true, 3, 1, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        parent->setVisible(c.parentVisible);
        parent->setAlpha(c.parentAlpha);
        child->setAlpha(c.childAlpha);
        std::vector<double> got;
        for (auto& it : build().items) got.push_back(it.alpha);
        EXPECT_EQ(got, c.alphas);
    }
}

TEST_F(DrawListTest, ItemsOutsideTheTargetAreCulledPerAspect) {
    root->addChild(sprite("left", boxArt("s", 20, 20, "#ffffff"), -60, 400));   // tablet side room only
    root->addChild(sprite("far", boxArt("s", 20, 20, "#ffffff"), -300, 400));   // landscape side room only
    root->addChild(sprite("beyond", boxArt("s", 20, 20, "#ffffff"), -900, 400)); // beyond the art at the side
    root->addChild(sprite("edge", boxArt("s", 20, 20, "#ffffff"), 470, 845));   // partly on screen
    root->addChild(sprite("below", boxArt("s", 20, 20, "#ffffff"), 100, 900));   // only on tall phones
    struct Case {
        int w, h;
        std::vector<std::string> drawn;
    } cases[] = {
        {1080, 1920, {"edge"}},
        {1536, 2048, {"left", "edge"}},
        {720, 1600, {"edge", "below"}},
        {1280, 720, {"left", "far", "edge"}},
        {3840, 1080, {"left", "far", "edge"}},  // wider than 21:9: nothing beyond the art's sides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(paths(build(c.w, c.h), *root), c.drawn);
    }
}

TEST_F(DrawListTest, ArtIsRasterisedOncePerScaleBucket) {
    auto art = boxArt("shared", 20, 20, "#ffffff");
    for (int i = 0; i < 5; ++i) root->addChild(sprite("s" + std::to_string(i), art, 30.0 * i, 10));
    auto big = root->addChild(sprite("big", art, 0, 100));
    big->setScale(3);
    build();
    EXPECT_EQ(cache.rasterised(), 2);
    build();
    EXPECT_EQ(cache.rasterised(), 2);  // nothing new in a frame that changed nothing
    // Raster scale covers the drawn scale without going far beyond it.
    for (double ppu : {0.3, 1.0, 2.25, 2.3, 7.0}) {
        const double k = render::RasterCache::bucketScale(render::RasterCache::bucketFor(ppu, 2.25, {0, 0, 10, 10}), 2.25);
        EXPECT_GE(k, ppu * (1 - 1e-9));
        EXPECT_LE(k, ppu * 1.19);
    }
}

TEST_F(DrawListTest, DegenerateTransformsAndEmptyArtDrawNothing) {
    auto flat = root->addChild(sprite("flat", boxArt("s", 20, 20, "#ffffff"), 10, 10));
    flat->setScaleY(0);
    auto bad = std::make_shared<scene::Art>();
    bad->id = "broken";
    bad->svg = "<svg this is not";
    bad->bounds = {0, 0, 10, 10};
    root->addChild(sprite("broken", bad, 50, 50));
    root->addChild(sprite("nothing", nullptr, 50, 50));
    const auto list = build();
    EXPECT_EQ(paths(list, *root), (std::vector<std::string>{"broken"}));  // drawn transparent
}

// Values far beyond the stage (set at run time, where the loader's range check does not
// reach) saturate in the pixel arithmetic: off-screen items are culled, a huge one covers
// the target and nothing outside it.
TEST_F(DrawListTest, FarOffAndHugeValuesSaturate) {
    const double nan = std::nan("");
    struct Case { const char* name; double x, y, scale; };
    const Case cases[] = {
        {"far right", 1e308, 10, 1}, {"far left", -3e9, 10, 1}, {"not a number", nan, 10, 1},
        {"huge", -10, -10, 1e30}, {"huge and far", -1e300, -1e300, 1e30}, {"tiny", 10, 10, 1e-300},
    };
    for (const Case& c : cases) {
        auto s = root->addChild(sprite(c.name, boxArt("s", 20, 20, "#ffffff"), c.x, c.y));
        s->setScale(c.scale);
    }
    auto far = root->addChild(rt::label("far text", "far", 24, 300));
    far->setPosition(3e9, -1e30);
    const auto list = build(480, 854);
    const render::PixelRect target{0, 0, 480, 854};
    for (const auto& it : list.items) {
        SCOPED_TRACE(render::elementPath(*it.element, *root));
        EXPECT_TRUE(target.contains(it.bounds));
    }
    EXPECT_EQ(paths(list, *root), (std::vector<std::string>{"huge"}));
    EXPECT_EQ(list.items[0].bounds, target);
}

// The cache holds at most its budget of pixels, however many drawings a frame scales up:
// what does not fit is drawn from a coarser raster; drawings a frame no longer uses go
// first, so the next frame's get their full scale again.
TEST_F(DrawListTest, RasterMemoryStaysWithinTheBudget) {
    const long budget = 4L << 20;
    cache.setBudget(budget);
    auto scaled = [&](int from, int to) {
        root = scene::Element::create();
        for (int i = from; i < to; ++i) {
            auto s = root->addChild(sprite("s", boxArt("a" + std::to_string(i), 100, 100, "#ffffff"), 0, 0));
            s->setScale(8);  // about 800 px square, of which about 580 x 800 show: 1.8 MiB each
        }
    };
    scaled(0, 30);
    cache.beginFrame(1);
    auto list = build(480, 854);
    ASSERT_EQ(list.items.size(), 30u);
    EXPECT_LE(cache.bytes(), budget + 30 * 64);
    auto scale = [](const render::DrawItem& it) { return it.image->scale; };
    const double full = scale(list.items[0]);
    EXPECT_NEAR(full, 8, 0.01);
    EXPECT_LT(scale(list.items.back()), full / 2);  // stood in by a coarser one

    scaled(30, 31);
    cache.beginFrame(2);
    list = build(480, 854);
    EXPECT_LE(cache.bytes(), budget);
    EXPECT_EQ(scale(list.items[0]), full);
}

// Room is made from the least recently used: of an old entry and one just used again,
// the old one goes.
TEST_F(DrawListTest, RoomIsMadeFromTheLeastRecentlyUsedRaster) {
    const scene::ArtPtr older = boxArt("older", 100, 100, "#ff0000"), again = boxArt("again", 100, 100, "#00ff00"),
                        newcomer = boxArt("new", 100, 100, "#0000ff");
    const int bucket = render::RasterCache::bucketFor(1, 1, {0, 0, 100, 100});
    cache.beginFrame(1);
    const render::RasterPtr againRaster = cache.art(again, bucket, 1);
    cache.beginFrame(2);
    const render::RasterPtr olderRaster = cache.art(older, bucket, 1);
    cache.beginFrame(3);
    ASSERT_EQ(cache.art(again, bucket, 1), againRaster);  // used again: now the newer of the two
    cache.setBudget(cache.bytes());                       // full
    cache.beginFrame(4);
    cache.art(newcomer, bucket, 1);
    EXPECT_LE(cache.bytes(), cache.budget());
    const long made = cache.rasterised();
    EXPECT_EQ(cache.art(again, bucket, 1), againRaster) << "the just-used one stays";
    EXPECT_EQ(cache.rasterised(), made);
    EXPECT_NE(cache.art(older, bucket, 1), olderRaster) << "the old one went and is made again";
    EXPECT_EQ(cache.rasterised(), made + 1);
}

// A clock's readout is a new text every second, falling flakes come at random angles and
// rest where they land: texts, turned and placed copies not shown for a while are let go
// even with room in the budget, art not shown for a minute too (a notice that went), while
// what stays on screen keeps its raster.
TEST_F(DrawListTest, TextsTurnedAndPlacedCopiesNotShownForAWhileAreLetGo) {
    auto title = rt::label("title", "Silent Night", 20, 200);
    root->addChild(title);
    auto clock = rt::label("clock", "00:00", 20, 200);
    clock->setY(40);
    root->addChild(clock);
    auto flake = root->addChild(sprite("flake", rt::discArt("flake", 8, "#ffffff", "#a0b0ff"), 100, 300));
    auto resting = root->addChild(sprite("resting", rt::discArt("rest", 8, "#ffffff", "#a0b0ff"), 200, 500));
    resting->setScale(1.3);
    auto notice = root->addChild(sprite("notice", boxArt("notice", 200, 40, "#203040"), 100, 700));
    std::weak_ptr<const render::Raster> noticeRaster;
    std::uint64_t frame = 0;
    const render::Raster* titleRaster = nullptr;
    render::DrawList list;
    for (int second = 0; second < 62; ++second) {
        notice->setVisible(second == 0);
        clock->setText("00:" + std::to_string(10 + second));
        flake->setRotation(10 + second * 7);
        resting->setPosition(200 + second * 3.37, 500.25);
        resting->setScale(1.3 + second * 0.01);  // not only moved: resampled, then placed
        for (int f = 0; f < 30; ++f) {
            cache.beginFrame(++frame);
            list = render::buildDrawList(*root, render::StageView::fit(480, 854), cache, &list);
            if (!titleRaster) titleRaster = list.items.at(0).image.get();
            EXPECT_EQ(list.items.at(0).image.get(), titleRaster);
            if (frame == 1) {
                noticeRaster = list.items.back().image;
                EXPECT_EQ(render::rasterId(*list.items.back().image), "art:notice@1.00");
            }
        }
        if (second == 58) {
            EXPECT_FALSE(noticeRaster.expired());  // under a minute unseen
        }
    }
    EXPECT_TRUE(noticeRaster.expired());
    // About ten seconds of readouts, angles and places, the title and the upright flakes.
    EXPECT_LT(cache.size(), 45u);
    EXPECT_GE(cache.rasterised(), 100);  // a readout and an angle each second
    EXPECT_GE(cache.placedCopies(), 50);  // and a place
}

// Turned art comes from the step nearest its angle: a step moves the farthest ink from the
// centre of the turn by at most a screen pixel (the nearest within half a pixel), eighth
// turns land on a step, and small art needs few steps. The ink, not the raster's box,
// counts: a disc's clear corners do not, nor does a turn about a corner shrink the reach.
TEST(TurnedSteps, KeepTheFarthestInkWithinHalfAPixelOnScreen) {
    struct Case {
        const char* name;
        scene::ArtPtr art;
        double upTo;  // screen pixels a raster pixel (a coarser stand-in: more)
        double reach;  // of the ink from the turn's centre, screen pixels
    } cases[] = {
        {"disc about its centre", rt::discArt("disc", 10, "#ffffff", "#a0b0ff"), 1, 10},
        {"small disc", rt::discArt("speck", 2, "#ffffff", "#a0b0ff"), 1, 2},
        {"box about its corner", boxArt("box", 10, 10, "#ffffff"), 1, std::hypot(10, 10)},
        {"stand-in, twice as coarse", rt::discArt("coarse", 10, "#ffffff", "#a0b0ff"), 2, 20},
        {"too big to keep turned", boxArt("big", 260, 20, "#ffffff"), 1, 0},
    };
    render::RasterCache cache;
    cache.beginFrame(1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const render::RasterPtr r = cache.art(k.art, 0, 1);
        const int steps = render::RasterCache::turnsFor(*r, k.upTo);
        if (k.reach == 0) {
            EXPECT_EQ(steps, 0);  // resampled as it turns
            continue;
        }
        EXPECT_LE(M_PI * k.reach / steps, 0.5);  // half a step at the farthest ink
        EXPECT_EQ(steps % 8, 0);
        // Antialiased edges reach a pixel and a half further; no more steps than that needs.
        EXPECT_LE(steps, std::max(24.0, 2 * M_PI * (k.reach + 1.5 * k.upTo) + 8));
    }
}

// A turned copy keeps only what has ink: a disc turned by any step is no bigger than its
// disc, not the turned box of its raster.
TEST(TurnedSteps, CopiesHoldNoClearBorder) {
    render::RasterCache cache;
    cache.beginFrame(1);
    const auto disc = rt::discArt("disc", 10, "#ffffff", "#a0b0ff");
    const render::RasterPtr up = cache.art(disc, 0, 1);
    const int steps = render::RasterCache::turnsFor(*up);
    for (int turn : {1, steps / 8, steps / 4, steps / 3}) {
        SCOPED_TRACE(turn);
        const render::RasterPtr t = cache.turned(disc, 0, 1, turn, steps);
        ASSERT_TRUE(t);
        EXPECT_LE(t->width, up->width + 2);  // the filter spreads the ink by a pixel
        EXPECT_LE(t->height, up->height + 2);
        const render::Image im = t->image();
        auto alpha = [&](int x, int y) { return im.pixels[y * im.stride / 4 + x] >> 24; };
        std::uint32_t top = 0, bottom = 0, left = 0, right = 0;
        for (int x = 0; x < im.width; ++x) top |= alpha(x, 0), bottom |= alpha(x, im.height - 1);
        for (int y = 0; y < im.height; ++y) left |= alpha(0, y), right |= alpha(im.width - 1, y);
        EXPECT_TRUE(top && bottom && left && right);
    }
}

// Art much bigger than the target keeps the part of its raster that shows, no more while it
// holds still; once it moves, with a margin, so that small moves keep it; a move that shows
// more grows it. Each pixel is the whole raster's (its own test).
TEST_F(DrawListTest, BigArtKeepsOnlyTheRasterThatShows) {
    auto sky = root->addChild(sprite("sky", boxArt("sky", 480, 3000, "#1a2660"), 0, -1000));
    auto show = [&](const render::DrawList& l) {
        const render::Raster& r = *l.items.at(0).image;
        return render::PixelRect{r.originX, r.originY, r.width, r.height};
    };
    cache.beginFrame(1);
    const render::PixelRect first = show(build(480, 854));
    EXPECT_LE(first.h, 854 + 8);  // the screen's height and the filter's reach
    EXPECT_GE(first.h, 854);
    sky->setY(-1004);  // a small move: made again with a margin ...
    cache.beginFrame(2);
    const render::PixelRect moved = show(build(480, 854));
    EXPECT_TRUE(moved.contains(first));
    EXPECT_LT(long(moved.w) * moved.h, 480L * 3000 / 2);
    sky->setY(-1010);  // ... which holds the next
    cache.beginFrame(3);
    EXPECT_EQ(show(build(480, 854)), moved);
    sky->setY(-2000);  // a part further down shows: the raster grows to hold both
    cache.beginFrame(4);
    const render::PixelRect grown = show(build(480, 854));
    EXPECT_TRUE(grown.contains(moved));
    EXPECT_GT(grown.area(), moved.area());
    EXPECT_EQ(cache.rasterised(), 3);
    // Bounds still cover what shows: the item reaches the top and the bottom of the target.
    const auto l = build(480, 854);
    EXPECT_EQ(l.items[0].bounds, (render::PixelRect{0, 0, 480, 854}));
}

}  // namespace

namespace {

// The list built from the last frame's equals one walked afresh, whatever changed.
TEST_F(DrawListTest, CopiedSubtreesMatchAFreshWalk) {
    root->addChild(sprite("bg", boxArt("bg", 480, 854, "#102040")));
    auto group = [&](const std::string& name, int n) {
        scene::Element* g = root->addChild(scene::Element::create());
        g->setName(name);
        for (int i = 0; i < n; ++i)
            g->addChild(sprite(name + std::to_string(i), boxArt("b" + name, 20, 20, "#ffcc00"), 30.0 * i, 40));
        return g;
    };
    scene::Element* a = group("a", 3);
    scene::Element* b = group("b", 2);
    b->setY(300);
    scene::Element* inner = b->childAt(0)->addChild(scene::Element::create());
    inner->addChild(sprite("leaf", boxArt("leaf", 8, 8, "#ffffff"), 3, 3));
    scene::Element* win = root->addChild(sprite("win", boxArt("win", 25, 30, "#000000"), 25, 330));
    b->childAt(1)->setMask(win);  // the mask lives outside b
    scene::Element* spin = root->addChild(sprite("spin", rt::discArt("spin", 12, "#ffffff", "#a0b0ff"), 200, 600));
    spin->setRotation(30);  // from a turned step
    const render::StageView view = render::StageView::fit(480, 854);
    auto same = [](const render::DrawList& x, const render::DrawList& y) {
        if (x.items.size() != y.items.size()) return false;
        for (size_t i = 0; i < x.items.size(); ++i)
            if (x.items[i].element != y.items[i].element || x.items[i].slot != y.items[i].slot ||
                !x.items[i].sameLook(y.items[i]) || x.items[i].bounds != y.items[i].bounds)
                return false;
        return true;
    };
    struct Edit {
        const char* name;
        std::function<void()> run;
    } edits[] = {
        {"nothing", [] {}},
        {"a child moves", [&] { a->childAt(1)->setX(70); }},
        {"the mask outside moves", [&] { win->setX(40); }},
        {"a group fades", [&] { a->setAlpha(0.5); }},
        {"a child hides", [&] { a->childAt(0)->setVisible(false); }},
        {"children swap places", [&] { a->setChildIndex(a->childAt(2), 0); }},
        {"a leaf deep down moves", [&] { inner->childAt(0)->setY(6); }},
        {"new art", [&] { b->childAt(0)->setArt(boxArt("other", 30, 10, "#00ccff")); }},
        {"a group moves", [&] { b->setX(12.5); }},
        {"the mask moves back", [&] { win->setX(25); }},
        {"turned art moves", [&] { spin->setPosition(210.5, 590); }},
        {"turned art turns a step on", [&] { spin->setRotation(75); }},
        {"turned art turns upright", [&] { spin->setRotation(0); }},
        {"turned art turns again", [&] { spin->setRotation(-40); }},
        {"a group before others hides", [&] { a->setVisible(false); }},
        {"a new group comes between", [&] {
             scene::Element* g = group("c", 2);
             root->setChildIndex(g, 1);
         }},
        {"the hidden group shows again", [&] { a->setVisible(true); }},
    };
    std::uint64_t frame = 1;
    cache.beginFrame(frame);
    render::DrawList last = render::buildDrawList(*root, view, cache);
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        cache.beginFrame(++frame);
        e.run();
        render::DrawList copied = render::buildDrawList(*root, view, cache, &last);
        EXPECT_TRUE(same(copied, render::buildDrawList(*root, view, cache)));
        last = std::move(copied);
    }
}

}  // namespace

// Moving art keeps the raster its last item was drawn from only while the cache holds it:
// once let go (for room, or the cache cleared), the next frame takes the cache's own again.
TEST_F(DrawListTest, MovingArtTakesTheCachesRasterOnceItLetGo) {
    scene::Element* spin = root->addChild(sprite("spin", rt::discArt("spin", 12, "#ffffff", "#a0b0ff"), 200, 600));
    scene::Element* up = root->addChild(sprite("up", rt::discArt("up", 12, "#ffffff", "#a0b0ff"), 100, 600));
    spin->setRotation(30);
    const render::StageView view = render::StageView::fit(480, 854);
    struct Case {
        const char* name;
        std::function<void()> letGo;
    } cases[] = {
        {"nothing let go", [] {}},
        {"the cache cleared", [&] { cache.clear(); }},
        {"room made", [&] {
             cache.setBudget(1);
             cache.beginFrame(1000);  // nothing used in it yet: all of it goes
             cache.setBudget(render::RasterCache::kDefaultBudget);
         }},
    };
    std::uint64_t frame = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache.beginFrame(++frame);
        const render::DrawList last = render::buildDrawList(*root, view, cache);
        c.letGo();
        cache.beginFrame(++frame);
        spin->setX(spin->x() + 7);
        up->setX(up->x() + 7);
        const render::DrawList moved = render::buildDrawList(*root, view, cache, &last);
        const render::DrawList fresh = render::buildDrawList(*root, view, cache);
        ASSERT_EQ(moved.items.size(), 2u);
        ASSERT_EQ(fresh.items.size(), 2u);
        for (size_t i = 0; i < 2; ++i) EXPECT_EQ(moved.items[i].image, fresh.items[i].image) << i;
    }
}
