#pragma once
// The store database connection: opening with checks, loading a store, and
// committing a store's pending values in one transaction.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/sqlite_store.h"
#include "platform/sqlite_store_codec.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SqliteStoreProvider::Database {
public:
    enum class Outcome { Ok, Damaged, Unusable };
    struct Opened {
        Outcome outcome = Outcome::Unusable;
        std::string reason;
        std::unique_ptr<Database> db;
    };
    // Never throws; on Damaged or Unusable the connection is already closed.
    static Opened open(const std::filesystem::path& file);
    // The file opened for reading only (a read-only file or directory, a full disk): its
    // stores load, nothing commits. Outcome Ok or Unusable.
    static Opened openReadOnly(const std::filesystem::path& file);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Decoded values of one store; malformed rows are left out. False on a read error.
    bool load(const std::string& store, std::map<std::string, StoreValue>& out, std::string& error);
    // All rows in one transaction; nothing is kept when any row fails.
    bool commit(const std::string& store,
                const std::vector<std::pair<std::string, store_codec::Encoded>>& rows,
                std::string& error);

    // SQLite opened the file for reading only (a file the process may not write).
    bool readOnly() const;
    // How long a commit waits for another writer's lock.
    void setWaitMs(int ms);
    static constexpr int kCommitWaitMs = 4;

private:
    Database() = default;
    Outcome prepare(std::string& reason);
    Outcome prepareReadOnly(std::string& reason);
    Outcome integrityCheck(std::string& reason);
    bool exec(sqlite3_stmt* s);

    std::string lastError_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
};

}  // namespace platform
