#include "app/run_desktop.h"

#include "platform/desktop/window_host.h"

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
    platform::desktop::WindowHost host(w);
    if (!host.open()) return 1;
    if (!o.screen && host.displayWidth() > 0) {
        facts.screenWidth = host.displayWidth();
        facts.screenHeight = host.displayHeight();
    }
    SolutionMain::FsolutionMain(facts, host.stage());
    return host.run();
}

}  // namespace app
