#pragma once
// The asset loader: loads a compiled scene asset and keeps its root clip.
#include <memory>
#include <string>

#include "platform/scene_loader.h"
#include "scene/clip.h"

namespace quorvel::container::resource {

class loadResource : public scene::Element {
public:
    explicit loadResource(std::string urlStr);
    // Starts the load; "COMPLETE" is announced when the asset has loaded.
    void FloadStart();

    platform::SceneLoader* loader = nullptr;
    platform::LoadedScene eventObj;           // the finished load (symbol library)
    std::shared_ptr<scene::Clip> content;     // the scene root

private:
    void FloadComplete(platform::LoadedScene loaded);
    std::string urlStr_;
};

}  // namespace quorvel::container::resource
