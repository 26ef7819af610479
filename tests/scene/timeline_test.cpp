// Frames, labels, play state and timeline children of clips.
#include <gtest/gtest.h>

#include "fixtures.h"

using namespace scene;

namespace {

// A 10-frame clip with labels and three children:
//   "a"  over 1..10 (tweened x 0 -> 90 from frame 1 to 10),
//   "b"  over 3..5,
//   "t"  a text over 6..8 with authored text "hello".
std::shared_ptr<Library> timelineLibrary() {
    auto lib = Library::create();
    lib->add(fx::graphic("dot", 10, 10));
    SymbolDef text;
    text.name = "label";
    text.kind = SymbolKind::Text;
    text.text = "hello";
    lib->add(text);
    SymbolDef inner = fx::clip("inner", 4);
    lib->add(inner);

    SymbolDef c = fx::clip("main", 10);
    c.labels = {{"start", 1}, {"mid", 5}, {"late", 8}};
    Placement a = fx::place(1, "a", "inner", 1, 10, 0, 0, 1);
    a.keys[0].tween = true;
    Keyframe end;
    end.frame = 10;
    end.t.x = 90;
    a.keys.push_back(end);
    c.placements.push_back(a);
    c.placements.push_back(fx::place(2, "b", "dot", 3, 5, 5, 5, 2));
    c.placements.push_back(fx::place(3, "t", "label", 6, 8, 0, 0, 3));
    lib->add(c);
    return lib;
}

struct TimelineTest : ::testing::Test {
    Stage stage;
    std::shared_ptr<Library> lib = timelineLibrary();
    std::shared_ptr<Clip> main = fx::as<Clip>(lib->instantiate("main"));
    void SetUp() override { stage.root().addChild(main); }
};

TEST_F(TimelineTest, PlaysOneFrameATickAndWrapsAtTheEnd) {
    EXPECT_EQ(main->currentFrame(), 1);
    EXPECT_EQ(main->totalFrames(), 10);
    for (int i = 0; i < 9; ++i) stage.tick();
    EXPECT_EQ(main->currentFrame(), 10);
    stage.tick();
    EXPECT_EQ(main->currentFrame(), 1);
}

TEST_F(TimelineTest, GotoFramesAndLabels) {
    struct Case { std::string label; int frame; std::string current; std::string exact; };
    const Case cases[] = {{"mid", 5, "mid", "mid"}, {"start", 1, "start", "start"}, {"late", 8, "late", "late"}};
    for (auto& c : cases) {
        EXPECT_TRUE(main->gotoAndStop(c.label));
        EXPECT_EQ(main->currentFrame(), c.frame) << c.label;
        EXPECT_EQ(main->currentLabel(), c.current);
        EXPECT_EQ(main->currentFrameLabel(), c.exact);
        EXPECT_FALSE(main->playing());
    }
    main->gotoAndStop(6);
    EXPECT_EQ(main->currentLabel(), "mid");  // the last label before frame 6
    EXPECT_EQ(main->currentFrameLabel(), "");
    EXPECT_FALSE(main->gotoAndPlay("nowhere"));
    EXPECT_EQ(main->currentFrame(), 6);
    EXPECT_FALSE(main->playing());
    main->gotoAndStop(0);
    EXPECT_EQ(main->currentFrame(), 1);
    main->gotoAndStop(99);
    EXPECT_EQ(main->currentFrame(), 10);
}

TEST_F(TimelineTest, StopHoldsAndPlayResumes) {
    main->gotoAndPlay(4);
    stage.tick();
    EXPECT_EQ(main->currentFrame(), 5);
    main->stop();
    stage.tick();
    stage.tick();
    EXPECT_EQ(main->currentFrame(), 5);
    main->play();
    stage.tick();
    EXPECT_EQ(main->currentFrame(), 6);
}

TEST_F(TimelineTest, ChildrenLiveOverTheirSpan) {
    EXPECT_EQ(main->child("b"), nullptr);
    main->gotoAndStop(3);
    Element* b = main->child("b");
    ASSERT_NE(b, nullptr);
    auto held = b->weak_from_this();
    main->gotoAndStop(5);  // a jump within the span keeps the instance
    EXPECT_EQ(main->child("b"), b);
    main->gotoAndStop(6);  // leaving destroys it
    EXPECT_EQ(main->child("b"), nullptr);
    EXPECT_TRUE(held.expired());
    main->gotoAndStop(4);  // entering again creates a fresh one
    ASSERT_NE(main->child("b"), nullptr);
    EXPECT_NE(main->child("b")->weak_from_this().lock(), held.lock());
}

TEST_F(TimelineTest, FreshInstanceStartsItsOwnTimelineAndAuthoredText) {
    main->gotoAndStop(6);
    auto* t = main->child("t")->asText();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text(), "hello");
    t->setText("changed");
    main->gotoAndStop(7);
    EXPECT_EQ(main->child("t")->asText()->text(), "changed");  // same instance
    main->gotoAndStop(1);
    main->gotoAndStop(6);
    EXPECT_EQ(main->child("t")->asText()->text(), "hello");  // fresh instance

