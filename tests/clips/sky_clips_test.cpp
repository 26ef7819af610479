// The shooting star's tries and flights, its burst, Santa's long flight and the reindeer.
#include "scene_fixture.h"

namespace {

using cliptest::clipAt;
using cliptest::EventCount;
using cliptest::SceneClips;

// Ticks the shooting star, Santa and the reindeer through long runs and checks where their frames
// jump and what they announce. The shooting star reads starTailRate from the layer it sits in, so
// a test steers it by that property: 100 makes its tries succeed. Random choices are checked by
// counting over many passes against wide limits, and the fixture's fixed seed keeps the counts the
// same from run to run.
TEST_F(SceneClips, ShootingStarTriesEvery46FramesAndFliesAtItsRate) {
    scene::Element* root = layer({{"starTailRate", 10}});
    auto tail = make("shooting_star", root);
    int tries = 0, flights = 0, prev = tail->currentFrame();
    for (int t = 0; t < 46 * 300; ++t) {
        ticks(1);
        const int f = tail->currentFrame();
        if (prev == 45 && f == 1) ++tries;       // frame 46 sent it back
        // A failed try does not show frame 46, since the jump back happens within the same tick;
        // seeing 46 and then 47 means the try succeeded.
        if (f == 47 && prev == 46) ++tries, ++flights;
        if (f != prev + 1) {
            EXPECT_TRUE((prev == 45 && f == 1) || (prev == tail->totalFrames() && f == 1)) << prev << " -> " << f;
        }
        prev = f;
    }
    // A failed round lasts 45 ticks, so 13,800 ticks hold at most about 306 tries. The limit of
    // 250 leaves room for the frames spent in flights.
    EXPECT_GT(tries, 250);
    EXPECT_GT(flights, 5);
    EXPECT_LT(flights, tries / 4) << "about one try in ten flies";
}

TEST_F(SceneClips, ShootingStarWithoutARateNeverFliesUntilItIsSet) {
    scene::Element* root = layer({});
    auto tail = make("shooting_star", root);
    for (int t = 0; t < 46 * 40; ++t) {
        ticks(1);
        ASSERT_LT(tail->currentFrame(), 47) << "flew without a rate";
    }
    root->setProp("starTailRate", 100.0);
    // Even from frame 1 this reaches 1 + 46 = 47, the first frame of a flight. The star was not
    // restarted, so the new rate is read at the try itself.
    ticks(46);
    EXPECT_GE(tail->currentFrame(), 47);
    EXPECT_TRUE(tail->child("long_star_mc"));
}

TEST_F(SceneClips, FlightPlacesTheStarAndClampsItsScale) {
    scene::Element* root = layer({{"starTailRate", 100}});
    auto tail = make("shooting_star", root);
    int flights = 0, atMax = 0, atMin = 0, turned = 0;
    // At rate 100 no pass turns back at 46, so frame 47 comes up once every totalFrames() ticks,
    // which makes exactly 60 flights.
    for (int t = 0; t < tail->totalFrames() * 60; ++t) {
        ticks(1);
        if (tail->currentFrame() != 47) continue;
        scene::Element* star = tail->child("long_star_mc");
        ASSERT_TRUE(star);
        ++flights;
        EXPECT_GE(star->x(), 0);
        EXPECT_LT(star->x(), 360);
        EXPECT_GE(star->y(), 0);
        EXPECT_LT(star->y(), 500);
        EXPECT_GE(star->scaleX(), 0.2);
        EXPECT_LE(star->scaleX(), 0.28);
        EXPECT_DOUBLE_EQ(star->scaleX(), star->scaleY());
        // Exact comparison works because clamping gives the limit itself, not a value near it; the
        // comparison adds 1 or 0.
        atMax += star->scaleX() == 0.28;
        atMin += star->scaleX() == 0.2;
        if (star->rotation() == -225) ++turned;
        else EXPECT_DOUBLE_EQ(star->rotation(), 45) << "the art's own direction";
    }
    EXPECT_EQ(flights, 60);
    EXPECT_GT(atMax, 30) << "every draw above 0.28 gives 0.28";
    EXPECT_GT(atMin, 3) << "every draw below 0.2 gives 0.2";
    EXPECT_GT(turned, 15);
    EXPECT_LT(turned, 45);
}

TEST_F(SceneClips, PressOnTheFlyingStarAnnouncesACatch) {
    scene::Element* root = layer({{"starTailRate", 100}});
    auto tail = make("shooting_star", root);
    EventCount caught;
    caught.listen(*tail, "clickStarTail");
    ticks(46);
    ASSERT_EQ(tail->currentFrame(), 47);
    scene::Element* star = tail->child("long_star_mc");
    ASSERT_TRUE(star);
    scene::Event press;
    press.type = scene::ev::press;
    star->dispatch(press);
    EXPECT_EQ(caught.n, 1);
    // The next flight is a fresh star with one listener, not two.
    ticks(tail->totalFrames());
    ASSERT_EQ(tail->currentFrame(), 47);
    scene::Event again;
    again.type = scene::ev::press;
    tail->child("long_star_mc")->dispatch(again);
    // A listener left over from the first flight would bring the count to 3.
    EXPECT_EQ(caught.n, 2);
}

TEST_F(SceneClips, CaughtStarBurstsFor68FramesThenAnnouncesItsEnd) {
    auto starTail = make("star_tail");
    starTail->gotoAndStop(2);
    scene::Clip* burst = clipAt(*starTail, "starTail_effect_mc");
    ASSERT_TRUE(burst);
    EventCount ended;
    ended.listen(*burst, "starTailEnd");
    // The burst starts on 1, so 66 ticks lead to 67 and one more to 68.
    ticks(66);
    EXPECT_EQ(ended.n, 0);
    ticks(1);
    EXPECT_EQ(ended.n, 1);
    EXPECT_EQ(burst->currentFrame(), 68);
    ticks(100);
    EXPECT_EQ(ended.n, 1);
    EXPECT_EQ(burst->currentFrame(), 68);
}

TEST_F(SceneClips, SantaRunsPast1755InTwoCasesOf25) {
    auto santa = make("santa");
    ASSERT_EQ(santa->labelFrame("re"), 1);
    int past = 0;
    const int runs = 1000;
    for (int i = 0; i < runs; ++i) {
        // The draw happens on entering 1755: either the clip stays there and runs on to 1756, or
        // the same tick takes it back to 1, the frame labelled re.
        santa->gotoAndPlay(1754);
        ticks(1);
        if (santa->currentFrame() == 1755) {
            ++past;
            ticks(1);
            EXPECT_EQ(santa->currentFrame(), 1756);
        } else {
            EXPECT_EQ(santa->currentFrame(), 1);
            EXPECT_TRUE(santa->playing());
        }
    }
    // 1000 * 2 / 25 is 80, so the limits are 40 and 160, both more than four standard deviations
    // (about 8.6 each) away.
    EXPECT_GT(past, runs * 2 / 25 / 2);
    EXPECT_LT(past, runs * 2 / 25 * 2);
}

TEST_F(SceneClips, ReindeerAnnounceBellAndHoovesOnEveryPass) {
    auto santa = make("santa");
    scene::Clip* deer = clipAt(*santa, "santa_set_mc/horse_mc_1");
    ASSERT_TRUE(deer);
    EventCount bell, hooves;
    bell.listen(*deer, "bell_snd_start_event");
    hooves.listen(*deer, "horse_run_snd_event");
    ticks(deer->totalFrames() * 3);
    EXPECT_EQ(bell.n, 3);
    EXPECT_EQ(hooves.n, 3);
    // With nobody listening the gallop goes on unchanged.
    scene::Clip* other = clipAt(*santa, "santa_set_mc/horse_mc_2");
    ASSERT_TRUE(other);
    // Both deer were created together and ticked equally, so equal frames show that having
    // listeners does not alter the run.
    EXPECT_EQ(other->currentFrame(), deer->currentFrame());
    EXPECT_TRUE(other->playing());
}

}  // namespace
