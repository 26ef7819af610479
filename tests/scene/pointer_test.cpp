// Pointer targeting, bubbling, the press/release/click family, leave, and drag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"

using namespace scene;

namespace {

// Stage root
//   panel (clip, art 0..200 x 0..200)
//     button (clip at 20,20) with a graphic child "face" 0..50 x 0..50
//     label  (text field 100..150 x 100..120)
//   cover (hidden unless a test shows it; art over the whole stage)
struct PointerTest : ::testing::Test {
    Stage stage;
    std::shared_ptr<Clip> panel = Clip::createEmpty();
    std::shared_ptr<Clip> button = Clip::createEmpty();
    std::shared_ptr<Clip> face = Clip::createEmpty();
    std::shared_ptr<TextField> label;
    std::shared_ptr<Clip> cover = Clip::createEmpty();
    std::vector<std::string> log;

    void SetUp() override {
        panel->setName("panel");
        panel->setArt(fx::box(0, 0, 200, 200));
        button->setName("button");
        button->setPosition(20, 20);
        face->setName("face");
        face->setInteractive(false);
        face->setArt(fx::box(0, 0, 50, 50));
        button->addChild(face);
        TextStyle st;
        st.box = {100, 100, 50, 20};
        label = std::make_shared<TextField>(st, "hi");
        label->setName("label");
        panel->addChild(button);
        panel->addChild(label);
        stage.root().addChild(panel);
        cover->setName("cover");
        cover->setArt(fx::box(-100, -100, 1000, 1200));
        cover->setVisible(false);
        stage.root().addChild(cover);
    }
    void listen(Element& e, const std::string& type) {
        e.addListener(type, ListenerKey::of(&e, std::hash<std::string>{}(type)), [this, type](Event& ev) {
            log.push_back(type + ":" + ev.currentTarget->name() + "<" + ev.target->name());
        });
    }
    void listenAll(Element& e) {
        for (auto* t : {&ev::press, &ev::release, &ev::click, &ev::releaseOutside, &ev::leave, &ev::move}) listen(e, *t);
    }
};

TEST_F(PointerTest, TargetIsTheInnermostInteractiveElementByShape) {
    struct Case { Point p; std::string target; };
    const Case cases[] = {
        {{30, 30}, "button"},  // on the button's drawing: the drawing belongs to the button
        {{110, 105}, "panel"},  // text fields are part of their clip
        {{150, 190}, "panel"},
        {{300, 300}, ""},  // nothing: the stage
    };
    for (auto& c : cases) {
        Element* t = stage.hitTarget(c.p);
        EXPECT_EQ(t ? t->name() : "", c.target) << c.p.x << "," << c.p.y;
    }
    button->setMouseEnabled(false);  // lets the pointer through to what lies beneath
    EXPECT_EQ(stage.hitTarget({30, 30})->name(), "panel");
    panel->setMouseChildren(false);
    button->setMouseEnabled(true);
    EXPECT_EQ(stage.hitTarget({30, 30})->name(), "panel");
    panel->setMouseChildren(true);
    button->setVisible(false);
    EXPECT_EQ(stage.hitTarget({30, 30})->name(), "panel");
}

TEST_F(PointerTest, AVisibleFullScreenCoverSwallowsInput) {
    listenAll(*button);
    cover->setVisible(true);
    stage.pointerDown({30, 30});
    stage.pointerUp({30, 30});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(stage.hitTarget({30, 30})->name(), "cover");
}

TEST_F(PointerTest, PressReleaseClickBubbleToTheStage) {
    listenAll(*button);
    listen(*panel, ev::click);
    listen(stage.root(), ev::release);
    stage.pointerDown({30, 30});
    stage.pointerUp({31, 31});
    EXPECT_EQ(log, (std::vector<std::string>{"press:button<button", "release:button<button", "release:stage<button",
                                             "click:button<button", "click:panel<button"}));
}

TEST_F(PointerTest, ReleaseElsewhereIsReleaseOutsideForThePressedElement) {
    listenAll(*button);
    stage.pointerDown({30, 30});
    stage.pointerMove({150, 150});  // off the button: it is left
    stage.pointerUp({150, 150});
    EXPECT_EQ(log, (std::vector<std::string>{"press:button<button", "leave:button<button", "releaseOutside:button<button"}));
}

TEST_F(PointerTest, LeaveIsSentOnceWhenThePointerLeavesTheWholeElement) {
    auto inner = Clip::createEmpty();
    inner->setName("inner");
    inner->setArt(fx::box(0, 0, 10, 10));
    button->addChild(inner);  // over the face's corner
    listen(*button, ev::leave);
    listen(*inner, ev::leave);
    stage.pointerMove({25, 25});  // on inner
    stage.pointerMove({60, 60});  // on the face: leaves inner only
    stage.pointerMove({150, 150});  // off the button
    EXPECT_EQ(log, (std::vector<std::string>{"leave:inner<inner", "leave:button<button"}));
}

TEST_F(PointerTest, ListenersAddedTwiceRunOnceAndMayRemoveThemselvesOrOthers) {
    int a = 0, b = 0, c = 0;
    auto keyA = ListenerKey::of(this, 1ul), keyB = ListenerKey::of(this, 2ul), keyC = ListenerKey::of(this, 3ul);
    button->addListener(ev::press, keyA, [&](Event&) { ++a; });
    button->addListener(ev::press, keyA, [&](Event&) { a += 100; });
    button->addListener(ev::press, keyB, [&](Event& e) {
        ++b;
        e.currentTarget->removeListener(ev::press, keyB);  // itself
        e.currentTarget->removeListener(ev::press, keyC);  // one that has not run yet
    });
    button->addListener(ev::press, keyC, [&](Event&) { ++c; });
    stage.pointerDown({30, 30});
    stage.pointerUp({30, 30});
    stage.pointerDown({30, 30});
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 0);
    EXPECT_TRUE(button->hasListener(ev::press, keyA));
    EXPECT_FALSE(button->hasListener(ev::press, keyB));
}