    // The long-lived child keeps its own playhead across the parent's jumps.
    Clip* a = main->child("a")->asClip();
    a->gotoAndStop(3);
    main->gotoAndStop(2);
    EXPECT_EQ(main->child("a")->asClip()->currentFrame(), 3);
}

TEST_F(TimelineTest, TweenDrivesUntilTheAppWritesAProperty) {
    Element* a = main->child("a");
    main->gotoAndStop(4);
    EXPECT_DOUBLE_EQ(a->x(), 30);
    main->gotoAndStop(10);
    EXPECT_DOUBLE_EQ(a->x(), 90);
    a->setX(7);
    main->gotoAndStop(2);
    EXPECT_DOUBLE_EQ(a->x(), 7);  // written by the app: no longer driven
    EXPECT_DOUBLE_EQ(a->y(), 0);
}

// Playing on sets only what the next frame changes: after a jump, a wrap or a stop the
// frames played take their own keyframes all the same.
TEST_F(TimelineTest, PlayingOnAfterAJumpAWrapOrAStopTakesTheFramesKeyframes) {
    Element* a = main->child("a");
    struct Step { const char* what; int frame; double x; };
    const Step steps[] = {{"jump and play", 7, 60}, {"play", 8, 70}, {"play", 9, 80}, {"play", 10, 90},
                          {"play", 1, 0},           {"play", 2, 10}, {"stop", 2, 10}, {"jump", 5, 40},
                          {"resume", 6, 50},        {"play", 7, 60}};
    main->gotoAndStop(3);
    for (const Step& s : steps) {
        const std::string w = s.what;
        if (w == "jump and play") main->gotoAndPlay(s.frame);
        if (w == "jump") main->gotoAndStop(s.frame);
        if (w == "stop") main->stop(), stage.tick();
        if (w == "resume") main->play();
        if (w == "play" || w == "resume") stage.tick();
        ASSERT_EQ(main->currentFrame(), s.frame) << w;
        EXPECT_DOUBLE_EQ(a->x(), s.x) << w << " to " << s.frame;
    }
    // Taken away while playing: it is no longer driven, even when the app puts it back.
    ElementPtr keep = main->removeChild(a);
    stage.tick();
    main->addChild(keep);
    keep->setY(3);
    stage.tick();
    EXPECT_DOUBLE_EQ(keep->x(), 60);
    EXPECT_EQ(main->currentFrame(), 9);
}

// Taken away and destroyed while its clip plays on: never touched again.
TEST_F(TimelineTest, AnInstanceTakenAwayAndDestroyedWhilePlayingIsLeftAlone) {
    for (int i = 0; i < 2; ++i) stage.tick();
    main->removeChild(main->child("a"));  // its only owner let go
    for (int i = 0; i < 3; ++i) stage.tick();
    EXPECT_EQ(main->currentFrame(), 6);
    EXPECT_EQ(main->child("a"), nullptr);
    EXPECT_NE(main->child("t"), nullptr);
}

