#pragma once
// The mobile advertising extension: banners and rewarded videos. The desktop has none
// (nothing is requested); tests use a simulated one; phones fill it with the network's SDK.
#include <functional>
#include <string>

namespace platform {

enum class AdNotice { RewardReceived, RewardClosed, RewardCompleted, RewardFailed, BannerFailed };

class AdExtension {
public:
    virtual ~AdExtension() = default;
    virtual void initialise() = 0;
    virtual void showBanner(const std::string& unitId, const std::string& size, int position) = 0;
    virtual void hideBanner() = 0;
    virtual void requestReward(const std::string& unitId) = 0;
    virtual void showReward() = 0;
    // Notifications arrive on the main loop.
    std::function<void(AdNotice)> onNotice;
};

AdExtension* ads();
void setAds(AdExtension* a);

}  // namespace platform
