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
        scene::Rect b = e->bounds();
        scene::Point best{b.x + b.w / 2, b.y + b.h / 2};
        double bestD = 1e18;
        for (int i = 1; i < 24; ++i)
            for (int j = 1; j < 24; ++j) {
                scene::Point p{b.x + b.w * i / 24, b.y + b.h * j / 24};
                scene::Element* t = host->stage().hitTarget(p);
                if (!t || !e->contains(t)) continue;
                const double d = std::hypot(p.x - (b.x + b.w / 2), p.y - (b.y + b.h / 2));
                if (d < bestD) bestD = d, best = p;
            }
        EXPECT_LT(bestD, 1e18) << "nothing of " << e->name() << " can be pressed";
        return best;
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
