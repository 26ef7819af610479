/*
 * Asks the current main content for its loaded scene library on each call, and returns null if a
 * link in that chain is absent.
 */
#include "quorvel/container/content/sceneExports.h"

#include "SolutionMain.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/library.h"

namespace quorvel::container::content::sceneExports {

scene::ElementPtr make(const std::string& name) {
    mainContent* h = mainContent::current();
    if (!h || !h->loadResourceObj) return nullptr;
    const auto& lib = h->loadResourceObj->eventObj.library;
    return lib ? lib->createExported(name) : nullptr;
}

}  // namespace quorvel::container::content::sceneExports
