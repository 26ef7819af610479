#pragma once
// Loading a compiled scene asset from the app package. The answer arrives on the
// main loop (never inside the call that asked).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/clip.h"
#include "scene/library.h"

namespace platform {

struct LoadedScene {
    bool ok = false;
    std::string error;                            // why it failed
    std::shared_ptr<const scene::Library> library;  // new instances of exported symbols
    std::shared_ptr<scene::Clip> root;            // the scene root
};

class SceneLoader {
public:
    virtual ~SceneLoader() = default;
    // `address` names a file of the package and may carry a query ("main?ran=42"),
    // which is not part of the file name.
    virtual void load(const std::string& address, std::function<void(LoadedScene)> done) = 0;
};

SceneLoader* sceneLoader();
void setSceneLoader(SceneLoader* l);

// The file name an address refers to: everything before the first '?' or '#'.
std::string addressToFileName(const std::string& address);

}  // namespace platform
