#pragma once
// Has the scene holder load the scene; announces "mainLoaded" and starts the
// controllers when it is on display.
#include <memory>

#include "quorvel/container/content/mainContent.h"

namespace quorvel::control {

class stageContentControl : public scene::Element {
public:
    stageContentControl();
    // Listens for the holder's "COMPLETE", names the asset and starts the load.
    // Called by the one who created it, once it is shared-owned.
    void FmainContainer();
    void FmainStart();

    std::shared_ptr<container::content::mainContent> mainContentObj;

    // The asset's name in the package.
    static constexpr const char* kSceneName = "main";

private:
    void FcontentComplete();
};

}  // namespace quorvel::control
