#pragma once
// The whole app on the headless backend with the shipped scene and the package's real
// sound files, and a finger that presses on elements where they are drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SolutionMain.h"
#include "platform/headless/host.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/control/stageContentControl.h"
#include "support/press_point.h"

namespace sceneapp {

struct App : ::testing::Test {
    platform::MemoryStoreProvider stores;
    std::unique_ptr<platform::headless::Host> host;

    ~App() override {
        SolutionMain::Fshutdown();
        host.reset();
    }
    // Starts the app; `before` may fill the stores or change settings first.
    void start(std::function<void()> before = {}, const std::string& lang = "en") {
        SolutionMain::Fshutdown();
        host.reset();
        host = std::make_unique<platform::headless::Host>(
            platform::headless::HostOptions{LULLORA_TEST_PACKAGE, 48, 85, 1, &stores});
        SolutionMain::FsetSettings("rerede");
        if (before) before();
        SolutionMain::FsolutionMain({"Linux", 1080, 1920, lang}, host->stage());
        host->runTicks(2);  // the scene loads, then the first track
    }
    quorvel::container::content::mainContent& holder() { return *SolutionMain::stageContentObj->mainContentObj; }
    quorvel::container::content::playMusicEffectSnd& player() { return *holder().playMusicEffectSndObj; }
    scene::Clip& root() { return *holder().content; }
    scene::Element* el(const std::string& path) {
        scene::Element* e = root().find(path);
        EXPECT_NE(e, nullptr) << path;
        return e;
    }
    int frame(const std::string& path) {
        scene::Element* e = el(path);
        return e && e->asClip() ? e->asClip()->currentFrame() : -1;
    }
    std::string notice() {
        auto* n = root().find("touch_notice_mc/notice_mc");
        return n ? n->asClip()->currentFrameLabel() : "";
    }
    // Clears the notice strip's kind, so that a test sees whether a new notice came.
    void clearNotice() { root().find("touch_notice_mc/notice_mc")->asClip()->gotoAndStop(1); }

    // A stage point where a press reaches `e` (the element itself or something inside it).
    scene::Point pointOn(scene::Element* e) {
        bool found = false;
        const scene::Point p = support::pressPoint(host->stage(), *e, &found);
        EXPECT_TRUE(found) << "nothing of " << e->name() << " can be pressed";
        return p;
    }
    scene::Point pointOn(const std::string& path) { return pointOn(el(path)); }
    void tap(const std::string& path) {
        scene::Point p = pointOn(path);
        host->press(p.x, p.y);
        host->release(p.x, p.y);
    }
    // Lines of the sound log from `from` on that start with `prefix`.
    int logCount(const std::string& prefix, size_t from = 0) {
        int n = 0;
        auto& log = host->sound().log;
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

}  // namespace sceneapp
