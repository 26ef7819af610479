#pragma once
// The scene holder: loads the scene, puts its root on display and creates every
// controller in a fixed order, handing each the scene root.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/timer.h"

#include "quorvel/container/resource/loadResource.h"
#include "scene/clip.h"

namespace quorvel::container::content {

class clickArea;
class mainTotalEvent;
class adContent;
class playMusicEffectSnd;
class snowMotion;
class stageUiControl;
class moonTimer;
class treeVol;
class natureVol;
class brightnessControl;

class mainContent : public scene::Element {
public:
    // The holder on the global path (stage content -> holder); nullptr before start-up.
    static mainContent* current();
    mainContent();
    // The asset name; `content` becomes an empty clip until the load finishes.
    void FsetUrlStr(const std::string& urlStr);
    void FloadStart();
    // Creates the controllers; called right after "mainLoaded".
    void Fstart();

    // --- the ad bridge (adBridge.cpp): one request of "banner" or "reward" per call;
    // answers arrive as "RewardPlay", "RewardComplete", "RewardFail" and "BannerFail";
    // "RewardCancel" when the user closes the loading popup.
    bool FcreatAdmob_and(const std::string& kind);
    bool FcreatAdmob_ios(const std::string& kind);
    void FbannerStop();
    void FrewardLoadPop();
    // Ad unit identifiers by field name ("banner_rerede_ios", "reward_test", ...).
    std::map<std::string, std::string> adUnits;
    // A rewarded video that does not answer within this time counts as failed to load.
    double rewardAnswerTimeoutMs = 30000;

    std::string urlStr;
    std::shared_ptr<resource::loadResource> loadResourceObj;
    std::shared_ptr<scene::Clip> content;

    std::shared_ptr<clickArea> clickAreaObj;
    std::shared_ptr<mainTotalEvent> mainTotalEventObj;
    std::shared_ptr<adContent> adContentObj;
    std::shared_ptr<playMusicEffectSnd> playMusicEffectSndObj;
    std::shared_ptr<snowMotion> snowMotionObj;
    std::shared_ptr<stageUiControl> stageUiControlObj;
    std::shared_ptr<moonTimer> moonTimerObj;
    std::shared_ptr<treeVol> treeVolObj;
    std::shared_ptr<natureVol> natureVolObj;
    std::shared_ptr<brightnessControl> brightnessControlObj;

    // Presentation mode: presses on the sky counted in quick bursts.
    void FbgDown(scene::Event& e);
    void FbgDownEnter();
    int bgDownNum = 0;
    int bgFrameNum = 0;

private:
    void FinitAds();
    void FadNotice(platform::AdNotice n);
    void FrewardRequest(const std::string& unit);
    void FrewardCancel();
    void endVideoWait();
    void followAds();
    bool followVideo_ = false, followBanner_ = false;
    std::unique_ptr<platform::Timer> rewardWait_;

    void FloadComplete();
    void FmusicLoadComplete();
    void FsetBgDown();
    void FhideControls(bool hide);
    void FkeepControlsHidden();
    std::vector<std::weak_ptr<scene::Element>> bgHidden_;      // controls a burst hid
};

}  // namespace quorvel::container::content
