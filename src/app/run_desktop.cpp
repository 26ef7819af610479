#include "app/run_desktop.h"

#include <filesystem>
#include <memory>

#include "platform/data_dir.h"
#include "platform/desktop/window_host.h"
#include "platform/sqlite_store.h"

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
    const int status = host.run();
    SolutionMain::Fshutdown();
    return status;
}

}  // namespace app
