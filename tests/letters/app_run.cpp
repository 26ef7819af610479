/*
 * Runs the whole app without a window for the letters tests, on a package folder built from links
 * to the real music and scene. start() ends any earlier run, makes a host, sets the app's static
 * settings, launches it and ticks until the scene can be used; the lookups and taps then work on
 * that scene. They need a started run, and stop() must take the app down before its host.
 */
#include "app_run.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "SolutionMain.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/control/stageContentControl.h"
#include "support/press_point.h"
#include "versionFile.h"

namespace letters_test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    // create_directory returns false for a name already taken, so another one is tried. After 100
    // failures the path stays empty, and the destructor then removes nothing.
    for (int i = 0; i < 100 && path_.empty(); ++i) {
        fs::path p = fs::temp_directory_path() / ("lullora-letters-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(p, ec)) path_ = p;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // Removes the links in a package folder, not the files they point to.
    if (!path_.empty()) fs::remove_all(path_, ec);
}

// An empty string links the shipped descriptor, text beginning with '<' is written as the whole
// file, and anything else is taken as a version number and wrapped in a minimal descriptor.
Package::Package(const std::string& installed) {
    const fs::path d = dir_.path();
    fs::create_directory_symlink(fs::path(LULLORA_MUSIC_PACKAGE) / "music", d / "music");
    fs::create_symlink(fs::path(LULLORA_SCENE_PACKAGE) / "main", d / "main");
    if (installed.empty()) {
        fs::create_symlink(fs::path(LULLORA_SCENE_PACKAGE) / versionFile::kDescriptorFile, d / versionFile::kDescriptorFile);
    } else if (installed[0] == '<') {
        std::ofstream(d / versionFile::kDescriptorFile) << installed;
    } else {
        std::ofstream(d / versionFile::kDescriptorFile)
            << "<?xml version=\"1.0\"?>\n<application xmlns=\"https://lullora.app/ns/package/1\">\n"
            << "  <versionNumber>" << installed << "</versionNumber>\n</application>\n";
    }
}

AppRun::~AppRun() { stop(); }

void AppRun::stop() {
    SolutionMain::Fshutdown();
    host_.reset();
}

void AppRun::start(const StartOptions& o, const std::function<void(platform::headless::Host&)>& beforeStart) {
    stop();  // the old platform goes before the new one is installed
    const Package* pkg = o.package;
    if (!pkg) {
        // Made once and kept, so restarts without a package of their own share one folder.
        if (!ownPackage_) ownPackage_ = std::make_unique<Package>();
        pkg = ownPackage_.get();
    }
    host_ = std::make_unique<platform::headless::Host>(
        platform::headless::HostOptions{pkg->dir(), o.width ? o.width : 540, o.width ? o.height : 960, 1, o.stores ? o.stores : &memory_});
    if (beforeStart) beforeStart(*host_);
    SolutionMain::FsetSettings("rerede");
    // These are statics that outlive a run, so they are set at every start.
    SolutionMain::updateUrl = o.updateUrl;
    SolutionMain::desktopPage = o.desktopPage;
    SolutionMain::desktopOtherPage = o.desktopOtherPage;
    SolutionMain::FsolutionMain({o.os, o.width ? o.width : 1080, o.width ? o.height : 1920, o.lang}, host_->stage());
    host_->runTicks(2);  // the scene loads, the controllers are created
}

scene::Clip& AppRun::root() { return *SolutionMain::stageContentObj->mainContentObj->content; }
scene::Element* AppRun::el(const std::string& path) { return root().find(path); }
scene::Clip* AppRun::clip(const std::string& path) {
    scene::Element* e = el(path);
    return e ? e->asClip() : nullptr;
}
quorvel::container::content::mainTotalEvent& AppRun::hub() {
    return *SolutionMain::stageContentObj->mainContentObj->mainTotalEventObj;
}

void AppRun::tap(const std::string& path) {
    if (scene::Element* e = el(path)) {
        const scene::Point p = support::pressPoint(host_->stage(), *e);
        tapAt(p.x, p.y);
    }
}

void AppRun::tapAt(double x, double y) {
    host_->press(x, y);
    host_->release(x, y);
}

bool AppRun::shown(const std::string& path) {
    scene::Element* e = el(path);
    if (!e) return false;
    // A visible element under a hidden parent does not count as shown.
    for (; e; e = e->parent())
        if (!e->visible()) return false;
    return true;
}

std::string previewDir() {
    const char* d = std::getenv("LULLORA_PREVIEW_DIR");
    return d && *d ? d : "";
}

}  // namespace letters_test
