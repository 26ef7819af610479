#pragma once
// The scene holder: loads the scene, puts its root on display and creates every
// controller in a fixed order, handing each the scene root.
#include <memory>
#include <string>
#include <vector>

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

class mainContent : public scene::Element {
public:
    mainContent();
    // The asset name; `content` becomes an empty clip until the load finishes.
    void FsetUrlStr(const std::string& urlStr);
    void FloadStart();
    // Creates the controllers; called right after "mainLoaded".
    void Fstart();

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

    // Presentation mode: presses on the sky counted in quick bursts.
    void FbgDown(scene::Event& e);
    void FbgDownEnter();
    int bgDownNum = 0;
    int bgFrameNum = 0;

private:
    void FloadComplete();
    void FmusicLoadComplete();
    void FsetBgDown();
    void FhideControls(bool hide);
    void FkeepControlsHidden();
    std::vector<std::weak_ptr<scene::Element>> bgHidden_;      // controls a burst hid
};

}  // namespace quorvel::container::content
