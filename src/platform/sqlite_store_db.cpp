#include "platform/sqlite_store_db.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>

namespace platform {
namespace {

using Outcome = SqliteStoreProvider::Database::Outcome;

// The one table. The primary key's index lets the full integrity check find rows
// whose key bytes were damaged (the table and its index then disagree).
constexpr const char* kSchema =
    "CREATE TABLE store_values(store BLOB NOT NULL, key BLOB NOT NULL, kind INTEGER NOT NULL, "
    "value BLOB NOT NULL, PRIMARY KEY(store, key))";

// Busy, full, read-only or lock troubles say nothing about the file's contents:
// those files are left where they are.
Outcome classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_INTERRUPT:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_NOLFS:
        case SQLITE_AUTH:
            return Outcome::Unusable;
        case SQLITE_IOERR:
            switch (rc) {
                case SQLITE_IOERR_SHMOPEN:
                case SQLITE_IOERR_SHMSIZE:
                case SQLITE_IOERR_SHMLOCK:
                case SQLITE_IOERR_SHMMAP:
                case SQLITE_IOERR_LOCK:
                case SQLITE_IOERR_RDLOCK:
                case SQLITE_IOERR_NOMEM:
                case SQLITE_IOERR_ACCESS:
                case SQLITE_IOERR_WRITE:
                case SQLITE_IOERR_FSYNC:
                    return Outcome::Unusable;
                default:
                    return Outcome::Damaged;  // reads failing: treat the file as unreadable
            }
        default:
            return Outcome::Damaged;  // corrupt, not a database, unknown layout
    }
}

std::string message(sqlite3* db, int rc) {
    return std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " (" + std::to_string(rc) + ")";
}

void bindBytes(sqlite3_stmt* s, int i, const std::string& bytes) {
    static const char kEmpty = 0;  // a null pointer would bind NULL instead of an empty blob
    sqlite3_bind_blob64(s, i, bytes.empty() ? &kEmpty : bytes.data(), bytes.size(), SQLITE_STATIC);
}

std::string textOf(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? reinterpret_cast<const char*>(t) : "";
}

std::string columnBytes(sqlite3_stmt* s, int i) {
    const void* p = sqlite3_column_blob(s, i);
    int n = sqlite3_column_bytes(s, i);
    return p && n > 0 ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

SqliteStoreProvider::Database::Opened SqliteStoreProvider::Database::open(const std::filesystem::path& file) {
    Opened r;
    std::unique_ptr<Database> d(new Database);
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    int rc = sqlite3_open_v2(file.c_str(), &d->db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        struct stat st {};
        r.outcome = ::stat(file.c_str(), &st) == 0 ? Outcome::Damaged : Outcome::Unusable;
        r.reason = message(d->db_, rc);
        return r;
    }
    sqlite3_extended_result_codes(d->db_, 1);
    sqlite3_busy_timeout(d->db_, 1000);  // the checks at start may wait for another instance
    r.outcome = d->prepare(r.reason);
    if (r.outcome == Outcome::Ok) {
        // A commit runs on the frame loop: it never waits long; a refused one is retried.
        d->setWaitMs(kCommitWaitMs);
        r.db = std::move(d);
    }
    return r;
}

namespace {

// A path as a "file:" URI (its reserved characters escaped).
std::string fileUri(const std::filesystem::path& file, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : std::filesystem::absolute(file).string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') uri += static_cast<char>(c);
        else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?" + query;
}

}  // namespace

SqliteStoreProvider::Database::Opened SqliteStoreProvider::Database::openReadOnly(const std::filesystem::path& file) {
    Opened r;
    // Read-only with the log when SQLite can share it; else the file as it is on disk (a
    // directory where no index can be made).
    for (const char* query : {"mode=ro", "immutable=1"}) {
        std::unique_ptr<Database> d(new Database);
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
        const int rc = sqlite3_open_v2(fileUri(file, query).c_str(), &d->db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            r.reason = message(d->db_, rc);
            continue;
        }
        sqlite3_extended_result_codes(d->db_, 1);
        if (d->prepareReadOnly(r.reason) == Outcome::Ok) {
            r.outcome = Outcome::Ok;
            r.db = std::move(d);
            return r;
        }
    }
    r.outcome = Outcome::Unusable;
    return r;
}

void SqliteStoreProvider::Database::setWaitMs(int ms) { sqlite3_busy_timeout(db_, ms); }

bool SqliteStoreProvider::Database::readOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

SqliteStoreProvider::Database::~Database() {
    for (sqlite3_stmt* s : {select_, upsert_, begin_, commit_, rollback_}) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
}

// integrity_check, not quick_check: only the full check compares the table with its index.
Outcome SqliteStoreProvider::Database::integrityCheck(std::string& reason) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &s, nullptr);
    std::string first;
    int rows = 0;
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            if (rows++ == 0) first = textOf(s, 0);
        }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        reason = message(db_, rc);
        return classify(rc);
    }
    if (rows != 1 || first != "ok") {
        reason = "integrity check: " + first;
        return Outcome::Damaged;
    }
    return Outcome::Ok;
}

