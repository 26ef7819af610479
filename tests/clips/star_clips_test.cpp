// Stars of the sky: their random cycle, the anchored star's snap back, the wandering
// star's drift, missing layer rates, the flare ring and the white stars.
#include <map>
#include <set>

#include "scene_fixture.h"

namespace {

using cliptest::clipAt;
using cliptest::SceneClips;

// Re-enters frame 1 so the star reads the rates of the layer it now sits in.
void restart(scene::Clip& star) {
    // Leaving frame 1 first makes the next jump a real change of frame even when the star already
    // stands there.
    star.gotoAndStop(5);
    star.gotoAndPlay(1);
}

TEST_F(SceneClips, StarCycleJumpsOnlyWhereItsFramesSay) {
    scene::Element* l = layer({{"starRanRate", 33}, {"starRanStartRate", 40}});
    std::vector<std::shared_ptr<scene::Clip>> stars;
    for (int i = 0; i < 12; ++i) {
        // Stars 0, 3, 6 and 9 wander and the other eight are anchored, so both kinds go through
        // the same frame checks.
        stars.push_back(make(i % 3 ? "star_anchored" : "star_wander", l));
        restart(*stars.back());
    }
    std::map<std::pair<int, int>, int> jumps;  // (frame left, frame reached) -> count
    std::vector<int> before;
    for (auto& s : stars) before.push_back(s->currentFrame());
    for (int t = 0; t < 4000; ++t) {
        ticks(1);
        for (size_t i = 0; i < stars.size(); ++i) {
            const int from = before[i], to = stars[i]->currentFrame();
            before[i] = to;
            if (to == from + 1) continue;
            // The landing frame is random here, so these jumps are counted together under the
            // target 1 instead of being spread over up to 32 targets.
            if (from == 500 || from == 380) {  // frame 1 (wrap or "start") picks a start frame
                EXPECT_GE(to, 1);
                EXPECT_LE(to, 32);
                ++jumps[{from, 1}];
                continue;
            }
            ++jumps[{from, to}];
        }
    }
    const int down = stars[0]->labelFrame("DOWN");
    ASSERT_GT(down, 381);
    // A behaviour moves the star within the tick that enters its frame, so the frame left is the
    // one before: {30, 2} means that frame 31 sent the star to 2, and {308, 289} that 309 sent it
    // back for another round.
    const std::set<std::pair<int, int>> allowed{{30, 2}, {179, down}, {250, 271}, {308, 289}};
    for (auto& [jump, n] : jumps) {
        if (jump.second != 1) {
            EXPECT_TRUE(allowed.count(jump)) << jump.first << " -> " << jump.second;
        }
    }
    // The loop above catches jumps that should not happen; this one catches jumps that never do.
    // Indexing adds a missing pair with count 0, which then fails the check.
    for (auto jump : allowed) EXPECT_GT(jumps[jump], 0) << "never jumped " << jump.first << " -> " << jump.second;
    // Named first because a comma inside braces would split the macro's arguments.
    const std::pair<int, int> fromStart{380, 1}, fromWrap{500, 1};
    EXPECT_GT(jumps[fromStart], 0) << "never restarted from \"start\" at 381";
    EXPECT_GT(jumps[fromWrap], 0);
}

TEST_F(SceneClips, StarThatLightsUpGetsANewLook) {
    scene::Element* l = layer({{"starRanRate", 1}, {"starRanStartRate", 5}});  // every try succeeds
    auto star = make("star_anchored", l);
    restart(*star);
    // A starRanRate of 1 leaves a single start frame, 1, so 29 ticks lead to 30, the last frame
    // before the try.
    ticks(29);
    ASSERT_EQ(star->currentFrame(), 30);
    scene::Clip* art = clipAt(*star, "star_mc/star_mc");
    ASSERT_TRUE(art);
    // Entering 31 is the try. art was fetched one frame earlier and must still be the same
    // instance for the new look to be seen through it.
    ticks(1);
    EXPECT_EQ(star->currentFrame(), 31);
    EXPECT_TRUE(star->playing());
    EXPECT_FALSE(art->playing());
    EXPECT_GE(art->currentFrame(), 1);
    EXPECT_LE(art->currentFrame(), art->totalFrames());
    EXPECT_GE(art->scaleX(), 0.2);
    EXPECT_LT(art->scaleX(), 1);
    EXPECT_DOUBLE_EQ(art->scaleX(), art->scaleY());
    EXPECT_GE(art->rotation(), 0);
    EXPECT_LT(art->rotation(), 360);
}

TEST_F(SceneClips, AnchoredStarSnapsBackAtFrameTwoWhileItWaits) {
    scene::Element* l = layer({{"starRanRate", 1}, {"starRanStartRate", 1e9}});  // every try fails
    auto star = make("star_anchored", l);
    // Must come before restart, as frame 1 stores the current position as the anchor.
    star->setPosition(120, 80);
    restart(*star);
    EXPECT_DOUBLE_EQ(*star->number("oriStarX"), 120);
    star->setPosition(300, 10);  // moved while waiting
    ticks(30);  // arrives at 31, fails, plays from 2
    EXPECT_EQ(star->currentFrame(), 2);
    EXPECT_DOUBLE_EQ(star->x(), 120);
    EXPECT_DOUBLE_EQ(star->y(), 80);
    // A waiting round from 2 to 30 and back takes 29 ticks, so these 150 cover five more failed
    // tries.
    ticks(30 * 5);
    EXPECT_LE(star->currentFrame(), 31) << "a failing star never leaves its wait";
}

TEST_F(SceneClips, WanderingStarDriftsDownRightAndNeverBack) {
    scene::Element* l = layer({{"starRanRate", 33}, {"starRanStartRate", 40}});
    auto star = make("star_wander", l);
    star->setPosition(200, 100);
    double x = star->x(), y = star->y();
    int moves = 0;
    // The drift happens on entering frame 1, so a restart stands for a whole cycle and no ticks
    // are needed. At four in five, about 48 of the 60 passes should move the star.
    for (int pass = 0; pass < 60; ++pass) {
        restart(*star);
        EXPECT_GE(star->x(), x);
        EXPECT_GE(star->y(), y);
        EXPECT_LT(star->x() - x, 4);
        EXPECT_LT(star->y() - y, 4);
        if (star->x() != x || star->y() != y) ++moves;
        x = star->x();
        y = star->y();
    }
    EXPECT_GT(moves, 35);  // four passes in five move it
    EXPECT_LT(moves, 60);
    EXPECT_FALSE(star->hasProp("oriStarX"));
}

// A layer without the rates: start frame 0 (frame 1); without the start rate every try succeeds.
TEST_F(SceneClips, StarWithoutLayerRates) {
    struct Case {
        const char* name;
        bool rate, startRate;
        // -1 means not checked, because with starRanRate set the start frame is random.
        int frameAfterStart;
        bool leavesWait;
    };
    const Case cases[] = {{"no rates", false, false, 1, true},
                          {"no start rate", true, false, -1, true},
                          {"no star rate", false, true, 1, false}};
    for (const Case& c : cases) {
        scene::Element* l = layer({});
        if (c.rate) l->setProp("starRanRate", 33.0);
        if (c.startRate) l->setProp("starRanStartRate", 1e9);
        auto star = make("star_anchored", l);
        restart(*star);
        if (c.frameAfterStart > 0) {
            EXPECT_EQ(star->currentFrame(), c.frameAfterStart) << c.name;
            EXPECT_DOUBLE_EQ(*star->number("ranNum"), 0) << c.name;
        }
        ticks(40);
        // From frame 1, 40 ticks reach 41 if the try succeeds. If it fails, the star is back on 2
        // after 30 ticks and stands at 12 after 40.
        EXPECT_EQ(star->currentFrame() > 31, c.leavesWait) << c.name << " at " << star->currentFrame();
        star->removeFromParent();
    }
}

TEST_F(SceneClips, FlareRingIsPresentOnlyWhileAStarFlares) {
    scene::Element* l = layer({{"starRanRate", 33}, {"starRanStartRate", 40}});
    auto star = make("star_anchored", l);
    EXPECT_EQ(star->child("get_star_effect_mc"), nullptr);
    ASSERT_TRUE(star->gotoAndPlay(std::string("MOTION")));
    scene::Clip* ring = clipAt(*star, "get_star_effect_mc");
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->className(), clips::cls::starSpinEffect);
    EXPECT_FALSE(ring->playing()) << "the ring rests at frame 1";
    // The star plays straight through, one frame per tick, so the distance between the labels is
    // the number of ticks needed.
    ticks(star->labelFrame("End") - star->labelFrame("MOTION"));
    EXPECT_EQ(star->currentLabel(), "End");
    EXPECT_EQ(star->child("get_star_effect_mc"), nullptr);
}

