/*
 * Maps names relative to the package root onto real paths and lists the files in a directory, with
 * both operations applying the same check on the name.
 */
#include "platform/common/package_files.h"

#include <filesystem>

namespace platform {

namespace {
bool insidePackage(const std::string& rel) {
    if (rel.empty()) return true;
    if (rel.front() == '/') return false;
    // Compares whole path components, so "a/../b" is refused while "a..b" passes.
    for (const auto& part : std::filesystem::path(rel))
        if (part == "..") return false;
    return true;
}
}  // namespace

std::vector<std::string> DirectoryPackage::list(const std::string& dir) const {
    std::vector<std::string> names;
    if (!insidePackage(dir)) return names;
    std::error_code ec;
    // The error-code overloads avoid exceptions; a missing directory gives an empty list.
    for (auto it = std::filesystem::directory_iterator(path(dir), ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
    return names;
}

std::string DirectoryPackage::path(const std::string& relative) const {
    if (!insidePackage(relative)) return root_ + "/.invalid";
    return relative.empty() ? root_ : root_ + "/" + relative;
}

}  // namespace platform