// The full check and the reading statement; a file without the table holds nothing.
Outcome SqliteStoreProvider::Database::prepareReadOnly(std::string& reason) {
    if (Outcome o = integrityCheck(reason); o != Outcome::Ok) return o;
    for (const char* sql : {"PRAGMA cell_size_check=ON", "PRAGMA trusted_schema=OFF"})
        if (int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
            reason = message(db_, rc);
            return Outcome::Unusable;
        }
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT sql FROM sqlite_schema WHERE type='table' AND name='store_values'",
                                -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    const bool known = rc == SQLITE_ROW && textOf(s, 0) == kSchema;
    sqlite3_finalize(s);
    if (!known) {
        reason = rc == SQLITE_ROW || rc == SQLITE_DONE ? "no stores in it" : message(db_, rc);
        return Outcome::Unusable;
    }
    rc = sqlite3_prepare_v3(db_, "SELECT key, kind, value FROM store_values WHERE store = ?1", -1,
                            SQLITE_PREPARE_PERSISTENT, &select_, nullptr);
    if (rc != SQLITE_OK) {
        reason = message(db_, rc);
        return Outcome::Unusable;
    }
    return Outcome::Ok;
}

// Full check, log mode, durability, table, statements. Only constant SQL here.
Outcome SqliteStoreProvider::Database::prepare(std::string& reason) {
    auto fail = [&](int rc) {
        reason = message(db_, rc);
        return classify(rc);
    };
    if (Outcome o = integrityCheck(reason); o != Outcome::Ok) return o;
    sqlite3_stmt* s = nullptr;
    int rc = SQLITE_OK;

    rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &s, nullptr);
    if (rc != SQLITE_OK) return sqlite3_finalize(s), fail(rc);
    rc = sqlite3_step(s);
    std::string mode = rc == SQLITE_ROW ? textOf(s, 0) : "";
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW) return fail(rc);

    // Durability: with the write-ahead log, NORMAL commits without an fsync. A commit is
    // in the log file once flush() returns, so killing the process never loses it; the log's
    // checksums and the synced checkpoints keep the file whole across a power cut, which can
    // only lose the last commits. FULL would fsync on every flush, on the one UI thread, once
    // per pointer move while a volume bar is dragged. Without the log (a file system lacking
    // shared memory) NORMAL is not safe against power cuts, so FULL there.
    const char* sync = mode == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL";
    for (const char* sql : {sync, "PRAGMA cell_size_check=ON", "PRAGMA trusted_schema=OFF"}) {
        rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }

    rc = sqlite3_prepare_v2(db_, "SELECT sql FROM sqlite_schema WHERE type='table' AND name='store_values'",
                            -1, &s, nullptr);
    if (rc != SQLITE_OK) return sqlite3_finalize(s), fail(rc);
    rc = sqlite3_step(s);
    std::string sql = rc == SQLITE_ROW ? textOf(s, 0) : "";
    sqlite3_finalize(s);
    if (rc == SQLITE_ROW && sql != kSchema) {
        reason = "unknown table layout";
        return Outcome::Damaged;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc);
    if (rc == SQLITE_DONE && (rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc);

    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&select_, "SELECT key, kind, value FROM store_values WHERE store = ?1"},
        {&upsert_, "INSERT OR REPLACE INTO store_values(store, key, kind, value) VALUES(?1, ?2, ?3, ?4)"},
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
    };
    for (auto [slot, text] : statements) {
        rc = sqlite3_prepare_v3(db_, text, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    return Outcome::Ok;
}

bool SqliteStoreProvider::Database::exec(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) lastError_ = message(db_, rc);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE;
}

bool SqliteStoreProvider::Database::load(const std::string& store, std::map<std::string, StoreValue>& out,
                                         std::string& error) {
    bindBytes(select_, 1, store);
    int rc;
    while ((rc = sqlite3_step(select_)) == SQLITE_ROW) {
        if (sqlite3_column_type(select_, 0) != SQLITE_BLOB || sqlite3_column_type(select_, 1) != SQLITE_INTEGER ||
            sqlite3_column_type(select_, 2) != SQLITE_BLOB)
            continue;
        const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(select_, 2));
        auto size = static_cast<std::size_t>(sqlite3_column_bytes(select_, 2));
        sqlite3_int64 kind = sqlite3_column_int64(select_, 1);
        if (kind < 0 || kind > 255) continue;
        if (auto v = store_codec::decode(static_cast<int>(kind), data, size))
            out[columnBytes(select_, 0)] = std::move(*v);
    }
    if (rc != SQLITE_DONE) error = message(db_, rc);
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return rc == SQLITE_DONE;
}

bool SqliteStoreProvider::Database::commit(const std::string& store,
                                           const std::vector<std::pair<std::string, store_codec::Encoded>>& rows,
                                           std::string& error) {
    bool ok = exec(begin_);
    for (const auto& [key, value] : rows) {
        if (!ok) break;
        bindBytes(upsert_, 1, store);
        bindBytes(upsert_, 2, key);
        sqlite3_bind_int(upsert_, 3, value.kind);
        bindBytes(upsert_, 4, value.bytes);
        ok = exec(upsert_);
    }
    if (ok) ok = exec(commit_);
    if (!ok) {
        error = lastError_;
        if (!sqlite3_get_autocommit(db_)) exec(rollback_);
    }
    return ok;
}

}  // namespace platform
