/*
 * Keeps the app's scene loader, unowned and null until set, and cuts addresses down to file names.
 */
#include "platform/scene_loader.h"

namespace platform {

namespace {
SceneLoader* g_loader = nullptr;
}
SceneLoader* sceneLoader() { return g_loader; }
void setSceneLoader(SceneLoader* l) { g_loader = l; }

std::string addressToFileName(const std::string& address) {
    auto cut = address.find_first_of("?#");
    return cut == std::string::npos ? address : address.substr(0, cut);
}

}  // namespace platform
