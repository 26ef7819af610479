#include "platform/sqlite_store.h"

#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "platform/sqlite_store_codec.h"
#include "platform/sqlite_store_db.h"
#include "platform/sqlite_store_files.h"
#include "platform/timer.h"

namespace platform {
namespace fs = std::filesystem;

// Values live in memory; written keys wait in `pending_` until flush().
class SqliteStoreProvider::Store : public LocalStore {
public:
    Store(std::string name, SqliteStoreProvider& owner) : name_(std::move(name)), owner_(owner) {}
    const std::string& name() const override { return name_; }
    std::optional<StoreValue> read(const std::string& key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    void write(const std::string& key, StoreValue value) override {
        values_[key] = std::move(value);
        pending_.insert(key);
    }
    bool flush() override;
    // Values a flush was asked for but refused (not merely written).
    bool refused() const { return failing_ && !pending_.empty(); }
    std::map<std::string, StoreValue>& values() { return values_; }

private:
    std::string name_;
    SqliteStoreProvider& owner_;
    std::map<std::string, StoreValue> values_;
    std::set<std::string> pending_;
    bool failing_ = false;  // the last flush was refused; said once until one succeeds
};

bool SqliteStoreProvider::Store::flush() {
    if (!owner_.db_ || owner_.readOnly_) return false;
    if (pending_.empty()) return true;
    try {
        std::vector<std::pair<std::string, store_codec::Encoded>> rows;
        rows.reserve(pending_.size());
        for (const auto& key : pending_) rows.emplace_back(key, store_codec::encode(values_.at(key)));
        std::string error;
        if (!owner_.db_->commit(name_, rows, error)) {
            if (!failing_)
                owner_.diagnostics_("lullora: stores: flush of \"" + name_ + "\" failed: " + error +
                                    "; kept and tried again");
            failing_ = true;
            owner_.scheduleRetry();
            return false;
        }
        if (failing_) owner_.diagnostics_("lullora: stores: \"" + name_ + "\" written after a retry");
        failing_ = false;
        pending_.clear();
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

void toStderr(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace

SqliteStoreProvider::SqliteStoreProvider(fs::path file, Diagnostics diagnostics)
    : file_(std::move(file)), diagnostics_(diagnostics ? std::move(diagnostics) : Diagnostics(toStderr)) {
    try {
        openDatabase();
    } catch (...) {
        db_.reset();
    }
}

// Checks the files, opens, and on damage sets the files aside and starts once more.
void SqliteStoreProvider::openDatabase() {
    using Outcome = Database::Outcome;
    using store_files::FileState;
    const std::string where = file_.string();
    auto memoryOnly = [&](const std::string& why) {
        db_.reset();
        diagnostics_("lullora: stores: cannot use " + where + " (" + why + "); values are kept in memory only");
    };
    if (file_.empty()) return memoryOnly("no data directory");
    std::string error;
    for (int attempt = 0; attempt < 2; ++attempt) {
        store_files::Check main = store_files::checkMain(file_);
        store_files::Check wal = store_files::checkWal(file_);
        store_files::Check shm = store_files::checkShm(file_);
        if (main.state == FileState::Unusable) return memoryOnly(main.reason);
        if (wal.state == FileState::Unusable) return memoryOnly(wal.reason);
        if (shm.state == FileState::Unusable) return memoryOnly(shm.reason);
        // A shared-memory index that is not a plain file (a leftover directory, a FIFO)
        // makes SQLite refuse the log: it is only an index, so it is moved away.
        if (shm.state == FileState::Damaged) {
            auto moved = store_files::setAsideShm(file_, error);
            if (!moved) return memoryOnly(error);
            diagnostics_("lullora: stores: " + where + "-shm is not a regular file; set aside as " +
                         moved->string());
        }
        // A log without its database, or a log with a broken header, holds nothing the
        // database can use; it is moved away so it is never replayed into this file.
        if (main.state != FileState::Damaged && wal.state != FileState::Missing &&
            (main.state == FileState::Missing || wal.state == FileState::Damaged)) {
            auto moved = store_files::setAsideWal(file_, error);
            if (!moved) return memoryOnly(error);
            diagnostics_("lullora: stores: " + where + "-wal " +
                         (main.state == FileState::Missing ? "has no database" : "is damaged (" + wal.reason + ")") +
                         "; set aside as " + moved->string());
        }
        Outcome outcome = Outcome::Damaged;
        std::string reason = main.reason;
        if (main.state != FileState::Damaged) {
            Database::Opened opened = Database::open(file_);
            outcome = opened.outcome;
            reason = opened.reason;
            db_ = std::move(opened.db);
        }
        auto readOnly = [&](const std::string& why) {
            readOnly_ = true;
            diagnostics_("lullora: stores: cannot write to " + where + " (" + why +
                         "); its values are read, changes are kept in memory only");
        };
        if (outcome == Outcome::Ok) {
            if (db_->readOnly()) readOnly("the file is read-only");
            return;
        }
        if (outcome == Outcome::Unusable && main.state == FileState::Looks) {
            // Nothing can be written there (a read-only file or directory, a full disk):
            // what the file holds is still read.
            Database::Opened reading = Database::openReadOnly(file_);
            if (reading.outcome == Outcome::Ok) {
                db_ = std::move(reading.db);
                return readOnly(reason);
            }
        }
        if (outcome == Outcome::Unusable || attempt == 1) return memoryOnly(reason);
        auto moved = store_files::setAsideDatabase(file_, error);
        if (!moved) return memoryOnly(reason + "; " + error);
        diagnostics_("lullora: stores: " + where + " is damaged (" + reason + "); set aside as " +
                     moved->string() + "; starting on defaults");
    }
}

void SqliteStoreProvider::scheduleRetry() {
    if (!retry_) {
        retryService_ = defaultTimers();
        if (!retryService_) return;  // no main loop: the next flush tries again
        retry_ = std::make_unique<Timer>(kRetryMs, 0, retryService_);
        retry_->onTick = [this] { retryPending(); };
    }
    retry_->start();
}

bool SqliteStoreProvider::retryPending() {
    bool all = true;
    for (auto& [name, store] : stores_)
        if (store->refused() && !store->flush()) all = false;
    if (all && retry_) retry_->stop();
    return all;
}

SqliteStoreProvider::~SqliteStoreProvider() {
    // A value still refused by another writer's lock gets one last, longer chance.
    if (db_ && !readOnly_) {
        db_->setWaitMs(200);
        for (auto& [name, store] : stores_)
            if (store->refused()) store->flush();
    }
    // The timer belongs to the main loop's service; when that has gone, so has the timer's slot.
    if (retry_ && defaultTimers() != retryService_) (void)retry_.release();
}

LocalStore& SqliteStoreProvider::open(const std::string& name) {
    auto& slot = stores_[name];
    if (!slot) {
        slot = std::make_unique<Store>(name, *this);
        std::string error;
        if (db_ && !db_->load(name, slot->values(), error))
            diagnostics_("lullora: stores: reading \"" + name + "\" failed: " + error);
    }
    return *slot;
}

}  // namespace platform
