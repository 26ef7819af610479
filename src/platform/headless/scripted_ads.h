#pragma once
// An ad extension for tests: records every call, and delivers the notifications a test
// asks for on the main loop (never inside the call that caused them), as the network's
// extension does on a phone.
#include <string>
#include <vector>

#include "platform/ads.h"

namespace platform::headless {

class ScriptedAds : public AdExtension {
public:
    void initialise() override;
    void showBanner(const std::string& unitId, const std::string& size, int position) override;
    void hideBanner() override;
    void requestReward(const std::string& unitId) override;
    void showReward() override;

    // Queues a notification for the next turn of the main loop.
    void deliver(AdNotice n);
    // Answers for the coming reward requests, in order: each request queues its answer
    // (RewardReceived or RewardFailed); a received video queues RewardClosed when shown.
    // Empty: requests stay unanswered until the test delivers something.
    std::vector<AdNotice> answers;
    // A shown video is closed at once (false: it plays until the test delivers RewardClosed).
    bool closeWhenShown = true;

    std::vector<std::string> log;  // "initialise", "showBanner UNIT SIZE POS", ...
    bool bannerShown = false;
    int initialiseCount = 0;
};

}  // namespace platform::headless
