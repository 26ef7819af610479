/*
 * Keeps the snow falling and passes presses on flakes to what lies beneath. A spawn tick makes
 * flakes; each is handed to the layer and reports back through three listeners. FtouchEvent acts
 * on the target under the pointer, and for the prev, next and home buttons it leaves an action in
 * snowTouchStatus and pressed_ that runPending finishes at the release, whether the flake or the
 * stage reports it first. FsnowAllStop undoes this, from the waiting action to the flakes and the
 * tick.
 */
#include "quorvel/container/content/snowMotion.h"

#include <algorithm>
#include <cmath>

#include "SolutionMain.h"
#include "platform/random.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/moonTimer.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/stage.h"

namespace quorvel::container::content {

namespace {

enum Tag { kSpawn = 1, kTouch, kTouchUp, kRemove, kStageUp };

mainContent* holder() {
    return mainContent::current();
}

playMusicEffectSnd* player() {
    mainContent* h = holder();
    return h ? h->playMusicEffectSndObj.get() : nullptr;
}

scene::Clip* clipOf(scene::Element* e) { return e ? e->asClip() : nullptr; }

// Shown on screen: the element and every ancestor visible.
bool shown(const scene::Element* e) {
    for (; e; e = e->parent())
        if (!e->visible()) return false;
    return true;
}

// A path that is absent counts as not hit, and so does a target under a hidden ancestor.
bool over(scene::Element* target, scene::Point p) { return target && shown(target) && target->hitTestPoint(p); }

// The pressed button's look goes back as after a release: prev and next return, home grows.
void buttonBack(playMusicEffectSnd& music, const std::string& action) {
    using T = playMusicEffectSnd::ButtonTick;
    if (action == "prev") {
        music.startButtonTick(T::prevReturn);
    } else if (action == "next") {
        music.startButtonTick(T::nextReturn);
    } else if (action == "home") {
        // The shrink begun by the press is stopped first, or both ticks would work on the button
        // at once.
        music.stopButtonTick(T::homeShrink);
        music.startButtonTick(T::homeGrow);
    }
}

}  // namespace

snowMotion::snowMotion() = default;
// Flakes must not outlive their generator with its listeners on them.
snowMotion::~snowMotion() { FsnowAllStop(); }

scene::Element* snowMotion::layer() const { return content ? content->child("snow_stage_mc") : nullptr; }

void snowMotion::FsnowMotion(std::shared_ptr<scene::Clip> root) {
    content = std::move(root);
    if (scene::Stage* stage = SolutionMain::StageObj) stageRoot_ = stage->root().weak_from_this();
    const int n = startSnowNum * fallBand().times;
    for (int i = 0; i < n; ++i) FsnowMake("start");
    FsnowPlay();
}

snowMotion::Band snowMotion::fallBand() const {
    constexpr double kLeft = -77, kWidth = 640;
    scene::Stage* stage = SolutionMain::StageObj;
    scene::Element* l = layer();
    if (!stage || !l) return {kLeft, kWidth, 1};
    const scene::Rect shown = stage->shown();
    // Stage places become layer places by taking off the layer's x. With the layer at 0 and -400
    // to 880 shown, the band is 1280 wide and 1280 / 640 gives 2 times.
    const double left = std::min(kLeft, shown.x - l->x());
    const double right = std::max(kLeft + kWidth, shown.right() - l->x());
    // Phones and tablets show no more than the usual band: it stays as it is.
    if (right - left <= kWidth + 10) return {kLeft, kWidth, 1};
    return {left, right - left, static_cast<int>(std::lround((right - left) / kWidth))};
}

void snowMotion::FsnowPlay() { addTick(scene::ListenerKey::of(this, kSpawn), [this] { FsnowEnter(); }, scene::Element::TickUse::drawing); }

bool snowMotion::snowing() const { return hasTick(scene::ListenerKey::of(this, kSpawn)); }

void snowMotion::FsnowEnter() {
    // As many chances a tick as the band is wide: the same snow per width on any screen.
    const int times = fallBand().times;
    // At the default rate of 19 each chance makes a flake about once in 19 ticks; a rate of 1
    // would make none, as the draw has to floor to 1.
    for (int i = 0; i < times; ++i)
        if (static_cast<int>(std::floor(platform::rand01() * snowMakeRate)) == 1) FsnowMake();
}

void snowMotion::FsnowMake(const std::string& state) {
    scene::Element* l = layer();
    if (!l) return;
    auto flake = std::make_shared<snow>();
    // These fields have to be set before Fsnow, which reads them to place the flake.
    flake->snowStartY = snowStartY;
    if (const Band b = fallBand(); b.times > 1) {
        flake->fallLeft = b.left;
        flake->fallWidth = b.width;
        // Agrees with the flake's defaults, where -77 + 77 = 0 and 640 - 160 = 480: a band from
        // -400, 1280 wide, starts flakes from -323 across 1120.
        flake->startStageLeft = b.left + 77;
        flake->startStageWidth = b.width - 160;
    }
    flake->Fsnow(content, state);
    if (!flake->snowMc) return;
    // A shared pointer captured by the flake's own listeners would keep the flake alive for as
    // long as they stay on it; the raw one is good while the listeners sit on the flake.
    snow* raw = flake.get();
    flake->addListener("touchEvent", scene::ListenerKey::of(this, kTouch), [this, raw](scene::Event&) { FtouchEvent(*raw); });
    flake->addListener("touchEvent_up", scene::ListenerKey::of(this, kTouchUp),
                       [this, raw](scene::Event&) { FtouchEvent_up(*raw); });
    flake->addListener("removeSnow", scene::ListenerKey::of(this, kRemove), [this, raw](scene::Event&) { FremoveSnow(*raw); });
    l->addChild(flake);
}

void snowMotion::FtouchEvent(snow& flake) {
    // A press on a new flake ends whatever an earlier one left waiting.
    runPending();
    FsnowMake();
    if (auto* snd = clipOf(content->child("snow_touch_snd"))) snd->gotoAndPlay(2);
    if (scene::Element* l = layer(); l && l->contains(&flake)) l->setChildIndex(&flake, 0);

    scene::Stage* stage = SolutionMain::StageObj;
    const scene::Point p = stage ? stage->pointer() : scene::Point{};
    playMusicEffectSnd* music = player();
    // The flake's height, not the pointer's, chooses between the ground's controls and the moon.
    // Where button areas overlap, snowTouchStatus keeps the later hit: next over prev, home over
    // both.
    if (flake.y() > 600) {
        scene::Element* ground = content->find("ground_mc/ground_mc");
        auto inner = [&](const char* path) { return ground ? ground->find(path) : nullptr; };
        for (const char* side : {"prev_btn", "next_btn"}) {
            const std::string b = side;
            if (!over(inner((b + "/paly_btn_area_mc").c_str()), p) && !over(inner((b + "/mou_mc/point_mc").c_str()), p))
                continue;
            const bool prev = b == "prev_btn";
            snowTouchStatus = prev ? "prev" : "next";
            if (music) {
                music->stopButtonTick(prev ? playMusicEffectSnd::ButtonTick::prevReturn
                                           : playMusicEffectSnd::ButtonTick::nextReturn);
                prev ? music->FprevClick() : music->FnextClick();
            }
            if (auto* c = clipOf(inner(side))) c->gotoAndPlay(2);
            if (auto* c = clipOf(inner((b + "/mou_mc/point_mc").c_str()))) c->gotoAndPlay(2);
        }
        if (over(inner("home_btn"), p)) {
            snowTouchStatus = "home";
            if (music) {
                music->stopButtonTick(playMusicEffectSnd::ButtonTick::homeGrow);
                music->startButtonTick(playMusicEffectSnd::ButtonTick::homeShrink);
            }
        }
        // The targets from here on act at once and leave nothing for the release.
        if (over(inner("latter_box"), p))
            if (mainContent* h = holder(); h && h->mainTotalEventObj) h->mainTotalEventObj->FreviewPop();
        if (over(content->find("ground_mc/fire_mc"), p) && music) music->Ffire();
        if (over(content->find("ground_mc/footPrint_mc"), p) && music) music->FfootPrint();
        if (scene::Element* rows = content->find("ground_mc/list_set_mc"); rows && music) {
            const int n = std::min(music->totalMusicLen, rows->numChildren());
            for (int i = 0; i < n; ++i) {
                scene::Element* row = rows->childAt(i);
                if (!over(row, p)) continue;
                if (flake.snowMc) flake.snowMc->setVisible(false);
                music->FchoiceMusic(row);
            }
        }
    } else if (over(content->child("moon_mc"), p)) {
        if (mainContent* h = holder(); h && h->moonTimerObj) h->moonTimerObj->FmoonDown();
    }

    // runPending emptied the status above, so a value here comes from this press. The flake is
    // held weakly, since its burst may end and remove it before the release.
    if (!snowTouchStatus.empty()) {
        pressed_ = std::static_pointer_cast<snow>(flake.shared_from_this());
        // However the press ends (over this flake, off it, after it is gone), its action runs once.
        if (auto root = stageRoot_.lock()) root->addListener(scene::ev::release, scene::ListenerKey::of(this, kStageUp),
                                             [this](scene::Event&) { FstageUp(); });
    }
}

void snowMotion::FtouchEvent_up(snow& flake) {
    // The end of a press on another flake is ignored, and once the pressed flake is gone the null
    // never matches.
    if (&flake == pressed_.lock().get()) runPending();
}

void snowMotion::FstageUp() { runPending(); }

void snowMotion::runPending() {
    if (auto root = stageRoot_.lock()) root->removeListener(scene::ev::release, scene::ListenerKey::of(this, kStageUp));
    // The action is copied out and the state cleared before anything runs, so the second of the
    // two release paths finds an empty status and returns.
    const std::string action = snowTouchStatus;
    auto flake = pressed_.lock();
    pressed_.reset();
    snowTouchStatus = "";
    if (action.empty()) return;
    if (flake && flake->snowMc) flake->snowMc->setVisible(false);
    playMusicEffectSnd* music = player();
    if (!music) return;
    buttonBack(*music, action);
    // Prev and next did their work at the press; home alone waits for the release. Frame 1 of its
    // button stops the music, another frame or a missing clip plays it.
    if (action == "home") {
        auto* c = clipOf(content->find("ground_mc/ground_mc/home_btn"));
        if (c && c->currentFrame() == 1) {
            music->musicPlaying = false;
            music->FmusicCon("STOP");
        } else {
            music->musicPlaying = true;
            music->FmusicCon("PLAY");
        }
    }
}

void snowMotion::detach(snow& flake) {
    flake.removeListener("touchEvent", scene::ListenerKey::of(this, kTouch));
    flake.removeListener("touchEvent_up", scene::ListenerKey::of(this, kTouchUp));
    flake.removeListener("removeSnow", scene::ListenerKey::of(this, kRemove));
}

void snowMotion::FremoveSnow(snow& flake) {
    // Removing the child may free the flake, so the listeners come off first and nothing uses it
    // afterwards.
    detach(flake);
    // A flake gone before its press ends leaves its action to the stage release.
    if (scene::Element* l = layer(); l && l->contains(&flake) && flake.parent() == l) l->removeChild(&flake);
}

void snowMotion::FsnowAllStop() {
    if (auto root = stageRoot_.lock()) root->removeListener(scene::ev::release, scene::ListenerKey::of(this, kStageUp));
    pressed_.reset();
    // A press-through still held loses its action; its button is not left pressed.
    if (playMusicEffectSnd* music = player(); music && !snowTouchStatus.empty()) buttonBack(*music, snowTouchStatus);
    snowTouchStatus = "";
    // Walks from the end, so removing a child never shifts one still to be visited: with three,
    // dropping index 2 leaves 0 and 1 in place.
    if (scene::Element* l = layer()) {
        // Only flakes: the layer may hold other art.
        for (int i = l->numChildren() - 1; i >= 0; --i) {
            auto* flake = dynamic_cast<snow*>(l->childAt(i));
            if (!flake) continue;
            // This sends no "removeSnow", so the loop takes the flake off the layer itself; the
            // ripple is stopped as well, because detaching its listener does not halt the clip.
            flake->FremovePadongEvent();
            if (scene::Clip* ripple = clipOf(flake->snowMc ? flake->snowMc->child("snow_padong_mc") : nullptr)) ripple->stop();
            detach(*flake);
            l->removeChild(flake);
        }
    }
    removeTick(scene::ListenerKey::of(this, kSpawn));
}

}  // namespace quorvel::container::content
