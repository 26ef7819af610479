/*
 * Passes the address to the platform's scene loader, keeps the finished load and shows its root as
 * a child.
 */
#include "quorvel/container/resource/loadResource.h"

#include <cstdio>

namespace quorvel::container::resource {

loadResource::loadResource(std::string urlStr) : urlStr_(std::move(urlStr)) { loader = platform::sceneLoader(); }

void loadResource::FloadStart() {
    if (!loader) {
        std::fprintf(stderr, "lullora: no scene loader; the stage stays empty\n");
        return;
    }
    // The callback holds only a weak pointer, so a load that ends after this object is gone does
    // nothing. The object must already be owned by a shared_ptr here, or the lock would fail.
    std::weak_ptr<scene::Element> self = weak_from_this();
    loader->load(urlStr_, [self](platform::LoadedScene loaded) {
        if (auto me = std::static_pointer_cast<loadResource>(self.lock())) me->FloadComplete(std::move(loaded));
    });
}

void loadResource::FloadComplete(platform::LoadedScene loaded) {
    if (!loaded.ok || !loaded.root) {
        // Nothing is announced: no controller is created and the stage stays empty.
        std::fprintf(stderr, "lullora: the scene asset \"%s\" could not be loaded: %s\n",
                     platform::addressToFileName(urlStr_).c_str(),
                     loaded.error.c_str());
        return;
    }
    eventObj = std::move(loaded);
    content = eventObj.root;
    addChild(content);
    // Sent last, so listeners find content set.
    dispatch("COMPLETE");
}

}  // namespace quorvel::container::resource
