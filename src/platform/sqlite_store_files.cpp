/*
 * Judges a SQLite database's main file, write-ahead log and shared-memory index by file type, and
 * the first two also by their headers, then offers renames that move them out of the way. Checks
 * report a state and a reason without changing anything. A passing state means only that these
 * shallow tests succeeded; pages further in may still be damaged. Setting aside keeps the old
 * bytes under an unused timestamped name instead of deleting them.
 */
#include "platform/sqlite_store_files.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform::store_files {
namespace fs = std::filesystem;
namespace {

std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Reads up to n bytes from the start of a file. -1 on error (errno set).
long readHead(const fs::path& file, unsigned char* out, std::size_t n) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, out + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            // close() may overwrite errno, so the read error is saved for the caller's message.
            int e = errno;
            ::close(fd);
            errno = e;
            return -1;
        }
        // End of file before n bytes is not an error: the short count goes back, and callers
        // compare it with the header size they need.
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    ::close(fd);
    return static_cast<long>(got);
}

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::uint32_t le32(const unsigned char* p) {
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

// A log header: magic, format 3007000, a power-of-two page size and a checksum
// over its first 24 bytes (word order given by the magic's low bit).
bool walHeaderValid(const unsigned char* h) {
    std::uint32_t magic = be32(h);
    if (magic != 0x377f0682 && magic != 0x377f0683) return false;
    if (be32(h + 4) != 3007000) return false;
    std::uint32_t page = be32(h + 8);
    // A power of two has a single bit set, so 4096 & 4095 is 0, while 5000 & 4999 is 4992 and is
    // refused.
    if (page < 512 || page > 65536 || (page & (page - 1)) != 0) return false;
    // This order applies only to the words being summed; the header fields and the stored sums are
    // read big-endian either way.
    bool bigEndianWords = magic & 1;
    std::uint32_t s1 = 0, s2 = 0;
    for (int i = 0; i < 24; i += 8) {
        std::uint32_t x0 = bigEndianWords ? be32(h + i) : le32(h + i);
        std::uint32_t x1 = bigEndianWords ? be32(h + i + 4) : le32(h + i + 4);
        // Each sum feeds the other, so swapped words change the result, and unsigned wraparound is
        // part of the algorithm. Words 1, 2, 3, 4 give s1 = 1, s2 = 3, then s1 = 7, s2 = 14.
        s1 += x0 + s2;
        s2 += x1 + s1;
    }
    return s1 == be32(h + 24) && s2 == be32(h + 28);
}

Check walCheckOnce(const fs::path& wal) {
    struct stat st {};
    // lstat() examines a link itself, so a symbolic link counts as not regular even when it points
    // to a plain file.
    if (::lstat(wal.c_str(), &st) != 0) {
        if (errno == ENOENT) return {FileState::Missing, {}};
        return {FileState::Unusable, errnoText("cannot examine the log")};
    }
    if (!S_ISREG(st.st_mode)) return {FileState::Damaged, "the log is not a regular file"};
    // An empty log has no header to test and no frames to replay.
    if (st.st_size == 0) return {FileState::Looks, {}};
    unsigned char h[32];
    long n = readHead(wal, h, sizeof h);
    if (n < 0) return {FileState::Damaged, errnoText("the log is unreadable")};
    if (n < 32 || !walHeaderValid(h)) return {FileState::Damaged, "the log has no valid header"};
    return {FileState::Looks, {}};
}

// Local time to the second, so two calls can return the same stamp; freeName() then tells the
// names apart by number.
std::string stampNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm {};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool exists(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// "<base>.corrupt-STAMP", with "-N" added when that name (or its companions) is taken.
fs::path freeName(const fs::path& base) {
    const std::string stem = base.string() + ".corrupt-" + stampNow();
    for (int n = 0;; ++n) {
        std::string name = n == 0 ? stem : stem + "-" + std::to_string(n);
        // rename() silently replaces an existing file, so the name and both companion names must
        // be free before it is used.
        if (!exists(name) && !exists(name + "-wal") && !exists(name + "-shm")) return name;
    }
}

bool moveIfPresent(const fs::path& from, const fs::path& to, std::string& error) {
    // A file that is already absent counts as moved, since a database often has no log or index
    // beside it.
    if (::rename(from.c_str(), to.c_str()) == 0 || errno == ENOENT) return true;
    error = "cannot rename " + from.string() + ": " + std::strerror(errno);
    return false;
}

}  // namespace

fs::path walOf(const fs::path& db) { return db.string() + "-wal"; }
fs::path shmOf(const fs::path& db) { return db.string() + "-shm"; }

Check checkMain(const fs::path& db) {
    struct stat st {};
    // Unlike the companion checks, stat() follows links, so a database reached through a symbolic
    // link is accepted.
    if (::stat(db.c_str(), &st) != 0) {
        if (errno == ENOENT) return {FileState::Missing, {}};
        return {FileState::Unusable, errnoText("cannot examine the file")};
    }
    if (!S_ISREG(st.st_mode)) return {FileState::Damaged, "not a regular file"};
    // An empty file is what a first open cut short leaves: SQLite starts a new database in it.
    if (st.st_size == 0) return {FileState::Looks, {}};
    unsigned char h[100];
    long n = readHead(db, h, sizeof h);
    if (n < 0) return {FileState::Damaged, errnoText("unreadable")};
    // The text has 15 characters; comparing 16 bytes also takes in the terminating zero, which
    // belongs to the header.
    if (n < 100 || std::memcmp(h, "SQLite format 3", 16) != 0)
        return {FileState::Damaged, "not a database (bad header)"};
    return {FileState::Looks, {}};
}

Check checkShm(const fs::path& db) {
    struct stat st {};
    if (::lstat(shmOf(db).c_str(), &st) != 0) {
        if (errno == ENOENT) return {FileState::Missing, {}};
        return {FileState::Unusable, errnoText("cannot examine the shared-memory file")};
    }
    if (!S_ISREG(st.st_mode)) return {FileState::Damaged, "the shared-memory file is not a regular file"};
    return {FileState::Looks, {}};
}

Check checkWal(const fs::path& db) {
    Check c = walCheckOnce(walOf(db));
    // Only a damaged result costs the wait; the second look is final, even if the log has vanished
    // by then.
    if (c.state != FileState::Damaged) return c;
    // A log being rewritten by another instance could be caught half-way: look again.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return walCheckOnce(walOf(db));
}

std::optional<fs::path> setAsideDatabase(const fs::path& db, std::string& error) {
    fs::path to = freeName(db);
    // The log goes first: a foreign log left beside a fresh database would be replayed into it.
    if (!moveIfPresent(walOf(db), walOf(to), error)) return std::nullopt;
    if (!moveIfPresent(shmOf(db), shmOf(to), error)) return std::nullopt;
    // The main file moves last, so an earlier failure leaves it under its own name, and a repeated
    // call passes over companions already moved.
    if (!moveIfPresent(db, to, error)) return std::nullopt;
    return to;
}

std::optional<fs::path> setAsideWal(const fs::path& db, std::string& error) {
    fs::path to = freeName(walOf(db));
    if (!moveIfPresent(walOf(db), to, error)) return std::nullopt;
    // The index describes the log just moved, so it goes along; SQLite builds a new one when
    // needed.
    if (!moveIfPresent(shmOf(db), to.string() + "-shm", error)) return std::nullopt;
    return to;
}

std::optional<fs::path> setAsideShm(const fs::path& db, std::string& error) {
    fs::path to = freeName(shmOf(db));
    if (!moveIfPresent(shmOf(db), to, error)) return std::nullopt;
    return to;
}

}  // namespace platform::store_files
