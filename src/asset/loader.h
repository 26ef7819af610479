#pragma once
// Loading the compiled scene asset `main`: a symbol library, the embedded sounds and the
// root clip. A load either gives the whole asset or an error text; nothing partial.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "asset/asset_data.h"
#include "scene/clip.h"
#include "scene/library.h"

namespace asset {

struct LoadResult;

class Asset {
public:
    const std::shared_ptr<scene::Library>& library() const { return library_; }
    const std::string& rootName() const { return library_->rootName(); }
    // A fresh instance of the root symbol (frame 1, its frame action run).
    std::shared_ptr<scene::Clip> createRoot() const;
    // A fresh instance of an exported symbol; nullptr when nothing is exported by that name.
    scene::ElementPtr createExported(const std::string& name) const { return library_->createExported(name); }

    // Sound files embedded in the asset, by the ids the timelines start.
    const std::map<std::string, Sound>& sounds() const { return sounds_; }
    const Sound* sound(const std::string& id) const;

private:
    friend LoadResult loadFromMemory(std::span<const std::uint8_t> bytes);
    std::shared_ptr<scene::Library> library_;
    std::map<std::string, Sound> sounds_;
};

struct LoadResult {
    std::shared_ptr<const Asset> asset;  // set on success
    std::string error;                   // set on failure
    bool ok() const { return asset != nullptr; }
    explicit operator bool() const { return ok(); }
};

// The file part of an address: everything before the first "?" or "#" ("main?ran=1234" -> "main").
std::string stripQuery(const std::string& address);

// Loads the asset at `address` (a path, optionally followed by a query, which is ignored).
LoadResult load(const std::string& address);
LoadResult loadFromMemory(std::span<const std::uint8_t> bytes);

}  // namespace asset
