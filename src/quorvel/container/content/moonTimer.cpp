#include "quorvel/container/content/moonTimer.h"

#include <algorithm>
#include <cmath>

#include "SolutionMain.h"
#include "quorvel/container/content/brightnessControl.h"
#include "platform/app_control.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/store.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/storeKeys.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/stage.h"
#include "scene/text_field.h"

namespace quorvel::container::content {

int moonTimer::windDownGiven = -1;

namespace {

// Handler tags of this controller.
enum Tag { kPress = 1, kMoonPress, kRelease, kReleaseOutside, kRootRelease, kMove, kWindDown };

mainContent* holder() {
    return mainContent::current();
}

// The picture's share of the wind-down.
void pictureFade(double share) {
    if (auto* h = holder(); h && h->brightnessControlObj) h->brightnessControlObj->FsetFade(share);
}

void notice(const std::string& kind) {
    if (auto* h = holder(); h && h->mainTotalEventObj) h->mainTotalEventObj->FnoticePop(kind);
}

scene::ListenerKey key(const moonTimer* self, Tag t) { return scene::ListenerKey::of(self, static_cast<unsigned long>(t)); }

double timerNowMs() {
    auto* t = platform::defaultTimers();
    return t ? t->clock().nowMs() : 0;
}

}  // namespace

moonTimer::moonTimer(std::shared_ptr<scene::Clip> root) : content(std::move(root)) {}

moonTimer::~moonTimer() {
    if (auto root = stageRoot_.lock()) root->removeListener(scene::ev::move, key(this, kMove));
    if (content) content->removeListener(scene::ev::release, key(this, kRootRelease));
}

scene::Element* moonTimer::readout() const { return content ? content->child("timer_mc") : nullptr; }

scene::Clip* moonTimer::tip() const {
    scene::Element* t = kMc ? kMc->child("moon_tip_mc") : nullptr;
    return t ? t->asClip() : nullptr;
}

void moonTimer::setMinText(int minutes) {
    shownMin_ = minutes;
    if (scene::Element* r = readout())
        if (scene::Element* f = r->child("min_txt"); f && f->asText()) f->asText()->setText(std::to_string(minutes));
}

void moonTimer::placeMask() {
    if (scene::Element* r = readout())
        if (scene::Element* m = r->child("mask_mc")) m->setX(kMc->x() + plus_x);
}

// ---------------------------------------------------------------- set-up

void moonTimer::FmoonTimer(scene::Element* handle) {
    kMc = handle;
    if (!kMc) return;
    timeLen = static_cast<int>(kMc->x());
    moonLimitX = timeLen - timerDis;
    if (scene::Element* r = readout()) r->setVisible(false);
    kMc->addListener(scene::ev::press, key(this, kPress), [this](scene::Event&) { FmoonDown(); });
    if (SolutionMain::themeName == "spring") {
        moon_ = content->child("moon_mc");
        if (moon_) moon_->addListener(scene::ev::press, key(this, kMoonPress), [this](scene::Event&) { FmoonDown(); });
    }
    if (SolutionMain::programOs == "iPad") {
        timerDis = timerDis_ipad;
        FsetTotalTimerDis();
    }

    // The wind-down setting: the main store, or the value given at start (then stored).
    platform::LocalStore& store = platform::stores().open(SolutionMain::cookieName);
    if (windDownGiven >= 0) {
        store.write(storeKeys::windDownMin, static_cast<double>(windDownGiven));
        store.flush();
    }
    if (auto v = platform::readAs<double>(store, storeKeys::windDownMin))
        windDownMin = std::clamp(static_cast<int>(*v), 0, 180);
}

void moonTimer::FrestMoved() {
    if (!kMc || !idle()) return;
    timeLen = static_cast<int>(kMc->x());
    moonLimitX = timeLen - timerDis;
}

void moonTimer::FsetTotalTimerDis() {
    totalMinRate = timerDis / totalMin;
    // The rest is taken from the handle only while it rests there: a running countdown
    // or a drag keeps the rest it had.
    if (idle()) timeLen = static_cast<int>(kMc->x());
    plus_x -= timerDis / 5.0;
    moonLimitX = timeLen - timerDis;
    timerSpeed = static_cast<double>(timerDis) / (totalMin * 60.0);
}

// ---------------------------------------------------------------- drag

void moonTimer::FmoonDown() {
    if (!kMc) return;
    if (scene::Element* r = readout()) r->setVisible(true);
    // A press cancels a running countdown.
    cancelled_ = counting();
    shownAtPress_ = cancelled_ ? shownMin_ : 0;
    if (minTimer) {
        minTimer->stop();
        minTimer->onTick = nullptr;
        minTimer->onComplete = nullptr;
    }
    stopWindDown();
    kMc->addListener(scene::ev::release, key(this, kRelease), [this](scene::Event&) { FmoonUp(); });
    kMc->addListener(scene::ev::releaseOutside, key(this, kReleaseOutside), [this](scene::Event&) { FmoonUp(); });
    content->addListener(scene::ev::release, key(this, kRootRelease), [this](scene::Event&) { FmoonUp(); });
    pressX_ = kMc->x();
    dragging_ = true;
    if (scene::Stage* stage = SolutionMain::StageObj) {
        stage->startDrag(kMc, scene::Rect{static_cast<double>(moonLimitX), kMc->y(), static_cast<double>(timerDis), 0});
        stageRoot_ = stage->root().weak_from_this();
        stage->root().addListener(scene::ev::move, key(this, kMove), [this](scene::Event&) { FmoonMove(); });
    }
    moonDownPoX = kMc->x();
}

void moonTimer::FmoonMove() {
    if (scene::Clip* t = tip()) t->gotoAndStop(1);
    placeMask();
    if (SolutionMain::themeName == "spring" && moon_) {
        auto* h = holder();
        const bool sunset = h && h->mainTotalEventObj && h->mainTotalEventObj->sunsetStatus;
        if (sunset) return;
        moon_->setX(kMc->x());
    }
    FcheckTimerMin();
}

void moonTimer::FcheckTimerMin() {
    // A handle a fraction of a pixel right of the rest reads 0, not -0.
    minTimeMin = std::max(0, static_cast<int>((timeLen - kMc->x()) / totalMinRate));
    setMinText(minTimeMin);
}

void moonTimer::endDragHandlers() {
    kMc->removeListener(scene::ev::release, key(this, kRelease));
    kMc->removeListener(scene::ev::releaseOutside, key(this, kReleaseOutside));
    content->removeListener(scene::ev::release, key(this, kRootRelease));
    if (auto root = stageRoot_.lock()) root->removeListener(scene::ev::move, key(this, kMove));
    if (scene::Stage* stage = SolutionMain::StageObj; stage && stage->dragging() == kMc) stage->stopDrag();
    dragging_ = false;
}

void moonTimer::FmoonUp() {
    if (!dragging_) return;
    endDragHandlers();
    // The minutes are those of the handle's place now, also after a release without a move.
    FcheckTimerMin();
    // A tap: both places compared as whole numbers.
    const bool tap = static_cast<int>(moonDownPoX) == static_cast<int>(kMc->x());
    if (tap && cancelled_ && shownAtPress_ > 0) {
        // A tap on a running countdown goes on with the minutes the read-out showed, from
        // the place of those minutes.
        minTimeMin = shownAtPress_;
        kMc->setX(timeLen - minTimeMin * totalMinRate);
        placeMask();
        setMinText(minTimeMin);
        if (scene::Clip* t = tip()) t->gotoAndStop(1);
        FtimerEventStart();
        return;
    }
    if (!cancelled_ && tap && minTimeMin == 0) {
        kMc->setX(pressX_);  // the drag's clamp does not move the rest
        if (scene::Element* r = readout()) r->setVisible(false);
        if (scene::Clip* t = tip()) t->gotoAndPlay(2);
        return;
    }
    if (scene::Clip* t = tip()) t->gotoAndStop(1);
    if (static_cast<int>(kMc->x()) >= timeLen || minTimeMin == 0) {
        if (scene::Element* r = readout()) r->setVisible(false);
        kMc->setX(timeLen);
        notice("timer_off");
        return;
    }
    FtimerEventStart();
}

// ---------------------------------------------------------------- countdown

void moonTimer::FtimerEventStart() {
    // Never two countdowns: the old one goes first.
    if (minTimer) {
        minTimer->stop();
        minTimer->onTick = nullptr;
        minTimer->onComplete = nullptr;
    }
    minNum = 0;
    notice("timer_start");
    minTimer = std::make_unique<platform::Timer>(1000, minTimeMin * 60);
    minTimer->onTick = [this] { FminTimer(); };
    minTimer->onComplete = [this] { FminTimerComplete(); };
    minTimer->start();
    lastTickMs_ = timerNowMs();
    if (windDownMin > 0) {
        windingDown_ = true;
        windDownTick();
        armWindDown();
    }
}

void moonTimer::FminTimer() {
    kMc->setX(kMc->x() + timerSpeed);
    placeMask();
    ++minNum;
    lastTickMs_ = timerNowMs();
    const int s = minTimeMin * 60 - minNum;
    setMinText((s - s % 60) / 60 + 1);
    armWindDown();
}

void moonTimer::FminTimerComplete() {
    if (scene::Element* r = readout()) r->setVisible(false);
    setMinText(0);
    kMc->setX(timeLen);
    // Everything still sounding ramps to silence first, so the stops below make no click.
    removeTick(key(this, kWindDown));
    if (windingDown_) pictureFade(0);  // the night's end: the faded picture goes off
    windingDown_ = false;
    if (auto* sound = platform::soundSystem()) sound->fadeOutAll(kEndRampMs);
    effectsOff();
    notice("timer_off");
    platform::app().exit();
    if (auto* h = holder(); h && h->playMusicEffectSndObj) h->playMusicEffectSndObj->FmusicCon("STOP");
}

void moonTimer::effectsOff() {
    // The theme's nature sounds switch off, without their notices.
    auto* h = holder();
    playMusicEffectSnd* p = h ? h->playMusicEffectSndObj.get() : nullptr;
    if (!p) return;
    const std::string& theme = SolutionMain::themeName;
    if (theme == "ori") {
        p->Frain_off();
        p->Fwave_off();
        p->Ffire_off();
    } else if (theme == "rerede") {
        p->Ffire_off();
        p->FfootPrint_off();
        p->Friver_off();
    }
}

// ---------------------------------------------------------------- wind-down

double moonTimer::windDownShare() const {
    if (!windingDown_ || windDownMin <= 0 || !counting()) return 1;
    const double total = minTimeMin * 60000.0;
    const double fade = std::min(windDownMin * 60000.0, total);
    const double sinceTick = std::clamp(timerNowMs() - lastTickMs_, 0.0, 1000.0);
    const double left = std::max(0.0, (minTimeMin * 60 - minNum) * 1000.0 - sinceTick);
    if (fade <= 0 || left >= fade) return 1;
    return left / fade;
}

double moonTimer::windDownGain() const {
    const double share = windDownShare();
    if (share >= 1) return 1;
    // Equal steps of decibels from 0 down to the floor, then silence at the end.
    const double db = -kWindDownFloorDb * (1 - share);
    return std::pow(10.0, db / 20.0);
}

// The wind-down's tick runs from a second before its fade begins: until then the gain is 1,
// and a tick every frame would only keep the loop of a window nobody sees awake.
void moonTimer::armWindDown() {
    if (!windingDown_ || hasTick(key(this, kWindDown))) return;
    const double fade = std::min(windDownMin * 60000.0, minTimeMin * 60000.0);
    const double left = (minTimeMin * 60 - minNum) * 1000.0;
    if (left <= fade + 1000) addTick(key(this, kWindDown), [this] { windDownTick(); });
}

void moonTimer::windDownTick() {
    if (auto* sound = platform::soundSystem()) sound->setMasterGain(windDownGain());
    pictureFade(windDownShare());
}

void moonTimer::stopWindDown() {
    if (!windingDown_) return;
    windingDown_ = false;
    removeTick(key(this, kWindDown));
    // The user's volumes, which the fade never changed, sound whole again; the picture too.
    if (auto* sound = platform::soundSystem()) sound->setMasterGain(1);
    pictureFade(1);
}

}  // namespace quorvel::container::content
