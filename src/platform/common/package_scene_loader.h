#pragma once
// Loads scene assets from the app package directory. The answer is posted to the main
// loop; the embedded sounds of the last load stay available for the sound backend.
#include <memory>
#include <string>

#include "asset/loader.h"
#include "platform/scene_loader.h"

namespace platform {

class PackageSceneLoader : public SceneLoader {
public:
    explicit PackageSceneLoader(std::string packageDir) : dir_(std::move(packageDir)) {}
    void load(const std::string& address, std::function<void(LoadedScene)> done) override;
    // The last asset loaded (nullptr before the first success).
    std::shared_ptr<const asset::Asset> lastAsset() const { return last_; }
    // Loads at once, without the main loop (tools and screenshots).
    LoadedScene loadNow(const std::string& address);

private:
    std::string dir_;
    std::shared_ptr<const asset::Asset> last_;
};

}  // namespace platform
