// The alpha tween on plain elements: where it starts, where it ends, and one tween per element.
#include <gtest/gtest.h>

#include "quorvel/com/effect/fade.h"
#include "scene/stage.h"

namespace {

using quorvel::com::effect::fade;

struct Fade : ::testing::Test {
    scene::Stage stage;
    scene::ElementPtr e = scene::Element::create();
    int completions = 0;
    Fade() { stage.root().addChild(e); }
    std::shared_ptr<fade> tween() {
        auto f = std::make_shared<fade>();
        f->addListener("fadeComplete", scene::ListenerKey::of(this, 1), [this](scene::Event&) { ++completions; });
        return f;
    }
    int ticksToEnd(fade& f, int limit = 1000) {
        int n = 0;
        while (f.running() && n < limit) {
            stage.tick();
            ++n;
        }
        return n;
    }
};

TEST_F(Fade, RunsToItsEndValueAndAnnouncesOnce) {
    struct Case { double from, speed, start, target, endAlpha; bool endVisible; int ticks; };
    const Case cases[] = {
        {1, -0.1, 1, 0, 0, false, 10},     // out: hidden at 0
        {0, 0.25, 0, 1, 1, true, 5},       // in: shown at once, 1 at the end
        {1, 0.014, 0, 1, 1, true, 72},     // an element at 1 restarts from the start alpha
        {0.5, -0.1, 1, 0, 0, false, 5},    // caught mid-way: goes on from 0.5
        {0.5, 0.1, 0, 1, 1, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.speed);
        e->setAlpha(c.from);
        e->setVisible(c.start != 0 ? true : false);
        completions = 0;
        auto f = tween();
        f->Ffade(e.get(), c.speed, c.start, c.target);
        if (c.start == 0) {
            EXPECT_TRUE(e->visible());
        }
        EXPECT_NEAR(ticksToEnd(*f), c.ticks, 1);  // sums of steps round either way
        EXPECT_DOUBLE_EQ(e->alpha(), c.endAlpha);
        EXPECT_EQ(e->visible(), c.endVisible);
        stage.tick();
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(e->hasTick());
    }
    EXPECT_EQ(fade::runningCount(), 0);
}

TEST_F(Fade, ASecondTweenTakesOverFromTheCurrentAlpha) {
    auto out = tween();
    out->Ffade(e.get(), -0.1, 1, 0);
    for (int i = 0; i < 4; ++i) stage.tick();
    EXPECT_NEAR(e->alpha(), 0.6, 1e-9);
    auto back = tween();
    back->Ffade(e.get(), 0.1, 0, 1);  // reversed: continues from 0.6, the first stops
    EXPECT_FALSE(out->running());
    EXPECT_EQ(fade::runningCount(), 1);
    EXPECT_NEAR(e->alpha(), 0.6, 1e-9);
    stage.tick();
    EXPECT_NEAR(e->alpha(), 0.7, 1e-9);
    EXPECT_NEAR(ticksToEnd(*back), 4, 1);
    EXPECT_EQ(e->alpha(), 1);
    EXPECT_EQ(completions, 1);  // only the tween that ran to its end
}

TEST_F(Fade, StoppedOrDroppedTweensNeitherTickNorComplete) {
    auto f = tween();
    f->Ffade(e.get(), -0.1, 1, 0);
    stage.tick();
    f->FremoveEvent();
    const double a = e->alpha();
    for (int i = 0; i < 20; ++i) stage.tick();
    EXPECT_EQ(e->alpha(), a);
    EXPECT_EQ(completions, 0);

    auto g = tween();
    g->Ffade(e.get(), -0.1, 1, 0);
    g.reset();  // its owner let go
    for (int i = 0; i < 20; ++i) stage.tick();
    EXPECT_FALSE(e->hasTick());
    EXPECT_EQ(fade::runningCount(), 0);
}

TEST_F(Fade, AnElementRemovedMidFadeTakesItsTweenAlong) {
    auto f = tween();
    f->Ffade(e.get(), -0.1, 1, 0);
    stage.root().removeChild(e.get());
    e.reset();
    stage.tick();
    EXPECT_EQ(completions, 0);
    f.reset();
    EXPECT_EQ(fade::runningCount(), 0);
}

}  // namespace
