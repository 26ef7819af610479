#include "quorvel/container/content/stageUiControl.h"

#include <cmath>

#include "SolutionMain.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/pressShape.h"
#include "quorvel/container/content/snowMotion.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/stage.h"
#include "com/zentrova/Unicode.h"
#include "com/zentrova/UnicodeStatic.h"

namespace quorvel::container::content {

namespace {

void showAndStop(scene::Element* e, int frame) {
    if (scene::Clip* c = e ? e->asClip() : nullptr) c->gotoAndStop(frame);
}

void showAndStop(scene::Element* e, const std::string& label) {
    if (scene::Clip* c = e ? e->asClip() : nullptr) c->gotoAndStop(label);
}

// The Arabic help texts, in the order they are converted (paths inside help_pop_mc).
std::vector<std::string> arabicHelpFields(const std::string& theme) {
    std::vector<std::string> f = {"help_page_1_mc/reward_tip_mc/ar_txt"};
    for (int i = 1; i <= 7; ++i) f.push_back("help_page_1_mc/t" + std::to_string(i));
    f.push_back(theme == "ori" ? "help_page_2_mc/sunset_on_off_tip/t1" : "help_page_2_mc/snow_on_off_tip_mc/t1");
    f.push_back("help_page_2_mc/timer_tip_txt");
    if (theme == "rerede") f.push_back("help_page_2_mc/touch_tip_mc/t1");
    for (const char* n : {"prev_txt", "next_txt", "list_txt"}) f.push_back(std::string("help_page_2_mc/") + n);
    f.push_back("help_page_3_mc/e_vol_tip_mc/t1");
    f.push_back("help_page_3_mc/touch_tip_mc/t1");
    for (int i = 1; i <= 3; ++i) f.push_back("help_page_3_mc/t" + std::to_string(i));
    return f;
}

// A y of the phone table: absolute or from the load position, less a share of the banner
// offset. `keep` leaves the element where it is.
struct Y {
    enum Kind { Keep, Abs, Load } kind = Keep;
    double v = 0;  // the absolute value, or what is added to the load position
    double b = 0;  // how much of B is taken off (1 or 0.5)
};
constexpr Y A(double v) { return {Y::Abs, v, 0}; }
constexpr Y AB(double v) { return {Y::Abs, v, 1}; }
constexpr Y AH(double v) { return {Y::Abs, v, 0.5}; }
constexpr Y L{Y::Load, 0, 0};
constexpr Y LB{Y::Load, 0, 1};
constexpr Y LH{Y::Load, 0, 0.5};
constexpr Y K{};

struct PhoneRow {
    const char* cls;
    bool usesB;
    Y help, moon, timer, ground, title, roop;
    int snowStart;
    int reviewFrame, updateFrame;  // 0: the frame it has
    Y reward, volCon, volClose, helpPop, helpClose;
    double oriD;  // the extra shift of the ground in theme "ori"
};

// One row per aspect class; the ground, title, loop button, help popup and snow start
// are the winter theme's values.
const PhoneRow kPhoneRows[] = {
    {"9:16", false, A(22.3), A(-4), A(15.25), A(1122.6), A(480.5), A(384.2), -40, 2, 2,
     A(-370), A(-145.95), A(72.3), A(-195.95), A(122.3), 0},
    {"9:18", true, LB, LB, LB, A(1207.1), A(565), A(468.7), -40, 3, 3,
     A(-300), LH, LH, A(-111.2), AB(62.3), 0},
    {"9:18.5", true, LB, LB, LB, A(1207.1), A(565), A(468.7), -40, 3, 3,
     A(-300), LH, LH, A(-111.2), AB(62.3), 0},
    {"9:19", true, AB(30.95), AB(4.65), AB(23.9), A(1176.1), A(534), A(437.7), -50, 5, 0,
     A(-330), AH(-113.85), AH(48), A(-142.45), AB(77.45), 20},
    {"9:19.5_iPhone", false, A(-30.2), A(-56.5), A(-37.25), A(1191.6), A(549.5), A(453.2), -135, 0, 4,
     A(-330), A(-142.45), A(16.3), A(-126.95), A(0.8), 10},
    {"9:19.5_android", true, AB(4.8), AB(-21.5), AB(-2.25), A(1191.6), A(549.5), A(453.2), -135, 0, 4,
     A(-330), AH(-132.45), AH(41.3), A(-126.95), AB(35.8), 30},
    // The booklet keeps its load place here, the tablet's; its close button stands as on
    // 9:18, just under the banner's room (at 0.8 it would sit inside it).
    {"9:20", true, AB(0.8), AB(-25.5), AB(-6.25), L, L, L, -90, 0, 5,
     A(-320), AH(-111.45), AH(16.3), L, AB(62.3), 25},
    {"9:21", true, AB(-14.7), AB(-40.5), AB(-21.75), A(1238.1), A(596), A(500), -115, 4, 6,
     A(-320), AH(-111.45), AH(0.8), A(-80.45), AB(-30.2), 30},
    {"9:22", true, AB(-45.7), AB(-71.5), AB(-52.75), A(1269.1), A(627), A(530.7), -140, 4, 6,
     A(-320), AH(-111.45), AH(-30.2), A(-49.45), AB(-92.2), 0},
};

// Help-page elements that point at controls (inside help_pop_mc).
const char* const kTimerTips[] = {"help_pop_mc/help_page_2_mc/timer_tip_txt", "help_pop_mc/help_page_2_mc/timer_tip_set_mc",
                                  "help_pop_mc/help_page_2_mc/help_timer_set_mc"};
const char* const kEffectTip = "help_pop_mc/help_page_3_mc/e_vol_tip_mc";
const char* const kRewardTip = "help_pop_mc/help_page_1_mc/reward_tip_mc";
const char* const kTouchTips[] = {"help_pop_mc/help_page_2_mc/touch_tip_mc", "help_pop_mc/help_page_3_mc/touch_tip_mc"};

// The demonstrations of the ground's controls on the help pages.
const char* const kGroundDemos[] = {"help_pop_mc/help_page_1_mc/home_btn", "help_pop_mc/help_page_2_mc/list_mc",  "help_pop_mc/help_page_2_mc/prev_btn",
                                    "help_pop_mc/help_page_2_mc/next_btn", "help_pop_mc/help_page_2_mc/prev_txt",
                                    "help_pop_mc/help_page_2_mc/next_txt", "help_pop_mc/help_page_2_mc/list_txt",
                                    "help_pop_mc/help_page_3_mc/river_mc", "help_pop_mc/help_page_3_mc/footPrint_mc"};
// Where the booklet, the top row, the moon and the ground stand on a 9:16 screen.
constexpr double kArtHelpPopY = -195.95, kArtHelpBtnY = 22.3, kArtMoonY = -4, kArtGroundY = 1122.6;
constexpr double kArtHelpBtnX = 14, kArtMoonX = 350, kTabletMoonX = 484.15;
// The tablet's page bar (its pill at 722 in the set) at the height of the phones' page
// buttons (556 in the set at 200).
constexpr double kTabletNavY = 200 + 556 - 722 - 14;  // the pill is taller than the buttons
// On a tablet the moon rests near the right edge: the timer tip's bubble moves this far in
// so that it stays whole (its demonstration stays with the moon).
constexpr double kTabletTimerTipIn = 36;

std::string sceneSwitch() { return SolutionMain::themeName == "rerede" ? "snow_star_con_btn" : "sunset_con_btn"; }
std::string onOffTip() {
    return SolutionMain::themeName == "ori" ? "help_pop_mc/help_page_2_mc/sunset_on_off_tip"
                                            : "help_pop_mc/help_page_2_mc/snow_on_off_tip_mc";
}

}  // namespace

stageUiControl::stageUiControl(std::shared_ptr<scene::Clip> root) : content(std::move(root)) {
    if (scene::Element* g = content ? content->child("ground_mc") : nullptr) ground_ori_y = g->y();
    for (const char* path : {"help_btn", "moon_mc", "timer_mc", "vol_con_set_mc", "vol_con_set_mc/vol_close_btn",
                             "help_pop_mc/help_close_btn", "title_mc", "roop_mc", "help_pop_mc", "snow_stage_mc",
                             "ground_mc", "vol_con_btn", "snow_star_con_btn", "sunset_con_btn", "reward_video_btn"})
        loadY(path);
}

double stageUiControl::loadY(const std::string& path) { return loadPlace(path).y; }
double stageUiControl::loadX(const std::string& path) { return loadPlace(path).x; }

scene::Point stageUiControl::loadPlace(const std::string& path) {
    auto it = load_.find(path);
    if (it != load_.end()) return it->second;
    scene::Element* e = content ? content->find(path) : nullptr;
    if (!e) return {};
    return load_[path] = {e->x(), e->y()};
}

double stageUiControl::x(const std::string& path) const {
    scene::Element* e = content ? content->find(path) : nullptr;
    return e ? e->x() : 0;
}

double stageUiControl::y(const std::string& path) const {
    scene::Element* e = content ? content->find(path) : nullptr;
    return e ? e->y() : 0;
}

void stageUiControl::setY(const std::string& path, double v) {
    if (scene::Element* e = content ? content->find(path) : nullptr) e->setY(v);
}

void stageUiControl::setX(const std::string& path, double v) {
    if (scene::Element* e = content ? content->find(path) : nullptr) e->setX(v);
}

void stageUiControl::setSnowStartY(int v) {
    snowStartY = v;
    // The snowfall exists by now (winter theme only): new flakes start at this height.
    if (mainContent* h = mainContent::current(); h && h->snowMotionObj)
        h->snowMotionObj->snowStartY = v;
}

// Shapes without a row of their own: new flakes start just above the top of what the
// screen shows, as the phones' rows have them.
void stageUiControl::flakesFromAboveTheScreen() {
    constexpr double kAboveTop = 10;
    const double top = SolutionMain::StageObj ? SolutionMain::StageObj->shown().y : 0;
    setSnowStartY(static_cast<int>(std::floor(top - kAboveTop - y("snow_stage_mc"))));
}

void stageUiControl::FstageUiControl() {
    FsetUILanguage();
    FsetDeviceForLayout();
}

void stageUiControl::FsetUILanguage() {
    if (!content) return;
    showAndStop(content->find("review_pop_mc/letter_mc"), 1);
    showAndStop(content->find("update_pop_mc/letter_mc"), 1);
    scene::Element* help = content->child("help_pop_mc");
    if (!help) return;
    for (const char* page : {"help_page_1_mc", "help_page_2_mc", "help_page_3_mc"})
        showAndStop(help->child(page), SolutionMain::defaultLan);
    // The lock's tip: on the desktop a press opens the tracks (no video).
    if (SolutionMain::desktop()) showAndStop(help->find("help_page_1_mc/reward_tip_mc"), 2);
    const std::string& theme = SolutionMain::themeName;
    if (SolutionMain::defaultLan != "ar" || (theme != "ori" && theme != "rerede")) return;
    for (const std::string& path : arabicHelpFields(theme))
        if (scene::Element* e = help->find(path)) FchangeArabTxt(e->asText());
}

void stageUiControl::FsetDeviceForLayout() {
    if (!content) return;
    // No banner shows once unlocked, nor ever on a desktop.
    const double B = SolutionMain::premium_mode || SolutionMain::desktop() ? bannerRemoveTopPositionUp_ : 0;
    bannerRemoveTopPositionUp = B;
    if (B > 0)
        if (scene::Element* size = content->child("size_mc")) size->setVisible(false);
    const std::string& theme = SolutionMain::themeName;
    if (theme == "spring") {
        // Sun at start; a re-run keeps the look of the state the switch is in.
        auto* hub = SolutionMain::stageContentObj && SolutionMain::stageContentObj->mainContentObj
                        ? SolutionMain::stageContentObj->mainContentObj->mainTotalEventObj.get()
                        : nullptr;
        showAndStop(content->child("sunset_con_btn"), !hub || hub->sunNightStatus == "sun" ? 2 : 1);
    }
    if (!SolutionMain::RewardVideoHaveTo_State) {
        if (scene::Element* e = content->child("reward_video_btn")) e->setVisible(false);
        if (scene::Element* e = content->find("help_pop_mc/help_page_1_mc/reward_tip_mc")) e->setVisible(false);
    }
    if (SolutionMain::programOs == "iPad") {
        iPadLayout(B);
        if (theme == "rerede") flakesFromAboveTheScreen();
        return;
    }
    undoLandscape();
    if (!phoneLayout(B)) {
        if (theme == "rerede") flakesFromAboveTheScreen();
        return;
    }
    if (SolutionMain::landscape()) {
        landscapeLayout();
        placeTips(0);  // the tips follow the top row and the moon to their new places
        landscapeDemos();
        landscapeBookletTexts();
        landscapeTipsInside();
    }
    if (theme != "rerede") return;
    // The snow layer and the flakes' start follow the ground.
    const double D = y("ground_mc") - ground_ori_y;
    setY("snow_stage_mc", loadY("snow_stage_mc") + D);
    setSnowStartY(static_cast<int>(snowStartY - D));
}

void stageUiControl::topRow(bool iPad) {
    const double hy = y("help_btn");
    const bool rewardTheme = SolutionMain::themeName == "ori" || SolutionMain::themeName == "rerede";
    const std::string sw = sceneSwitch();
    setY("vol_con_btn", hy);
    if (iPad) {
        scene::Element* help = content->child("help_btn");
        const double hx = help ? help->x() : 0;
        setX("vol_con_btn", hx + 49);
        setX(sw, hx + 98);
        setY(sw, hy);
        if (rewardTheme) setX("reward_video_btn", hx + 147);
    } else if (rewardTheme) {
        setY(sw, hy);
    }
    if (rewardTheme) {
        scene::Element* s = content->child(sw);
        if (s) setX("reward_video_btn", s->x() + 49);
        setY("reward_video_btn", hy);
    }
}

void stageUiControl::placeTips(double tipB, bool topTips) {
    // The help pages are drawn for the 9:16 places of the booklet and of the controls the
    // tips point at; each tip keeps its place beside its control (the banner offset comes
    // in through the control's own y; on a tablet the top row and the moon's rest also
    // stand elsewhere across).
    const double helpD = y("help_pop_mc") - kArtHelpPopY;
    const double topD = y("help_btn") - kArtHelpBtnY, moonD = y("moon_mc") - kArtMoonY;
    const double groundD = y("ground_mc") - kArtGroundY;
    const bool tablet = SolutionMain::programOs == "iPad";
    // Each top tip follows its own button across (the landscape row is spaced wider).
    auto across = [this](const std::string& button) { return x(button) - loadX(button); };
    const double moonDx = tablet ? kTabletMoonX - kArtMoonX : SolutionMain::landscape() ? moonRestX_ - kArtMoonX : 0;
    for (const char* tip : kTimerTips) {
        setY(tip, loadY(tip) + moonD - helpD);
        const bool bubble = std::string(tip) != kTimerTips[2];
        setX(tip, loadX(tip) + moonDx - (tablet && bubble ? kTabletTimerTipIn : 0));
    }
    setY(kEffectTip, loadY(kEffectTip) + topD - helpD);
    setX(kEffectTip, loadX(kEffectTip) + across("vol_con_btn"));
    if (topTips) {
        setY(kRewardTip, y(kEffectTip));
        setY(onOffTip(), y(kEffectTip));
        setX(kRewardTip, loadX(kRewardTip) + across("reward_video_btn"));
        setX(onOffTip(), loadX(onOffTip()) + across(sceneSwitch()));
    }
    if (SolutionMain::themeName == "rerede") {
        setY(kTouchTips[0], loadY(kTouchTips[0]) - helpD - tipB / 2);
        // The ice tip keeps to the ground, which takes no share of the banner's room: higher
        // it would cover the player buttons.
        setY(kTouchTips[1], loadY(kTouchTips[1]) + groundD - helpD);
    }
    // The demonstrations of the controls on the ground.
    for (const char* e : kGroundDemos) setY(e, loadY(e) + groundD - helpD);
}

void stageUiControl::iPadLayout(double B) {
    const std::string& theme = SolutionMain::themeName;
    const bool rewardTheme = theme == "ori" || theme == "rerede";
    setX("help_btn", -50);
    setY("help_btn", 92.3 - B);
    topRow(true);
    // While a sleep timer runs the moon and its read-out keep the x they walked to.
    scene::Element* minTxt = content->find("timer_mc/min_txt");
    if (!minTxt || !minTxt->asText() || minTxt->asText()->text().empty()) {
        setX("moon_mc", 484.15);
        setX("timer_mc", 75.3);
    }
    setY("moon_mc", 66 - B);
    setY("timer_mc", 85.25 - B);
    if (theme == "spring") setY("sun_mc", y("moon_mc"));

    // The close button keeps its phone place beside the help button (the booklet hides the
    // top row, and the tips of page 3 picture the volume button just right of it).
    setX("help_pop_mc/help_close_btn", x("help_btn") + loadX("help_pop_mc/help_close_btn") - kArtHelpBtnX);
    setY("help_pop_mc/help_close_btn", loadY("help_pop_mc/help_close_btn") - B);
    setY("help_pop_mc", -165.95);
    panelsClearOfTheMoon();
    showAndStop(content->find("help_pop_mc/help_page_set_mc"), 2);
    // The tablet's page bar stands where the phones' page buttons are, above the track
    // title: at the foot of the screen it would cover the ground's tips.
    setY("help_pop_mc/help_page_set_mc", kTabletNavY);
    setY("help_pop_mc/help_page_set_mc/help_page_btn_mc", 727);
    setY("help_pop_mc/help_page_set_mc/help_next_btn", 717.4);

    setX("vol_con_set_mc/vol_close_btn", -25);
    setY("vol_con_set_mc/vol_close_btn", 106.5 - B / 2);
    if (rewardTheme) setY("vol_con_set_mc", -110 - B / 2);

    for (const char* pop : {"review_pop_mc", "update_pop_mc"})
        if (scene::Element* e = content->child(pop)) {
            e->setScaleX(0.8);
            e->setScaleY(0.8);
            e->setX(28);
            e->setY(3.95);
        }
    if (rewardTheme) {
        showAndStop(content->child("review_pop_mc"), 6);
        showAndStop(content->child("update_pop_mc"), 7);
    }

    setY("ground_mc", 1152.6);
    setY("roop_mc", theme == "ori" ? 382 : 414.2);
    setY("title_mc", theme == "ori" ? 467 : 510);
    if (theme == "rerede") setY("santa_mc", 240);
    if (rewardTheme) setY("ground_mc/list_set_mc", -458.15);

    placeTips(B);

    if (theme == "ori") {
        scene::Element* prev = content->find("ground_mc/ground_mc/prev_btn");
        scene::Element* next = content->find("ground_mc/ground_mc/next_btn");
        if (prev) {
            setX("ground_mc/ground_mc/left_btn_shadow_mc_ipad", prev->x() - 10);
            setY("ground_mc/ground_mc/left_btn_shadow_mc_ipad", prev->y() - 10);
        }
        if (next) {
            setX("ground_mc/ground_mc/right_btn_shadow_mc_ipad", next->x() + 10);
            setY("ground_mc/ground_mc/right_btn_shadow_mc_ipad", next->y() - 10);
        }
        setY("sunset_sky_mc", y("ground_mc") - sunset_set_mc_Y_Dis);
    }
}

// The pages' panels (their unnamed pieces) at their loaded width, then each that would reach
// into the moon's press cells drawn narrower about its centre, to end short of them: below
// the banner's room the moon's glow meets a panel's corner.
void stageUiControl::panelsClearOfTheMoon() {
    scene::Element* help = content->child("help_pop_mc");
    scene::Element* moon = content->child("moon_mc");
    if (!help || !moon) return;
    if (tabletPanels_.empty())
        for (const char* page : {"help_page_1_mc", "help_page_2_mc", "help_page_3_mc"})
            if (scene::Element* p = help->child(page))
                for (const auto& c : p->children())
                    if (c->name().empty() && !c->asText()) tabletPanels_.push_back({c, {c->x(), c->y(), c->scaleX(), c->scaleY()}});
    std::vector<scene::Rect> cells;
    pressCells(*moon, moon->globalMatrix(), cells);
    for (auto& [panel, was] : tabletPanels_) {
        auto e = panel.lock();
        if (!e) continue;
        e->setX(was.x);
        e->setScaleX(was.sx);
        const scene::Rect b = e->bounds();
        const double cx = b.x + b.w / 2;
        double right = b.right();
        for (const scene::Rect& r : cells)
            if (r.x > cx && r.x < right && r.y < b.bottom() && r.bottom() > b.y) right = r.x;
        if (right >= b.right()) continue;
        const double f = (right - kPanelGap - cx) / (b.right() - cx);
        const scene::Matrix m = e->parent()->globalMatrix();
        const double gx = m.tx + m.a * e->x();
        e->setX((cx + f * (gx - cx) - m.tx) / m.a);
        e->setScaleX(e->scaleX() * f);
    }
}

bool stageUiControl::phoneLayout(double B) {
    const PhoneRow* row = nullptr;
    for (const PhoneRow& r : kPhoneRows)
        if (SolutionMain::stageRateStr == r.cls) row = &r;
    if (!row) return false;  // a class without a row keeps the art's positions
    const std::string& theme = SolutionMain::themeName;
    const bool ori = theme == "ori", rerede = theme == "rerede", spring = theme == "spring";
    const bool wide = std::string(row->cls) == "9:16" || std::string(row->cls) == "9:22";
    const bool nine20 = std::string(row->cls) == "9:20";
    // "spring" places its help popup as in "ori" on this class only.
    const bool springAsOri = spring && std::string(row->cls) == "9:19.5_iPhone";
    const double d = ori || springAsOri ? row->oriD : 0;
    auto place = [&](const std::string& path, const Y& v, double shift = 0) {
        if (v.kind == Y::Keep) return;
        const double base = v.kind == Y::Abs ? v.v : loadY(path) + v.v;
        setY(path, base - v.b * B + shift);
    };

    place("help_btn", row->help);
    place("moon_mc", row->moon);
    place("timer_mc", row->timer);
    place("reward_info_pop_mc", row->reward);
    place("vol_con_set_mc", row->volCon);
    place("vol_con_set_mc/vol_close_btn", row->volClose);
    if (row->reviewFrame) showAndStop(content->child("review_pop_mc"), row->reviewFrame);
    if (row->updateFrame) showAndStop(content->child("update_pop_mc"), row->updateFrame);

    const bool helpPlaced = wide || rerede || ori || springAsOri;
    if (helpPlaced) {
        if (nine20 && ori) setY("help_pop_mc", loadY("help_pop_mc") + d);
        else place("help_pop_mc", row->helpPop, d);
        place("help_pop_mc/help_close_btn", row->helpClose, -d);
    }
    if (std::string(row->cls) == "9:16" || rerede || ori) {
        if (nine20 && ori) setY("ground_mc", ground_ori_y + d);
        else place("ground_mc", row->ground, d);
    }
    if (rerede || ori) {
        if (nine20 && ori) {
            setY("title_mc", loadY("title_mc") + d);
            setY("roop_mc", loadY("roop_mc") + d);
        } else {
            place("title_mc", row->title, d);
            place("roop_mc", row->roop, d);
        }
    }
    if (rerede) setSnowStartY(row->snowStart);

    topRow(false);
    if (spring) setY("sun_mc", y("moon_mc"));
    if (rerede && std::string(row->cls) == "9:16") setY("santa_mc", 238.05);
    for (const char* pop : {"review_pop_mc", "update_pop_mc"}) setY(pop, y("help_pop_mc"));
    if (std::string(row->cls) == "9:19.5_iPhone") setY("help_pop_mc/help_page_set_mc", 205);
    if (std::string(row->cls) == "9:19.5_android") setY("help_pop_mc/help_page_set_mc", 195);

    placeTips(row->usesB ? B : 0, !spring || springAsOri);
    if (ori) setY("sunset_sky_mc", y("ground_mc") - sunset_set_mc_Y_Dis);
    return true;
}

void stageUiControl::FchangeArabTxt(scene::TextField* field) {
    if (!field) return;
    field->setText(::com::zentrova::UnicodeStatic::convert(field->text()));
}

}  // namespace quorvel::container::content
