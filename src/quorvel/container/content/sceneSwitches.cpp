// The scene switches of mainTotalEvent: snow and stars in the winter theme, day and
// sunset in "ori", sun and night in "spring". The cross-fades are alpha tweens; the
// switch stays locked (button at alpha 0.2) until the tween that ends the transition ends.
#include <algorithm>

#include "SolutionMain.h"
#include "quorvel/com/effect/fade.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/snowMotion.h"
#include "quorvel/control/stageContentControl.h"

namespace quorvel::container::content {

namespace {

// Numbers tell this object's handlers apart in ListenerKey: the button's press, the two step-back
// ticks and the end of a tween.
enum Tag { kSwitchPress = 1, kShadowReturn, kVolReturn, kFadeDone };

scene::Clip* clipOf(scene::Element* e) { return e ? e->asClip() : nullptr; }

// Missing elements are passed over, so the lists below may name parts that a scene or platform
// does not have.
void show(scene::Element* root, const std::string& path, bool v) {
    if (scene::Element* e = root ? root->find(path) : nullptr) e->setVisible(v);
}

void showFrame(scene::Element* e, int frame) {
    if (auto* c = clipOf(e)) c->gotoAndStop(frame);
}

// Like showFrame it ignores null and anything that is no clip, but it lets the clip run on.
void playFrom(scene::Element* e, int frame) {
    if (auto* c = clipOf(e)) c->gotoAndPlay(frame);
}

// Null without a current mainContent or its snow; FsnowStarChangeDown then still changes the
// looks.
snowMotion* snowfall() {
    mainContent* h = mainContent::current();
    return h ? h->snowMotionObj.get() : nullptr;
}

// The two button shadows of the inner ground, by platform class.
std::vector<std::string> buttonShadows() {
    // Only the pair named here takes part in the sunset transitions. The set-up in FsetSceneSwitch
    // hides both pairs, so the other one stays out of the way.
    if (SolutionMain::programOs == "iPad") return {"left_btn_shadow_mc_ipad", "right_btn_shadow_mc_ipad"};
    return {"left_btn_shadow_mc", "right_btn_shadow_mc"};
}

}  // namespace

// The press listener and the step-back ticks hold a plain `this`, and the scene's elements may
// live on after this object, so they are taken off here.
mainTotalEvent::~mainTotalEvent() {
    if (!content) return;
    if (scene::Element* b = switchButton()) b->removeListener(scene::ev::press, scene::ListenerKey::of(this, kSwitchPress));
    FstopReturn();
}

scene::Element* mainTotalEvent::switchButton() const {
    // "ori" and "spring" share one button name; only the winter theme has its own.
    return content->child(SolutionMain::themeName == "rerede" ? "snow_star_con_btn" : "sunset_con_btn");
}

// Puts the scene into its starting state and hooks the button to the theme's own handler. The same
// key serves all three themes, which is enough because a single branch is taken, and the
// destructor can remove the listener without knowing the theme.
void mainTotalEvent::FsetSceneSwitch() {
    scene::Element* root = content.get();
    const std::string& theme = SolutionMain::themeName;
    scene::Element* button = switchButton();
    if (theme == "rerede") {
        show(root, "star_set_mc/star_mc_rerede", true);
        show(root, "star_set_mc/star_mc_ori", false);
        // Frame 2 is the button's look while it snows, as in FsnowStarChangeDown.
        showFrame(button, 2);
        if (button)
            button->addListener(scene::ev::press, scene::ListenerKey::of(this, kSwitchPress),
                                [this](scene::Event&) { FsnowStarChangeDown(); });
        return;
    }
    showFrame(button, 1);
    if (theme == "ori") {
        show(root, "star_set_mc/star_mc_ori", true);
        // These belong to the sunset and start hidden, as the scene opens by day. The shadow names
        // of both platform classes are listed, so whichever pair is not in use is hidden as well.
        for (const char* p :
             {"ground_mc/ground_mc/prev_btn/mou_mc/shadow_mc", "ground_mc/ground_mc/next_btn/mou_mc/shadow_mc",
              "ground_mc/ground_mc/tree_mc/vol_tree_mc/vol_tree_mc_/shadow_mc", "ground_mc/ground_mc/home_btn/shadow_mc",
              "ground_mc/ground_mc/latter_box/shadow_mc", "title_mc/title_mc2_", "ground_mc/ground_mc/sunset_shadow_mc",
              "ground_mc/ground_mc/fire_shadow_mc", "ground_mc/ground_mc/list_shadow_set_mc", "sunset_sky_mc",
              "ground_mc/rain_mc_sunset", "ground_mc/ground_mc/left_btn_shadow_mc", "ground_mc/ground_mc/right_btn_shadow_mc",
              "ground_mc/ground_mc/left_btn_shadow_mc_ipad", "ground_mc/ground_mc/right_btn_shadow_mc_ipad",
              "ground_mc/wave_mc/no_wave_mc/wave_mc_/wave_sunset_mc"})
            show(root, p, false);
        if (button)
            button->addListener(scene::ev::press, scene::ListenerKey::of(this, kSwitchPress),
                                [this](scene::Event&) { FsunsetChangeDown(); });
    } else if (theme == "spring") {
        // The sun's looks are shown. star_mc_ori is among them although its parent star_set_mc is
        // hidden just below: the stars are then ready when the parent fades in at night.
        for (const char* p :
             {"ground_mc/ground_mc/tree_mc/vol_tree_mc/vol_tree_mc_/vol_tree_grace_sun", "ground_mc/tree_sun",
              "ground_mc/tree_night", "ground_mc/total_tree_sun", "ground_mc/ground_mc/prev_btn/mou_mc/mou_sun",
              "ground_mc/ground_mc/next_btn/mou_mc/mou_sun", "ground_mc/ground_mc/earth_mc/earth_sun",
              "ground_mc/road_mc/road_sun", "ground_mc/river_mc/river_sun", "ground_mc/grace_mc/grace_sun",
              "roop_mc/roop_set_mc/roop_sun", "sun_mc", "up_cloud_mc", "down_cloud_mc", "star_set_mc/star_mc_ori"})
            show(root, p, true);
        for (const char* p : {"ground_mc/ground_mc/home_btn/shadow_mc", "ground_mc/ground_mc/latter_box/shadow_mc",
                              "title_mc/title_mc2_", "ground_mc/ground_mc/earth_mc/earth_night", "ground_mc/road_mc/road_night",
                              "ground_mc/grace_mc/grace_night", "moon_mc", "star_set_mc"})
            show(root, p, false);
        if (button)
            button->addListener(scene::ev::press, scene::ListenerKey::of(this, kSwitchPress),
                                [this](scene::Event&) { FsunNightChangeDown(); });
    }
}

// Unlike the other two switches this one changes at once, without tweens, so it neither checks nor
// sets fadeIng and can be pressed again right away.
void mainTotalEvent::FsnowStarChangeDown() {
    scene::Element* root = content.get();
    snowMotion* snow = snowfall();
    if (snowDownStatus) {
        snowDownStatus = false;
        showFrame(switchButton(), 1);
        show(root, "star_set_mc/star_mc_ori", true);
        show(root, "star_set_mc/star_mc_rerede", false);
        FnoticePop("snow_off");
        if (snow) snow->FsnowAllStop();
    } else {
        snowDownStatus = true;
        showFrame(switchButton(), 2);
        show(root, "star_set_mc/star_mc_ori", false);
        show(root, "star_set_mc/star_mc_rerede", true);
        FnoticePop("snow_on");
        if (snow) snow->FsnowPlay();
    }
}

// Starts one alpha tween. The sign of the speed has to agree with the direction: callers pass a
// positive speed for 0 to 1 and a negative one for 1 to 0. A null element starts nothing, and so
// no completion ever arrives for it.
void mainTotalEvent::FfadeEffect(scene::Element* e, double speed, double startAlpha, double targetAlpha) {
    if (!e) return;
    // Finished tweens are dropped here; the running ones stay owned until they end.
    fades_.erase(std::remove_if(fades_.begin(), fades_.end(), [](auto& f) { return !f->running(); }), fades_.end());
    // The tween is owned by fades_ alone. Its listener holds a raw pointer, since a shared one
    // inside the tween's own listener would keep it alive for good.
    auto f = std::make_shared<com::effect::fade>();
    com::effect::fade* raw = f.get();
    f->addListener("fadeComplete", scene::ListenerKey::of(this, kFadeDone), [this, raw](scene::Event&) {
        FfadeComplete(raw->content ? raw->content->name() : std::string());
    });
    // Stored, and listened to, before it starts, so that it has an owner and a receiver even if it
    // should end at once.
    fades_.push_back(f);
    f->Ffade(e, speed, startAlpha, targetAlpha);
}

// Runs at the end of each tween and knows it only by the element's own name, without its path.
// Renaming sunset_sky_mc, vol_mc or bg_sun in the scene has to be followed here, or the switch
// would stay locked.
void mainTotalEvent::FfadeComplete(const std::string& name) {
    const std::string& theme = SolutionMain::themeName;
    // The loop button's clips were stopped on frame 1 when the change began and run again from
    // here. Five elements are called shadow_mc, so this can happen several times in one
    // transition; calling play again on a running clip is all it does.
    if ((name == "shadow_mc" && sunsetStatus) || (name == "fire_shadow_mc" && !sunsetStatus)) {
        if (auto* c = clipOf(content->find("roop_mc/roop_set_mc/roop_ori_mc"))) c->play();
        if (auto* c = clipOf(content->find("roop_mc/roop_set_mc/roop_sunset_mc"))) c->play();
    }
    bool unlock = false;
    if (theme == "ori") {
        // The status is tested along with the name because the same element fades in both
        // directions. Toward the sunset the sky ends the change: it has the lowest speed there,
        // 0.9 times fadeSpeed.
        if (name == "sunset_sky_mc" && sunsetStatus) {
            // Left on its last frame, so that FvolReturn can step it all the way back at the next
            // change to day.
            if (auto* v = clipOf(content->find("ground_mc/vol_mc"))) v->gotoAndStop(v->totalFrames());
            unlock = true;
        } else if (name == "vol_mc" && !sunsetStatus) {
            // Toward the day vol_mc ends the change. It also fades out toward the sunset, and
            // faster than the sky, which must not open the lock early.
            unlock = true;
        }
    } else if (theme == "spring" && name == "bg_sun") {
        // In "spring" the background ends the transition both ways, as it is the last tween
        // started.
        unlock = true;
    }
    if (!unlock) return;
    // Undoes what the change handlers did on entry, the dimmed button and the closed lock.
    if (scene::Element* b = switchButton()) b->setAlpha(1);
    fadeIng = false;
}

void mainTotalEvent::FstopReturn() {
    // Both ticks are removed by key, whether or not they are running.
    if (scene::Element* s = content->find("ground_mc/ground_mc/sunset_shadow_mc"))
        s->removeTick(scene::ListenerKey::of(this, kShadowReturn));
    if (scene::Element* v = content->find("ground_mc/vol_mc")) v->removeTick(scene::ListenerKey::of(this, kVolReturn));
}

// Steps the shadows back one frame a tick, led by sunset_shadow_mc. If that stands on frame 4,
// three ticks bring it to frame 1 and the fourth removes the tick.
void mainTotalEvent::FshadowReturn() {
    scene::Element* inner = content->find("ground_mc/ground_mc");
    auto* shadow = clipOf(inner ? inner->child("sunset_shadow_mc") : nullptr);
    if (!shadow || shadow->currentFrame() <= 1) {
        if (shadow) shadow->removeTick(scene::ListenerKey::of(this, kShadowReturn));
        return;
    }
    // The same names as `running` in FsunsetChangeDown, which plays them forward; a shadow added
    // to one list belongs in the other too.
    std::vector<std::string> names = {"sunset_shadow_mc", "list_shadow_set_mc", "fire_shadow_mc"};
    for (auto& b : buttonShadows()) names.push_back(b);
    for (auto& n : names)
        if (auto* c = clipOf(inner->child(n))) c->prevFrame();
}

void mainTotalEvent::FvolReturn() {
    // Steps one frame back a tick; the tick that finds frame 1 removes itself.
    auto* vol = clipOf(content->find("ground_mc/vol_mc"));
    if (!vol) return;
    if (vol->currentFrame() > 1) vol->prevFrame();
    else vol->removeTick(scene::ListenerKey::of(this, kVolReturn));
}

void mainTotalEvent::FsunsetChangeDown() {
    // Presses during a transition are dropped, not queued. FfadeComplete opens the lock again.
    if (fadeIng) return;
    // Changed before any tween starts, since FfadeComplete reads it to tell which direction has
    // ended.
    sunsetStatus = !sunsetStatus;
    const bool toSunset = sunsetStatus;
    scene::Element* button = switchButton();
    showFrame(button, toSunset ? 2 : 1);
    fadeIng = true;
    if (button) button->setAlpha(0.2);
    // A transition started before this one must not keep stepping its clips back.
    FstopReturn();

    const double S = fadeSpeed;
    scene::Element* root = content.get();
    scene::Element* ground = root->child("ground_mc");
    scene::Element* inner = ground ? ground->child("ground_mc") : nullptr;
    // Null-tolerant like the helpers above, so a missing parent simply leaves out all that hangs
    // below it.
    auto at = [](scene::Element* from, const std::string& path) { return from ? from->find(path) : nullptr; };
    // Fade in toward the new state when `in` is true, else out, at `speed`.
    auto cross = [this](scene::Element* e, bool in, double speed) {
        // Keeps the sign of the speed and the pair of alphas matched, as FfadeEffect needs them.
        if (in) FfadeEffect(e, speed, 0, 1);
        else FfadeEffect(e, -speed, 1, 0);
    };
    const bool in = toSunset;  // elements that belong to the sunset

    for (const char* p : {"prev_btn/mou_mc/shadow_mc", "next_btn/mou_mc/shadow_mc", "tree_mc/vol_tree_mc/vol_tree_mc_/shadow_mc",
                          "home_btn/shadow_mc", "latter_box/shadow_mc"})
        cross(at(inner, p), in, S);

    // These shadows move as well as fade. Toward the sunset they play from frame 2; toward the day
    // FshadowReturn walks them back while they fade out.
    std::vector<std::string> running = {"sunset_shadow_mc", "list_shadow_set_mc", "fire_shadow_mc"};
    for (auto& b : buttonShadows()) running.push_back(b);
    for (auto& n : running) {
        scene::Element* e = at(inner, n);
        if (toSunset) playFrom(e, 2);
        cross(e, in, S);
    }
    if (!toSunset) {
        // One tick on sunset_shadow_mc drives the whole group, so its parts keep step with each
        // other.
        if (scene::Element* s = at(inner, "sunset_shadow_mc"))
            s->addTick(scene::ListenerKey::of(this, kShadowReturn), [this] { FshadowReturn(); }, scene::Element::TickUse::drawing);
    }

    // Shadows of the day, hence the reversed direction: they fade out while the sunset's come in.
    cross(at(ground, "fire_mc/fire_shadow_mc"), !in, S);
    for (const char* p : {"tree_mc/tree_shadow_mc", "home_btn/home_shadow_mc", "latter_box/letter_box_shadow_mc"})
        cross(at(inner, p), !in, S);

    // Toward the sunset it plays forward and fades out at 1.8 times the speed, so it is gone
    // before the sky has finished. Toward the day it fades in while FvolReturn takes it back to
    // frame 1, and the end of that fade unlocks the button.
    scene::Element* vol = at(ground, "vol_mc");
    if (toSunset) {
        playFrom(vol, 2);
        cross(vol, false, 1.8 * S);
    } else {
        cross(vol, true, S);
        if (vol) vol->addTick(scene::ListenerKey::of(this, kVolReturn), [this] { FvolReturn(); }, scene::Element::TickUse::drawing);
    }
    cross(at(root, "sunset_sky_mc"), in, toSunset ? 0.9 * S : S);

    scene::Element* roopOri = at(root, "roop_mc/roop_set_mc/roop_ori_mc");
    scene::Element* roopSunset = at(root, "roop_mc/roop_set_mc/roop_sunset_mc");
    // Both loop button looks are halted on the same frame, so they start again in step when
    // FfadeComplete plays them.
    showFrame(roopOri, 1);
    showFrame(roopSunset, 1);
    cross(roopOri, !in, S);
    cross(roopSunset, in, S);

    cross(at(root, "title_mc/title_mc2_"), in, S);
    cross(at(root, "title_mc/title_mc_"), !in, S);
    cross(at(ground, "rain_mc"), !in, S);
    cross(at(ground, "rain_mc_sunset"), in, S);

    // Each row carries one shadow for the day and one for the sunset. The last row's sunset shadow
    // has a frame of its own: with 10 rows that is index 9.
    if (scene::Element* rows = at(ground, "list_set_mc")) {
        const int n = rows->numChildren();
        for (int i = 0; i < n; ++i) {
            scene::Element* row = rows->childAt(i);
            cross(row->child("list_shadow_mc"), !in, S);
            scene::Element* one = row->child("list_one_shadow_mc");
            cross(one, in, S);
            if (toSunset && i == n - 1) showFrame(one, 2);
        }
    }
    showFrame(at(inner, "tree_mc/cut_line_mc/cir_mc"), toSunset ? 2 : 1);
    if (toSunset)
        if (scene::Element* treeShadow = at(inner, "sunset_shadow_mc/tree_s_mc/tree_s_mc_"))
            if (scene::Element* volTree = at(inner, "tree_mc/vol_tree_mc")) treeShadow->setY(volTree->y());

    scene::Element* waves = at(ground, "wave_mc");
    auto* wavesClip = clipOf(waves);
    // Only the pair of wave looks now in use is faded: the idle pair on frame 1, the playing pair
    // on frame 2. The other pair is set right later, by FplayEffect or FeffectOff, when the effect
    // is switched. Toward the day the fade runs at 5 times the base speed, toward the sunset at
    // twice.
    if (wavesClip && wavesClip->currentFrame() == 1) {
        cross(at(waves, "no_wave_mc/wave_mc_/wave_mc"), !in, toSunset ? 2 * S : 5 * S);
        cross(at(waves, "no_wave_mc/wave_mc_/wave_sunset_mc"), in, toSunset ? 2 * S : 5 * S);
    } else if (wavesClip && wavesClip->currentFrame() == 2) {
        scene::Element* innerWave = waves->child("wave_mc");
        cross(at(innerWave, "wave_mc_/wave_mc"), !in, toSunset ? 2 * S : 5 * S);
        cross(at(innerWave, "wave_mc_/wave_sunset_mc"), in, toSunset ? 2 * S : 5 * S);
        // The wave_up_mc looks are faded only when the inner clip is past frame 96.
        if (auto* iw = clipOf(innerWave); iw && iw->currentFrame() > 96) {
            cross(at(innerWave, "wave_up_mc/wave_up_mc_/wave_mc"), !in, 2 * S);
            cross(at(innerWave, "wave_up_mc/wave_up_mc_/wave_sunset_mc"), in, 2 * S);
        }
        content->setProp("sunsetState", sunsetStatus);
    }
}

void mainTotalEvent::FsunNightChangeDown() {
    if (fadeIng) return;
    // Any value other than "sun" leads to "sun", so the status is one of the two words from the
    // first press on.
    sunNightStatus = sunNightStatus == "sun" ? "night" : "sun";
    const bool toNight = sunNightStatus == "night";
    scene::Element* button = switchButton();
    showFrame(button, toNight ? 1 : 2);
    fadeIng = true;
    if (button) button->setAlpha(0.2);

    // One speed serves every tween here, so the order of starting them matters: the one that
    // unlocks the button has to stay last.
    const double F = fadeSpeed_spring;
    scene::Element* root = content.get();
    scene::Element* ground = root->child("ground_mc");
    scene::Element* inner = ground ? ground->child("ground_mc") : nullptr;
    auto at = [](scene::Element* from, const std::string& path) { return from ? from->find(path) : nullptr; };
    auto cross = [this, F](scene::Element* e, bool in) {
        if (in) FfadeEffect(e, F, 0, 1);
        else FfadeEffect(e, -F, 1, 0);
    };
    const bool day = !toNight;  // elements of the sun fade in toward the sun

    showFrame(at(inner, "tree_mc/cut_line_mc/cir_mc"), 1);
    // The night earth is made visible at once and not faded; the tween on the sun's earth alone
    // carries the change. Toward the day it is left visible while the sun's earth fades in.
    cross(at(inner, "earth_mc/earth_sun"), day);
    if (toNight)
        if (scene::Element* e = at(inner, "earth_mc/earth_night")) e->setVisible(true);
    cross(at(inner, "prev_btn/mou_mc/mou_sun"), day);
    cross(at(inner, "next_btn/mou_mc/mou_sun"), day);
    cross(at(inner, "tree_mc/vol_tree_mc/vol_tree_mc_/vol_tree_grace_sun"), day);
    cross(at(ground, "total_tree_sun"), day);
    cross(at(ground, "tree_sun"), day);
    cross(at(ground, "grace_mc/grace_sun"), day);
    cross(at(ground, "grace_mc/grace_night"), !day);
    cross(at(ground, "river_mc/river_sun"), day);
    cross(at(inner, "home_btn/home_btn_mc/home_btn_sun"), day);
    cross(at(ground, "road_mc/road_sun"), day);
    cross(at(ground, "road_mc/road_night"), !day);
    showFrame(at(inner, "home_btn/window_mc"), toNight ? 2 : 1);
    if (toNight) showFrame(at(root, "sun_mc"), 1);
    cross(at(root, "sun_mc"), day);
    // Both looks are set to frame 1 together. Toward the night the night look is simply shown, and
    // only the sun look fades.
    scene::Element* roopSun = at(root, "roop_mc/roop_set_mc/roop_sun");
    scene::Element* roopNight = at(root, "roop_mc/roop_set_mc/roop_night");
    showFrame(roopSun, 1);
    cross(roopSun, day);
    showFrame(roopNight, 1);
    if (toNight && roopNight) roopNight->setVisible(true);
    scene::Element* down = at(root, "down_cloud_mc");
    // Toward the night the clouds start from frame 2; toward the day they go on from the frame
    // they stand on.
    if (toNight) playFrom(down, 2);
    else if (auto* c = clipOf(down)) c->play();
    cross(down, day);
    cross(at(root, "up_cloud_mc"), day);
    // Moon and stars belong to the night, so they run against the direction of the rest.
    cross(at(root, "moon_mc"), !day);
    cross(at(root, "star_set_mc"), !day);
    // Last: its tween ends the transition.
    cross(at(root, "bg_sun"), day);
}

}  // namespace quorvel::container::content
