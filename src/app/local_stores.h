#pragma once
// The local stores the flags name: one database in --data-dir, else in the user's data
// directory (or none: then the app keeps its values in memory). Installed for the app while
// this lives.
#include <memory>
#include <string>

#include "platform/sqlite_store.h"

namespace app {

class LocalStores {
public:
    // `useDefault`: without a directory given, the user's own (a window); else none.
    LocalStores(const std::string& dataDir, bool useDefault);
    ~LocalStores();
    LocalStores(const LocalStores&) = delete;
    LocalStores& operator=(const LocalStores&) = delete;
    // nullptr: no directory, memory-only stores.
    platform::StoreProvider* provider() { return stores_.get(); }
    // Closes the database now (before the process ends on its own).
    void close();

private:
    std::unique_ptr<platform::SqliteStoreProvider> stores_;
};

}  // namespace app
