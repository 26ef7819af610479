#pragma once
// Local stores kept in one SQLite database file. Each store's values are read
// once, when it is first opened; writes stay in memory until flush(), which
// commits the store's pending values in one transaction. Unflushed writes are
// dropped with the provider. The file is checked at open; a damaged one is set
// aside and the stores start empty. A file that can be read but not written (a
// read-only file or directory, a full disk) gives its values; writes then stay in
// memory. If no database can be used at all, the stores are memory-only. In both
// flush() returns false. A flush refused because
// another process holds the write lock waits a few milliseconds at most; its
// values stay pending and are written by a retry on the main loop's timers.
// One thread only; nothing here throws.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/store.h"

namespace platform {

class Timer;
class TimerService;

class SqliteStoreProvider : public StoreProvider {
public:
    // Receives each diagnostic line (no newline). The default writes to stderr.
    using Diagnostics = std::function<void(const std::string&)>;

    explicit SqliteStoreProvider(std::filesystem::path file, Diagnostics diagnostics = nullptr);
    ~SqliteStoreProvider() override;
    SqliteStoreProvider(const SqliteStoreProvider&) = delete;
    SqliteStoreProvider& operator=(const SqliteStoreProvider&) = delete;

    LocalStore& open(const std::string& name) override;

    // False when the stores fell back to memory (nothing reaches the device).
    bool persistent() const { return db_ != nullptr && !readOnly_; }
    const std::filesystem::path& file() const { return file_; }
    // Flushes every store that still holds refused values; true when none is left.
    // Runs by itself every kRetryMs on the main loop's timers after a refused flush.
    bool retryPending();
    static constexpr double kRetryMs = 250;

    class Database;  // the connection and its prepared statements (sqlite_store_db.h)

private:
    class Store;
    void openDatabase();
    void scheduleRetry();
    std::filesystem::path file_;
    Diagnostics diagnostics_;
    std::unique_ptr<Database> db_;
    bool readOnly_ = false;  // db_ is read, never written
    std::map<std::string, std::unique_ptr<Store>> stores_;
    std::unique_ptr<Timer> retry_;
    TimerService* retryService_ = nullptr;
};

// File name of the store database inside the data directory.
inline constexpr const char* kStoresFileName = "stores.db";

}  // namespace platform
