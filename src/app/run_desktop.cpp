#include "app/run_desktop.h"

#include "platform/desktop/window_host.h"

namespace app {

int runDesktop(const Options& o, DeviceFacts facts) {
    platform::desktop::WindowHost host({o.packageDir, o.windowed, o.windowWidth, o.windowHeight, "Lullora"});
    if (!host.open()) return 1;
    if (!o.screen && host.displayWidth() > 0) {
        facts.screenWidth = host.displayWidth();
        facts.screenHeight = host.displayHeight();
    }
    SolutionMain::FsolutionMain(facts, host.stage());
    return host.run();
}

}  // namespace app
