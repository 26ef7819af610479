/*
 * Runs the rewarded-video offer, which opens the locked tracks for a limited time and locks them
 * again afterwards. The reward button opens a popup whose yes button either grants the reward at
 * once or has the scene holder request a video, whose outcome comes back as events dispatched by
 * the holder. Completion clears the lock count, stores the start date and starts a timer; its
 * ticks refresh the remaining time and end the unlock when none is left. All pages share one popup
 * switched by frame, and two flags remember what the video's start silenced so that only this is
 * restored.
 */
#include "quorvel/container/content/adContent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "SolutionMain.h"
#include "platform/ads.h"
#include "platform/clock.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/natureVol.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/stageUiControl.h"
#include "quorvel/container/content/storeKeys.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/text_field.h"

namespace quorvel::container::content {

namespace {

// Each listener of this object has its own tag, so it can be removed alone. On the shared close
// button, mainContent's key differs by its owner.
enum Tag { kRewardBtn = 1, kClose, kBack, kYes, kPlay, kComplete, kFail, kCancel };

mainContent* holder() {
    return mainContent::current();
}
// Looked up at each use and null without a holder or player; callers check before using it.
playMusicEffectSnd* player() {
    auto* h = holder();
    return h ? h->playMusicEffectSndObj.get() : nullptr;
}
stageUiControl* layout() {
    auto* h = holder();
    return h ? h->stageUiControlObj.get() : nullptr;
}
bool sunset() {
    auto* h = holder();
    return h && h->mainTotalEventObj && h->mainTotalEventObj->sunsetStatus;
}

void stopAt(scene::Element* e, int frame) {
    if (scene::Clip* c = e ? e->asClip() : nullptr) c->gotoAndStop(frame);
}
void stopAt(scene::Element* e, const std::string& label) {
    if (scene::Clip* c = e ? e->asClip() : nullptr) c->gotoAndStop(label);
}
// Does nothing outside Arabic. It runs after replaceMarker, so the text it converts already holds
// the final numbers.
void convert(scene::Element* pop, std::initializer_list<const char*> fields) {
    if (SolutionMain::defaultLan != "ar" || !pop) return;
    for (const char* f : fields)
        if (scene::Element* e = pop->child(f)) stageUiControl::FchangeArabTxt(e->asText());
}
// Replaces the first `marker` in a text field by `value`.
void replaceMarker(scene::Element* e, const std::string& marker, const std::string& value) {
    // The marker is gone after one replacement, so showing a new value needs the field's original
    // text back first. Without the marker the text stays as it is.
    scene::TextField* t = e ? e->asText() : nullptr;
    if (!t) return;
    std::string s = t->text();
    auto at = s.find(marker);
    if (at == std::string::npos) return;
    s.replace(at, marker.size(), value);
    t->setText(s);
}
// A decimal number as people write it: 24, 1.5.
std::string decimal(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

}  // namespace

// This timer has no handler and is not started; FcheckRewardTimeEvent replaces it with one that
// ticks.
adContent::adContent(std::shared_ptr<scene::Clip> root) : content(std::move(root)) {
    timerObj = std::make_unique<platform::Timer>(SolutionMain::timerInterval, 0);
}

void adContent::FadContent() {
    if (scene::Element* b = content->child("reward_video_btn"))
        b->addListener(scene::ev::press, scene::ListenerKey::of(this, kRewardBtn),
                       [this](scene::Event&) { FrewardAskPop(); });
}

// Not stored: methods that switch the popup's frame ask for it after the switch.
scene::Element* adContent::popMc() const { return content->find("reward_info_pop_mc/pop_mc"); }

void adContent::showRowAndTitle(bool v) {
    if (scene::Element* e = content->child("roop_mc")) e->setVisible(v);
    if (scene::Element* e = content->child("title_mc")) e->setVisible(v);
}

void adContent::boxesBySunset(scene::Element* pop, bool withButtonBox) {
    if (!pop) return;
    const int frame = sunset() ? 2 : 1;
    stopAt(pop->child("reward_box"), frame);
    if (withButtonBox) stopAt(pop->child("btn_box_mc"), frame);
}

// FrewardPopClose removes both listeners under the same tags, so a new closing element needs an
// entry in both places.
void adContent::wireClose(scene::Element* pop) {
    if (!pop) return;
    for (auto [name, tag] : {std::pair{"close_btn", kClose}, std::pair{"back_mc", kBack}})
        if (scene::Element* e = pop->child(name))
            e->addListener(scene::ev::press, scene::ListenerKey::of(this, tag), [this](scene::Event&) { FrewardPopClose(); });
}

void adContent::FrewardAskPop(int trackNumber) {
    if (scene::Element* n = content->child("touch_notice_mc")) {
        n->setVisible(false);
        stopAt(n, 1);
    }
    // Zero means no particular track and leaves an earlier choice in place.
    if (trackNumber) clickMusicNumOfReward = trackNumber;
    scene::Element* popup = content->child("reward_info_pop_mc");
    auto* p = player();
    if (!popup || !p) return;
    // Unlocked means every track is open now (a failed tablet banner also sets the mode).
    if (p->lockCount() == 0) {
        popup->setVisible(true);
        stopAt(popup, 2);
        scene::Element* pop = popMc();
        boxesBySunset(pop, false);
        stopAt(pop, "empty");
        stopAt(pop, SolutionMain::defaultLan);
        wireClose(pop);
        // Fills in the time at once instead of at the next tick. If none is left, this ends the
        // unlock, and FrewardTimeEnd reopens the popup with the offer.
        FtimerFn();
    } else {
        popup->setVisible(true);
        // The desktop's offer says what its yes does there: no video, no banner.
        stopAt(popup, SolutionMain::desktop() ? 5 : 1);
        scene::Element* pop = popMc();
        wireClose(pop);
        if (scene::Element* yes = pop ? pop->child("yes_btn") : nullptr)
            yes->addListener(scene::ev::press, scene::ListenerKey::of(this, kYes), [this](scene::Event&) { FrewardVedioEvent(); });
        // The order matters from here on: first the language frame, then the number in its text,
        // then the Arabic conversion.
        stopAt(pop, SolutionMain::defaultLan);
        boxesBySunset(pop, true);
        // Dividing by 60.0 keeps fractions of an hour: a limit of 1440 minutes gives "24", one of
        // 90 gives "1.5".
        if (pop) replaceMarker(pop->child("reward_time_txt"), "24", decimal(SolutionMain::lockMusicTimeMinLimit / 60.0));
        convert(pop, {"t1", "t2", "reward_time_txt", "t3", "t4", "t5", "t6"});
    }
    showRowAndTitle(false);
}

// Closes whichever page is showing; elements that the page lacks, such as the yes button outside
// the offer, are skipped.
void adContent::FrewardPopClose() {
    scene::Element* popup = content->child("reward_info_pop_mc");
    if (!popup) return;
    popup->setVisible(false);
    scene::Element* pop = popMc();
    if (pop) {
        if (scene::Element* yes = pop->child("yes_btn"))
            yes->removeListener(scene::ev::press, scene::ListenerKey::of(this, kYes));
        if (scene::Element* e = pop->child("close_btn"))
            e->removeListener(scene::ev::press, scene::ListenerKey::of(this, kClose));
        if (scene::Element* e = pop->child("back_mc"))
            e->removeListener(scene::ev::press, scene::ListenerKey::of(this, kBack));
    }
    showRowAndTitle(true);
}

// FrewardVedio switches this on, and completion, failure and cancelling each switch it off, so one
// request is not answered twice.
void adContent::follow(bool on) {
    mainContent* h = holder();
    if (!h) return;
    if (!on) {
        for (auto [type, tag] : {std::pair{"RewardPlay", kPlay}, std::pair{"RewardComplete", kComplete},
                                 std::pair{"RewardFail", kFail}, std::pair{"RewardCancel", kCancel}})
            h->removeListener(type, scene::ListenerKey::of(this, tag));
        return;
    }
    h->addListener("RewardPlay", scene::ListenerKey::of(this, kPlay), [this](scene::Event&) { FrewardPlay(); });
    h->addListener("RewardComplete", scene::ListenerKey::of(this, kComplete), [this](scene::Event&) { FrewardComplete(); });
    h->addListener("RewardFail", scene::ListenerKey::of(this, kFail), [this](scene::Event&) { FrewardFail(); });
    h->addListener("RewardCancel", scene::ListenerKey::of(this, kCancel), [this](scene::Event&) { FrewardCancel(); });
}

// This toggles, so a mute must be undone by exactly one more call. The result tells whether
// anything was toggled, and FrewardPlay keeps it for that purpose.
bool adContent::toggleEffectMute() {
    mainContent* h = holder();
    if (!h || !h->natureVolObj) return false;  // before the first track: no effect runs yet
    h->natureVolObj->FallEffectMute();
    return true;
}

void adContent::FrewardVedioEvent() { FrewardVedio(); }

void adContent::FrewardVedio() {
    mainContent* h = holder();
    auto* p = player();
    if (!h || !p) return;
    follow(true);
    // Cleared before the immediate grant below, where FrewardComplete reads it to decide whether a
    // banner is to be stopped.
    p->liveModeState = false;
    stoppedMusic_ = mutedEffects_ = false;
    const std::string& os = SolutionMain::programOs;
    // Without an extension (any desktop, a portrait monitor laid out as a tablet included)
    // the reward is granted at once.
    const bool phone = !SolutionMain::desktop() && (os == "android" || os == "iPhone" || os == "iPad");
    if (!phone || !platform::ads().present()) {
        FrewardComplete();
        return;
    }
    if (os == "android") h->FcreatAdmob_and("reward");
    else h->FcreatAdmob_ios("reward");
    p->liveModeState = true;
}

void adContent::FrewardPlay() {
    // Dropped after the first call: a second one would toggle the effects back on during the
    // video.
    if (mainContent* h = holder()) h->removeListener("RewardPlay", scene::ListenerKey::of(this, kPlay));
    auto* p = player();
    if (!p) return;
    // Music that was already paused is not recorded, so it stays paused after the video.
    if (p->musicPlaying) {
        p->musicPlaying = false;
        p->FmusicCon("STOP");
        stoppedMusic_ = true;
    }
    // The running effects fall silent while the video plays.
    mutedEffects_ = toggleEffectMute();
}

// Reached from the holder's event or straight from FrewardVedio. In the direct case both silence
// flags are false and no sound is restored.
void adContent::FrewardComplete() {
    follow(false);
    auto* p = player();
    if (!p) return;
    if (scene::Element* strip = content->find("ground_mc/list_set_mc"))
        for (auto& row : strip->children())
            if (scene::Element* lock = row->child("lock_mc")) lock->setVisible(false);
    p->setLockCount(0);
    // The chosen locked track, else the track that plays now, keeps its place.
    int position = 0;
    // A chosen track 7 gives position 7. With no choice, a play list of 5, 3, 8 and nowTracNum 2,
    // index 1 is read and the position is 3. An out-of-range nowTracNum leaves 0.
    if (clickMusicNumOfReward != 0) position = clickMusicNumOfReward;
    else if (p->nowTracNum >= 1 && p->nowTracNum <= static_cast<int>(p->playListAry.size()))
        position = p->playListAry[static_cast<size_t>(p->nowTracNum - 1)];
    if (position) p->nowTracNum = position;
    p->FsetMusicListAry("total", position);
    if (clickMusicNumOfReward != 0) p->FchoiceMusicFn();
    else p->FchoiceMusicFn("reward");
    // Cleared only now, since the choice between the two calls above still reads it.
    clickMusicNumOfReward = 0;
    stopAt(content->child("reward_video_btn"), 2);
    SolutionMain::premium_mode = true;
    if (auto* l = layout()) l->FsetDeviceForLayout();
    FrewardPopClose();
    if (scene::Element* b = content->child("all_block_btn")) b->setVisible(false);
    // Only what the video's start silenced comes back.
    if (mutedEffects_) toggleEffectMute();
    mutedEffects_ = false;
    // The new date must be stored before the timer starts, because the remaining time is counted
    // from it.
    FsaveRewardStartDate();
    // If choosing the track has already set musicPlaying, no second "PLAY" is sent.
    if (stoppedMusic_ && !p->musicPlaying) {
        p->musicPlaying = true;
        p->FmusicCon("PLAY");
    }
    stoppedMusic_ = false;
    if (p->liveModeState && SolutionMain::rewardContainRemoveBannerState)
        if (mainContent* h = holder()) h->FbannerStop();
    FcheckRewardTimeEvent();
}

void adContent::FrewardFail() {
    if (scene::Element* b = content->child("all_block_btn")) b->setVisible(false);
    scene::Element* popup = content->child("reward_info_pop_mc");
    if (popup) popup->setVisible(false);
    follow(false);
    // The row and title stay hidden behind the failure page until FrewardPopClose brings them
    // back.
    showRowAndTitle(false);
    if (!popup) return;
    popup->setVisible(true);
    stopAt(popup, 3);
    scene::Element* pop = popMc();
    boxesBySunset(pop, false);
    wireClose(pop);
}

// Cancelling before a video was received finds both flags false, so only the popup is closed.
void adContent::FrewardCancel() {
    follow(false);
    // What the video's start silenced comes back; nothing is unlocked.
    if (mutedEffects_) toggleEffectMute();
    mutedEffects_ = false;
    if (auto* p = player(); p && stoppedMusic_ && !p->musicPlaying) {
        p->musicPlaying = true;
        p->FmusicCon("PLAY");
    }
    stoppedMusic_ = false;
    FrewardPopClose();
}

void adContent::FsaveRewardStartDate() {
    auto* p = player();
    if (!p || !p->cookieObject) return;
    platform::LocalDateTime now;
    // Takes the timers' clock where there is one, so the stored date and the ticks follow the same
    // time source.
    if (auto* timers = platform::defaultTimers()) now = timers->clock().localNow();
    else now = platform::SystemClock().localNow();
    // Six integers from year down to second; code that reads the key depends on this order.
    p->cookieObject->write(storeKeys::rewardStartDate,
                           platform::IntList{now.year, now.month, now.day, now.hour, now.minute, now.second});
    // A write alone stays in memory. If the device refuses the flush, the date still holds for
    // this run.
    p->cookieObject->flush();
}

void adContent::FcheckRewardTimeEvent() {
    if (timerObj) timerObj->stop();
    // Repeat count 0 means the timer ticks until FrewardTimeEnd stops it. The first tick comes one
    // interval from now.
    timerObj = std::make_unique<platform::Timer>(SolutionMain::timerInterval, 0);
    timerObj->onTick = [this] { FtimerFn(); };
    timerObj->start();
}

// Without a player the full limit is returned, so a missing player does not end the unlock.
int adContent::remainingMinutes() const {
    auto* p = player();
    if (!p) return SolutionMain::lockMusicTimeMinLimit;
    const playMusicEffectSnd::TimeDis t = p->FgetTimeDis();
    // Started minutes do not count: 5 hours and 30.8 minutes give 300 + 30 = 330, which leaves
    // 1110 of a limit of 1440.
    const double elapsed = std::floor(t.hoursStr) * 60 + std::floor(t.minutesStr);
    // Any stored date, however far off, gives 0 to the limit.
    return static_cast<int>(std::clamp(SolutionMain::lockMusicTimeMinLimit - elapsed, 0.0,
                                       static_cast<double>(SolutionMain::lockMusicTimeMinLimit)));
}

void adContent::FtimerFn() {
    const int R = remainingMinutes();
    if (R <= 0 || (SolutionMain::programOs == "windows" && SolutionMain::timerInterval == 2000)) FrewardTimeEnd();
    else FrewardTimerFn();
}

// Redraws the time page without changing the popup's visibility, so a tick does not open a closed
// popup.
void adContent::FrewardTimerFn() {
    scene::Element* popup = content->child("reward_info_pop_mc");
    if (!popup) return;
    stopAt(popup, 2);
    scene::Element* pop = popMc();
    if (!pop) return;
    // Passing through "empty" makes the next call a real frame change even if the language is
    // already showing; the markers 66 and 77 must be in the text again for each refresh.
    stopAt(pop, "empty");
    stopAt(pop, SolutionMain::defaultLan);
    const int R = std::max(0, remainingMinutes());
    // 1110 minutes give M = 30 and H = (1110 - 30) / 60 = 18.
    const int M = R % 60, H = (R - M) / 60;
    replaceMarker(pop->child("reward_ing_txt"), "66", std::to_string(H));
    replaceMarker(pop->child("reward_ing_txt"), "77", std::to_string(M));
    convert(pop, {"t1", "t2", "reward_ing_txt", "t3", "t4"});
}

void adContent::FrewardTimeEnd() {
    Fbanner();
    if (timerObj) timerObj->stop();
    auto* p = player();
    // After the first pass the mode is off, so a repeated call stops here and does not rebuild the
    // list again.
    if (!SolutionMain::premium_mode || !p) return;
    SolutionMain::premium_mode = false;
    stopAt(content->child("reward_video_btn"), 1);
    p->setLockCount(p->lockConstant());
    scene::Element* strip = content->find("ground_mc/list_set_mc");
    // The 1-based place of the row on frame 2, or 0 if there is none. It must be read before
    // rebuildRows empties the strip.
    int b = 0;
    if (strip)
        for (int k = 0; k < strip->numChildren(); ++k)
            if (scene::Clip* c = strip->childAt(k)->asClip(); c && c->currentFrame() == 2) b = k + 1;
    // The locked tracks are the last ones: with 20 tracks and 5 locked, 1 to 15 are free, so track
    // 15 plays on and 16 gives way to a free one.
    const int free = static_cast<int>(p->musicListOriAry.size()) - p->lockConstant();
    // Both branches call this only after FsetMusicListAry has set the limited list.
    auto rebuildRows = [&] {
        if (strip) strip->setX(p->list_set_mc_ori_x);
        FremoveList();
        if (auto* l = layout()) l->FsetDeviceForLayout();
        p->FsetListBtnEvent();
    };
    if (b >= 1 && b <= free) {
        // The current track stays free: it plays on.
        p->FsetMusicListAry("limit", b);
        if (p->roopMode == "random") p->FrandomPlayList();  // shuffle stays shuffle, from this track
        rebuildRows();
        p->FsetList(b);
    } else {
        // A free track takes over.
        p->FsetMusicListAry("limit");
        p->FmusicPlay();
        rebuildRows();
        p->FchoiceMusicFn();
    }
    scene::Element* popup = content->child("reward_info_pop_mc");
    // The lock count is back by now, so an open popup changes from the remaining time to the
    // offer.
    if (popup && popup->visible()) FrewardAskPop();
}

void adContent::FremoveList() {
    scene::Element* strip = content->find("ground_mc/list_set_mc");
    if (!strip) return;
    // Removes from the front because the later rows move down; counting down from the initial
    // number bounds the loop.
    for (int n = strip->numChildren(); n > 0; --n) strip->removeChild(strip->childAt(0));
}

void adContent::Fbanner() {
    mainContent* h = holder();
    if (SolutionMain::bannerVisible) {
        if (!h) return;
        // Every other system goes to the iOS request, which itself sends nothing on a desktop.
        if (SolutionMain::programOs == "android") h->FcreatAdmob_and("banner");
        else h->FcreatAdmob_ios("banner");
    } else if (scene::Element* b = content->find("size_mc/banner_mc")) {
        b->setVisible(false);
    }
}

}  // namespace quorvel::container::content
