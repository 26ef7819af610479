/*
 * Drives the effect-volume popup: it places the knobs, opens and closes the panel, and turns knob
 * drags and button presses into calls on the current mainContent's playMusicEffectSnd. That object
 * holds the volumes and on-flags; here only the list of the theme's effects and the name of the
 * effect being dragged are kept. A press on a knob stores that name and puts move and release
 * handlers on the stage's root, a move sets, stores and announces the volume, and the release
 * clears the name. FnatureVol must run before the other methods, because they use the content and
 * effect list it sets.
 */
#include "quorvel/container/content/natureVol.h"

#include <algorithm>

#include "SolutionMain.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/storeKeys.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/stage.h"

namespace quorvel::container::content {

namespace {

// One key is this object plus a tag, so a handler can be removed only with the tag it was added
// with. The knobs share kKnob and the buttons share kButton, each handler sitting on its own
// element.
enum Tag : unsigned long { kOpen = 1, kClose, kBack, kKnob, kButton, kMove, kRelease };

// Looked up afresh on each call rather than kept, and null when there is no current mainContent or
// it has no player, so callers test the result.
playMusicEffectSnd* player() {
    mainContent* h = mainContent::current();
    return h ? h->playMusicEffectSndObj.get() : nullptr;
}

mainTotalEvent* hub() {
    mainContent* h = mainContent::current();
    return h ? h->mainTotalEventObj.get() : nullptr;
}

// Without a hub this reads false, which selects the daytime look.
bool sunset() { return hub() && hub()->sunsetStatus; }

void showFrame(scene::Element* e, int frame) {
    if (auto* c = e ? e->asClip() : nullptr) c->gotoAndStop(frame);
}

void show(scene::Element* e, bool v) {
    if (e) e->setVisible(v);
}

// Falls back to the global stage when the element is not on one. The result can still be null, so
// the drag methods check it.
scene::Stage* stageOf(const scene::Element& e) { return e.stage() ? e.stage() : SolutionMain::StageObj; }

}  // namespace

// The drag handlers capture this object, so they must not outlive it on the root. The weak pointer
// covers a root that was destroyed first, or a drag that never began.
natureVol::~natureVol() {
    if (auto r = stageRoot_.lock()) {
        r->removeListener(scene::ev::move, scene::ListenerKey::of(this, kMove));
        r->removeListener(scene::ev::release, scene::ListenerKey::of(this, kRelease));
    }
}

// Paths are relative to vol_con_set_mc. A missing content, popup or child gives null, which lets a
// theme lack some of the parts.
scene::Element* natureVol::pop(const std::string& path) const {
    scene::Element* p = content ? content->child("vol_con_set_mc") : nullptr;
    return p ? p->find(path) : nullptr;
}

void natureVol::FnatureVol(std::shared_ptr<scene::Clip> root) {
    content = std::move(root);
    effectAry = SolutionMain::themeEffectObject[SolutionMain::themeName];
    if (scene::Element* open = content->child("vol_con_btn"))
        open->addListener(scene::ev::press, scene::ListenerKey::of(this, kOpen), [this](scene::Event&) { FvolConPop(); });
    show(content->child("vol_con_set_mc"), false);
    playMusicEffectSnd* p = player();
    for (const std::string& e : effectAry) {
        scene::Element* knob = pop(e + "_bar_mc/circle_mc");
        scene::Element* fill = pop(e + "_bar_mc/bar_mc");
        if (!knob) continue;
        // A knob's x is its volume times 100, so 1.5 stands at 150; without a player the knob
        // rests at 100, volume 1. The player must have read its stored volumes by now, since
        // opening the popup does not place the knobs again.
        const double v = p ? playMusicEffectSnd::effectVolumeOf(p->effect(e).Vol) : 1;
        knob->setX(v * 100);
        if (fill) fill->setX(knob->x());
        // FbarDown reads this property back to learn which effect the knob belongs to.
        knob->setProp("s_name", e);
    }
}

void natureVol::FvolConPop() {
    const std::string& theme = SolutionMain::themeName;
    show(content->child("vol_con_set_mc"), true);
    show(content->child("vol_con_btn"), false);
    // The close button takes the help button's corner: nothing of it shows through.
    show(content->child("help_btn"), false);
    // The reward button is touched only under this flag, here and on closing, so an edition
    // without rewards does not get the button shown by a close.
    if (SolutionMain::RewardVideoHaveTo_State) show(content->child("reward_video_btn"), false);
    if (theme == "ori") {
        show(content->child("sunset_con_btn"), false);
        // The rain button's look follows the rain clip of the sky shown now.
        const bool dusk = sunset();
        scene::Element* rainClip = content->find(dusk ? "ground_mc/rain_mc_sunset" : "ground_mc/rain_mc");
        // Two choices are combined: the button's own frame says on or off, its child's frame says
        // day or dusk. Rain on at sunset sets rain_btn to 2 and rain_on_btn_mc to 2; rain off by
        // day sets rain_btn to 1 and rain_btn_shadow_mc to 1.
        const int on = rainClip && rainClip->asClip() && rainClip->asClip()->currentFrame() == 2 ? 2 : 1;
        showFrame(pop("rain_btn"), on);
        showFrame(pop(on == 2 ? "rain_btn/rain_on_btn_mc" : "rain_btn/rain_btn_shadow_mc"), dusk ? 2 : 1);
    } else if (theme == "rerede") {
        show(content->child("snow_star_con_btn"), false);
    }
    show(content->child("touch_notice_mc"), false);
    if (scene::Element* close = pop("vol_close_btn"))
        close->addListener(scene::ev::press, scene::ListenerKey::of(this, kClose),
                           [this](scene::Event&) { FcloseVolConPop(); });
    if (scene::Element* back = pop("back_btn"))
        back->addListener(scene::ev::press, scene::ListenerKey::of(this, kBack),
                          [this](scene::Event&) { FcloseVolConPop(); });
    playMusicEffectSnd* p = player();
    const int look = sunset() ? 2 : 1;
    for (const std::string& e : effectAry) {
        showFrame(pop(e + "_bar_mc/bar_mc"), look);
        scene::Element* knob = pop(e + "_bar_mc/circle_mc");
        showFrame(knob, look);
        if (knob)
            knob->addListener(scene::ev::press, scene::ListenerKey::of(this, kKnob),
                              [this, knob](scene::Event&) { FbarDown(knob); });
        scene::Element* btn = pop(e + "_btn");
        if (btn)
            btn->addListener(scene::ev::press, scene::ListenerKey::of(this, kButton),
                             [this, btn](scene::Event&) { FeffectBtnDown(btn); });
        showFrame(btn, p && p->effect(e).State ? 2 : 1);
    }
}

// Undoes what FvolConPop hid, under the same theme and reward conditions; a button added to one
// list belongs in the other too.
void natureVol::FcloseVolConPop() {
    const std::string& theme = SolutionMain::themeName;
    show(content->child("vol_con_btn"), true);
    show(content->child("help_btn"), true);
    if (SolutionMain::RewardVideoHaveTo_State) show(content->child("reward_video_btn"), true);
    if (theme == "ori") show(content->child("sunset_con_btn"), true);
    else if (theme == "rerede") show(content->child("snow_star_con_btn"), true);
    scene::Element* strip = content->child("touch_notice_mc");
    showFrame(strip, 1);
    show(strip, true);
    show(content->child("vol_con_set_mc"), false);
    if (scene::Element* close = pop("vol_close_btn")) close->removeListener(scene::ev::press, scene::ListenerKey::of(this, kClose));
    if (scene::Element* back = pop("back_btn")) back->removeListener(scene::ev::press, scene::ListenerKey::of(this, kBack));
    // The strip goes back to the resting height the hub recorded.
    if (strip && hub()) strip->setY(hub()->touchNoticeMcY);
}

void natureVol::FbarDown(scene::Element* knob) {
    // A knob without the s_name property yields no value, and then no drag begins.
    auto name = knob ? knob->text("s_name") : std::nullopt;
    scene::Stage* stage = stageOf(*content);
    if (!name || !stage) return;
    clickEffectName = *name;
    // Moves and releases anywhere (over the letterbox border or outside the window too)
    // reach the stage's root.
    stageRoot_ = stage->root().weak_from_this();
    stage->root().addListener(scene::ev::move, scene::ListenerKey::of(this, kMove), [this](scene::Event&) { FbarMove(); });
    stage->root().addListener(scene::ev::release, scene::ListenerKey::of(this, kRelease),
                              [this](scene::Event&) { FbarUp(); });
}

void natureVol::FbarMove() {
    if (clickEffectName.empty()) return;
    scene::Element* bar = pop(clickEffectName + "_bar_mc");
    scene::Stage* stage = stageOf(*content);
    if (!bar || !stage) return;
    // The pointer is converted to the bar's own coordinates, so the layout's scale does not
    // matter. The clamp holds the knob at an end when the pointer runs past it.
    double x = std::clamp(bar->globalToLocal(stage->pointer()).x, 0.0, 200.0);
    // The snap excludes its limits: 97 becomes 100 (volume 1), while 95 stays 95 (volume 0.95).
    if (x > 95 && x < 105) x = 100;  // the middle snaps to volume 1
    if (scene::Element* knob = bar->child("circle_mc")) knob->setX(x);
    if (scene::Element* fill = bar->child("bar_mc")) fill->setX(x);
    const double v = x / 100;
    FsetEffectVol(v);
    // The notice expects 0 to 1, so the volume is halved: x 150 is volume 1.5 and shows as 0.75.
    if (auto* h = hub()) h->FnoticePop("effect_vol_con", v / 2, 1);
}

void natureVol::FsetEffectVol(double v) {
    playMusicEffectSnd* p = player();
    const std::string e = clickEffectName;
    if (!p || e.empty()) return;
    p->effect(e).Vol = v;
    p->FapplyEffectVol(e);
    if (p->cookieObject) {
        p->cookieObject->write(storeKeys::effectVol(e), v);
        p->cookieObject->flush();
    }
    // Tested on each move, so while a switch-on is refused the next move tries again. A drag to 0
    // also asks for the switch-on.
    if (!p->effect(e).State) {
        p->FtoggleEffect(e);
        mirrorButton(e);  // on only when the switch-on was taken
    }
}

void natureVol::FbarUp() {
    if (scene::Element* strip = content->child("touch_notice_mc")) {
        strip->setVisible(true);
        // The notice was held fully shown during the drag; playing the clip lets it run on.
        if (auto* c = strip->asClip()) c->play();
    }
    if (scene::Stage* stage = stageOf(*content)) {
        stage->root().removeListener(scene::ev::move, scene::ListenerKey::of(this, kMove));
        stage->root().removeListener(scene::ev::release, scene::ListenerKey::of(this, kRelease));
    }
    // An empty name means no drag, and FbarMove returns at once on it.
    clickEffectName.clear();
}

void natureVol::FeffectBtnDown(scene::Element* button) {
    playMusicEffectSnd* p = player();
    if (!button || !p) return;
    const std::string& n = button->name();
    // The effect is the button's name up to the first underscore: "rain_btn" gives "rain".
    const std::string e = n.substr(0, n.find('_'));
    show(content->child("touch_notice_mc"), true);
    p->FtoggleEffect(e);
    mirrorButton(e);
}

// The popup button shows what the effect really is: on only when it plays.
void natureVol::mirrorButton(const std::string& e) {
    playMusicEffectSnd* p = player();
    if (!p) return;
    const bool on = p->effect(e).State;
    showFrame(pop(e + "_btn"), on ? 2 : 1);
    // Rain alone needs a second frame here, for the day or sunset look of the child that is
    // showing.
    if (e == "rain") showFrame(pop(on ? "rain_btn/rain_on_btn_mc" : "rain_btn/rain_btn_shadow_mc"), sunset() ? 2 : 1);
}

void natureVol::FallEffectMute() {
    playMusicEffectSnd* p = player();
    if (!p) return;
    for (const std::string& e : effectAry) {
        // Effects that were off are skipped in both directions, so the second call does not start
        // them.
        if (!p->effect(e).State) continue;
        scene::Element* el = content->find("ground_mc/" + e + "_mc");
        scene::Clip* clip = el ? el->asClip() : nullptr;
        if (!clip) continue;
        // Must be read before the toggle, which changes what the clip shows. With the clip on
        // frame 2 the call mutes and the flag stays true; otherwise it is the way back, and the
        // flag follows the frame reached.
        const bool playing = clip->currentFrame() == 2;
        p->FtoggleEffect(e);
        // Muted: the flag stays set. Unmuted: the flag says whether the switch-on was taken,
        // so an effect the re-arm lock kept off does not show on.
        p->effect(e).State = playing || clip->currentFrame() == 2;
        mirrorButton(e);
    }
}

}  // namespace quorvel::container::content
