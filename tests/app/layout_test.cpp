// The layout pass with the shipped scene: every aspect class and the tablet, with the
// banner's room and without it; re-runs; the snowfall's start; the empty class.
#include <cmath>
#include <map>

#include "device_app.h"
#include "render/stage_view.h"
#include "quorvel/container/content/snowMotion.h"

namespace {

using device_app::Device;

// The paths the phone table places.
const char* const kPlaced[] = {"help_btn",      "moon_mc",        "timer_mc",      "ground_mc",
                               "title_mc",      "roop_mc",        "reward_info_pop_mc", "vol_con_set_mc",
                               "vol_con_set_mc/vol_close_btn", "help_pop_mc", "help_pop_mc/help_close_btn",
                               "snow_stage_mc", "santa_mc",       "ground_mc/list_set_mc"};

// A y of the table: absolute, or from the load position; less b times the banner offset.
struct Want {
    // When this is set, v is ignored and the value comes from the map that loads() returned,
    // looked up by the same path.
    bool fromLoad;
    double v;
    // The share of the banner offset taken off the y: with an offset of 64, 1 lifts the element by
    // 64, 0.5 by 32, and 0 leaves it where it is whether the banner has room or not.
    double b;
};
// Inside this namespace an unqualified abs builds a table entry and is no absolute value;
// arithmetic here that needs the latter has to write std::abs.
Want abs(double v, double b = 0) { return {false, v, b}; }
Want load(double b = 0) { return {true, 0, b}; }

// One row of the phone table: the screen to start with, the class it must be given, and what the
// pass must leave behind. The class is not a matter of shape alone: 1080 x 2340 stands in the
// table twice, told apart by the system's name.
struct PhoneCase {
    const char* cls;
    Device device;
    // Only the paths listed are compared, so an element left out of a row goes unchecked by the
    // table. The entry for help_btn is required in each row, because usesB() reads it with at(),
    // which throws when the key is absent.
    std::map<std::string, Want> ys;
    // The snowfall's start before the ground's shift is taken off. For 9:19 the ground goes from
    // 1152.6 to 1176.1, a shift of 23.5, so -50 becomes -73.5 and is cut to -73.
    int snowBase;
    int review, update;  // 0: not set by the pass
};

// The rows are built once and handed out by reference, so callers may hold on to them across
// restarts of the app. The 9:16 row has to stay first: the test of the phone classes takes its
// reference places for the help tips from index 0.
const std::vector<PhoneCase>& phoneCases() {
    static const std::vector<PhoneCase> cases = {
        {"9:16", {"Linux 6.1", 1080, 1920},
         {{"help_btn", abs(22.3)}, {"moon_mc", abs(-4)}, {"timer_mc", abs(15.25)}, {"ground_mc", abs(1122.6)},
          {"title_mc", abs(480.5)}, {"roop_mc", abs(384.2)}, {"reward_info_pop_mc", abs(-370)},
          {"vol_con_set_mc", abs(-145.95)}, {"vol_con_set_mc/vol_close_btn", abs(72.3)},
          {"help_pop_mc", abs(-195.95)}, {"help_pop_mc/help_close_btn", abs(122.3)}, {"santa_mc", abs(238.05)}},
         -40, 2, 2},
        {"9:18", {"Android 14", 1080, 2160},
         {{"help_btn", load(1)}, {"moon_mc", load(1)}, {"timer_mc", load(1)}, {"ground_mc", abs(1207.1)},
          {"title_mc", abs(565)}, {"roop_mc", abs(468.7)}, {"reward_info_pop_mc", abs(-300)},
          {"vol_con_set_mc", load(0.5)}, {"vol_con_set_mc/vol_close_btn", load(0.5)},
          {"help_pop_mc", abs(-111.2)}, {"help_pop_mc/help_close_btn", abs(62.3, 1)}},
         -40, 3, 3},
        {"9:18.5", {"Android 14", 1080, 2220},
         {{"help_btn", load(1)}, {"moon_mc", load(1)}, {"timer_mc", load(1)}, {"ground_mc", abs(1207.1)},
          {"title_mc", abs(565)}, {"roop_mc", abs(468.7)}, {"reward_info_pop_mc", abs(-300)},
          {"vol_con_set_mc", load(0.5)}, {"vol_con_set_mc/vol_close_btn", load(0.5)},
          {"help_pop_mc", abs(-111.2)}, {"help_pop_mc/help_close_btn", abs(62.3, 1)}},
         -40, 3, 3},
        {"9:19", {"Android 14", 1080, 2280},
         {{"help_btn", abs(30.95, 1)}, {"moon_mc", abs(4.65, 1)}, {"timer_mc", abs(23.9, 1)},
          {"ground_mc", abs(1176.1)}, {"title_mc", abs(534)}, {"roop_mc", abs(437.7)},
          {"reward_info_pop_mc", abs(-330)}, {"vol_con_set_mc", abs(-113.85, 0.5)},
          {"vol_con_set_mc/vol_close_btn", abs(48, 0.5)}, {"help_pop_mc", abs(-142.45)},
          {"help_pop_mc/help_close_btn", abs(77.45, 1)}},
         -50, 5, 0},
        {"9:19.5_iPhone", {"iPhone OS 17.2", 1080, 2340},
         {{"help_btn", abs(-30.2)}, {"moon_mc", abs(-56.5)}, {"timer_mc", abs(-37.25)}, {"ground_mc", abs(1191.6)},
          {"title_mc", abs(549.5)}, {"roop_mc", abs(453.2)}, {"reward_info_pop_mc", abs(-330)},
          {"vol_con_set_mc", abs(-142.45)}, {"vol_con_set_mc/vol_close_btn", abs(16.3)},
          {"help_pop_mc", abs(-126.95)}, {"help_pop_mc/help_close_btn", abs(0.8)},
          {"help_pop_mc/help_page_set_mc", abs(205)}},
         -135, 0, 4},
        {"9:19.5_android", {"Android 14", 1080, 2340},
         {{"help_btn", abs(4.8, 1)}, {"moon_mc", abs(-21.5, 1)}, {"timer_mc", abs(-2.25, 1)},
          {"ground_mc", abs(1191.6)}, {"title_mc", abs(549.5)}, {"roop_mc", abs(453.2)},
          {"reward_info_pop_mc", abs(-330)}, {"vol_con_set_mc", abs(-132.45, 0.5)},
          {"vol_con_set_mc/vol_close_btn", abs(41.3, 0.5)}, {"help_pop_mc", abs(-126.95)},
          {"help_pop_mc/help_close_btn", abs(35.8, 1)}, {"help_pop_mc/help_page_set_mc", abs(195)}},
         -135, 0, 4},
        {"9:20", {"Android 14", 1080, 2400},
         {{"help_btn", abs(0.8, 1)}, {"moon_mc", abs(-25.5, 1)}, {"timer_mc", abs(-6.25, 1)}, {"ground_mc", load()},
          {"title_mc", load()}, {"roop_mc", load()}, {"reward_info_pop_mc", abs(-320)},
          {"vol_con_set_mc", abs(-111.45, 0.5)}, {"vol_con_set_mc/vol_close_btn", abs(16.3, 0.5)},
          {"help_pop_mc", load()}, {"help_pop_mc/help_close_btn", abs(62.3, 1)}, {"snow_stage_mc", load()}},
         -90, 0, 5},
        {"9:21", {"Android 14", 1080, 2520},
         {{"help_btn", abs(-14.7, 1)}, {"moon_mc", abs(-40.5, 1)}, {"timer_mc", abs(-21.75, 1)},
          {"ground_mc", abs(1238.1)}, {"title_mc", abs(596)}, {"roop_mc", abs(500)},
          {"reward_info_pop_mc", abs(-320)}, {"vol_con_set_mc", abs(-111.45, 0.5)},
          {"vol_con_set_mc/vol_close_btn", abs(0.8, 0.5)}, {"help_pop_mc", abs(-80.45)},
          {"help_pop_mc/help_close_btn", abs(-30.2, 1)}},
         -115, 4, 6},
        {"9:22", {"Android 14", 1080, 2640},
         {{"help_btn", abs(-45.7, 1)}, {"moon_mc", abs(-71.5, 1)}, {"timer_mc", abs(-52.75, 1)},
          {"ground_mc", abs(1269.1)}, {"title_mc", abs(627)}, {"roop_mc", abs(530.7)},
          {"reward_info_pop_mc", abs(-320)}, {"vol_con_set_mc", abs(-111.45, 0.5)},
          {"vol_con_set_mc/vol_close_btn", abs(-30.2, 0.5)}, {"help_pop_mc", abs(-49.45)},
          {"help_pop_mc/help_close_btn", abs(-92.2, 1)}},
         -140, 4, 6},
    };
    return cases;
}

// The paths serve both to find the elements and as keys of the reference map. The map's keys are
// std::string, so look-ups compare the text and not the pointers.
const char* const kEvolTip = "help_pop_mc/help_page_3_mc/e_vol_tip_mc";
const char* const kTimerTip = "help_pop_mc/help_page_2_mc/timer_tip_txt";
const char* const kSkyTip = "help_pop_mc/help_page_2_mc/touch_tip_mc";
const char* const kIceTip = "help_pop_mc/help_page_3_mc/touch_tip_mc";

// Help tips and the controls they point at (a tablet's moon at rest).
const std::pair<const char*, const char*> kTipControls[] = {
    {"help_pop_mc/help_page_2_mc/timer_tip_txt", "moon_mc"},
    {"help_pop_mc/help_page_2_mc/help_timer_set_mc", "moon_mc"},
    {"help_pop_mc/help_page_3_mc/e_vol_tip_mc", "vol_con_btn"},
    {"help_pop_mc/help_page_1_mc/reward_tip_mc", "reward_video_btn"},
    {"help_pop_mc/help_page_2_mc/snow_on_off_tip_mc", "snow_star_con_btn"},
    {"help_pop_mc/help_page_2_mc/prev_btn", "ground_mc/ground_mc/prev_btn"},
    {"help_pop_mc/help_page_2_mc/prev_txt", "ground_mc/ground_mc/prev_btn"},
    {"help_pop_mc/help_page_2_mc/next_txt", "ground_mc/ground_mc/next_btn"},
    {"help_pop_mc/help_page_3_mc/river_mc", "ground_mc/river_mc"},
    {"help_pop_mc/help_page_3_mc/touch_tip_mc", "ground_mc/river_mc"},
};

// Tells whether a class moves its top row with the banner, judged by the help button alone. It is
// false for 9:16 and 9:19.5_iPhone, whose help button has a fixed y and no share of the offset,
// and true for the other rows.
bool usesB(const PhoneCase& c) { return c.ys.at("help_btn").b > 0 || c.ys.at("help_btn").fromLoad; }

// Adds to the app fixture the means to compare places: positions summed up the tree, the art's own
// positions, and the relations checked after a pass. The tests start the app themselves, often
// several times, so a value needed after a restart must be copied out first, as loads() does with
// its map.
struct LayoutTest : device_app::DeviceApp {
    // The y of an element on the stage (nothing on the way is scaled on a phone).
    double sumY(const std::string& path) {
        // The walk stops before the root, whose own y is left out. The sum is right only while no
        // ancestor is scaled; under a scaled parent the child's y would have to be multiplied
        // first.
        double v = 0;
        for (scene::Element* e = el(path); e && e != &root(); e = e->parent()) v += e->y();
        return v;
    }
    // Where an element's origin stands on the stage (nothing on the way is scaled).
    scene::Point at(const std::string& path) {
        // The same walk as sumY, for both axes. The tablet test needs it because there the
        // controls move across as well as down.
        scene::Point p{0, 0};
        for (scene::Element* e = el(path); e && e != &root(); e = e->parent()) {
            p.x += e->x();
            p.y += e->y();
        }
        return p;
    }
    // Where the art has everything: a desktop screen of ratio 2.16 has no class and the
    // pass moves nothing there.
    std::map<std::string, double> loads() {
        // This starts the app anew, so a test calls it before the start it wants to examine;
        // elements fetched earlier should not be kept across it.
        start({"Linux 6.1", 1000, 2160});
        // An EXPECT and not an ASSERT, since a fatal assertion can only stand in a function that
        // returns void. If a class were ever given to this ratio, the positions read below would
        // no longer be the art's.
        EXPECT_EQ(SolutionMain::stageRateStr, "");
        std::map<std::string, double> m;
        for (const char* p : kPlaced) m[p] = y(p);
        for (const char* p : {"help_pop_mc/help_page_set_mc", "help_pop_mc/help_page_3_mc/e_vol_tip_mc",
                              "help_pop_mc/help_page_2_mc/timer_tip_txt", "help_pop_mc/help_page_2_mc/touch_tip_mc"})
            m[p] = y(p);
        m["snow_stage_mc"] = y("snow_stage_mc");
        return m;
    }
    // Relations that hold after every pass: the top row, the letters, the snowfall.
    void expectCommon(bool phone, const std::string& what) {
        // Puts the caller's description on each failure below, which otherwise would name only a
        // line shared by all the classes.
        SCOPED_TRACE(what);
        const double hy = y("help_btn");
        EXPECT_DOUBLE_EQ(y("vol_con_btn"), hy);
        EXPECT_DOUBLE_EQ(y("snow_star_con_btn"), hy);
        EXPECT_DOUBLE_EQ(y("reward_video_btn"), hy);
        // The top row has a step of 49 units. On a tablet, where the star button stands at x 48,
        // this puts the reward button at 97.
        EXPECT_DOUBLE_EQ(el("reward_video_btn")->x(), el("snow_star_con_btn")->x() + 49);
        for (const char* pop : {"review_pop_mc", "update_pop_mc"}) {
            EXPECT_FALSE(el(pop)->visible()) << pop;  // no layout run shows a letter
            EXPECT_EQ(frame(std::string(pop) + "/letter_mc"), 1) << pop;
            // Only the phones keep the letters level with the help popup. On a tablet they part:
            // the update letter goes to 3.95 while the help popup is at -165.95.
            if (phone) {
                EXPECT_DOUBLE_EQ(y(pop), y("help_pop_mc")) << pop;
            }
        }
        EXPECT_FALSE(el("size_mc")->visible());
        EXPECT_FALSE(el("reward_info_pop_mc")->visible());
    }
};

// Runs each row twice, locked and unlocked, and compares the result with the table, with the art's
// positions and with the tips' places on 9:16. The art's positions are read first, since the later
// starts replace the scene.
TEST_F(LayoutTest, EveryPhoneClassWithAndWithoutTheBanner) {
    const auto L = loads();
    // Where the tips stand on 9:16, relative to their controls (the sky tip on the screen).
    start(phoneCases()[0].device);
    // Three tips are kept as distances from a control, so a class may move the control freely as
    // long as the tip goes with it. The sky tip has no control to follow and is kept as a plain
    // height on the stage.
    const std::map<std::string, double> tip916 = {{kEvolTip, sumY(kEvolTip) - y("help_btn")},
                                                  {kTimerTip, sumY(kTimerTip) - y("moon_mc")},
                                                  {kSkyTip, sumY(kSkyTip)},
                                                  {kIceTip, sumY(kIceTip) - y("ground_mc")}};
    for (const PhoneCase& c : phoneCases()) {
        for (bool unlocked : {false, true}) {
            const std::string what = std::string(c.cls) + (unlocked ? " unlocked" : " locked");
            SCOPED_TRACE(what);
            // Unlocked from an earlier run's reward: the first pass already has no banner room.
            start(c.device, true, [&] { SolutionMain::premium_mode = unlocked; });
            // Fatal, because the numbers below belong to this class alone; with another class each
            // of them would fail and hide the real cause. It ends the whole test, so the remaining
            // rows are not run either.
            ASSERT_EQ(SolutionMain::stageRateStr, c.cls);
            // A desktop shows no banner: its offset is in force whether locked or not.
            const double B = unlocked || SolutionMain::desktop() ? 64 : 0;
            EXPECT_EQ(layout().bannerRemoveTopPositionUp, B);
            for (auto& [path, w] : c.ys) {
                // For example, help_btn in 9:19 is 30.95 with a share of 1: locked on Android it
                // is expected at 30.95, unlocked at 30.95 - 64 = -33.05. A load entry starts from
                // the art's y in the same way.
                const double want = (w.fromLoad ? L.at(path) : w.v) - w.b * B;
                EXPECT_NEAR(y(path), want, 1e-9) << path;
            }
            // How far the pass moved the ground from the art's place, negative when it went up: on
            // 9:16 it is 1122.6 - 1152.6 = -30. The snow stage must move by the same amount, and
            // the flakes' start takes it off again.
            const double D = y("ground_mc") - L.at("ground_mc");
            EXPECT_NEAR(y("snow_stage_mc"), L.at("snow_stage_mc") + D, 1e-9);
            // The cast cuts toward zero and does not round down: in 9:21 the shift is 85.5, and
            // -115 - 85.5 = -200.5 gives -200, not -201.
            EXPECT_EQ(layout().snowStartY, static_cast<int>(c.snowBase - D));
            EXPECT_EQ(holder().snowMotionObj->snowStartY, layout().snowStartY);  // new flakes start there
            if (c.review) {
                EXPECT_EQ(frame("review_pop_mc"), c.review);
            }
            if (c.update) {
                EXPECT_EQ(frame("update_pop_mc"), c.update);
            }
            // The help tips keep their places beside the controls they point at, as on 9:16
            // (so they follow the banner offset with those controls).
            EXPECT_NEAR(sumY(kEvolTip) - y("help_btn"), tip916.at(kEvolTip), 1e-9);
            EXPECT_NEAR(sumY(kTimerTip) - y("moon_mc"), tip916.at(kTimerTip), 1e-9);
            // The sky tip goes up by half the offset, 32 units, in the classes whose top row takes
            // the whole of it, and stays put in the other two.
            EXPECT_NEAR(sumY(kSkyTip), tip916.at(kSkyTip) - (usesB(c) ? B / 2 : 0), 1e-9);
            EXPECT_NEAR(sumY(kIceTip) - y("ground_mc"), tip916.at(kIceTip), 1e-9);  // on the ground, banner or not
            // Both tips point at buttons of the top row, which share one y, so they have the same
            // y within their own pages.
            EXPECT_DOUBLE_EQ(y("help_pop_mc/help_page_1_mc/reward_tip_mc"), y(kEvolTip));
            expectCommon(true, what);
        }
    }
}

// Uses the two classes whose rows take no share of the offset. The desktop has the offset in force
// from the start, while on the iPhone it goes from 0 to 64 during the test; in neither may a
// placed element move.
TEST_F(LayoutTest, ABannerChangeMovesOnlyTheOverlayInTheClassesWithoutBannerRoom) {
    for (Device d : {Device{"Linux 6.1", 1080, 1920}, Device{"iPhone OS 17.2", 1080, 2340}}) {
        start(d);
        // Shown by hand first, because a start leaves it hidden and the check after the pass would
        // then prove nothing.
        el("size_mc")->setVisible(true);  // as in the layout test mode
        std::map<std::string, std::pair<double, double>> before;
        for (const char* p : kPlaced) before[p] = {el(p)->x(), y(p)};
        SolutionMain::premium_mode = true;
        layout().FsetDeviceForLayout();
        for (const char* p : kPlaced) {
            // Compared exactly: a second pass has to arrive at the same numbers, so even a
            // rounding difference would mean that it builds on the current position.
            EXPECT_EQ(el(p)->x(), before[p].first) << SolutionMain::stageRateStr << " " << p;
            EXPECT_EQ(y(p), before[p].second) << SolutionMain::stageRateStr << " " << p;
        }
        EXPECT_FALSE(el("size_mc")->visible());
    }
}

// In 9:18 the help button's y is the art's less the offset, so this class shows whether a pass
// works from the load position. One that subtracted from the present y would be 64 units off after
// going back and forth.
TEST_F(LayoutTest, UnlockRelockUnlockIn918MovesTheTopRowByTheBannerAndBack) {
    const double helpLoad = loads().at("help_btn");
    start({"Android 14", 1080, 2160});
    // Read while locked, before a second pass has run, so these are the places that each relock
    // must restore.
    const double volClose = y("vol_con_set_mc/vol_close_btn"), helpClose = y("help_pop_mc/help_close_btn");
    // The second round catches an error that only adds up when the cycle is repeated.
    for (int round = 0; round < 2; ++round) {
        SolutionMain::premium_mode = true;
        layout().FsetDeviceForLayout();
        EXPECT_DOUBLE_EQ(y("help_btn"), helpLoad - 64);
        EXPECT_DOUBLE_EQ(y("vol_con_set_mc/vol_close_btn"), volClose - 32);
        EXPECT_DOUBLE_EQ(y("help_pop_mc/help_close_btn"), helpClose - 64);
        expectCommon(true, "unlocked");
        SolutionMain::premium_mode = false;
        layout().FsetDeviceForLayout();
        EXPECT_DOUBLE_EQ(y("help_btn"), helpLoad);
        EXPECT_DOUBLE_EQ(y("vol_con_set_mc/vol_close_btn"), volClose);
        EXPECT_DOUBLE_EQ(y("help_pop_mc/help_close_btn"), helpClose);
    }
}

TEST_F(LayoutTest, TheTabletLayoutFollowsTheBannerAndKeepsARunningTimersMoon) {
    // The art's positions are needed for the two values a tablet takes from them: the help popup's
    // close button, which then gives way to the banner, and the snow stage.
    const auto L = loads();
    start({"Linux 6.1", 1080, 1920});
    std::map<std::string, scene::Point> tips916;
    // Offsets from tip to control on 9:16, across and down. The tablet has to repeat them although
    // its controls stand elsewhere.
    for (auto& [tip, control] : kTipControls) tips916[tip] = {at(tip).x - at(control).x, at(tip).y - at(control).y};
    // A tablet, and a 4:3 screen whatever the system says it is (a desktop's keeps no banner room).
    for (Device d : {Device{"iPad OS 17", 1536, 2048}, Device{"Android 14", 1200, 1600}, Device{"Linux 6.1", 768, 1024}}) {
        for (bool unlocked : {false, true}) {
            SCOPED_TRACE(std::string(d.os) + (unlocked ? " unlocked" : " locked"));
            start(d, true, [&] { SolutionMain::premium_mode = unlocked; });
            // The Android and Linux screens must report this value too: the 4:3 shape decides, not
            // the system's name that was passed in.
            ASSERT_EQ(SolutionMain::programOs, "iPad");
            // Only the two locked runs on iPad and Android leave room for the banner. There the
            // help button is expected at 92.3 and the moon at 66; with the offset of 64 they go to
            // 28.3 and 2.
            const double B = unlocked || std::string(d.os) == "Linux 6.1" ? 64 : 0;
            EXPECT_DOUBLE_EQ(el("help_btn")->x(), -50);
            EXPECT_DOUBLE_EQ(y("help_btn"), 92.3 - B);
            EXPECT_DOUBLE_EQ(el("vol_con_btn")->x(), -1);
            EXPECT_DOUBLE_EQ(el("snow_star_con_btn")->x(), 48);
            EXPECT_DOUBLE_EQ(el("moon_mc")->x(), 484.15);
            EXPECT_DOUBLE_EQ(y("moon_mc"), 66 - B);
            EXPECT_DOUBLE_EQ(el("timer_mc")->x(), 75.3);
            EXPECT_DOUBLE_EQ(y("timer_mc"), 85.25 - B);
            // The help popup itself does not follow the banner; only its close button does, to
            // stay beside the help button.
            EXPECT_DOUBLE_EQ(y("help_pop_mc"), -165.95);
            EXPECT_DOUBLE_EQ(el("help_pop_mc/help_close_btn")->x(), -50 - 14);  // beside the help button as on 9:16
            EXPECT_DOUBLE_EQ(y("help_pop_mc/help_close_btn"), L.at("help_pop_mc/help_close_btn") - B);
            EXPECT_EQ(frame("help_pop_mc/help_page_set_mc"), 2);
            EXPECT_DOUBLE_EQ(y("help_pop_mc/help_page_set_mc/help_page_btn_mc"), 727);
            EXPECT_DOUBLE_EQ(y("help_pop_mc/help_page_set_mc/help_next_btn"), 717.4);
            // The page bar stands clear above the track's title, off the ground's tips.
            {
                const scene::Rect bar = el("help_pop_mc/help_page_set_mc")->bounds();
                const scene::Rect title = el("title_mc")->bounds();
                // Together these two keep the bar's lower edge between the title's top and 20
                // units above it, so the bar can neither overlap the title nor drift far up the
                // screen.
                EXPECT_LE(bar.y + bar.h, title.y);
                EXPECT_GT(bar.y + bar.h, title.y - 20);
            }
            // The volume popup and its close button each give way by half the offset: unlocked
            // they stand at -142 and 74.5.
            EXPECT_DOUBLE_EQ(y("vol_con_set_mc/vol_close_btn"), 106.5 - B / 2);
            EXPECT_DOUBLE_EQ(y("vol_con_set_mc"), -110 - B / 2);
            EXPECT_DOUBLE_EQ(el("review_pop_mc")->scaleX(), 0.8);
            EXPECT_DOUBLE_EQ(y("update_pop_mc"), 3.95);
            EXPECT_EQ(frame("review_pop_mc"), 6);
            EXPECT_EQ(frame("update_pop_mc"), 7);
            EXPECT_DOUBLE_EQ(y("ground_mc"), 1152.6);
            EXPECT_DOUBLE_EQ(y("roop_mc"), 414.2);
            EXPECT_DOUBLE_EQ(y("title_mc"), 510);
            EXPECT_DOUBLE_EQ(y("santa_mc"), 240);
            EXPECT_DOUBLE_EQ(y("ground_mc/list_set_mc"), -458.15);
            // Every tip stands beside its control as on 9:16, across and down.
            // (The moon rests near the edge: the timer tip's bubble is moved 36 in.)
            for (auto& [tip, control] : kTipControls) {
                // The inset is taken from the expected distance across only, so the bubble stands
                // 36 units further left than on 9:16 and at the same height.
                const double in = std::string(tip) == "help_pop_mc/help_page_2_mc/timer_tip_txt" ? 36 : 0;
                EXPECT_NEAR(at(tip).x - at(control).x, tips916.at(tip).x - in, 1e-9) << tip;
                EXPECT_NEAR(at(tip).y - at(control).y, tips916.at(tip).y, 1e-9) << tip;
            }
            // The snowfall is not shifted on a tablet.
            EXPECT_DOUBLE_EQ(y("snow_stage_mc"), L.at("snow_stage_mc"));
            expectCommon(false, "tablet");
        }
    }
    // Mid-countdown the moon and its read-out keep the x they walked to; their y follow B.
    start({"iPad OS 17", 1536, 2048});
    // The countdown is staged by hand, with the minutes' text and two positions, and no drag is
    // made. Both x values lie well away from the resting 484.15 and 75.3, so a pass that put the
    // moon back to rest would show.
    el("timer_mc/min_txt")->asText()->setText("45");
    el("moon_mc")->setX(350.5);
    el("timer_mc")->setX(-58.2);
    SolutionMain::premium_mode = true;
    layout().FsetDeviceForLayout();
    EXPECT_DOUBLE_EQ(el("moon_mc")->x(), 350.5);
    EXPECT_DOUBLE_EQ(el("timer_mc")->x(), -58.2);
    // The resting heights less the offset: 66 - 64 = 2, and for the read-out 85.25 - 64 = 21.25.
    EXPECT_DOUBLE_EQ(y("moon_mc"), 2);
    EXPECT_DOUBLE_EQ(y("timer_mc"), 21.25);
}

// Pins one case with literal numbers, where the test of all classes works its expected values out
// from the table.
TEST_F(LayoutTest, TheSnowfallFollowsTheGroundCutTowardZero) {
    // The art's ground at 1152.6: in 9:18 the ground goes to 1207.1, D = 54.5.
    const double snowLoad = loads().at("snow_stage_mc");
    start({"Android 14", 1080, 2160});
    // The ground's y as loaded must survive the pass, since the shift is measured from it; the
    // element's own y has already changed by then.
    EXPECT_DOUBLE_EQ(layout().ground_ori_y, 1152.6);
    EXPECT_DOUBLE_EQ(y("ground_mc"), 1207.1);
    EXPECT_NEAR(y("snow_stage_mc"), snowLoad + 54.5, 1e-9);
    // -40 - 54.5 = -94.5, cut to -94; rounding down would give -95.
    EXPECT_EQ(layout().snowStartY, -94);
}

TEST_F(LayoutTest, AScreenWithoutAClassKeepsTheArtsPositions) {
    const auto L = loads();  // ratio 2.16 on a desktop
    const std::map<std::string, double> expected = {
        {"help_btn", 22.3}, {"moon_mc", -4}, {"ground_mc", 1152.6}, {"title_mc", 510.5}, {"roop_mc", 414.2},
        {"help_pop_mc", -165.95}};
    // Checks the map that loads() brought back, so the app is still running with the screen that
    // has no class.
    for (auto& [p, v] : expected) EXPECT_DOUBLE_EQ(L.at(p), v) << p;
    // An odd ratio is laid out as 9:16.
    start({"Linux 6.1", 1000, 1431});
    // 1431 / 1000 = 1.431 is neither a phone's ratio nor the tablet's 1.333. The popup's y below
    // proves that the 9:16 pass really ran, as the art has it at -165.95.
    EXPECT_EQ(SolutionMain::stageRateStr, "9:16");
    EXPECT_DOUBLE_EQ(y("help_pop_mc"), -195.95);
}

TEST_F(LayoutTest, WithoutTheRewardFeatureTheRewardButtonAndTipAreHidden) {
    // The theme is set in the callback given to start, because the feature's state has to be
    // settled by the time the scene is laid out.
    start({"Linux 6.1", 1080, 1920}, true, [] { SolutionMain::themeName = "spring"; });
    EXPECT_FALSE(SolutionMain::RewardVideoHaveTo_State);
    EXPECT_FALSE(el("reward_video_btn")->visible());
    // The tip has to go along with the button, or the help page would point at an empty place.
    EXPECT_FALSE(el("help_pop_mc/help_page_1_mc/reward_tip_mc")->visible());
}

}  // namespace

