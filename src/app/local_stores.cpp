/*
 * Opens one SQLite database for the app's values and registers it with the platform until close()
 * or destruction.
 */
#include "app/local_stores.h"

#include <filesystem>

#include "platform/data_dir.h"
#include "platform/store.h"

namespace app {

LocalStores::LocalStores(const std::string& dataDir, bool useDefault) {
    std::filesystem::path dir = dataDir.empty() ? (useDefault ? platform::defaultDataDir() : std::filesystem::path())
                                                : std::filesystem::path(dataDir);
    if (!dataDir.empty()) platform::makePrivateDir(dir);
    if (dir.empty()) return;
    stores_ = std::make_unique<platform::SqliteStoreProvider>(dir / platform::kStoresFileName);
    platform::setStores(stores_.get());
}

LocalStores::~LocalStores() { close(); }

void LocalStores::close() {
    if (!stores_) return;
    // Unregistered first: destroying the provider while it is registered would leave the platform
    // with a dangling pointer.
    platform::setStores(nullptr);
    stores_.reset();
}

}  // namespace app
