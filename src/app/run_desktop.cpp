#include "app/run_desktop.h"

#include <filesystem>
#include <memory>

#include "platform/data_dir.h"
#include "platform/desktop/window_host.h"
#include "platform/sqlite_store.h"
#include "platform/timer.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/stage.h"
#include "scene/text_field.h"

#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

// A point of the stage where a press reaches `e` (its middle when nothing of it is hit there).
scene::Point pressPoint(scene::Stage& stage, scene::Element& e) {
    scene::Rect b = e.bounds();
    scene::Point mid{b.x + b.w / 2, b.y + b.h / 2}, best = mid;
    double bestD = 1e18;
    for (int i = 1; i < 16; ++i)
        for (int j = 1; j < 16; ++j) {
            scene::Point p{b.x + b.w * i / 16, b.y + b.h * j / 16};
            scene::Element* t = stage.hitTarget(p);
            const double d = (p.x - mid.x) * (p.x - mid.x) + (p.y - mid.y) * (p.y - mid.y);
            if (t && e.contains(t) && d < bestD) bestD = d, best = p;
        }
    return best;
}

// With --stats: once a second the music's state, and where the player's controls are in
// the window, for people and scripts that check the running app.
std::unique_ptr<platform::Timer> statsReport(platform::desktop::WindowHost& host) {
    auto t = std::make_unique<platform::Timer>(1000, 0);
    t->onTick = [&host] {
        auto* control = SolutionMain::stageContentObj;
        auto* holder = control ? control->mainContentObj.get() : nullptr;
        auto* player = holder ? holder->playMusicEffectSndObj.get() : nullptr;
        if (!player || !holder->content) return;
        static bool placed = false;
        if (!placed) {
            placed = true;
            for (const char* path : {"ground_mc/ground_mc/home_btn", "ground_mc/ground_mc/prev_btn",
                                     "ground_mc/ground_mc/next_btn", "roop_mc", "moon_mc"}) {
                scene::Element* e = holder->content->find(path);
                if (!e) continue;
                scene::Rect b = e->bounds();
                scene::Point c = host.stageToWindow({b.x + b.w / 2, b.y + b.h / 2});
                std::printf("lullora: control %s at %.0f %.0f\n", e->name().c_str(), c.x, c.y);
            }
            // The nature sounds' places and the effect-volume controls, by path.
            for (const char* path : {"ground_mc/fire_mc", "ground_mc/footPrint_mc", "ground_mc/river_mc/river_btn",
                                     "vol_con_btn", "vol_con_set_mc/vol_close_btn", "vol_con_set_mc/fire_btn",
                                     "vol_con_set_mc/fire_bar_mc/circle_mc"}) {
                scene::Element* e = holder->content->find(path);
                if (!e) continue;
                scene::Point c = host.stageToWindow(pressPoint(host.stage(), *e));
                std::printf("lullora: control %s at %.0f %.0f\n", path, c.x, c.y);
            }
        }
        for (const std::string& e : player->effectAry) {
            auto& f = player->effect(e);
            std::printf("lullora: effect %s %s %s volume %.2f\n", e.c_str(), f.State ? "on" : "off",
                        f.sh && f.sh->playing() ? "playing" : "silent", f.Vol);
        }
        std::string title = "-";
        if (scene::Element* e = holder->content->find("title_mc/title_mc_/title_txt"); e && e->asText())
            title = e->asText()->text();
        std::printf("lullora: music \"%s\" at %.0f ms %s %s\n", title.c_str(),
                    player->sh ? player->sh->positionMs() : 0.0,
                    player->sh && player->sh->playing() ? "playing" : "stopped", player->roopMode.c_str());
        if (scene::Element* t = holder->content->find("timer_mc"); t && t->visible())
            if (scene::Element* m = t->child("min_txt"); m && m->asText())
                std::printf("lullora: sleep timer %s\n", m->asText()->text().c_str());
        std::fflush(stdout);
    };
    t->start();
    return t;
}

}  // namespace

int runDesktop(const Options& o, DeviceFacts facts) {
    platform::desktop::WindowOptions w;
    w.packageDir = o.packageDir;
    w.windowed = o.windowed;
    w.width = o.windowWidth;
    w.height = o.windowHeight;
    w.seed = o.seed;
    w.holdAfterTicks = o.framesGiven ? o.frames : -1;
    w.stats = o.stats;
    // Window tests fast-forward the timers (a sleep countdown in seconds).
    if (const char* rate = std::getenv("LULLORA_TIMER_RATE")) w.timerRate = std::atof(rate);
    // The local stores: one database in the user's data directory.
    std::filesystem::path dir = o.dataDir.empty() ? platform::defaultDataDir() : std::filesystem::path(o.dataDir);
    if (!o.dataDir.empty()) platform::makePrivateDir(dir);
    std::unique_ptr<platform::SqliteStoreProvider> stores;
    if (!dir.empty()) {
        stores = std::make_unique<platform::SqliteStoreProvider>(dir / platform::kStoresFileName);
        platform::setStores(stores.get());
    }
    struct ResetStores {
        ~ResetStores() { platform::setStores(nullptr); }
    } reset;
    platform::desktop::WindowHost host(w);
    if (!host.open()) return 1;
    if (!o.screen && host.displayWidth() > 0) {
        facts.screenWidth = host.displayWidth();
        facts.screenHeight = host.displayHeight();
    }
    SolutionMain::FsolutionMain(facts, host.stage());
    std::unique_ptr<platform::Timer> report;
    if (o.stats) report = statsReport(host);
    const int status = host.run();
    report.reset();
    SolutionMain::Fshutdown();
    return status;
}

}  // namespace app
