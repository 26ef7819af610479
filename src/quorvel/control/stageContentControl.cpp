/*
 * Creates the scene holder, loads the main scene through it and, on completion, displays it before
 * starting it.
 */
#include "quorvel/control/stageContentControl.h"

namespace quorvel::control {

stageContentControl::stageContentControl() { mainContentObj = std::make_shared<container::content::mainContent>(); }

void stageContentControl::FmainContainer() {
    // Added before the load starts, so even a load that completes at once is heard.
    mainContentObj->addListener("COMPLETE", scene::ListenerKey::of(this, &stageContentControl::FcontentComplete),
                                [this](scene::Event&) { FcontentComplete(); });
    mainContentObj->FsetUrlStr(kSceneName);
    mainContentObj->FloadStart();
}

void stageContentControl::FcontentComplete() {
    mainContentObj->removeListener("COMPLETE", scene::ListenerKey::of(this, &stageContentControl::FcontentComplete));
    addChild(mainContentObj);
    // Listeners of this event run before Fstart.
    dispatch("mainLoaded");
    FmainStart();
}

void stageContentControl::FmainStart() { mainContentObj->Fstart(); }

}  // namespace quorvel::control