TEST_F(SceneClips, SpinEffectSectionEndSendsTheStarToEnd) {
    scene::Element* l = layer({{"starRanRate", 33}, {"starRanStartRate", 40}});
    auto star = make("star_anchored", l);
    // The star is stopped here, so it is the ring that has to move it to End.
    star->gotoAndStop(std::string("MOTION"));
    scene::Clip* ring = clipAt(*star, "get_star_effect_mc");
    ASSERT_TRUE(ring);
    ring->gotoAndPlay(2);  // jumps to F_1 and runs to the end of section 1
    EXPECT_EQ(ring->currentFrame(), ring->labelFrame("F_1"));
    EXPECT_DOUBLE_EQ(*ring->number("ran"), 1);
    // The loop ends on arrival, since the star plays on from End and more ticks would carry it
    // past; 60 is the limit if it does not get there.
    for (int i = 0; i < 60 && star->currentLabel() != "End"; ++i) ticks(1);
    EXPECT_EQ(star->currentFrame(), star->labelFrame("End"));
    EXPECT_TRUE(star->playing());
}

TEST_F(SceneClips, WhiteSpinStarShowsARandomLookStopped) {
    std::set<int> seen;
    // With even draws, 40 stars would miss one of the four looks about 4 times in 100,000 seeds.
    for (int i = 0; i < 40; ++i) {
        auto s = make("white_spin_star");
        EXPECT_FALSE(s->playing());
        seen.insert(s->currentFrame());
        s->removeFromParent();
    }
    EXPECT_EQ(seen.size(), 4u);
}

}  // namespace
