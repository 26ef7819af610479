#pragma once
// The mobile advertising extension: banners and rewarded videos. The desktop has none
// (NoAds: nothing is requested); tests use a scripted one; phones fill it with the
// network's SDK behind the same interface.
#include <functional>
#include <string>

namespace platform {

enum class AdNotice { RewardReceived, RewardClosed, RewardFailed, BannerFailed };
const char* adNoticeName(AdNotice n);

class AdExtension {
public:
    virtual ~AdExtension() = default;
    // False for the desktop's stand-in: there is no network to ask.
    virtual bool present() const { return true; }
    virtual void initialise() = 0;
    // size: "banner" (320 x 50) or "smart" (the screen's width); position: the network's code.
    virtual void showBanner(const std::string& unitId, const std::string& size, int position) = 0;
    virtual void hideBanner() = 0;
    // Afterwards exactly one of RewardReceived or RewardFailed is notified.
    virtual void requestReward(const std::string& unitId) = 0;
    // Plays the video received last; RewardClosed is notified when it is dismissed.
    virtual void showReward() = 0;
    // Notifications arrive on the main loop, never inside one of the calls above.
    std::function<void(AdNotice)> onNotice;
};

// The desktop's extension: there is none; every call does nothing.
class NoAds : public AdExtension {
public:
    bool present() const override { return false; }
    void initialise() override {}
    void showBanner(const std::string&, const std::string&, int) override {}
    void hideBanner() override {}
    void requestReward(const std::string&) override {}
    void showReward() override {}
};

// The extension the app uses; a NoAds when none is installed.
AdExtension& ads();
// Installs the extension (a backend's or a test's); nullptr restores NoAds.
void setAds(AdExtension* a);

}  // namespace platform
