#pragma once
// The app on the headless backend with the shipped scene, in a package of the test's own
// (the build's scene and music, and a package descriptor with the version a test names).
#include <filesystem>
#include <memory>
#include <string>

#include "platform/headless/host.h"
#include "platform/store.h"
#include "scene/clip.h"

namespace quorvel::container::content { class mainTotalEvent; }

namespace letters_test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A package: the build's compiled scene and the music, linked; `installed` is written as
// the descriptor's version ("" links the build's own descriptor; a text that starts with
// "<" is the whole descriptor).
class Package {
public:
    explicit Package(const std::string& installed = "");
    std::string dir() const { return dir_.path().string(); }

private:
    TempDir dir_;
};

struct StartOptions {
    std::string lang = "en";
    std::string os = "Linux";  // "Android 14", "iPhone OS 17.2", ...
    std::string updateUrl;
    std::string desktopPage, desktopOtherPage;  // the desktop's review and other-edition pages
    platform::StoreProvider* stores = nullptr;  // nullptr: the run's own memory stores
    const Package* package = nullptr;           // nullptr: a package with the build's descriptor
    int width = 0, height = 0;                  // the screen and picture; 0: 1080x1920 drawn at 540x960
};

class AppRun {
public:
    ~AppRun();
    // Starts the app and runs until the controllers exist. `beforeStart` may set the
    // host up (the HTTP client's limits) before the update request leaves.
    void start(const StartOptions& o = {}, const std::function<void(platform::headless::Host&)>& beforeStart = {});
    void stop();

    platform::headless::Host& host() { return *host_; }
    scene::Clip& root();
    scene::Element* el(const std::string& path);
    scene::Clip* clip(const std::string& path);
    quorvel::container::content::mainTotalEvent& hub();
    platform::MemoryStoreProvider& memoryStores() { return memory_; }

    // A finger's press and release at the middle of an element.
    void tap(const std::string& path);
    void tapAt(double x, double y);
    void ticks(int n) { host_->runTicks(n); }
    bool shown(const std::string& path);  // exists, and it and its ancestors are visible

private:
    platform::MemoryStoreProvider memory_;
    std::unique_ptr<Package> ownPackage_;
    std::unique_ptr<platform::headless::Host> host_;
};

// Where previews go when LULLORA_PREVIEW_DIR is set; "" otherwise.
std::string previewDir();

}  // namespace letters_test
