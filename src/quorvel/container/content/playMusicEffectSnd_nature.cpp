// The music player's nature sound effects: switched by touching their place in the scene,
// each a seamless loop on its own channel with its own volume, a one-second lock against
// switching on again at once, and the idle looks of the clips that are off. Also the touch
// sounds of the animals on the ice and of Santa and his reindeer.
#include <algorithm>
#include <cmath>

#include "SolutionMain.h"
#include "platform/network.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/stage.h"

namespace quorvel::container::content {

namespace {

// Handler tags of the effect inputs and ticks (apart from the player's own tags).
enum NatureTag : unsigned long {
    // Tags start at 100 so that they stay apart from the player's own, and the press tags must end
    // below 200, where the re-arm tags begin. River and wave take three tags each because a tap
    // uses a press, a release and a release-outside listener on the same button, and each needs
    // its own key to be removed by.
    kFirePress = 100, kFootPrintPress, kRainPress, kRainSunsetPress, kRiverPress, kRiverRelease, kRiverOutside,
    kWavePress, kWaveRelease, kWaveOutside, kIcePress, kSantaPress, kHorsePress, kWaveIdleFade,
    kRearm = 200,  // + the effect's index
};

// The position here fixes the re-arm tag. A name added to the list also needs the bound of 5 in
// rearmTag raised.
const char* const kEffectNames[] = {"fire", "footPrint", "river", "rain", "wave"};

// Gives the key tag of an effect's lock tick, the same for adding in FplayEffect and removing in
// FeffectStateTimeFn: "river" is at index 2, so its tag is 202.
unsigned long rearmTag(const std::string& e) {
    for (unsigned long i = 0; i < 5; ++i)
        if (e == kEffectNames[i]) return kRearm + i;
    // An unlisted name gets 209, which lies outside the 200 to 204 of the listed effects.
    return kRearm + 9;
}

// Takes null and gives null for an element that is no clip, so a look-up can be passed straight in
// and one test covers both failures.
scene::Clip* clipOf(scene::Element* e) { return e ? e->asClip() : nullptr; }

// Null while there is no current mainContent or it holds no mainTotalEvent yet; callers have to
// test it.
mainTotalEvent* hub() {
    mainContent* h = mainContent::current();
    return h ? h->mainTotalEventObj.get() : nullptr;
}

// Without a hub the answer is false, so the waves get their day look.
bool sunset() {
    auto* h = hub();
    return h && h->sunsetStatus;
}

// The pointer now, in the coordinates of `space`.
scene::Point pointerIn(const scene::Element& space) {
    // An element that is not on a stage falls back to the application's stage. With neither, a
    // default point is converted, so the caller still gets coordinates.
    scene::Stage* stage = space.stage();
    if (!stage) stage = SolutionMain::StageObj;
    return space.globalToLocal(stage ? stage->pointer() : scene::Point{});
}

// The other effects whose idle look the switched-off one follows, in order.
std::vector<std::string> idleOrder(const std::string& e) {
    // Order matters: idleSync goes through the whole list and a later match overrides an earlier
    // one. Only fire depends on the theme, since its neighbours in "ori" are the wave and the
    // rain. An unknown name gives an empty list and so no syncing.
    const bool ori = SolutionMain::themeName == "ori";
    if (e == "fire") return ori ? std::vector<std::string>{"wave", "rain"} : std::vector<std::string>{"footPrint", "river"};
    if (e == "footPrint") return {"river", "fire"};
    if (e == "river") return {"footPrint", "fire"};
    if (e == "rain") return {"wave", "fire"};
    if (e == "wave") return {"rain", "fire"};
    return {};
}

}  // namespace

// ---------------------------------------------------------------- volumes as used

double playMusicEffectSnd::musicVolumeOf(double v) {
    // NaN has to be caught first, because std::clamp would hand it back unchanged. Infinity is
    // also answered with 1.
    if (!std::isfinite(v)) return 1;
    return std::clamp(v, 0.0, 1.0);
}

double playMusicEffectSnd::effectVolumeOf(double v) {
    if (!std::isfinite(v)) return 1;
    return std::clamp(v, 0.0, 2.0);
}

// Copies the chosen volume into St unclamped and limits it only on the way to the channel. With no
// channel open the value is still kept, and startEffectLoop calls this again once there is one.
void playMusicEffectSnd::FapplyEffectVol(const std::string& e) {
    NatureEffect& f = effect(e);
    f.St = f.Vol;
    if (f.sh) f.sh->setVolume(effectVolumeOf(f.St));
}

// ---------------------------------------------------------------- inputs

void playMusicEffectSnd::attachEffectInputs() {
    // Wires the scene's touch places for the current theme. Fire, footprints and rain toggle on
    // the press itself; river and wave go through tapDown, so that a drag begun on them does not
    // switch the effect.
    const std::string& theme = SolutionMain::themeName;
    auto press = [this](const char* path, unsigned long tag, void (playMusicEffectSnd::*fn)()) {
        // A path the scene lacks is skipped, so that effect merely has no touch place.
        if (scene::Element* el = content->find(path))
            el->addListener(scene::ev::press, scene::ListenerKey::of(this, tag), [this, fn](scene::Event&) {
                (this->*fn)();
            });
    };
    if (theme == "rerede") {
        press("ground_mc/footPrint_mc", kFootPrintPress, &playMusicEffectSnd::FfootPrint);
        press("ground_mc/fire_mc", kFirePress, &playMusicEffectSnd::Ffire);
        press("ground_mc/river_mc/river_btn", kRiverPress, &playMusicEffectSnd::FriverDown);
    } else if (theme == "ori") {
        press("ground_mc/rain_mc", kRainPress, &playMusicEffectSnd::Frain);
        // Rain has a day clip and a sunset clip in the scene. Both presses lead to the one "rain"
        // effect.
        press("ground_mc/rain_mc_sunset", kRainSunsetPress, &playMusicEffectSnd::Frain);
        press("ground_mc/fire_mc", kFirePress, &playMusicEffectSnd::Ffire);
        press("ground_mc/wave_mc/wave_btn", kWavePress, &playMusicEffectSnd::FwaveDown);
    }
    // "spring": its effects are switched from the effect-volume popup only.
}

void playMusicEffectSnd::attachSantaInputs() {
    scene::Element* team = content->find("santa_mc/santa_set_mc");
    if (!team) return;
    if (scene::Element* santa = team->child("santa_mc"))
        santa->addListener(scene::ev::press, scene::ListenerKey::of(this, kSantaPress),
                           [this](scene::Event&) { FsantaDown(); });
    // The three horses can share one tag because each listener sits on its own element.
    for (const char* h : {"horse_mc_1", "horse_mc_2", "horse_mc_3"})
        if (scene::Element* horse = team->child(h))
            horse->addListener(scene::ev::press, scene::ListenerKey::of(this, kHorsePress),
                               [this](scene::Event&) { FhorseDown(); });
}

// Press on the river or wave button: remember where, and wait for the release.
void playMusicEffectSnd::tapDown(const std::string& e) {
    scene::Element* btn = content->find("ground_mc/" + e + "_mc/" + e + "_btn");
    if (!btn) return;
    // The position is taken in the content's coordinates, the same space tapUp measures in. River
    // and wave share these two fields, so the latest press on either of them is the one
    // remembered.
    const scene::Point p = pointerIn(*content);
    waveMouseDownPosiX = p.x;
    waveMouseDownPosiY = p.y;
    const bool river = e == "river";
    btn->addListener(scene::ev::release, scene::ListenerKey::of(this, river ? kRiverRelease : kWaveRelease),
                     [this, e](scene::Event&) { tapUp(e, true); });
    // A release anywhere else ends the tap too: no later release may toggle from this press.
    btn->addListener(scene::ev::releaseOutside, scene::ListenerKey::of(this, river ? kRiverOutside : kWaveOutside),
                     [this, e](scene::Event&) { tapUp(e, false); });
}

// Ends a tap from either listener. Both are removed before `over` is looked at, so a release
// outside clears them as well and the next press starts anew.
void playMusicEffectSnd::tapUp(const std::string& e, bool over) {
    scene::Element* btn = content->find("ground_mc/" + e + "_mc/" + e + "_btn");
    if (!btn) return;
    // Worked out before the removals on purpose: when a listener calls this, e refers to the
    // string held inside that listener, so it should not be read once the listener has been
    // removed.
    const bool river = e == "river";
    btn->removeListener(scene::ev::release, scene::ListenerKey::of(this, river ? kRiverRelease : kWaveRelease));
    btn->removeListener(scene::ev::releaseOutside, scene::ListenerKey::of(this, river ? kRiverOutside : kWaveOutside));
    if (!over) return;
    const scene::Point p = pointerIn(*content);
    // Each axis is tested alone and the limit is exclusive: a move of 4 across and 4 down still
    // counts as a tap, a move of exactly 5 on one axis does not.
    if (std::fabs(waveMouseDownPosiX - p.x) < 5 && std::fabs(waveMouseDownPosiY - p.y) < 5) {
        if (river) Friver();
        else Fwave();
    }
}

void playMusicEffectSnd::FriverDown() { tapDown("river"); }
void playMusicEffectSnd::FriverUp() { tapUp("river", true); }
void playMusicEffectSnd::FwaveDown() { tapDown("wave"); }
void playMusicEffectSnd::FwaveUp() { tapUp("wave", true); }

// ---------------------------------------------------------------- toggles

scene::Clip* playMusicEffectSnd::effectClip(const std::string& e) const {
    // The clip's frame is the visible switch: 1 is off, 2 is on. Null comes back without content
    // or when the path leads to no clip.
    return content ? clipOf(content->find("ground_mc/" + e + "_mc")) : nullptr;
}

// Switches by the frame the clip shows, not by State, and adds what a user's switch needs beyond
// FplayEffect and FeffectOff: the notice and the storing of the mix. Without a clip nothing
// happens.
void playMusicEffectSnd::FtoggleEffect(const std::string& e) {
    scene::Clip* clip = effectClip(e);
    if (!clip || !effects.count(e)) return;
    if (clip->currentFrame() == 1) {
        // While the re-arm lock is closed a switch-on does nothing, and confirms nothing.
        if (!effect(e).EffectSndcanState) return;
        notice(e + "_on");
        FplayEffect(e);
        FkeepMix();
        return;
    }
    // Switching off ignores the lock. The lock goes on counting, though, so an effect turned off
    // right after it was turned on cannot come back until its count is full.
    notice(e + "_off");
    // The river's idle look is set to frame 1 first, so that it has a fixed start if FeffectOff
    // finds no other idle look to follow.
    if (e == "river") {
        clip->gotoAndStop(1);
        if (auto* idle = clipOf(clip->child("no_river_mc"))) idle->gotoAndStop(1);
    }
    // FkeepMix reads State, so it has to come after FeffectOff has cleared it.
    FeffectOff(e);
    FkeepMix();
}

void playMusicEffectSnd::Ffire() { FtoggleEffect("fire"); }
void playMusicEffectSnd::FfootPrint() { FtoggleEffect("footPrint"); }
void playMusicEffectSnd::Friver() { FtoggleEffect("river"); }
void playMusicEffectSnd::Frain() { FtoggleEffect("rain"); }
void playMusicEffectSnd::Fwave() { FtoggleEffect("wave"); }

// ---------------------------------------------------------------- switch-on

void playMusicEffectSnd::FplayEffect(const std::string& e) {
    // Switches an effect on without a notice, which lets FresumeMix use it too. It closes the
    // lock, shows the "on" frame, and then starts the loop from a sound already held or asks for
    // the file.
    if (!effects.count(e)) return;
    NatureEffect& f = effect(e);
    if (!f.EffectSndcanState) return;
    f.EffectSndcanState = false;
    f.EffectFrameNum = 0;
    // Set before any loading, because the load's answer checks State to decide whether to start.
    f.State = true;

    void (playMusicEffectSnd::*rearm)() = nullptr;
    if (e == "fire") rearm = &playMusicEffectSnd::FfireStateTime;
    else if (e == "footPrint") rearm = &playMusicEffectSnd::FfootPrintStateTime;
    else if (e == "river") rearm = &playMusicEffectSnd::FriverStateTime;
    else if (e == "rain") rearm = &playMusicEffectSnd::FrainStateTime;
    else rearm = &playMusicEffectSnd::FwaveStateTime;
    // The lock's counter runs as a tick on the effect's clip, under the key that
    // FeffectStateTimeFn later removes it by.
    auto ticked = [this, rearm, e](scene::Element* el) {
        if (el) el->addTick(scene::ListenerKey::of(this, rearmTag(e)), [this, rearm] { (this->*rearm)(); });
    };

    // effectClip finds only rain_mc, so the sunset clip is moved to its "on" frame separately;
    // otherwise a change of scene would fade in rain that looks switched off.
    if (e == "rain") {
        scene::Clip* dusk = clipOf(content->find("ground_mc/rain_mc_sunset"));
        if (dusk) dusk->gotoAndStop(2);
        ticked(dusk);
    }
    scene::Clip* clip = effectClip(e);
    if (clip) clip->gotoAndStop(2);
    ticked(clip);

    // FsunsetChangeDown fades only the wave pair in use at the time, so the "on" pair may be out
    // of date and is matched to the scene here.
    if (e == "wave" && clip) {
        const bool dusk = sunset();
        if (auto* el = clip->find("wave_mc/wave_mc_/wave_sunset_mc")) el->setVisible(dusk);
        if (auto* el = clip->find("wave_mc/wave_mc_/wave_mc")) el->setVisible(!dusk);
    }
    if (e == "river" && clip) {
        // The iPad frame is set before the look-up below, so that the listener goes to what is in
        // place on that frame.
        if (SolutionMain::programOs == "iPad")
            if (auto* ice = clipOf(clip->child("ice_set_mc"))) ice->gotoAndStop(2);
        if (scene::Element* ice = clip->find("ice_set_mc/ice_mc/ice_mc_"))
            ice->addListener(scene::ev::press, scene::ListenerKey::of(this, kIcePress),
                             [this](scene::Event&) { FiceDown(); });
    }
    if (e == "wave" && clip) {
        if (auto* inner = clipOf(clip->child("wave_mc"))) inner->gotoAndPlay("start");
        // The idle waves fade by 0.1 a tick, about ten ticks from full alpha, and then the tick
        // removes itself. FeffectOff removes it early if the effect goes off sooner.
        clip->addTick(scene::ListenerKey::of(this, kWaveIdleFade), [this, clip] {
            scene::Element* idle = clip->child("no_wave_mc");
            if (!idle) return;
            idle->setAlpha(idle->alpha() - 0.1);
            if (idle->alpha() <= 0) clip->removeTick(scene::ListenerKey::of(this, kWaveIdleFade));
        }, scene::Element::TickUse::drawing);
    }

    // A sound loaded once is kept, so later switch-ons start without loading.
    if (f.Loaded && f.snd) {
        startEffectLoop(e);
        return;
    }
    if (f.loading) return;  // one pending load per effect; its answer starts the loop
    auto* sound = platform::soundSystem();
    auto* pkg = platform::package();
    if (!sound || !pkg) return;
    // Raised before the request, so that an answer arriving during the call itself is not
    // overwritten and the flag left standing.
    f.loading = true;
    // The answer may come after the player is gone; a weak reference lets it notice that and do
    // nothing.
    std::weak_ptr<scene::Element> self = weak_from_this();
    sound->loadEffect(pkg->path(effectPath + "/" + e + ".mp3"), [self, e](std::shared_ptr<platform::Sound> s) {
        auto me = std::static_pointer_cast<playMusicEffectSnd>(self.lock());
        if (!me) return;
        NatureEffect& g = me->effect(e);
        g.loading = false;
        if (!s) return;  // stays silent; the next switch-on loads again
        g.snd = std::move(s);
        g.Loaded = true;
        // Only an effect that is still on starts.
        scene::Clip* c = me->effectClip(e);
        // An effect switched off while loading has State false: its sound is kept but stays
        // silent, and the next switch-on plays it directly. A missing clip does not prevent the
        // start.
        if (g.State && (!c || c->currentFrame() == 2)) me->startEffectLoop(e);
    });
}

// Expects f.snd to be set; both callers make sure of it.
void playMusicEffectSnd::startEffectLoop(const std::string& e) {
    NatureEffect& f = effect(e);
    if (f.sh) f.sh->stop();  // never two loops of one effect
    f.sh = f.snd->play(0, platform::kLoopForever);
    // The volume belongs to the channel, so a new one has to be given it after play.
    FapplyEffectVol(e);
}

// ---------------------------------------------------------------- re-arm

void playMusicEffectSnd::FeffectStateTimeFn(const std::string& e) {
    // One tick of the lock. FplayEffect sets the count to 0, and the test is for equality, so the
    // count must rise in steps of one to meet effectCanDelayFrameNum. Then the lock opens and the
    // tick is taken off the clips it was put on.
    NatureEffect& f = effect(e);
    ++f.EffectFrameNum;
    if (f.EffectFrameNum != effectCanDelayFrameNum) return;
    f.EffectFrameNum = 0;
    f.EffectSndcanState = true;
    const scene::ListenerKey key = scene::ListenerKey::of(this, rearmTag(e));
    if (scene::Clip* clip = effectClip(e)) clip->removeTick(key);
    if (e == "rain")
        if (scene::Element* dusk = content->find("ground_mc/rain_mc_sunset")) dusk->removeTick(key);
}

// Forms without arguments, as FplayEffect picks one of them through a member pointer.
void playMusicEffectSnd::FfireStateTime() { FeffectStateTimeFn("fire"); }
void playMusicEffectSnd::FfootPrintStateTime() { FeffectStateTimeFn("footPrint"); }
void playMusicEffectSnd::FriverStateTime() { FeffectStateTimeFn("river"); }
void playMusicEffectSnd::FrainStateTime() { FeffectStateTimeFn("rain"); }
void playMusicEffectSnd::FwaveStateTime() { FeffectStateTimeFn("wave"); }

// ---------------------------------------------------------------- switch-off

void playMusicEffectSnd::FeffectOff(const std::string& e) {
    // Switches off whatever the lock or the present frame says, and gives no notice and stores no
    // mix; FtoggleEffect does both for a user's switch.
    if (!effects.count(e)) return;
    scene::Clip* clip = effectClip(e);
    if (clip) clip->gotoAndStop(1);
    if (e == "rain")
        if (auto* dusk = clipOf(content->find("ground_mc/rain_mc_sunset"))) dusk->gotoAndStop(1);
    if (e == "wave" && clip) {
        // The fade has to stop before the alphas are restored, or it would go on dimming the idle
        // waves.
        clip->removeTick(scene::ListenerKey::of(this, kWaveIdleFade));
        const bool dusk = sunset();
        scene::Element* idle = clip->child("no_wave_mc");
        scene::Element* duskLook = clip->find("no_wave_mc/wave_mc_/wave_sunset_mc");
        scene::Element* dayLook = clip->find("no_wave_mc/wave_mc_/wave_mc");
        // The scene may have changed while the waves were on, and that change fades the other pair
        // only. So the look that fits now is shown at full alpha and its counterpart hidden.
        if (duskLook) {
            duskLook->setVisible(dusk);
            if (dusk) duskLook->setAlpha(1);
        }
        if (dayLook) {
            dayLook->setVisible(!dusk);
            if (!dusk) dayLook->setAlpha(1);
        }
        if (idle) {
            idle->setVisible(true);
            idle->setAlpha(1);
        }
    }
    // Runs after the clip is back on frame 1, where the idle look is to be seen.
    idleSync(e);
    NatureEffect& f = effect(e);
    // Clearing State also keeps a load still under way from starting the loop when it answers.
    f.State = false;
    if (f.sh) {
        f.sh->stop();
        f.sh.reset();
    }
}

// The idle look of a switched-off effect runs in step with the others that are off.
void playMusicEffectSnd::idleSync(const std::string& e) {
    // The last effect in idleOrder that is off decides the frame. With river and fire both off,
    // the footprints' idle look jumps to the river's frame and then to the fire's, and runs on
    // from there. If none is off, it is left as it is.
    scene::Clip* clip = effectClip(e);
    scene::Clip* idle = clip ? clipOf(clip->child("no_" + e + "_mc")) : nullptr;
    if (!idle) return;
    for (const std::string& o : idleOrder(e)) {
        scene::Clip* other = effectClip(o);
        if (!other || other->currentFrame() != 1) continue;
        if (auto* otherIdle = clipOf(other->child("no_" + o + "_mc"))) idle->gotoAndPlay(otherIdle->currentFrame());
    }
}

void playMusicEffectSnd::Ffire_off() { FeffectOff("fire"); }
void playMusicEffectSnd::FfootPrint_off() { FeffectOff("footPrint"); }
void playMusicEffectSnd::Friver_off() { FeffectOff("river"); }
void playMusicEffectSnd::Frain_off() { FeffectOff("rain"); }
void playMusicEffectSnd::Fwave_off() { FeffectOff("wave"); }

// ---------------------------------------------------------------- touch sounds

void playMusicEffectSnd::FiceDown() {
    // The animal is told from the pose shown at the moment of the press: frames 1 and 2 are the
    // seal, 3 and 4 the bear, 5 and 6 the penguin. Any other frame is ignored, so label and animal
    // are both set below.
    scene::Clip* poses = clipOf(content->find("ground_mc/river_mc/ice_set_mc/ice_mc/ice_mc_"));
    if (!poses) return;
    const char* label = nullptr;
    const char* animal = nullptr;
    switch (poses->currentFrame()) {
        case 1: case 2: label = "seal"; animal = "seal_mc"; break;
        case 3: case 4: label = "bear"; animal = "bear_mc"; break;
        case 5: case 6: label = "peng"; animal = "peng_mc"; break;
        default: return;
    }
    if (auto* snd = clipOf(content->child("animals_snd"))) snd->gotoAndPlay(label);
    if (auto* a = clipOf(poses->find(std::string("ice_mc__/") + animal))) a->gotoAndPlay(2);
}

void playMusicEffectSnd::FsantaDown() {
    // Jumping to frame 2 makes another touch start the clip over, even while it still plays.
    if (auto* snd = clipOf(content->child("santa_smile_snd"))) snd->gotoAndPlay(2);
}

void playMusicEffectSnd::FhorseDown() { FsantaDown(); }

}  // namespace quorvel::container::content
