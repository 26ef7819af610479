// Coordinates, bounds, hit tests, masks, dynamic properties, app events and ticks.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.h"

using namespace scene;

namespace {

void expectNear(Point a, Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

// Tracing the first point outwards: (5, 0) turned by 90 degrees is (0, 5), the inner position
// makes it (10, 5), the outer scale (20, 10), and the outer position (120, 60). The inverse has to
// undo these steps in the opposite order.
TEST(Coordinates, LocalAndGlobalRoundTripThroughScaleAndRotation) {
    auto outer = Element::create();
    auto inner = Element::create();
    outer->addChild(inner);
    outer->setPosition(100, 50);
    outer->setScale(2);
    inner->setPosition(10, 0);
    inner->setRotation(90);
    expectNear(inner->localToGlobal({5, 0}), {120, 60});  // rotated 90: +x goes down
    expectNear(inner->globalToLocal({120, 60}), {5, 0});
    expectNear(outer->globalToLocal({100, 50}), {0, 0});
}

TEST(Bounds, SubtreeBoundsInAnySpaceAndBoundingBoxHitTests) {
    auto a = Element::create();
    auto child = Element::create();
    child->setArt(fx::box(0, 0, 10, 20));
    child->setPosition(5, 5);
    a->addChild(child);
    a->setPosition(100, 100);
    a->setScale(2);
    // Without an argument, a's own position and scale count: 100 + 2 * 5 = 110, and the 10 by 20
    // box doubles. Measured in a's own space they drop out, leaving just the child's offset.
    EXPECT_EQ(a->bounds(), (Rect{110, 110, 20, 40}));
    EXPECT_EQ(a->bounds(a.get()), (Rect{5, 5, 10, 20}));
    EXPECT_EQ(child->bounds(child.get()), (Rect{0, 0, 10, 20}));
    // The box ends at y 150, so 149 hits and 151 misses.
    EXPECT_TRUE(a->hitTestPoint({120, 149}));
    EXPECT_FALSE(a->hitTestPoint({120, 151}));

    auto b = Element::create();
    b->setArt(fx::box(0, 0, 5, 5));
    b->setPosition(128, 148);
    EXPECT_TRUE(a->hitTestElement(*b));
    // The box of a ends at x 130: from 128 b overlaps it, from 131 it starts beyond.
    b->setX(131);
    EXPECT_FALSE(a->hitTestElement(*b));

    child->setRotation(90);  // bounds of a rotated box are its axis-aligned hull
    // The quarter turn sends (x, y) to (-y, x), so the 10 by 20 box spans -20 to 0 across and 0 to
    // 10 down. Adding the child's x of 5 gives a left edge of -15.
    Rect r = child->bounds(a.get());
    EXPECT_NEAR(r.x, -15, 1e-9);
    EXPECT_NEAR(r.w, 20, 1e-9);
    EXPECT_NEAR(r.h, 10, 1e-9);
}

TEST(Masks, AMaskClipsHitTestingAndIsNotItselfPartOfTheBounds) {
    Stage stage;
    auto holder = Element::create();
    auto text = Clip::createEmpty();
    text->setArt(fx::box(0, 0, 100, 20));
    auto window = Element::create();
    window->setArt(fx::box(0, 0, 30, 20));
    window->setX(50);
    holder->addChild(text);
    holder->addChild(window);
    stage.root().addChild(holder);
    // The window covers x 50 to 80 of the text's 0 to 100, so a point at 10 lies on the text but
    // outside the mask, while one at 60 is inside both.
    text->setMask(window.get());
    EXPECT_TRUE(window->isMask());
    EXPECT_EQ(stage.hitTarget({10, 10}), nullptr);
    EXPECT_EQ(stage.hitTarget({60, 10}), text.get());
    EXPECT_EQ(holder->bounds().w, 100);
    // The test gives up its own pointer first; otherwise the window would outlive its removal from
    // the holder, where it is the second child.
    window.reset();
    holder->removeChild(holder->childAt(1));  // a mask that is gone no longer clips
    EXPECT_EQ(stage.hitTarget({10, 10}), text.get());
}

// Bounds are kept between asks: each change that moves them must show in the next answer.
// The mask lives in another branch than the element it clips.
TEST(Bounds, KeptBoundsFollowMovedParentsChangedMasksAndMasksLetGo) {
    Stage stage;
    auto outer = Element::create();
    auto holder = Element::create();
    auto frame = Element::create();
    auto text = Clip::createEmpty();
    text->setArt(fx::box(0, 0, 100, 20));
    auto window = Element::create();
    auto pane = Element::create();
    pane->setArt(fx::box(0, 0, 30, 20));
    window->addChild(pane);
    window->setX(50);
    frame->setArt(fx::box(0, 0, 1, 1));
    holder->addChild(text);
    frame->addChild(window);
    outer->addChild(holder);
    outer->addChild(frame);
    stage.root().addChild(outer);
    text->setMask(window.get());
    EXPECT_EQ(text->bounds(), (Rect{0, 0, 100, 20}));
    EXPECT_EQ(frame->bounds(), (Rect{0, 0, 1, 1}));  // the mask is not part of it
    EXPECT_EQ(stage.hitTarget({60, 10}), text.get());

    outer->setPosition(0, 100);  // a grandparent moves
    EXPECT_EQ(text->bounds(), (Rect{0, 100, 100, 20}));
    EXPECT_EQ(window->bounds(), (Rect{50, 100, 30, 20}));
    EXPECT_EQ(stage.hitTarget({60, 110}), text.get());
    EXPECT_EQ(stage.hitTarget({60, 10}), nullptr);

    pane->setX(-40);  // the mask's own drawing moves: the window is now 10..40
    EXPECT_EQ(window->bounds(), (Rect{10, 100, 30, 20}));
    EXPECT_EQ(stage.hitTarget({60, 110}), nullptr);
    EXPECT_EQ(stage.hitTarget({20, 110}), text.get());
    pane->setX(0);

    text->setMask(nullptr);  // let go: the window counts again
    EXPECT_EQ(frame->bounds(), (Rect{0, 100, 80, 20}));
    text->setMask(window.get());
    EXPECT_EQ(frame->bounds(), (Rect{0, 100, 1, 1}));
    holder->removeChild(text.get());
    text.reset();  // its user gone, the window counts again
    EXPECT_EQ(frame->bounds(), (Rect{0, 100, 80, 20}));
}

TEST(Properties, DynamicValuesByNameAbsentReadsAsAbsent) {
    auto e = Element::create();
    EXPECT_FALSE(e->number("starRanRate"));
    e->setProp("starRanRate", 33.0);
    // The explicit std::string matters because a bare literal is a pointer, which C++ can convert
    // to bool ahead of std::string.
    e->setProp("s_name", std::string("fire"));
    e->setProp("on", true);
    EXPECT_EQ(e->number("starRanRate"), 33.0);
    EXPECT_EQ(e->text("s_name"), "fire");
    EXPECT_EQ(e->flag("on"), true);
    EXPECT_FALSE(e->number("s_name"));  // another kind reads as absent
    e->removeProp("on");
    EXPECT_FALSE(e->hasProp("on"));
}

TEST(Properties, AlphaVisibilityAndWritesMarkChanges) {
    auto parent = Element::create();
    auto e = Element::create();
    parent->addChild(e);
    // The revision is read from the parent though the child is written, so this also checks that a
    // change is passed up the tree. Only growth is required, not a step of one.
    auto before = parent->subtreeRevision();
    e->setAlpha(0.5);
    EXPECT_GT(parent->subtreeRevision(), before);
    before = parent->subtreeRevision();
    e->setAlpha(0.5);  // no change
    EXPECT_EQ(parent->subtreeRevision(), before);
    e->setVisible(false);
    EXPECT_FALSE(e->visible());
    // Setting visibility from code also leaves a bit in the element's override flags, separate
    // from the value itself.
    EXPECT_TRUE(e->overridden() & kVisible);
}

TEST(AppEvents, NamedEventsReachTheirListenersOnlyOnThatElement) {
    auto parent = Element::create();
    auto flake = Element::create();
    parent->addChild(flake);
    int onFlake = 0, onParent = 0;
    flake->addListener("remove_snow_event", ListenerKey::of(flake.get(), 1ul), [&](Event& e) {
        ++onFlake;
        EXPECT_EQ(e.target, flake.get());
    });
    parent->addListener("remove_snow_event", ListenerKey::of(parent.get(), 1ul), [&](Event&) { ++onParent; });
    flake->dispatch("remove_snow_event");
    // No listener has this name, so the count must stay at 1.
    flake->dispatch("COMPLETE");
    EXPECT_EQ(onFlake, 1);
    EXPECT_EQ(onParent, 0);  // app events do not bubble
}

// Neither element is added to the stage, so handlers run without being in its tree. In the first
// tick all three run; in the second, a runs first and removes itself and kB, leaving only kC for
// the remaining ticks.
TEST(Ticks, HandlersRunEveryTickAndMayRemoveThemselvesOrOthers) {
    Stage stage;
    auto a = Element::create();
    auto b = Element::create();
    int ra = 0, rb = 0, rc = 0;
    struct Owner {} owner;
    // The keys share one owner and differ by number, which lets the handler on a remove exactly
    // one of the two on b.
    auto kA = ListenerKey::of(&owner, 1ul), kB = ListenerKey::of(&owner, 2ul), kC = ListenerKey::of(&owner, 3ul);
    a->addTick(kA, [&] {
        if (++ra == 2) {
            a->removeTick(kA);
            b->removeTick(kB);
        }
    });
    a->addTick(kA, [&] { ra += 100; });  // same key: ignored
    b->addTick(kB, [&] { ++rb; });
    b->addTick(kC, [&] { ++rc; });
    EXPECT_TRUE(b->hasTick());
    EXPECT_TRUE(b->hasTick(kB));
    for (int i = 0; i < 4; ++i) stage.tick();
    EXPECT_EQ(ra, 2);
    EXPECT_EQ(rb, 1);  // removed by a before its second run
    EXPECT_EQ(rc, 4);
    EXPECT_FALSE(a->hasTick());
    EXPECT_FALSE(b->hasTick(kB));
}

TEST(Ticks, AnElementDestroyedByAnotherHandlerDoesNotRun) {
    Stage stage;
    auto a = Element::create();
    auto b = Element::create();
    int rb = 0;
    struct Owner {} owner;
    // This pointer is the only one the test holds to b, so resetting it from a's handler destroys
    // b in the middle of the tick. The final check that b is null shows that the handler did run.
    a->addTick(ListenerKey::of(&owner, 1ul), [&] { b.reset(); });
    b->addTick(ListenerKey::of(&owner, 2ul), [&] { ++rb; });
    stage.tick();
    stage.tick();
    EXPECT_LE(rb, 1);  // at most the run already under way in the first tick's snapshot
    EXPECT_FALSE(b);
}

// While nothing can be seen the stage runs only the timed handlers, on elements with one
// handler or several, and no clip advances; drawn again, everything goes on.
TEST(Ticks, UndrawnTicksRunOnlyTimedHandlersAndNoClipAdvances) {
    Stage stage;
    auto lib = Library::create();
    lib->add(fx::clip("c", 10));
    auto clip = fx::as<Clip>(lib->instantiate("c"));
    stage.root().addChild(clip);
    clip->play();
    auto lone = Element::create(), both = Element::create(), drawer = Element::create();
    struct Owner {} owner;
    int timed = 0, timedToo = 0, drawn = 0, drawnToo = 0;
    lone->addTick(ListenerKey::of(&owner, 1ul), [&] { ++timed; });
    both->addTick(ListenerKey::of(&owner, 2ul), [&] { ++timedToo; });
    both->addTick(ListenerKey::of(&owner, 3ul), [&] { ++drawn; }, Element::TickUse::drawing);
    drawer->addTick(ListenerKey::of(&owner, 4ul), [&] { ++drawnToo; }, Element::TickUse::drawing);
    EXPECT_TRUE(Element::anyTimedTick());
    stage.tick();
    const int frame = clip->currentFrame();
    for (int i = 0; i < 3; ++i) stage.tick(false);
    EXPECT_EQ(timed, 4);
    EXPECT_EQ(timedToo, 4);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(drawnToo, 1);
    EXPECT_EQ(clip->currentFrame(), frame);
    stage.tick();
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(drawnToo, 2);
    EXPECT_EQ(clip->currentFrame(), frame + 1);
    lone->removeTick(ListenerKey::of(&owner, 1ul));
    both->removeTick(ListenerKey::of(&owner, 2ul));
    EXPECT_FALSE(Element::anyTimedTick());  // what is left only draws
}

}  // namespace