TEST_F(TimelineTest, AppChildrenAreNeverTouchedAndDepthOrdersTimelineChildren) {
    auto mine = Element::create();
    mine->setName("mine");
    main->addChild(mine);
    main->gotoAndStop(3);  // "b" (depth 2) enters above "a" (depth 1), below the app's child
    ASSERT_EQ(main->numChildren(), 3);
    EXPECT_EQ(main->childAt(0)->name(), "a");
    EXPECT_EQ(main->childAt(1)->name(), "b");
    EXPECT_EQ(main->childAt(2)->name(), "mine");
    main->gotoAndStop(9);
    EXPECT_EQ(main->child("mine"), mine.get());
    main->addChildAt(Element::create(), 0);  // an app child at the bottom stays there
    main->gotoAndStop(4);
    EXPECT_EQ(main->childAt(0)->name(), "");
    EXPECT_EQ(main->childAt(1)->name(), "a");
    EXPECT_EQ(main->childAt(2)->name(), "b");
}

TEST_F(TimelineTest, ARemovedTimelineChildStaysGoneUntilItsSpanEnds) {
    main->gotoAndStop(3);
    main->removeChild(main->child("b"));
    main->gotoAndStop(4);
    EXPECT_EQ(main->child("b"), nullptr);
    main->gotoAndStop(6);
    main->gotoAndStop(3);
    EXPECT_NE(main->child("b"), nullptr);
}

TEST_F(TimelineTest, ChildrenCreatedInATickStartMovingTheNextTick) {
    Clip* a = main->child("a")->asClip();
    EXPECT_EQ(a->currentFrame(), 1);
    stage.tick();
    EXPECT_EQ(a->currentFrame(), 2);
    EXPECT_EQ(main->currentFrame(), 2);
}

// Only what a frame draws differently reports a change: a clip stepping through frames that
// show the same children the same way leaves the revisions alone, so its subtree can stay cached.
TEST(TimelineChanges, FramesThatDrawNothingNewReportNoChange) {
    Stage stage;
    auto lib = timelineLibrary();
    auto inner = fx::as<Clip>(lib->instantiate("inner"));
    stage.root().addChild(inner);
    stage.tick();
    const auto still = Element::globalRevision();
    for (int i = 0; i < 6; ++i) stage.tick();
    EXPECT_EQ(inner->currentFrame(), 4);  // it moved through its frames (and wrapped)
    EXPECT_EQ(Element::globalRevision(), still);

    auto main = fx::as<Clip>(lib->instantiate("main"));
    stage.root().addChild(main);
    main->gotoAndStop(2);
    auto before = main->subtreeRevision();
    main->gotoAndStop(3);  // "b" enters and "a" moves
    EXPECT_GT(main->subtreeRevision(), before);
    EXPECT_GT(main->child("b")->revision(), before);
    main->child("a")->setX(0);  // "a" no longer follows the tween
    main->gotoAndStop(4);
    before = main->subtreeRevision();
    main->gotoAndStop(5);  // same children, same places
    EXPECT_EQ(main->subtreeRevision(), before);
    main->gotoAndStop(6);  // "b" leaves, "t" enters
    EXPECT_GT(main->subtreeRevision(), before);
}

TEST(TimelineLeaks, ElementsReturnToBaselineAfterManyCycles) {
    long base = Element::liveCount();
    {
        Stage stage;
        auto lib = timelineLibrary();
        auto main = fx::as<Clip>(lib->instantiate("main"));
        stage.root().addChild(main);
        for (int i = 0; i < 300; ++i) stage.tick();
        EXPECT_LE(Element::liveCount() - base, 5);  // main, a, at most b or t, the stage root
    }
    EXPECT_EQ(Element::liveCount(), base);
}

}  // namespace

namespace {

// A clip made for a new stage moves on every tick of it, however long another stage of
// the process has been running (no tick of the new stage is taken for its birth tick).
TEST(TimelineStages, ANewStageMovesItsClipsEveryTick) {
    auto lib = timelineLibrary();
    {
        Stage old;
        for (int i = 0; i < 50; ++i) old.tick();
    }
    Stage fresh;
    auto main = fx::as<Clip>(lib->instantiate("main"));
    fresh.root().addChild(main);
    for (int i = 1; i <= 60; ++i) {
        fresh.tick();
        ASSERT_EQ(main->currentFrame(), i % 10 + 1) << "tick " << i;
    }
}

}  // namespace
