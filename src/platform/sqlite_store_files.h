#pragma once
// File-level checks of the store database before SQLite opens it, and setting
// damaged files aside under a timestamped name (never deleting them).
#include <filesystem>
#include <optional>
#include <string>

namespace platform::store_files {

enum class FileState { Missing, Looks, Damaged, Unusable };

struct Check {
    FileState state = FileState::Missing;
    std::string reason;  // for Damaged and Unusable
};

// The main database file: present, a regular readable file with a database header.
Check checkMain(const std::filesystem::path& db);
// The write-ahead log beside it: absent, empty or with a valid header.
Check checkWal(const std::filesystem::path& db);

// The log's shared-memory index: absent or a regular file.
Check checkShm(const std::filesystem::path& db);

std::filesystem::path walOf(const std::filesystem::path& db);
std::filesystem::path shmOf(const std::filesystem::path& db);

// Renames the database and its -wal/-shm to "<db>.corrupt-YYYYMMDD-HHMMSS"
// (+ "-wal"/"-shm"). Returns the new main name, or nothing with `error` set.
std::optional<std::filesystem::path> setAsideDatabase(const std::filesystem::path& db,
                                                      std::string& error);
// Renames only the -wal (and -shm) of `db` to "<db>-wal.corrupt-...".
std::optional<std::filesystem::path> setAsideWal(const std::filesystem::path& db,
                                                 std::string& error);

// Renames only the -shm of `db` to "<db>-shm.corrupt-..." (SQLite rebuilds it from the log).
std::optional<std::filesystem::path> setAsideShm(const std::filesystem::path& db,
                                                 std::string& error);

}  // namespace platform::store_files
