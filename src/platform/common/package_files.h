#pragma once
// The app package's files, and an opener that only records (tests, headless).
#include <string>
#include <vector>

#include "platform/network.h"

namespace platform {

class DirectoryPackage : public Package {
public:
    explicit DirectoryPackage(std::string root) : root_(std::move(root)) {}
    // Regular files directly inside `dir`; a name that leaves the package lists nothing.
    std::vector<std::string> list(const std::string& dir) const override;
    std::string path(const std::string& relative) const override;

private:
    std::string root_;
};

class RecordingUrlOpener : public UrlOpener {
public:
    void open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

}  // namespace platform
