/*
 * Logs each ad call and sends notices through the main queue, so onNotice runs when the queue is
 * drained, after the call that caused it has returned.
 */
#include "platform/headless/scripted_ads.h"

#include <memory>

#include "platform/main_queue.h"

namespace platform::headless {

void ScriptedAds::initialise() {
    ++initialiseCount;
    log.push_back("initialise");
}

void ScriptedAds::showBanner(const std::string& unitId, const std::string& size, int position) {
    bannerShown = true;
    log.push_back("showBanner " + unitId + " " + size + " " + std::to_string(position));
}

void ScriptedAds::hideBanner() {
    bannerShown = false;
    log.push_back("hideBanner");
}

void ScriptedAds::requestReward(const std::string& unitId) {
    log.push_back("requestReward " + unitId);
    if (answers.empty()) return;
    const AdNotice a = answers.front();
    // The answer was copied first because erasing invalidates references to the front.
    answers.erase(answers.begin());
    deliver(a);
}

void ScriptedAds::showReward() {
    log.push_back("showReward");
    if (closeWhenShown) deliver(AdNotice::RewardClosed);
}

void ScriptedAds::deliver(AdNotice n) {
    // The work holds a plain pointer, so this object must outlive its queued notices.
    mainQueue().post([this, n] {
        log.push_back(std::string("notice ") + adNoticeName(n));
        if (onNotice) onNotice(n);
    });
}

}  // namespace platform::headless
