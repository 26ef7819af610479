// Looping clips drawn from frames flattened once: the picture stays the one drawn item by
// item (but for the rounding of a group's blend) whatever happens to the clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "fixtures.h"
#include "render/layers.h"
#include "render/paint.h"
#include "render/raster.h"
#include "render/raster_cache.h"
#include "scene/clip.h"

namespace {

constexpr int kFrames = 12;

int maxDifference(const render::Image& a, const render::Image& b) {
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::uint32_t p = a.at(x, y), q = b.at(x, y);
            for (int s = 0; s < 32; s += 8)
                worst = std::max(worst, std::abs(int((p >> s) & 0xff) - int((q >> s) & 0xff)));
        }
    return worst;
}

// A sky, and a looping clip (a fire) whose flames a timeline scales and skews frame by frame.
struct Fire {
    scene::ElementPtr root = scene::Element::create();
    std::shared_ptr<scene::Clip> clip = scene::Clip::createEmpty(kFrames);
    std::vector<scene::Element*> flames;

    Fire() {
        root->addChild(rt::sprite("sky", rt::boxArt("sky", 240, 200, "#1a2660")));
        clip->setName("fire");
        clip->setPosition(200, 400);
        root->addChild(clip);
        for (int i = 0; i < 4; ++i)
            flames.push_back(clip->addChild(rt::sprite("f" + std::to_string(i), rt::discArt("flame", 20, "#ffe080", "#ff4000"),
                                                       i * 18.0, 0)));
    }
    // Frame `k` of the timeline: every flame's transform is a function of the frame.
    void show(int k) {
        clip->gotoAndPlay(k);
        for (size_t i = 0; i < flames.size(); ++i) {
            const double p = 2 * M_PI * (k - 1) / kFrames + double(i);
            flames[i]->setScaleX(1 + 0.2 * std::sin(p));
            flames[i]->setScaleY(1.3 + 0.3 * std::cos(p));
            flames[i]->setRotation(8 * std::sin(p));
        }
    }
};

render::CompositorOptions withLoops(bool loops) {
    render::CompositorOptions o = rt::options(true, true);
    o.loops = loops;
    return o;
}

// Frames `from`..`to` (of the timeline's count, from 0) drawn both ways; the largest difference.
int drawBoth(Fire& s, render::Compositor& loops, render::Compositor& plain, int from, int to,
             const std::function<void(int)>& each = nullptr) {
    int worst = 0;
    for (int f = from; f < to; ++f) {
        s.show(f % kFrames + 1);
        if (each) each(f);
        loops.render(*s.root);
        plain.render(*s.root);
        worst = std::max(worst, maxDifference(loops.image(), plain.image()));
    }
    return worst;
}

TEST(LoopFrames, EachFrameIsFlattenedOnceAndLooksAsItsItems) {
    Fire s;
    render::Compositor loops{withLoops(true)}, plain{withLoops(false)};
    loops.setTarget(480, 854);
    plain.setTarget(480, 854);
    const int worst = drawBoth(s, loops, plain, 0, 3 * kFrames);
    EXPECT_LE(worst, 2);
    EXPECT_EQ(loops.stats().loopFrames, 1);
    EXPECT_EQ(loops.stats().loopFramesBuilt, kFrames);  // once each
    EXPECT_EQ(plain.stats().loopFrames, 0);
    // Flattened frames are not items: the draw lists are the same.
    EXPECT_EQ(loops.drawList().items.size(), plain.drawList().items.size());
}

