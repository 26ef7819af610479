#include "quorvel/container/content/sceneExports.h"

#include "SolutionMain.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/library.h"

namespace quorvel::container::content::sceneExports {

scene::ElementPtr make(const std::string& name) {
    auto* control = SolutionMain::stageContentObj;
    if (!control || !control->mainContentObj || !control->mainContentObj->loadResourceObj) return nullptr;
    const auto& lib = control->mainContentObj->loadResourceObj->eventObj.library;
    return lib ? lib->createExported(name) : nullptr;
}

}  // namespace quorvel::container::content::sceneExports
