// Frame actions bound by class name, their re-entry rule, and timeline sounds.
#include <gtest/gtest.h>

#include <vector>

#include "fixtures.h"

using namespace scene;

namespace {

struct Sounds : SceneSoundSink {
    std::vector<std::string> played;
    void playSceneSound(const std::string& id) override { played.push_back(id); }
};

struct FrameActionTest : ::testing::Test {
    fx::ActionScope scope;
    Stage stage;
    std::shared_ptr<Library> lib = Library::create();
    std::vector<std::string> log;

    void SetUp() override {
        SymbolDef c = fx::clip("star", 6, "starClass");
        c.labels = {{"go", 4}};
        lib->add(c);
        SymbolDef holder = fx::clip("holder", 3);
        holder.placements.push_back(fx::place(1, "s", "star", 2, 3));
        lib->add(holder);
    }
    void record(int frame) {
        frameActions().add("starClass", frame, [this, frame](Clip& c) {
            log.push_back(std::to_string(frame) + "@" + std::to_string(c.currentFrame()));
        });
    }
    std::shared_ptr<Clip> make(const std::string& name) {
        auto c = fx::as<Clip>(lib->instantiate(name));
        stage.root().addChild(c);
        return c;
    }
};

TEST_F(FrameActionTest, RunsOnEveryArrivalByPlayOrJump) {
    record(1);
    record(3);
    record(4);
    auto c = make("star");
    EXPECT_EQ(log, (std::vector<std::string>{"1@1"}));  // created: frame 1 arrives
    stage.tick();
    stage.tick();  // play reaches 3
    c->gotoAndStop("go");
    c->gotoAndPlay(3);
    c->gotoAndPlay(3);  // already there: not an arrival
    EXPECT_EQ(log, (std::vector<std::string>{"1@1", "3@3", "4@4", "3@3"}));
    for (int i = 0; i < 4; ++i) stage.tick();  // 4, 5, 6, wrap to 1
    EXPECT_EQ(log.back(), "1@1");
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(FrameActionTest, AJumpFromAnActionRunsTheTargetActionAfterItReturns) {
    std::vector<std::string> order;
    frameActions().add("starClass", 2, [&](Clip& c) {
        order.push_back("2 begins");
        c.gotoAndPlay(4);
        order.push_back("2 ends at " + std::to_string(c.currentFrame()));
    });
    frameActions().add("starClass", 4, [&](Clip& c) {
        order.push_back("4");
        c.gotoAndStop(6);
    });
    frameActions().add("starClass", 6, [&](Clip&) { order.push_back("6"); });
    auto c = make("star");
    stage.tick();
    EXPECT_EQ(order, (std::vector<std::string>{"2 begins", "2 ends at 4", "4", "6"}));
    EXPECT_EQ(c->currentFrame(), 6);
    EXPECT_FALSE(c->playing());
}

TEST_F(FrameActionTest, ActionsFollowTheClassAndReachNewTimelineChildren) {
    frameActions().add("starClass", 1, [&](Clip& c) {
        log.push_back(c.parent() ? c.parent()->name() : "none");
        c.stop();
    });
    auto h = make("holder");
    h->setName("h");
    EXPECT_TRUE(log.empty());
    stage.tick();  // holder reaches 2: its child star is created and its frame 1 acts
    ASSERT_EQ(log, (std::vector<std::string>{"h"}));
    Clip* s = h->child("s")->asClip();
    stage.tick();
    EXPECT_EQ(s->currentFrame(), 1);  // stopped by its action
    lib->add(fx::clip("plain", 3));
    make("plain");
    EXPECT_EQ(log.size(), 1u);  // another class: no action
}

TEST_F(FrameActionTest, TimelineSoundsStartOnArrival) {
    Sounds sink;
    setSceneSoundSink(&sink);
    SymbolDef snd = fx::clip("snd", 4);
    snd.labels = {{"seal", 2}, {"bear", 3}};
    snd.sounds = {{2, {"seal"}}, {3, {"bear"}}};
    snd.autoplay = false;
    lib->add(snd);
    auto c = make("snd");
    stage.tick();
    EXPECT_TRUE(sink.played.empty());
    c->gotoAndPlay("seal");
    c->gotoAndStop("bear");
    c->gotoAndStop("bear");
    EXPECT_EQ(sink.played, (std::vector<std::string>{"seal", "bear"}));
    setSceneSoundSink(nullptr);
}

}  // namespace

namespace {

// An action in a tick may take itself and later siblings out of the tree: those are not
// advanced, and what nothing else holds is destroyed once the tick's walk ends.
TEST_F(FrameActionTest, AnActionMayTakeItselfAndLaterSiblingsOutDuringATick) {
    std::weak_ptr<Clip> first, third;
    std::vector<std::string> reached;
    frameActions().add("starClass", 2, [&](Clip& c) {
        reached.push_back(c.name() + "@2");
        if (c.name() != "first") return;
        if (auto t = third.lock()) t->removeFromParent();
        c.removeFromParent();
        EXPECT_FALSE(first.expired());  // still walked past: alive until the walk ends
    });
    const long before = Element::liveCount();
    {
        auto a = make("star"), b = make("star"), c = make("star");
        a->setName("first");
        b->setName("second");
        c->setName("third");
        first = a;
        third = c;
    }
    stage.tick();
    EXPECT_EQ(reached, (std::vector<std::string>{"first@2", "second@2"}));
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(third.expired());
    EXPECT_EQ(Element::liveCount(), before + 1);  // the second, still in the tree
}

// Actions registered while clips run are found at the next arrival.
TEST_F(FrameActionTest, AnActionAddedLaterRunsAtTheNextArrival) {
    record(2);
    auto c = make("star");
    stage.tick();
    record(3);
    stage.tick();
    frameActions().clear();
    stage.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"2@2", "3@3"}));
}

}  // namespace