// What may happen to a looping clip between two times round; after it the picture must be
// the one drawn item by item, not a frame flattened before.
TEST(LoopFrames, AChangedClipIsNotDrawnFromOldFrames) {
    struct Case {
        const char* name;
        std::function<void(Fire&)> change;
        bool again;  // its frames come back, so they are flattened anew and used
    } cases[] = {
        {"moved half a pixel", [](Fire& s) { s.clip->setX(200.5); }, true},
        {"moved by whole pixels", [](Fire& s) { s.clip->setX(230); }, true},
        {"scaled", [](Fire& s) { s.clip->setScaleX(1.1); }, true},
        {"a new child", [](Fire& s) { s.clip->addChild(rt::sprite("ember", rt::discArt("ember", 6, "#ffffff", "#ff8000"), 30, -30)); }, true},
        {"a child's art", [](Fire& s) { s.flames[1]->setArt(rt::discArt("blue", 20, "#80c0ff", "#0040ff")); }, true},
        {"a fading ancestor", [](Fire& s) { s.clip->setAlpha(0.6); }, true},
        {"a child gone", [](Fire& s) { s.clip->removeChild(s.flames[3]); s.flames.pop_back(); }, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fire s;
        render::Compositor loops{withLoops(true)}, plain{withLoops(false)};
        loops.setTarget(480, 854);
        plain.setTarget(480, 854);
        drawBoth(s, loops, plain, 0, 2 * kFrames);
        const long built = loops.stats().loopFramesBuilt;
        k.change(s);
        EXPECT_LE(drawBoth(s, loops, plain, 2 * kFrames, 5 * kFrames), 2);
        if (k.again) {  // each frame once more
            EXPECT_EQ(loops.stats().loopFramesBuilt, built + kFrames);
            EXPECT_EQ(loops.stats().loopFrames, 1);
        }
    }
}

// A clip that stops on a frame and is then changed there by the app is drawn as it is; once
// it plays again its frames are those of its new look.
TEST(LoopFrames, AStoppedClipChangedWhereItStoodIsDrawnAsItIs) {
    Fire s;
    render::Compositor loops{withLoops(true)}, plain{withLoops(false)};
    loops.setTarget(480, 854);
    plain.setTarget(480, 854);
    drawBoth(s, loops, plain, 0, 2 * kFrames);
    s.show(5);
    s.clip->stop();
    s.flames[0]->setScaleY(2.5);
    for (int f = 0; f < 3; ++f) {
        loops.render(*s.root);
        plain.render(*s.root);
        EXPECT_LE(maxDifference(loops.image(), plain.image()), 2) << "stopped, frame " << f;
        EXPECT_EQ(loops.stats().loopFrames, 0);
    }
    // Playing again with frame 5's first flame taller than before.
    EXPECT_LE(drawBoth(s, loops, plain, 4, 4 + 2 * kFrames, [&](int f) {
                  if (f % kFrames == 4) s.flames[0]->setScaleY(2.5);
              }),
              2);
    EXPECT_EQ(loops.stats().loopFrames, 1);
}

// A clip whose drawing does not come back when its frame does (the app moves a flame every
// frame) is never flattened.
TEST(LoopFrames, AClipWhoseFramesDoNotComeBackIsNotFlattenedForLong) {
    Fire s;
    render::Compositor loops{withLoops(true)}, plain{withLoops(false)};
    loops.setTarget(480, 854);
    plain.setTarget(480, 854);
    EXPECT_LE(drawBoth(s, loops, plain, 0, 10 * kFrames, [&](int f) { s.flames[2]->setY(f * 0.37); }), 2);
    EXPECT_EQ(loops.stats().loopFramesBuilt, 0);
}

// Loops' frames share the raster cache's budget: under pressure (a new text every frame) they
// are let go and made again, the cache never holds more than its budget, and the picture
// stays right.
TEST(LoopFrames, FramesAreLetGoWithinTheBudgetAndMadeAgain) {
    Fire s;
    auto clock = rt::label("clock", "", 90, 480);
    clock->setPosition(20, 40);
    s.root->addChild(clock);
    const render::StageView view = render::StageView::fit(480, 854);
    const render::PixelRect whole = view.target();
    render::RasterCache cache;
    render::LayerCache layers;
    const long budget = 2L << 20;
    cache.setBudget(budget);
    render::Raster flat(whole.w, whole.h), items(whole.w, whole.h);
    render::DrawList last;
    const render::LayerCache::Policy policy{true, 2, 3, true};
    long flattened = 0;
    int worst = 0;
    for (int f = 1; f <= 8 * kFrames; ++f) {
        s.show((f - 1) % kFrames + 1);
        clock->setText("frame " + std::to_string(f) + " of the night's long clock");
        cache.beginFrame(static_cast<std::uint64_t>(f));
        render::DrawList list = render::buildDrawList(*s.root, view, cache, &last);
        std::vector<render::PixelRect> changed;
        const std::vector<render::DrawItem> comp = layers.compose(list, static_cast<std::uint64_t>(f), policy, changed, cache);
        EXPECT_LE(cache.bytes(), budget) << "frame " << f;
        flattened += layers.loopFrames();
        render::paintRects(flat, comp, {whole}, 0xff000000);
        render::paintRects(items, list.items, {whole}, 0xff000000);
        worst = std::max(worst, maxDifference(flat.image(), items.image()));
        last = std::move(list);
    }
    EXPECT_LE(worst, 2);
    EXPECT_GT(flattened, 4 * kFrames);           // drawn from frames most of the time
    EXPECT_GT(layers.loopFramesBuilt(), 2 * kFrames);  // and made again after being let go
}

}  // namespace