// A popup's veil dims all the screen shows, on every shape: the phones, the tablet and the
// desktop's landscape screens (with the popup as its press opens it).
TEST_F(LayoutTest, EveryPopupsVeilCoversTheWholeScreen) {
    // The phone rows are reused for their screens only; the tablet, a tall desktop window and four
    // landscape screens are added to them.
    std::vector<Device> devices;
    for (const PhoneCase& c : phoneCases()) devices.push_back(c.device);
    for (const Device& d : {Device{"iPad", 1536, 2048}, Device{"Linux 6.1", 1080, 2340}, Device{"Linux 6.1", 1920, 1080}, Device{"Linux 6.1", 800, 600},
                            Device{"Linux 6.1", 3440, 1440}, Device{"Linux 6.1", 2560, 1080}})
        devices.push_back(d);
    // A null veil means that the popup's veil has no path of its own here and is taken as the
    // first child of help_pop_mc, so that child must stay the first.
    struct Popup { const char* button; const char* veil; const char* close; };
    const Popup popups[] = {{"reward_video_btn", "reward_info_pop_mc/pop_mc/back_mc", "reward_info_pop_mc/pop_mc/close_btn"},
                            {"vol_con_btn", "vol_con_set_mc/back_btn", "vol_con_set_mc/vol_close_btn"},
                            {"help_btn", nullptr, "help_pop_mc/help_close_btn"}};
    for (const Device& d : devices) {
        SCOPED_TRACE(std::to_string(d.w) + "x" + std::to_string(d.h));
        start(d);
        // The part of the stage this window shows, in stage units. The veil's box is taken
        // relative to the root, so the two can be compared directly.
        const scene::Rect screen = render::StageView::fit(d.w, d.h).visibleStage();
        for (const Popup& p : popups) {
            SCOPED_TRACE(p.button);
            tap(p.button);
            scene::Element* veil = p.veil ? el(p.veil) : el("help_pop_mc")->childAt(0);
            ASSERT_TRUE(veil && veil->visible());
            const scene::Rect v = veil->bounds(&root());
            // The veil may reach past the screen but must not fall short on any side, and no
            // tolerance is allowed.
            EXPECT_TRUE(v.x <= screen.x && v.y <= screen.y && v.right() >= screen.right() && v.bottom() >= screen.bottom())
                << "veil " << v.x << "," << v.y << " to " << v.right() << "," << v.bottom() << "; screen " << screen.x
                << "," << screen.y << " to " << screen.right() << "," << screen.bottom();
            // The app is not restarted between popups, so each is closed before the next button is
            // tapped; otherwise the open popup would still lie over it.
            tap(p.close);
        }
    }
}
