/*
 * Loads a scene from the package by turning its address into a file name, reading the asset and
 * creating its root clip. load() queues that same work on the main queue.
 */
#include "platform/common/package_scene_loader.h"

#include "platform/main_queue.h"

namespace platform {

LoadedScene PackageSceneLoader::loadNow(const std::string& address) {
    LoadedScene out;
    const std::string file = addressToFileName(address);
    // The address names a file of the package; nothing may reach outside it.
    if (file.empty() || file.find("..") != std::string::npos || file.front() == '/') {
        out.error = "not a package file: " + file;
        return out;
    }
    asset::LoadResult r = asset::load(dir_ + "/" + file);
    if (!r.ok()) {
        out.error = r.error;
        return out;
    }
    // Stored before the root is created, so it is replaced even when that step fails.
    last_ = r.asset;
    out.ok = true;
    out.library = r.asset->library();
    out.root = r.asset->createRoot();
    if (!out.root) {
        out.ok = false;
        out.error = "the asset has no root clip";
    }
    return out;
}

void PackageSceneLoader::load(const std::string& address, std::function<void(LoadedScene)> done) {
    // The task holds a plain pointer to this loader, which must outlive it.
    mainQueue().post([this, address, done = std::move(done)] { done(loadNow(address)); });
}

}  // namespace platform
