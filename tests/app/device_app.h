#pragma once
// The whole app on the headless backend with the shipped scene and tracks, started as a
// given device (OS description and screen), with a scripted ad extension when asked.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "SolutionMain.h"
#include "platform/headless/host.h"
#include "platform/headless/scripted_ads.h"
#include "quorvel/container/content/adContent.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/stageUiControl.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/text_field.h"
#include "support/press_point.h"

namespace device_app {

struct Device {
    const char* os;
    int w, h;
};

struct DeviceApp : ::testing::Test {
    // Declared first so that they outlive the host and its queued work.
    std::optional<platform::MemoryStoreProvider> storeBox{std::in_place};
    platform::MemoryStoreProvider& stores() { return *storeBox; }
    platform::headless::ScriptedAds ads;
    std::unique_ptr<platform::headless::Host> host;
    std::int64_t epochMs = 1798000000000LL;  // where the virtual clock starts

    ~DeviceApp() override { stop(); }
    void stop() {
        SolutionMain::Fshutdown();
        host.reset();
        platform::setAds(nullptr);
    }
    // Empty stores, as on a new device (for the next start).
    void freshStores() {
        stop();
        storeBox.emplace();
    }
    // Starts the app as `d`; `scripted` installs the scripted extension, else there is none.
    void start(Device d, bool scripted = true, std::function<void()> before = {}) {
        stop();
        host = std::make_unique<platform::headless::Host>(
            platform::headless::HostOptions{LULLORA_TEST_PACKAGE, 48, 85, 1, &stores()});
        host->clock().setEpochMs(epochMs);
        if (scripted) platform::setAds(&ads);
        SolutionMain::FsetSettings("rerede");
        if (before) before();
        SolutionMain::FsolutionMain({d.os, d.w, d.h, "en"}, host->stage());
        host->runTicks(2);  // the scene loads, then the first track
    }
    quorvel::container::content::mainContent& holder() { return *SolutionMain::stageContentObj->mainContentObj; }
    quorvel::container::content::playMusicEffectSnd& player() { return *holder().playMusicEffectSndObj; }
    quorvel::container::content::adContent& rewards() { return *holder().adContentObj; }
    quorvel::container::content::stageUiControl& layout() { return *holder().stageUiControlObj; }
    scene::Clip& root() { return *holder().content; }
    scene::Element* el(const std::string& path) { return root().find(path); }
    double y(const std::string& path) { return el(path)->y(); }
    std::string text(const std::string& path) {
        auto* e = el(path);
        return e && e->asText() ? e->asText()->text() : "<none>";
    }
    int frame(const std::string& path) { return el(path)->asClip()->currentFrame(); }
    int track() { return player().playListAry[static_cast<size_t>(player().nowTracNum - 1)]; }
    // A press and release where a finger reaches the element, then one tick.
    void tap(const std::string& path) {
        const scene::Point p = support::pressPoint(host->stage(), *el(path));
        host->press(p.x, p.y);
        host->release(p.x, p.y);
        host->tick();
    }
    int count(const std::string& prefix) {
        int n = 0;
        for (auto& l : ads.log) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

}  // namespace device_app