namespace {

// A group where something keeps playing remembers which of its children play: a quiet
// sibling that plays again, one that comes, one that goes and a change of order are seen at
// the next tick.
TEST_F(FrameActionTest, AGroupThatKeepsPlayingSeesEachChangeOfItsChildren) {
    scene::Element* group = stage.root().addChild(Element::create());
    auto a = fx::as<Clip>(lib->instantiate("star"));
    auto b = fx::as<Clip>(lib->instantiate("star"));
    a->setName("a");
    b->setName("b");
    group->addChild(a);
    group->addChild(b);
    b->stop();
    for (int i = 0; i < 3; ++i) stage.tick();  // `a` plays on, `b` found quiet
    EXPECT_EQ(a->currentFrame(), 4);
    b->play();
    stage.tick();
    EXPECT_EQ(b->currentFrame(), 2);

    auto c = fx::as<Clip>(lib->instantiate("star"));
    c->setName("c");
    group->addChild(c);
    stage.tick();
    EXPECT_EQ(c->currentFrame(), 2);

    // Parents before children, siblings bottom up: the order of their actions.
    std::vector<std::string> order;
    for (int f = 1; f <= 6; ++f)
        frameActions().add("starClass", f, [&](Clip& x) { order.push_back(x.name()); });
    group->setChildIndex(c.get(), 0);
    stage.tick();
    EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "b"}));

    order.clear();
    group->removeChild(b.get());
    b.reset();  // gone for good while its siblings play
    stage.tick();
    EXPECT_EQ(order, (std::vector<std::string>{"c", "a"}));
}

// The tick passes over subtrees where nothing plays; whatever makes a clip below play again
// (play, a jump that plays, a new child, an action of a clip walked later) is seen at once.
TEST_F(FrameActionTest, QuietSubtreesWakeWhenAClipBelowPlaysAgain) {
    scene::Element* group = stage.root().addChild(Element::create());
    scene::Element* inner = group->addChild(Element::create());
    auto a = fx::as<Clip>(lib->instantiate("star"));
    auto b = fx::as<Clip>(lib->instantiate("star"));
    inner->addChild(a);
    inner->addChild(b);
    a->stop();
    b->stop();
    for (int i = 0; i < 3; ++i) stage.tick();  // found quiet
    EXPECT_EQ(a->currentFrame(), 1);
    a->play();
    stage.tick();
    EXPECT_EQ(a->currentFrame(), 2);
    a->stop();
    for (int i = 0; i < 3; ++i) stage.tick();
    b->gotoAndPlay(3);
    stage.tick();
    EXPECT_EQ(b->currentFrame(), 4);
    b->stop();
    for (int i = 0; i < 3; ++i) stage.tick();
    auto c = fx::as<Clip>(lib->instantiate("star"));  // plays from its creation
    inner->addChild(c);
    stage.tick();
    EXPECT_EQ(c->currentFrame(), 2);
    c->stop();
    // An action of a clip walked after `a` in the same group sets `a` playing and stops
    // itself: the group, quiet by the end of the walk, was woken during it.
    auto d = fx::as<Clip>(lib->instantiate("star"));
    d->setName("waker");
    group->addChild(d);
    frameActions().add("starClass", 3, [&](Clip& x) {
        if (x.name() != "waker") return;
        a->play();
        x.stop();
    });
    for (int i = 0; i < 3; ++i) stage.tick();  // d reaches 3 and wakes a
    const int at = a->currentFrame();
    stage.tick();
    EXPECT_EQ(a->currentFrame(), at + 1);
}

}  // namespace
