#include "app/run_desktop.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/media_link.h"
#include "app/player_commands.h"
#include "app/player_keys.h"
#include "platform/data_dir.h"
#include "platform/desktop/mpris_session.h"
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

// A window point where a press reaches `e`: of the points of its bounds that hit it and lie
// inside the window, the one nearest its middle (the middle when there is none).
scene::Point pressPoint(platform::desktop::WindowHost& host, scene::Element& e) {
    scene::Rect b = e.bounds();
    scene::Point mid{b.x + b.w / 2, b.y + b.h / 2}, best = mid;
    const auto [ww, wh] = host.windowSize();
    double bestD = 1e18;
    for (int i = 1; i < 16; ++i)
        for (int j = 1; j < 16; ++j) {
            scene::Point p{b.x + b.w * i / 16, b.y + b.h * j / 16};
            scene::Point w = host.stageToWindow(p);
            if (w.x < 0 || w.y < 0 || w.x >= ww || w.y >= wh) continue;
            scene::Element* t = host.stage().hitTarget(p);
            const double d = (p.x - mid.x) * (p.x - mid.x) + (p.y - mid.y) * (p.y - mid.y);
            if (t && e.contains(t) && d < bestD) bestD = d, best = p;
        }
    return host.stageToWindow(best);
}

// The window position of every shown element that takes a press, once.
void printControls(platform::desktop::WindowHost& host, scene::Element& root) {
    std::function<void(scene::Element&, const std::string&)> walk = [&](scene::Element& e, const std::string& path) {
        if (!e.visible()) return;
        if (e.hasListeners(scene::ev::press) || e.hasListeners(scene::ev::click)) {
            scene::Point c = pressPoint(host, e);
            std::printf("lullora: control %s at %.0f %.0f (%s)\n", e.name().empty() ? "-" : e.name().c_str(), c.x,
                        c.y, path.c_str());
        }
        for (auto& child : e.children()) walk(*child, path.empty() ? child->name() : path + "/" + child->name());
    };
    walk(root, "");
    std::fflush(stdout);
}

// With --stats: once the scene is up, where the controls are in the window; once a
// second the music's state, the effects and the volumes, for people and scripts that
// check the running app.
std::unique_ptr<platform::Timer> statsReport(platform::desktop::WindowHost& host) {
    auto t = std::make_unique<platform::Timer>(1000, 0);
    t->onTick = [&host] {
        auto* holder = player::holder();
        PlayerState s = player::state();
        if (!s.ready || !holder) return;
        static bool placed = false;
        static int reports = 0;
        // Once the volume controls exist (after the first track loads), or after three
        // reports when no track can load.
        if (!placed && (holder->treeVolObj || ++reports > 3)) {
            placed = true;
            printControls(host, *holder->content);
            // The nature sounds' places and the effect-volume controls, by path.
            for (const char* path : {"ground_mc/fire_mc", "ground_mc/footPrint_mc", "ground_mc/river_mc/river_btn",
                                     "vol_con_btn", "vol_con_set_mc/vol_close_btn", "vol_con_set_mc/fire_btn",
                                     "vol_con_set_mc/fire_bar_mc/circle_mc"}) {
                scene::Element* e = holder->content->find(path);
                if (!e) continue;
                scene::Point c = pressPoint(host, *e);
                std::printf("lullora: control %s at %.0f %.0f\n", path, c.x, c.y);
            }
        }
        auto* player = holder->playMusicEffectSndObj.get();
        for (const std::string& e : player->effectAry) {
            auto& f = player->effect(e);
            std::printf("lullora: effect %s %s %s volume %.2f\n", e.c_str(), f.State ? "on" : "off",
                        f.sh && f.sh->playing() ? "playing" : "silent", f.Vol);
        }
        std::string title = "-";
        if (scene::Element* e = holder->content->find("title_mc/title_mc_/title_txt"); e && e->asText())
            title = e->asText()->text();
        std::printf("lullora: music \"%s\" at %.0f ms %s %s volume %.2f |", title.c_str(), s.positionMs,
                    s.playing ? "playing" : "stopped", s.roopMode.c_str(), s.musicVol);
        for (auto& fx : s.effects) std::printf(" %s %s %.2f", fx.name.c_str(), fx.on ? "on" : "off", fx.volume);
        std::printf("\n");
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
    if (!o.screen && o.windowed) {
        // A window is the screen the app has: its shape picks the layout.
        facts.screenWidth = o.windowWidth;
        facts.screenHeight = o.windowHeight;
    } else if (!o.screen && host.displayWidth() > 0) {
        facts.screenWidth = host.displayWidth();
        facts.screenHeight = host.displayHeight();
    }
    SolutionMain::FsolutionMain(facts, host.stage());
    PlayerKeys keys;
    // The desktop's media controls, served between frames on the main loop.
    std::unique_ptr<platform::desktop::MprisSession> media =
        platform::desktop::MprisSession::open("lullora", "Lullora", "lullora", mediaCalls());
    std::string artUrl;
    if (std::error_code ec; std::filesystem::is_regular_file(std::filesystem::path(o.packageDir) / "art/lullora.png", ec))
        artUrl = fileUri(std::filesystem::absolute(std::filesystem::path(o.packageDir) / "art/lullora.png").string());
    if (media) {
        if (o.stats) std::printf("lullora: media controls on %s\n", media->busName().c_str());
        host.setLoopWork([&media, artUrl] {
            media->process();
            media->publish(mediaState(player::state(), artUrl));
        });
    }
    std::unique_ptr<platform::Timer> report;
    if (o.stats) report = statsReport(host);
    const int status = host.run();
    report.reset();
    SolutionMain::Fshutdown();
    // Closing the sound device waits for the audio thread to drain (up to seconds on some
    // systems). Everything that must last is in the stores, flushed at every write: hide
    // the window, silence the sound, close the stores and end the process here.
    host.leave();
    media.reset();
    platform::setStores(nullptr);
    stores.reset();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace app
