#pragma once
// The whole app on the shipped winter scene, headless, with a fixed seed; helpers to
// place flakes and press where a person would.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SolutionMain.h"
#include "platform/headless/host.h"
#include "quorvel/com/effect/fade.h"
#include "quorvel/container/content/clickArea.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/mainTotalEvent.h"
#include "quorvel/container/content/moonTimer.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/snowMotion.h"
#include "quorvel/control/stageContentControl.h"

namespace snowtest {

using quorvel::container::content::snow;

class App : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override {
        SolutionMain::Fshutdown();
        host.reset();
    }
    void start(int w = 540, int h = 960, std::uint64_t seed = 7) {
        SolutionMain::Fshutdown();
        host.reset();
        host = std::make_unique<platform::headless::Host>(
            platform::headless::HostOptions{LULLORA_TEST_PACKAGE, w, h, seed, &stores});
        SolutionMain::FsetSettings("rerede");
        SolutionMain::FsolutionMain({"Linux", w * 2, h * 2, "en"}, host->stage());
        host->runTicks(2);
        ASSERT_NE(holder().snowMotionObj, nullptr) << "the scene did not load";
    }

    quorvel::container::content::mainContent& holder() { return *SolutionMain::stageContentObj->mainContentObj; }
    scene::Clip& root() { return *holder().content; }
    quorvel::container::content::snowMotion& gen() { return *holder().snowMotionObj; }
    quorvel::container::content::playMusicEffectSnd& player() { return *holder().playMusicEffectSndObj; }
    quorvel::container::content::mainTotalEvent& hub() { return *holder().mainTotalEventObj; }
    scene::Element& layer() { return *root().child("snow_stage_mc"); }
    scene::Clip* clip(const std::string& path) {
        scene::Element* e = root().find(path);
        return e ? e->asClip() : nullptr;
    }

    std::vector<snow*> flakes() {
        std::vector<snow*> v;
        for (auto& c : layer().children())
            if (auto* f = dynamic_cast<snow*>(c.get())) v.push_back(f);
        return v;
    }
    bool inLayer(const snow* f) {
        for (auto* g : flakes())
            if (g == f) return true;
        return false;
    }
    // No new flakes of their own; the test makes them.
    void quiet() { gen().snowMakeRate = 0; }
    // A new flake on top of the layer at (x, y) in the layer's space, falling straight.
    snow* flakeAt(double x, double y, double ySpeed = 0) {
        gen().FsnowMake();
        snow* f = flakes().back();
        f->setPosition(x, y);
        f->snowMoveSpeed = 0;
        f->snowMc->setProp("ySpeed", ySpeed);
        return f;
    }
    // A flake centred on a point of the screen (stage units).
    snow* flakeOver(scene::Point screen, double ySpeed = 0) {
        const scene::Point p = layer().globalToLocal(screen);
        return flakeAt(p.x, p.y, ySpeed);
    }
    static scene::Point centre(const scene::Element& e) {
        const scene::Rect b = e.bounds(nullptr);
        return {b.x + b.w / 2, b.y + b.h / 2};
    }
    scene::Point flakeCentre(const snow& f) { return f.localToGlobal({0, 0}); }
    void tap(scene::Point p, int holdTicks = 1) {
        host->press(p.x, p.y);
        host->runTicks(holdTicks);
        host->release(p.x, p.y);
    }
    // Ticks until `done` holds, at most `limit`; the ticks taken, or -1.
    template <class F>
    int ticksUntil(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            host->tick();
        }
        return done() ? limit : -1;
    }

    platform::MemoryStoreProvider stores;
    std::unique_ptr<platform::headless::Host> host;
};

}  // namespace snowtest
