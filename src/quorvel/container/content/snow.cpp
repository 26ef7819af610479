/*
 * Runs a single flake from its creation to its end. Fsnow builds the art, places it and hangs the
 * listeners; a tick then moves the flake until a press or a landing takes that tick away. A press
 * plays the burst, a landing fades and squashes the art and may go on to a ripple, and these
 * endings meet in FremoveSnow. The callbacks capture the raw flake, so FremovePadongEvent has to
 * detach them before the flake goes.
 */
#include "quorvel/container/content/snow.h"

#include <cmath>

#include "platform/random.h"
#include "quorvel/container/content/sceneExports.h"

namespace quorvel::container::content {

namespace {

long g_live = 0;

enum Tag { kPress = 1, kRelease, kReleaseOutside, kFall, kSquash, kBurstEnd, kRippleEnd, kLanded };

double r() { return platform::rand01(); }
int drawInt(double n) { return static_cast<int>(std::floor(r() * n)); }

}  // namespace

snow::snow() { ++g_live; }
snow::~snow() {
    FremovePadongEvent();
    --g_live;
}

long snow::liveCount() { return g_live; }

// The landing works on this inner art alone; the ripple is its sibling under snowMc and so stays
// visible when the art is hidden.
scene::Element* snow::flakeArt() const { return snowMc ? snowMc->child("snow_mc") : nullptr; }

scene::Clip* snow::burstClip() const {
    scene::Element* e = snowMc ? snowMc->find("snow_mc/snow_mc_/snow_mc__") : nullptr;
    return e ? e->asClip() : nullptr;
}

scene::Clip* snow::rippleClip() const {
    scene::Element* e = snowMc ? snowMc->child("snow_padong_mc") : nullptr;
    return e ? e->asClip() : nullptr;
}

void snow::Fsnow(std::shared_ptr<scene::Clip> root, const std::string& state) {
    content = std::move(root);
    snowMc = std::dynamic_pointer_cast<scene::Clip>(sceneExports::make("snow_ball_mc"));
    if (!snowMc) return;
    addChild(snowMc);
    snowMc->gotoAndStop(static_cast<int>(std::floor(r() * snowMc->totalFrames() + 1)));

    // One draw from 0.4 to 1 sets size, opacity and, below, the fall speed, so small flakes are
    // fainter and slower.
    const double s = r() * 0.6 + 0.4;
    setScale(s);
    setAlpha(s);

    scene::Element* spinEl = snowMc->find("snow_mc/snow_mc_");
    scene::Clip* spin = spinEl ? spinEl->asClip() : nullptr;
    if (spinEl) spinEl->setRotation(drawInt(360) + 1);

    if (state == "start") {
        setX(startStageLeft + r() * startStageWidth);
        setY(r() * startStageHeight);
        if (spin) spin->gotoAndPlay(drawInt(spin->totalFrames()) + 1);
    } else {
        setX(fallLeft + r() * fallWidth);
        setY(snowStartY);
    }
    if (spin && drawInt(5) == 1) spin->gotoAndStop(1);

    // With a draw of 0.5 and s = 0.7 the fall is (0.5 * 0.9 + 0.6) * 0.7 = 0.735 a tick.
    snowMc->setProp("ySpeed", (r() * (snowYSpeedArng_e - snowYSpeedArng_s) + snowYSpeedArng_s) * s);
    ySpeed_ = snowMc->prop("ySpeed");

    snowMc->addListener(scene::ev::press, scene::ListenerKey::of(this, kPress), [this](scene::Event&) { FsnowDown(); });
    snowMc->addListener(scene::ev::release, scene::ListenerKey::of(this, kRelease), [this](scene::Event&) { FsnowUp(); });
    // The press ends off the flake too: its pending action must not wait for another flake.
    snowMc->addListener(scene::ev::releaseOutside, scene::ListenerKey::of(this, kReleaseOutside),
                        [this](scene::Event&) { FsnowUp(); });
    addTick(scene::ListenerKey::of(this, kFall), [this] { FsnowMotionEnter(); }, TickUse::drawing);

    // The second test draws afresh, so about half the flakes drift left, a quarter right and a
    // quarter fall straight; the drift stays within 2 / 13, about 0.15 a tick.
    if (drawInt(2) == 0) snowMoveSpeed = -r() * snowMoveSpeedArag / 13;
    else if (drawInt(2) == 1) snowMoveSpeed = r() * snowMoveSpeedArag / 13;
}

double snow::groundLine() const {
    if (x() < snowPadontXNumber_1) return snowPadontYNumber_1;
    if (x() < snowPadontXNumber_2) return snowPadontYNumber_2;
    return snowPadontYNumber_3;
}

void snow::FsnowMotionEnter() {
    const double* ySpeed = ySpeed_ ? std::get_if<double>(ySpeed_) : nullptr;
    setY(y() + (ySpeed ? *ySpeed : 0));
    setX(x() + snowMoveSpeed);
    // One draw decides both: 1 turns the drift round, 2 ends it for good, since turning needs a
    // drift other than zero.
    const int turn = drawInt(5000);
    if (turn == 1) {
        if (snowMoveSpeed != 0) snowMoveSpeed = -snowMoveSpeed;
    } else if (turn == 2) {
        snowMoveSpeed = 0;
    }
    // Past 915 the flake lands without fail. Between 800 and 915 about one tick in 40 tests it: at
    // x = 200, y = 860 is below the ground line of 850 and lands, while y = 810 is still above it
    // and vanishes 30 times in 100, else falls on.
    if (y() > snowRemoveLimitYNumber) {
        Fland(false);
    } else if (y() > snowRemoveBottomYNumber && drawInt(snowRemoveRate) == 1) {
        if (y() > groundLine()) Fland(false);
        else if (drawInt(100) >= 70) Fland(true);
    }
}

void snow::FsnowDown() {
    dispatch("touchEvent");
    // The flake stops where it was pressed, and removal waits for the burst's own end event. The
    // press listener goes so that the burst starts once; the release listeners stay, because
    // FsnowUp still has to report the end of this press.
    removeTick(scene::ListenerKey::of(this, kFall));
    if (scene::Clip* burst = burstClip()) {
        burst->addListener("remove_snow_event", scene::ListenerKey::of(this, kBurstEnd),
                           [this](scene::Event&) { FremoveSnowEvent(); });
        burst->gotoAndPlay(2);
    }
    if (snowMc) snowMc->removeListener(scene::ev::press, scene::ListenerKey::of(this, kPress));
}

void snow::FsnowUp() { dispatch("touchEvent_up"); }

void snow::FremoveSnowEvent() {
    if (scene::Clip* burst = burstClip())
        burst->removeListener("remove_snow_event", scene::ListenerKey::of(this, kBurstEnd));
    FremoveSnow();
}

void snow::Fland(bool vanish) {
    // Press and fall go first, so a landing flake can neither burst nor start a second landing.
    if (snowMc) snowMc->removeListener(scene::ev::press, scene::ListenerKey::of(this, kPress));
    removeTick(scene::ListenerKey::of(this, kFall));
    scene::Element* art = flakeArt();
    if (!art) {
        FremoveSnow();
        return;
    }
    fadeObject = std::make_shared<com::effect::fade>();
    fadeObject->addListener("fadeComplete", scene::ListenerKey::of(this, kLanded), [this, vanish](scene::Event&) {
        if (vanish) FvanishComplete();
        else FlandComplete();
    });
    fadeObject->Ffade(art, -0.1, 1, 0);
    art->addTick(scene::ListenerKey::of(this, kSquash), [this] { FsquashEnter(); }, scene::Element::TickUse::drawing);
}

void snow::FsquashEnter() {
    scene::Element* art = flakeArt();
    if (!art) return;
    // From a scale of 1, seven steps of 0.15 reach -0.05, and the eighth tick detaches itself.
    if (art->scaleY() <= 0) {
        art->removeTick(scene::ListenerKey::of(this, kSquash));
        return;
    }
    art->setScaleY(art->scaleY() - 0.15);
    art->setY(art->y() + 0.8);
}

void snow::FlandComplete() {
    scene::Element* art = flakeArt();
    if (art) {
        art->setVisible(false);
        art->removeTick(scene::ListenerKey::of(this, kSquash));
    }
    scene::Element* river = content ? content->find("ground_mc/river_mc") : nullptr;
    const bool running = river && river->asClip() && river->asClip()->currentFrame() == 2;
    scene::Element* ice = running ? river->child("ice_set_mc") : nullptr;
    scene::Clip* ripple = rippleClip();
    // A ripple needs the river on frame 2, no contact with the ice and a ripple clip. snowMc needs
    // no check, since the fade leading here starts only once flakeArt has found art in it.
    if (!running || (ice && snowMc->hitTestElement(*ice)) || !ripple) {
        FremoveSnow();
        return;
    }
    ripple->addListener("remove_snow_event_padong", scene::ListenerKey::of(this, kRippleEnd),
                        [this](scene::Event&) { FpadongEnd(); });
    ripple->gotoAndPlay(2);
}

void snow::FvanishComplete() {
    if (scene::Element* art = flakeArt()) art->removeTick(scene::ListenerKey::of(this, kSquash));
    FremoveSnow();
}

void snow::FpadongEnd() {
    if (scene::Clip* ripple = rippleClip())
        ripple->removeListener("remove_snow_event_padong", scene::ListenerKey::of(this, kRippleEnd));
    FremoveSnow();
}

// Announces nothing, so whoever calls it on a living flake must take the flake off the layer
// itself.
void snow::FremovePadongEvent() {
    if (fadeObject) {
        fadeObject->removeListener("fadeComplete", scene::ListenerKey::of(this, kLanded));
        fadeObject->FremoveEvent();
    }
    removeTick(scene::ListenerKey::of(this, kFall));
    if (!snowMc) return;
    snowMc->removeListener(scene::ev::press, scene::ListenerKey::of(this, kPress));
    snowMc->removeListener(scene::ev::release, scene::ListenerKey::of(this, kRelease));
    snowMc->removeListener(scene::ev::releaseOutside, scene::ListenerKey::of(this, kReleaseOutside));
    if (scene::Element* art = flakeArt()) art->removeTick(scene::ListenerKey::of(this, kSquash));
    if (scene::Clip* ripple = rippleClip())
        ripple->removeListener("remove_snow_event_padong", scene::ListenerKey::of(this, kRippleEnd));
    if (scene::Clip* burst = burstClip())
        burst->removeListener("remove_snow_event", scene::ListenerKey::of(this, kBurstEnd));
}

void snow::FremoveSnow() {
    if (removed_) return;
    removed_ = true;
    if (snowMc) snowMc->removeListener(scene::ev::press, scene::ListenerKey::of(this, kPress));
    removeTick(scene::ListenerKey::of(this, kFall));
    // Last step: the generator's handler takes the flake off the layer, which may drop its last
    // owner, so no member is touched afterwards.
    dispatch("removeSnow");
}

}  // namespace quorvel::container::content