TEST_F(PointerTest, MovesGoToTheStageWhenNothingIsUnderThePointer) {
    listen(stage.root(), ev::move);
    stage.pointerMove({300, 300});
    stage.pointerMove({30, 30});
    EXPECT_EQ(log, (std::vector<std::string>{"move:stage<stage", "move:stage<button"}));
}

TEST_F(PointerTest, AHandlerMayRemoveTheTargetFromTheTree) {
    button->addListener(ev::press, ListenerKey::of(this, 9ul), [&](Event& e) { e.target->removeFromParent(); });
    listen(*panel, ev::press);
    Element* raw = button.get();
    button.reset();  // only the tree holds it now
    stage.pointerDown({30, 30});
    EXPECT_EQ(panel->childIndex(raw), -1);
    stage.pointerUp({30, 30});  // the pressed element is gone: nothing crashes
    // The path is fixed when the dispatch starts: the old parent still hears the press.
    EXPECT_EQ(log, (std::vector<std::string>{"press:panel<button"}));
}

// A leave handler takes out the element the pointer comes to (as the flakes' do): the
// move or press goes to what is under the pointer then, never to the element taken out,
// whether something else still holds it or nothing does.
TEST(PointerLeave, ALeaveHandlerMayTakeOutTheNewTarget) {
    for (bool heldElsewhere : {true, false})
        for (bool press : {false, true}) {
            SCOPED_TRACE(std::string(heldElsewhere ? "held" : "freed") + (press ? ", press" : ", move"));
            Stage stage;
            auto panel = Clip::createEmpty(), target = Clip::createEmpty(), other = Clip::createEmpty();
            panel->setName("panel");
            panel->setArt(fx::box(0, 0, 200, 200));
            target->setName("target");
            target->setArt(fx::box(0, 0, 50, 50));
            other->setName("other");
            other->setArt(fx::box(150, 0, 10, 10));
            panel->addChild(target);
            panel->addChild(other);
            stage.root().addChild(panel);
            std::vector<std::string> log;
            for (Element* e : {static_cast<Element*>(panel.get()), static_cast<Element*>(target.get())})
                for (const std::string* t : {&ev::press, &ev::move})
                    e->addListener(*t, ListenerKey::of(e, std::hash<std::string>{}(*t)), [&log, t](Event& ev) {
                        log.push_back(*t + ":" + ev.currentTarget->name() + "<" + ev.target->name());
                    });
            std::weak_ptr<Element> watch = target;
            other->addListener(ev::leave, ListenerKey::of(other.get(), 1ul), [&](Event&) {
                if (auto t = watch.lock()) t->removeFromParent();
            });
            if (!heldElsewhere) target.reset();
            stage.pointerMove({155, 5});  // on `other`
            log.clear();
            if (press) stage.pointerDown({30, 30});  // onto the target: leaving `other` takes it out
            else stage.pointerMove({30, 30});
            EXPECT_EQ(watch.expired(), !heldElsewhere);
            const std::string type = press ? "press" : "move";
            EXPECT_EQ(log, (std::vector<std::string>{type + ":panel<panel"}));
            stage.pointerUp({30, 30});
        }
}

TEST_F(PointerTest, DragKeepsThePointerOffsetWithinTheParentRectangle) {
    panel->setPosition(100, 0);  // the rectangle is in the panel's space
    stage.pointerDown({125, 30});  // 5 right and 10 below the button's origin (120, 20)
    stage.startDrag(button.get(), Rect{0, 0, 0, 30});
    EXPECT_DOUBLE_EQ(button->x(), 0);  // x range 0..0: pulled in at once
    stage.pointerMove({150, 45});
    EXPECT_DOUBLE_EQ(button->x(), 0);
    EXPECT_DOUBLE_EQ(button->y(), 30);  // clamped at the bottom of 0..30
    stage.pointerMove({150, 25});
    EXPECT_DOUBLE_EQ(button->y(), 15);
    EXPECT_EQ(stage.dragging(), button.get());
    stage.stopDrag();
    stage.pointerMove({150, 35});
    EXPECT_DOUBLE_EQ(button->y(), 15);
    EXPECT_EQ(stage.dragging(), nullptr);

    auto free = Clip::createEmpty();
    stage.root().addChild(free);
    stage.pointerMove({10, 10});
    stage.startDrag(free.get(), Rect{}, true);  // no bounds, origin under the pointer
    stage.pointerMove({400, 700});
    EXPECT_DOUBLE_EQ(free->x(), 400);
    EXPECT_DOUBLE_EQ(free->y(), 700);
}

}  // namespace
