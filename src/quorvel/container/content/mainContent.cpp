/*
 * Loads the scene and then builds the controllers that run it. The calls go in order: FsetUrlStr
 * names the asset, FloadStart requests it, FloadComplete swaps the empty placeholder for the
 * loaded root and announces COMPLETE, and Fstart hands that root to each controller that takes it.
 * The volume controls come later still, when the sound controller reports its first track loaded.
 */
#include "quorvel/container/content/mainContent.h"

#include <cmath>

#include "SolutionMain.h"
#include "quorvel/container/content/adContent.h"
#include "quorvel/container/content/brightnessControl.h"
#include "quorvel/container/content/clickArea.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/moonTimer.h"
#include "quorvel/container/content/natureVol.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/snowMotion.h"
#include "quorvel/control/stageContentControl.h"
#include "quorvel/container/content/stageUiControl.h"
#include "quorvel/container/content/treeVol.h"
#include "platform/random.h"

namespace quorvel::container::content {

// Gives null both when there is no stage control and when it has no holder yet, so callers need
// only one check.
mainContent* mainContent::current() {
    auto* control = SolutionMain::stageContentObj;
    return control ? control->mainContentObj.get() : nullptr;
}


mainContent::mainContent() {
    content = scene::Clip::createEmpty();
    FinitAds();
}

void mainContent::FsetUrlStr(const std::string& name) {
    content = scene::Clip::createEmpty();
    urlStr = name;
}

void mainContent::FloadStart() {
    // A fresh address each start, so that no cached copy is used.
    const int ran = static_cast<int>(std::floor(platform::rand01() * 10000));
    // The random number only changes the address: a draw of 0.5 asks for the name followed by
    // ?ran=5000.
    loadResourceObj = std::make_shared<resource::loadResource>(urlStr + "?ran=" + std::to_string(ran));
    loadResourceObj->addListener("COMPLETE", scene::ListenerKey::of(this, &mainContent::FloadComplete),
                                 [this](scene::Event&) { FloadComplete(); });
    loadResourceObj->FloadStart();
}

void mainContent::FloadComplete() {
    loadResourceObj->removeListener("COMPLETE", scene::ListenerKey::of(this, &mainContent::FloadComplete));
    // The placeholder clip is dropped here, so anything that took content earlier still holds the
    // empty one. Fstart must therefore run after this point.
    content = loadResourceObj->content;
    scene::Element* size = content->child("size_mc");
    if (size) size->setVisible(false);
    // Test mode moves the scene, down by 200 for 3:4 and otherwise to x 100, and shows the size
    // marker at the frame named after the ratio.
    if (SolutionMain::size_test_mode) {
        if (SolutionMain::stageRateStr == "3:4") content->setY(content->y() + 200);
        else content->setX(100);
        if (size) {
            size->setVisible(true);
            if (scene::Clip* c = size->asClip()) c->gotoAndStop(SolutionMain::stageRateStr);
        }
    }
    addChild(content);
    // Announced only after content is the loaded root and is on display, so a listener can use
    // both.
    dispatch("COMPLETE");
    FsetBgDown();
}

void mainContent::Fstart() {
    // Controllers in their order, each given the scene root. Slots still empty are
    // filled as their controllers are built:
    // 1:
    clickAreaObj = std::make_shared<clickArea>();
    clickAreaObj->FclickArea(content);
    // 2:
    mainTotalEventObj = std::make_shared<mainTotalEvent>(content);
    mainTotalEventObj->FmainTotalEvent();
    // 3:
    adContentObj = std::make_shared<adContent>(content);
    adContentObj->FadContent();
    // 4:
    playMusicEffectSndObj = std::make_shared<playMusicEffectSnd>();
    playMusicEffectSndObj->FplayMusicEffectSnd(content);
    // 5: the first track's load creates the volume controls (treeVol, natureVol).
    playMusicEffectSndObj->addListener("musicLoadComplete", scene::ListenerKey::of(this, &mainContent::FmusicLoadComplete),
                                       [this](scene::Event&) { FmusicLoadComplete(); });
    // 6:
    if (SolutionMain::themeName == "rerede") {
        // Other themes leave snowMotionObj null, so users of it must check.
        snowMotionObj = std::make_shared<snowMotion>();
        snowMotionObj->FsnowMotion(content);
    }
    // 7:
    stageUiControlObj = std::make_shared<stageUiControl>(content);
    stageUiControlObj->FstageUiControl();
    // 8:
    moonTimerObj = std::make_shared<moonTimer>(content);
    // The spring theme has a sun in the moon's place, and the timer is given that element instead.
    moonTimerObj->FmoonTimer(content->child(SolutionMain::themeName == "spring" ? "sun_mc" : "moon_mc"));
    // 9:
    if (scene::Element* volTree = content->find("ground_mc/ground_mc/tree_mc/vol_tree_mc")) volTree->setVisible(false);
    // 10: the picture's brightness (the wind-down of the moon timer fades it too).
    brightnessControlObj = std::make_shared<brightnessControl>();
    // Shows the stored level at once, so a picture left off starts off.
    brightnessControlObj->FbrightnessControl();
}

}  // namespace quorvel::container::content

namespace quorvel::container::content {

void mainContent::FmusicLoadComplete() {
    // Taken off at the first report; otherwise a later one would replace both volume controls.
    // Until this runs, treeVolObj and natureVolObj are null.
    playMusicEffectSndObj->removeListener("musicLoadComplete", scene::ListenerKey::of(this, &mainContent::FmusicLoadComplete));
    treeVolObj = std::make_shared<treeVol>();
    treeVolObj->FtreeVol(content);
    natureVolObj = std::make_shared<natureVol>();
    natureVolObj->FnatureVol(content);
}

}  // namespace quorvel::container::content
