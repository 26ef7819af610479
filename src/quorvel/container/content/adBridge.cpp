// The scene holder's side of the ad extension: banner and rewarded-video requests, and the
// extension's notifications turned into app events.
#include "SolutionMain.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/stageUiControl.h"

namespace quorvel::container::content {

namespace {

// Unit identifiers per kind, theme and platform family (the maker's own units go here),
// and the network's published test units.
std::map<std::string, std::string> defaultAdUnits() {
    return {
        {"banner_ori_and", "ca-app-pub-0000000000000000/1000000001"},
        {"reward_ori_and", "ca-app-pub-0000000000000000/1000000002"},
        {"banner_ori_ios", "ca-app-pub-0000000000000000/1000000003"},
        {"reward_ori_ios", "ca-app-pub-0000000000000000/1000000004"},
        {"banner_rerede_and", "ca-app-pub-0000000000000000/1000000005"},
        {"reward_rerede_and", "ca-app-pub-0000000000000000/1000000006"},
        {"banner_rerede_ios", "ca-app-pub-0000000000000000/1000000007"},
        {"reward_rerede_ios", "ca-app-pub-0000000000000000/1000000008"},
        {"banner_test", "ca-app-pub-3940256099942544/6300978111"},
        {"reward_test", "ca-app-pub-3940256099942544/5224354917"},
    };
}

// The tag and the holder's address form the key under which FrewardRequest adds the listener and
// endVideoWait removes it, so both must use the same pair.
constexpr unsigned long kCancelTag = 1;  // the loading popup's close button

void show(scene::Element* e, bool v) {
    if (e) e->setVisible(v);
}

}  // namespace

void mainContent::FinitAds() {
    adUnits = defaultAdUnits();
    platform::ads().initialise();
}

void mainContent::followAds() {
    // The extension may outlive this holder: its answers find the holder or nothing.
    std::weak_ptr<scene::Element> self = weak_from_this();
    // Each assignment replaces the earlier handler, so repeated requests do not make one notice
    // count twice.
    platform::ads().onNotice = [self](platform::AdNotice n) {
        // The locked pointer keeps the holder alive for the whole call, even if a listener drops
        // it during a dispatch.
        if (auto me = std::static_pointer_cast<mainContent>(self.lock())) me->FadNotice(n);
    };
}

// The unit key is built from kind, theme and family: "reward" with theme "ori" looks up
// "reward_ori_and". A kind other than "banner" or "reward" requests nothing and still returns
// true.
bool mainContent::FcreatAdmob_and(const std::string& kind) {
    const std::string& theme = SolutionMain::themeName;
    show(content->child("all_block_btn"), false);
    adUnits["banner_" + theme + "_and"] = adUnits["banner_test"];
    if (playMusicEffectSndObj) playMusicEffectSndObj->liveModeState = true;
    if (kind == "banner") {
        platform::ads().showBanner(adUnits["banner_" + theme + "_and"], "banner", 2);
    } else if (kind == "reward") {
        FrewardRequest(adUnits["reward_" + theme + "_and"]);
    }
    return true;
}

bool mainContent::FcreatAdmob_ios(const std::string& kind) {
    const std::string& theme = SolutionMain::themeName;
    const std::string& os = SolutionMain::programOs;
    show(content->child("all_block_btn"), false);
    adUnits["banner_" + theme + "_ios"] = adUnits["banner_test"];
    adUnits["reward_" + theme + "_ios"] = adUnits["reward_test"];
    if (playMusicEffectSndObj) playMusicEffectSndObj->liveModeState = true;
    // Returns true here too, so the result does not tell whether a request went out.
    if (SolutionMain::desktop() || (os != "iPhone" && os != "iPad")) return true;  // a desktop requests nothing
    if (kind == "banner") {
        if (os == "iPad") {
            // Followed before the request goes out, as FadNotice drops a BannerFailed that arrives
            // while followBanner_ is false.
            followAds();
            followBanner_ = true;
            platform::ads().showBanner(adUnits["banner_" + theme + "_ios"], "smart", 2);
        } else {
            platform::ads().showBanner(adUnits["banner_" + theme + "_ios"], "banner", 8);
        }
    } else if (kind == "reward") {
        FrewardRequest(adUnits["reward_" + theme + "_ios"]);
    }
    return true;
}

void mainContent::FrewardRequest(const std::string& unit) {
    FrewardLoadPop();
    // The block swallows every press but those on the popup above it: the loading
    // popup's close button ends the wait.
    scene::Element* block = content->child("all_block_btn");
    scene::Element* popup = content->child("reward_info_pop_mc");
    // With the block at index 5 and the popup at 3, the block is moved to 3. A block already below
    // the popup stays where it is.
    if (block && popup && content->childIndex(block) > content->childIndex(popup))
        content->setChildIndex(block, content->childIndex(popup));
    show(block, true);
    if (scene::Element* close = popup ? popup->find("pop_mc/close_btn") : nullptr)
        close->addListener(scene::ev::press, scene::ListenerKey::of(this, kCancelTag),
                           [this](scene::Event&) { FrewardCancel(); });
    followAds();
    // Set before the request below, because FadNotice ignores video notices while this is false.
    followVideo_ = true;
    // An extension that never answers must not leave the input blocked for good.
    rewardWait_ = std::make_unique<platform::Timer>(rewardAnswerTimeoutMs, 1);
    // A timeout takes the same path as a reported failure; a real answer arriving later finds
    // followVideo_ false and is dropped.
    rewardWait_->onTick = [this] { FadNotice(platform::AdNotice::RewardFailed); };
    rewardWait_->start();
    platform::ads().requestReward(unit);
}

void mainContent::FadNotice(platform::AdNotice n) {
    using platform::AdNotice;
    switch (n) {
        case AdNotice::RewardReceived:
            if (!followVideo_) return;
            // The limit covers only the wait for an answer. Left running, it would report a
            // failure while the video plays.
            if (rewardWait_) rewardWait_->stop();
            // Announced before the video shows, so that adContent::FrewardPlay can silence the
            // sound first. followVideo_ stays set for the closing notice.
            dispatch("RewardPlay");
            platform::ads().showReward();
            return;
        case AdNotice::RewardClosed:
        case AdNotice::RewardFailed:
            if (!followVideo_) return;
            // The wait ends before the event goes out, so a listener that starts a new request
            // does not have it torn down afterwards.
            endVideoWait();
            dispatch(n == AdNotice::RewardClosed ? "RewardComplete" : "RewardFail");
            return;
        case AdNotice::BannerFailed:
            if (!followBanner_) return;
            followBanner_ = false;
            dispatch("BannerFail");
            // Only the mode changes, not the player's lock count, so this flag alone does not mean
            // that the tracks are open.
            SolutionMain::premium_mode = true;
            if (stageUiControlObj) stageUiControlObj->FsetDeviceForLayout();
            FbannerStop();
            return;
    }
}

// Ends the wait for a closed, failed or cancelled video. It leaves the input block up:
// FrewardCancel lifts it itself, and adContent does so on completion and failure.
void mainContent::endVideoWait() {
    followVideo_ = false;
    if (rewardWait_) rewardWait_->stop();
    if (scene::Element* close = content->find("reward_info_pop_mc/pop_mc/close_btn"))
        close->removeListener(scene::ev::press, scene::ListenerKey::of(this, kCancelTag));
}

// The user closed the loading popup (also while a received video never closes): the
// request is given up and nothing blocks any more.
void mainContent::FrewardCancel() {
    // A wait that has already ended is not cancelled again, so one request announces at most one
    // of RewardComplete, RewardFail and RewardCancel.
    if (!followVideo_) return;
    endVideoWait();
    show(content->child("all_block_btn"), false);
    dispatch("RewardCancel");
}

void mainContent::FbannerStop() { platform::ads().hideBanner(); }

void mainContent::FrewardLoadPop() {
    scene::Element* pop = content->child("reward_info_pop_mc");
    if (!pop) return;
    pop->setVisible(true);
    // Frame 4 is the loading page. adContent puts the same popup on 1 or 5 for the offer, 2 for
    // the remaining time and 3 for a failure.
    if (scene::Clip* c = pop->asClip()) c->gotoAndStop(4);
    scene::Element* popMc = pop->child("pop_mc");
    if (scene::Clip* c = popMc ? popMc->asClip() : nullptr) c->gotoAndStop(SolutionMain::defaultLan);
    if (!popMc) return;
    const bool sunset = mainTotalEventObj && mainTotalEventObj->sunsetStatus;
    if (scene::Clip* box = popMc->child("reward_box") ? popMc->child("reward_box")->asClip() : nullptr)
        box->gotoAndStop(sunset ? 2 : 1);
    if (SolutionMain::defaultLan == "ar")
        if (scene::Element* t = popMc->child("ar_txt")) stageUiControl::FchangeArabTxt(t->asText());
}

}  // namespace quorvel::container::content
