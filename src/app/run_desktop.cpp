#include "app/run_desktop.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/local_stores.h"
#include "app/media_link.h"
#include "app/player_commands.h"
#include "app/player_keys.h"
#include "app/stats_report.h"
#include "platform/data_dir.h"
#include "platform/desktop/mpris_session.h"
#include "platform/desktop/window_host.h"
#include "platform/sqlite_store.h"
#include "platform/timer.h"
#include "quorvel/container/content/mainContent.h"
#include "quorvel/container/content/playMusicEffectSnd.h"
#include "quorvel/container/content/stageUiControl.h"
#include "quorvel/control/stageContentControl.h"
#include "scene/stage.h"
#include "scene/text_field.h"

#include <cstdio>
#include <cstdlib>

namespace app {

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
    LocalStores stores(o.dataDir, true);
    platform::desktop::WindowHost host(w);
    if (!host.open()) return 1;
    if (!o.screen && (o.windowed || !host.canFullScreen())) {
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
    if (media && o.stats) std::printf("lullora: media controls on %s\n", media->busName().c_str());
    // Between frames: the media controls, and the window's shape (full screen toggled or the
    // window resized), which may call for the other layout.
    const bool watchShape = !o.screen;  // a --screen given stands for the device's screen
    host.setLoopWork([&media, &host, artUrl, watchShape] {
        if (media) {
            media->process();
            media->publish(mediaState(player::state(), artUrl));
        }
        if (!watchShape) return;
        const auto [w, h] = host.windowSize();
        auto* c = SolutionMain::stageContentObj;
        if (w > 0 && h > 0 && c && c->mainContentObj && c->mainContentObj->stageUiControlObj)
            c->mainContentObj->stageUiControlObj->FscreenChanged(w, h);
    });
    std::unique_ptr<stats::Reporter> report;
    if (o.stats)
        report = std::make_unique<stats::Reporter>(
            host.stage(), stats::Picture{[&host](scene::Point p) { return host.stageToWindow(p); },
                                         [&host] { return host.windowSize(); }});
    const int status = host.run();
    report.reset();
    SolutionMain::Fshutdown();
    // Closing the sound device waits for the audio thread to drain (up to seconds on some
    // systems). Everything that must last is in the stores, flushed at every write: hide
    // the window, silence the sound, close the stores and end the process here.
    host.leave();
    media.reset();
    stores.close();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace app
