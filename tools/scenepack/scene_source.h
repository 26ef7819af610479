#pragma once
// Builds the asset data from the scene source: the structure files, their drawings and
// the sound files they name.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "asset/asset_data.h"

namespace scenepack {

struct BuildOptions {
    std::filesystem::path main;                      // the top structure file
    std::optional<std::filesystem::path> soundDir;   // where sound files are; unset: missing ones are dropped
};

struct BuiltScene {
    asset::AssetData data;
    std::vector<std::string> warnings;
    std::set<std::string> droppedSounds;             // declared, but their file was missing
    std::map<std::string, std::string> declaredAt;   // symbol -> file:line
    std::vector<std::filesystem::path> inputs;       // every file read
};

// Throws SourceError naming the file and line of the first fault.
BuiltScene buildScene(const BuildOptions& options);

// The language codes of a language clip, in frame order.
const std::vector<std::string>& languageCodes();

}  // namespace scenepack
