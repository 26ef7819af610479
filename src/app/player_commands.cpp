/*
 * Gives the media controls, the keys and the reports one way into the player. The commands look
 * the player up afresh through get and do nothing while there is none; state then returns its
 * defaults. Track, loop and play commands go through the controller's own handlers, and the
 * one-way ones (play, pause, setLoopMode) read the current state first, because those handlers
 * toggle or step. Setting the volume instead updates the field, the sound, the store, the notice
 * and the tree here, one after the other.
 */
#include "app/player_commands.h"

#include <algorithm>

#include "SolutionMain.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/storeKeys.h"
#include "quorvel/container/content/treeVol.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/clip.h"

namespace app::player {

using quorvel::container::content::mainContent;
using quorvel::container::content::playMusicEffectSnd;

mainContent* holder() {
    return mainContent::current();
}

// The holder keeps ownership. Requiring its content as well lets callers that got a player use
// holder()->content without another check.
playMusicEffectSnd* get() {
    auto* h = holder();
    return h && h->content ? h->playMusicEffectSndObj.get() : nullptr;
}

namespace {
// A missing element or one that is no clip gives 0, so state() reads a missing home button as not
// playing.
int frameOf(scene::Element* e) {
    auto* c = e ? e->asClip() : nullptr;
    return c ? c->currentFrame() : 0;
}
scene::Element* ground(playMusicEffectSnd& p, const std::string& name) {
    return p.content ? p.content->find("ground_mc/ground_mc/" + name) : nullptr;
}
}  // namespace

PlayerState state() {
    PlayerState s;
    playMusicEffectSnd* p = get();
    if (!p) return s;
    s.ready = true;
    s.playing = frameOf(ground(*p, "home_btn")) == 1;
    // Two lookups, both counted from 1: nowTracNum picks a place in the play list, and the entry
    // there picks the music. With nowTracNum 2 and a list starting 5, 3, the track is 3 and its
    // title comes from musicListArray[2]. Either number out of range leaves track 0 and an empty
    // title.
    if (p->nowTracNum >= 1 && p->nowTracNum <= static_cast<int>(p->playListAry.size())) {
        const int t = p->playListAry[static_cast<size_t>(p->nowTracNum - 1)];
        if (t >= 1 && t <= static_cast<int>(p->musicListArray.size())) {
            s.track = t;
            s.title = playMusicEffectSnd::trackTitle(p->musicListArray[static_cast<size_t>(t - 1)]);
        }
    }
    // An answer for an earlier track does not count, so after a track change this is false until
    // the new track is answered.
    s.loaded = s.track > 0 && p->answeredTrack == s.track;
    s.loadFailed = s.loaded && !p->snd;
    if (p->snd && s.loaded) s.lengthMs = p->snd->lengthMs();
    if (p->sh) s.positionMs = p->sh->positionMs();
    // While stopped, the player's own kept position replaces the channel's.
    if (!s.playing) s.positionMs = p->position;
    s.roopMode = p->roopMode;
    // Volumes as they are used (the stores keep what they hold).
    s.musicVol = playMusicEffectSnd::musicVolumeOf(p->musicVol);
    for (const std::string& e : p->effectAry) {
        PlayerState::Effect fx{e};
        if (auto it = p->effects.find(e); it != p->effects.end()) {
            fx.on = it->second.State;
            fx.volume = playMusicEffectSnd::effectVolumeOf(it->second.Vol);
        }
        s.effects.push_back(fx);
    }
    return s;
}

void playPause() {
    if (playMusicEffectSnd* p = get()) {
        p->FhomeDown();
        p->FhomeUp();
    }
}

// playPause toggles, so the state is checked first; a repeated play leaves running music alone.
void play() {
    if (get() && !state().playing) playPause();
}

void pause() {
    if (get() && state().playing) playPause();
}

void next() {
    if (playMusicEffectSnd* p = get()) p->FnextClick();
}

void previous() {
    if (playMusicEffectSnd* p = get()) p->FprevClick();
}

void cycleLoop() {
    if (playMusicEffectSnd* p = get()) p->FroopControl();
}

void toggleResumeMix() {
    if (playMusicEffectSnd* p = get()) p->FtoggleResumeMix();
}

void setLoopMode(const std::string& roopMode) {
    playMusicEffectSnd* p = get();
    // Three steps at most, so a name the player never reaches cannot loop for ever.
    for (int i = 0; p && i < 3 && p->roopMode != roopMode; ++i) p->FroopControl();
}

void setMusicVolume(double v) {
    playMusicEffectSnd* p = get();
    if (!p) return;
    v = std::clamp(v, 0.0, 1.0);
    // Whole percent steps, so that ten steps down from 1 reach exactly 0.
    v = static_cast<int>(v * 100 + 0.5) / 100.0;
    // The rounded value is kept, so the next step starts from a whole percent: 0.834 is held as
    // 0.83.
    p->musicVol = v;
    p->FconVol(v);
    if (p->cookieObject) {
        p->cookieObject->write(quorvel::container::content::storeKeys::musicVol, v);
        p->cookieObject->flush();
    }
    auto* h = holder();
    if (h && h->mainTotalEventObj) h->mainTotalEventObj->FnoticePop("vol_con", v);
    // The tree top shows the volume, as after a drag.
    if (h && h->treeVolObj && p->content) {
        const double range = h->treeVolObj->treeVolDis;
        if (scene::Element* top = p->content->find("ground_mc/ground_mc/tree_mc/vol_tree_mc")) {
            // The top's y runs against the volume: 0 at full, the whole range at silence. With a
            // range of 80, a volume of 0.25 puts it at 60.
            top->setY(range - v * range);
            if (scene::Element* cir = p->content->find("ground_mc/ground_mc/tree_mc/cut_line_mc/cir_mc"))
                cir->setY(top->y());
        }
    }
}

// Steps past either end are clamped by setMusicVolume: 0.95 plus 0.1 gives 1.
void stepMusicVolume(double delta) {
    // From the volume as it is used: a stored value out of range or not finite steps from 0 to 1.
    if (playMusicEffectSnd* p = get()) setMusicVolume(playMusicEffectSnd::musicVolumeOf(p->musicVol) + delta);
}

}  // namespace app::player
