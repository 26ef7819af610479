// The snowfall on the shipped scene: where flakes come to rest, the ripple on the running
// river, bursts, and presses handed on to the controls beneath low flakes.
#include "app_fixture.h"

namespace {

using snowtest::App;
using snowtest::snow;
using quorvel::com::effect::fade;

using Snowfall = App;

scene::Clip* clipOf(scene::Element* e) { return e ? e->asClip() : nullptr; }
scene::Clip* ripple(snow& f) { return clipOf(f.snowMc->child("snow_padong_mc")); }
bool landing(snow& f) { return f.snowMc->child("snow_mc")->hasTick(); }

TEST_F(Snowfall, FlakesAppearFromTheTopAndKeepFalling) {
    host->runTicks(600);
    const auto all = flakes();
    ASSERT_GT(all.size(), 10u);  // about 1.6 a second
    for (snow* f : all) {
        EXPECT_GE(f->x(), -77 - 600 * 0.16);
        EXPECT_LE(f->x(), 563 + 600 * 0.16);
        EXPECT_GE(f->y(), gen().snowStartY);
        EXPECT_GE(f->scaleX(), 0.4);
        EXPECT_LT(f->scaleX(), 1.0);
        EXPECT_DOUBLE_EQ(f->alpha(), f->scaleX());
        const double ySpeed = *f->snowMc->number("ySpeed");
        EXPECT_GE(ySpeed, 0.24 - 1e-9);
        EXPECT_LT(ySpeed, 1.5);
    }
}

// New flakes enter from just above the top of what the screen shows: phones, the tablet
// and shapes of no class alike.
TEST_F(Snowfall, NewFlakesEnterFromAboveTheScreenOnEveryShape) {
    struct Case { int w, h; };
    for (Case c : {Case{540, 960}, Case{768, 1024}, Case{500, 1080}, Case{540, 1170}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        start(c.w, c.h);
        quiet();
        gen().FsnowMake();
        snow* f = flakes().back();
        const double top = host->stage().shown().y;
        const double y = layer().localToGlobal({f->x(), f->y()}).y;
        EXPECT_LE(y, top - 9);
        EXPECT_GE(y, top - 20) << "not far above either";
    }
}

// A wide screen shows the world at the sides: the snow falls there too, as densely as in
// the middle; phone and tablet shapes keep the usual band.
TEST_F(Snowfall, FlakesFillTheWidthTheScreenShows) {
    struct Case { int w, h; double left, right; };
    const Case cases[] = {
        {540, 960, -77, 563},     // 9:16
        {768, 1024, -80, 563},    // 3:4 shows -80 to 560
        {1920, 1080, -595, 1081}, // 16:9 landscape shows about -518 to 998
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        start(c.w, c.h);
        host->runTicks(1800);
        double lo = 1e9, hi = -1e9;
        int inMiddle = 0;
        const auto all = flakes();
        for (snow* f : all) {
            lo = std::min(lo, f->x());
            hi = std::max(hi, f->x());
            if (f->x() >= -77 && f->x() < 563) ++inMiddle;
        }
        EXPECT_GE(lo, c.left - 1800 * 0.16);
        EXPECT_LE(hi, c.right + 1800 * 0.16);
        // Spread over the band: some flake near each end.
        EXPECT_LT(lo, c.left + 0.15 * (c.right - c.left));
        EXPECT_GT(hi, c.right - 0.15 * (c.right - c.left));
        // The middle keeps about its usual share of flakes.
        EXPECT_GT(inMiddle, 15);
        if (c.w == 1920) {
            EXPECT_GT(all.size(), 2.0 * inMiddle);
        }
    }
}

TEST_F(Snowfall, AFlakePast915LandsWhereItIsWhateverItsX) {
    quiet();
    for (double x : {10.0, 100.0, 300.0}) {
        SCOPED_TRACE(x);
        snow* f = flakeAt(x, 914.5, 1);
        host->tick();
        EXPECT_TRUE(landing(*f));
        const double y = f->y();
        EXPECT_GT(y, 915);
        host->runTicks(5);
        EXPECT_EQ(f->x(), x);  // it no longer falls
        EXPECT_EQ(f->y(), y);
        EXPECT_LT(f->snowMc->child("snow_mc")->scaleY(), 1);  // squashed while it fades
        EXPECT_GE(ticksUntil([&] { return !inLayer(f); }, 20), 0);  // river off: gone when the fade ends
    }
    EXPECT_EQ(snow::liveCount(), 0);
    EXPECT_EQ(fade::runningCount(), 0);
}

TEST_F(Snowfall, AboveTheFarGroundLineAFlakeOnlyEverVanishes) {
    quiet();
    clip("ground_mc/river_mc")->gotoAndStop(2);  // a landing would ripple
    host->tick();
    // 30 % of the one-in-40 tries: gone after about 133 ticks; landing would leave a ripple.
    std::vector<snow*> v;
    for (int i = 0; i < 30; ++i) v.push_back(flakeAt(160 + i * 10, 801 + i, 0));
    int ripples = 0;
    const int t = ticksUntil([&] {
        for (snow* f : v)
            if (inLayer(f) && ripple(*f)->currentFrame() > 1) ++ripples;
        return flakes().empty();
    }, 2000);
    EXPECT_GT(t, 100);
    EXPECT_EQ(ripples, 0);
}

TEST_F(Snowfall, BelowTheGroundLineAFlakeLandsAndRipplesOnTheRunningRiver) {
    quiet();
    clip("ground_mc/river_mc")->gotoAndStop(2);
    host->tick();
    // x < 31.1: line 822.45; 31.1 <= x < 153.65: line 837.25. Both below their line.
    snow* a = flakeAt(20, 830, 0);
    snow* b = flakeAt(100, 845, 0);
    EXPECT_GE(ticksUntil([&] { return landing(*a) && landing(*b); }, 600), 0);
    host->runTicks(11);
    for (snow* f : {a, b}) {
        ASSERT_TRUE(inLayer(f));
        EXPECT_FALSE(f->snowMc->child("snow_mc")->visible());
        EXPECT_GT(ripple(*f)->currentFrame(), 1);
    }
    // Removed when the ripple announces its end (frame 48).
    EXPECT_GE(ticksUntil([&] { return !inLayer(a); }, 60), 30);
}

TEST_F(Snowfall, OverTheFloatingIceALandingLeavesNoRipple) {
    quiet();
    clip("ground_mc/river_mc")->gotoAndStop(2);
    host->tick();
    scene::Element* ice = root().find("ground_mc/river_mc/ice_set_mc");
    ASSERT_NE(ice, nullptr);
    snow* f = flakeOver(centre(*ice), 0);
    f->snowRemoveLimitYNumber = f->y() - 1;  // lands on the next tick, right there
    host->runTicks(2);
    ASSERT_TRUE(landing(*f));
    int rippleFrame = 1;
    const int t = ticksUntil([&] {
        if (inLayer(f)) rippleFrame = std::max(rippleFrame, ripple(*f)->currentFrame());
        return !inLayer(f);
    }, 40);
    EXPECT_GE(t, 0);
    EXPECT_LE(t, 12);  // at the fade's end
    EXPECT_EQ(rippleFrame, 1);
}

TEST_F(Snowfall, AFlakeOverATrackRowBurstsSelectsItAndGoesAtTheBurstsEnd) {
    quiet();
    scene::Element* rows = root().find("ground_mc/list_set_mc");
    ASSERT_GT(player().totalMusicLen, 3);
    scene::Element* row = rows->childAt(2);
    const scene::Point p = centre(*row);
    snow* f = flakeOver(p);
    ASSERT_GT(f->y(), 600);
    const size_t before = flakes().size();
    tap(p);
    EXPECT_FALSE(f->snowMc->visible());      // hidden at once
    EXPECT_EQ(flakes().size(), before + 1);  // a new flake replaces it
    EXPECT_EQ(flakes().front(), f);          // the pressed one goes to the back
    EXPECT_EQ(player().nowTracNum, 3);
    EXPECT_EQ(row->asClip()->currentFrame(), 2);
    host->runTicks(40);
    EXPECT_TRUE(inLayer(f));  // its burst still runs, unseen
    EXPECT_GE(ticksUntil([&] { return !inLayer(f); }, 30), 0);
}

TEST_F(Snowfall, AHomePressThroughEndsOnceHoweverThePressEnds) {
    quiet();
    scene::Element* home = root().find("ground_mc/ground_mc/home_btn");
    ASSERT_TRUE(player().musicPlaying);
    snow* f = flakeOver(centre(*home));
    snow* other = flakeAt(240, 300);
    const scene::Point away = flakeCentre(*other);

    host->press(centre(*home).x, centre(*home).y);
    host->runTicks(4);
    EXPECT_EQ(gen().snowTouchStatus, "home");
    EXPECT_LT(home->scaleX(), 1);  // shrinking
    host->move(away.x, away.y);
    host->release(away.x, away.y);  // over another flake
    EXPECT_FALSE(player().musicPlaying);  // one toggle: stopped
    EXPECT_EQ(gen().snowTouchStatus, "");
    host->runTicks(10);
    EXPECT_DOUBLE_EQ(home->scaleX(), 1);  // grown back
    EXPECT_FALSE(f->snowMc->visible());

    // A later press elsewhere released over a flake repeats nothing.
    host->press(20, 560);
    host->move(away.x, away.y);
    host->release(away.x, away.y);
    host->runTicks(2);
    EXPECT_FALSE(player().musicPlaying);

    // A press that outlives its flake's burst still ends once.
    snow* g = flakeOver(centre(*home));
    host->press(centre(*home).x, centre(*home).y);
    host->runTicks(80);
    EXPECT_FALSE(inLayer(g));
    host->release(centre(*home).x, centre(*home).y);
    EXPECT_TRUE(player().musicPlaying);  // resumed
    host->runTicks(10);
    EXPECT_DOUBLE_EQ(home->scaleX(), 1);
}

TEST_F(Snowfall, PrevAndNextThroughAFlakeChangeTheTrackAndTheButtonReturns) {
    quiet();
    for (const char* side : {"prev_btn", "next_btn"}) {
        SCOPED_TRACE(side);
        host->runTicks(20);  // any fade of the last change is over
        scene::Element* b = root().find(std::string("ground_mc/ground_mc/") + side + "/paly_btn_area_mc");
        ASSERT_NE(b, nullptr);
        const int track = player().nowTracNum;
        const scene::Point p = centre(*b);
        flakeOver(p);
        host->press(p.x, p.y);
        auto* btn = clip(std::string("ground_mc/ground_mc/") + side);
        host->runTicks(3);
        EXPECT_GT(btn->currentFrame(), 1);
        host->release(p.x, p.y);
        EXPECT_GE(ticksUntil([&] { return btn->currentFrame() == 1; }, 200), 0);
        host->runTicks(20);
        const int n = player().totalMusicLen;
        EXPECT_EQ(player().nowTracNum, std::string(side) == "prev_btn" ? (track + n - 2) % n + 1 : track % n + 1);
    }
}

TEST_F(Snowfall, AFlakeOverTheFireOrTheFootprintsTogglesThatLoop) {
    quiet();
    for (const char* effect : {"fire_mc", "footPrint_mc"}) {
        SCOPED_TRACE(effect);
        auto* e = clip(std::string("ground_mc/") + effect);
        ASSERT_EQ(e->currentFrame(), 1);
        const int channels = host->sound().playingCount();
        const scene::Point p = centre(*e);
        flakeOver(p);
        tap(p);
        host->runTicks(2);
        EXPECT_EQ(host->sound().playingCount(), channels + 1);
        EXPECT_EQ(e->currentFrame(), 2);
    }
}

TEST_F(Snowfall, AHighFlakeOverTheMoonStartsATimerDrag) {
    quiet();
    scene::Element* moon = root().child("moon_mc");
    const double rest = moon->x();
    const scene::Point p = centre(*moon);
    snow* f = flakeOver(p);
    ASSERT_LE(f->y(), 600);
    host->press(p.x, p.y);
    for (int i = 1; i <= 10; ++i) host->move(p.x - 4 * i, p.y);  // 40 units left: 13 minutes
    EXPECT_TRUE(root().child("timer_mc")->visible());
    host->release(p.x - 40, p.y);
    EXPECT_LT(moon->x(), rest - 30);
    EXPECT_EQ(holder().moonTimerObj->minTimeMin, 13);
    EXPECT_EQ(gen().snowTouchStatus, "");
    // Over a ground control a high flake does nothing: the flake is not low enough.
    const int track = player().nowTracNum;
    snow* g = flakeOver(centre(*root().find("ground_mc/list_set_mc")->childAt(1)));
    g->setY(590);
    tap(flakeCentre(*g));
    EXPECT_EQ(player().nowTracNum, track);
}

TEST_F(Snowfall, ALowFlakeOverTheLetterBoxOpensTheReviewLetter) {
    quiet();
    scene::Element* box = root().find("ground_mc/ground_mc/latter_box");
    ASSERT_FALSE(root().child("review_pop_mc")->visible());
    const scene::Point p = centre(*box);
    snow* f = flakeOver(p);
    ASSERT_GT(f->y(), 600);
    tap(p);
    host->runTicks(2);
    EXPECT_TRUE(root().child("review_pop_mc")->visible());
}

TEST_F(Snowfall, HiddenControlsAreOutOfReach) {
    quiet();
    scene::Element* rows = root().find("ground_mc/list_set_mc");
    rows->setVisible(false);
    const int track = player().nowTracNum;
    const scene::Point r = centre(*rows->childAt(1));
    snow* g = flakeOver(r);
    tap(r);
    EXPECT_TRUE(g->snowMc->visible());
    EXPECT_EQ(player().nowTracNum, track);
    rows->setVisible(true);

    // Under an open letter's veil the rows are covered: a flake there reaches none of them.
    hub().FreviewPop();
    host->runTicks(2);
    ASSERT_TRUE(root().child("review_pop_mc")->visible());
    for (int i = 0; i < 6; ++i) {
        const scene::Point p = centre(*rows->childAt(i));
        flakeOver(p);
        tap(p);
    }
    host->runTicks(2);
    EXPECT_EQ(player().nowTracNum, track);
}

TEST_F(Snowfall, AFlakeIsTakenOnlyOutOfItsOwnLayer) {
    quiet();
    snow* stays = flakeAt(100, 100);
    snow* moved = flakeAt(200, 100);
    auto keep = moved->shared_from_this();
    scene::Element& elsewhere = *root().child("title_mc");
    elsewhere.addChild(keep);  // no longer in the snow layer
    moved->FremoveSnow();       // its end arrives all the same
    EXPECT_TRUE(inLayer(stays));
    EXPECT_EQ(flakes().size(), 1u);
    EXPECT_EQ(moved->parent(), &elsewhere);
    elsewhere.removeChild(moved);
}

TEST_F(Snowfall, AllStopLeavesAnEmptyLayerAndNoTicksUntilPlay) {
    host->runTicks(900);
    clip("ground_mc/river_mc")->gotoAndStop(2);
    ASSERT_GT(flakes().size(), 20u);
    // One bursting, one pressed over home (pending), some landing or rippling.
    snow* f = flakeOver(centre(*root().find("ground_mc/ground_mc/home_btn")));
    host->press(flakeCentre(*f).x, flakeCentre(*f).y);
    host->runTicks(30);
    gen().FsnowAllStop();
    host->release(10, 10);
    EXPECT_TRUE(flakes().empty());
    EXPECT_EQ(snow::liveCount(), 0);
    EXPECT_EQ(fade::runningCount(), 0);
    EXPECT_FALSE(gen().snowing());
    EXPECT_EQ(gen().snowTouchStatus, "");
    EXPECT_TRUE(player().musicPlaying);  // the pending home action was dropped
    host->runTicks(15);
    EXPECT_DOUBLE_EQ(root().find("ground_mc/ground_mc/home_btn")->scaleX(), 1);  // but home is not left pressed
    host->runTicks(600);
    EXPECT_TRUE(flakes().empty());
    gen().FsnowPlay();
    host->runTicks(150);  // about eight flakes
    ASSERT_FALSE(flakes().empty());
    for (snow* g : flakes()) EXPECT_LE(g->y(), gen().snowStartY + 150 * 1.5);  // from the top only
}

}  // namespace
