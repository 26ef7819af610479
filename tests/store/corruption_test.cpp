// Damaged store files: each is set aside under a timestamped name and the stores
// start on defaults in a fresh database. A broken log beside a sound database
// only takes the log away. When nothing can be written, the stores live in memory.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <regex>

#include "platform/sqlite_store.h"
#include "support.h"

using namespace platform;
using namespace store_test;
namespace fs = std::filesystem;

namespace {

// The same bytes are searched for in the raw file, so the key is long and unusual enough not to
// turn up by chance. It fits in a row beside its value.
constexpr const char* kMarkerKey = "marker-key-0123456789";

// Leaves a cleanly closed database at db: the provider dies on return, which folds its log into
// the main file. Tests can then damage that one file alone. A failed ASSERT only leaves this
// helper, not the calling test.
void fillStore(const fs::path& db) {
    SqliteStoreProvider p(db);
    LocalStore& s = p.open("rerede_RewardData_075");
    s.write("musicVol", 0.3);
    s.write(kMarkerKey, 1.0);
    s.write("rewardStartDate", IntList{2026, 12, 23, 7, 15, 0});
    s.write("padding", std::string(6000, 'p'));  // a few pages, so 4095 bytes is a real cut
    ASSERT_TRUE(s.flush());
}

// Gives an empty string when the file cannot be opened, so a caller that needs real content has to
// check for that itself.
std::string readFile(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole content. The temporary stream closes at the end of the statement, so the
// bytes are in the file before the next step reads or opens it.
void writeFile(const fs::path& f, const std::string& bytes) {
    std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
}

// The seed is fixed, so equal lengths give equal bytes. Tests rely on this when they call
// garbage(8192) again to prove that a moved file is unchanged.
std::string garbage(std::size_t n) {
    std::mt19937 rng(42);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// Offset of the first byte of the table's root page, and the page size.
std::pair<std::size_t, std::size_t> tableRootPage(const fs::path& db) {
    // Opened read-only, so that looking up the page does not change the file about to be damaged.
    sqlite3* raw = nullptr;
    sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema "
                            "WHERE name = 'store_values'", -1, &s, nullptr);
    std::pair<std::size_t, std::size_t> r{0, 0};
    // SQLite counts pages from 1, hence the minus one: root page 3 with 4096-byte pages starts at
    // byte 8192. Without a matching row both numbers stay 0.
    if (sqlite3_step(s) == SQLITE_ROW)
        r = {static_cast<std::size_t>(sqlite3_column_int(s, 0) - 1) * sqlite3_column_int(s, 1),
             static_cast<std::size_t>(sqlite3_column_int(s, 1))};
    sqlite3_finalize(s);
    sqlite3_close(raw);
    return r;
}

std::string pragmaResult(const fs::path& db, const char* pragma) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string out = "error";
    if (sqlite3_prepare_v2(raw, pragma, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(raw);
    return out;
}

// One way to spoil a closed database. The name also becomes part of the test's name, so it must
// stay unique after its punctuation and spaces turn into underscores.
struct Damage {
    const char* name;
    std::function<void(const fs::path& db)> apply;
};

// Changes one byte and keeps the file's length. An offset past the end is a fatal failure, but it
// only returns from here, so the caller has to look for it before going on.
void patchByte(const fs::path& db, std::size_t at, unsigned char value) {
    std::string bytes = readFile(db);
    ASSERT_LT(at, bytes.size());
    bytes[at] = static_cast<char>(value);
    writeFile(db, bytes);
}

// Each entry must lead to the same outcome: one file set aside, one diagnostic line and a fresh
// database. The header and page patches use values SQLite cannot accept: a page size whose high
// byte is 0x03 is no power of two, and 0x07 is no b-tree page type.
const Damage kDamages[] = {
    {"header magic byte", [](const fs::path& db) { patchByte(db, 0, 'X'); }},
    {"header page size", [](const fs::path& db) { patchByte(db, 16, 0x03); }},
    {"table page type byte", [](const fs::path& db) { patchByte(db, tableRootPage(db).first, 0x07); }},
    {"key byte in a table row",
     [](const fs::path& db) {
         // A changed key leaves a sound b-tree that no longer matches the key index.
         auto [root, size] = tableRootPage(db);
         std::string bytes = readFile(db);
         // The key is stored twice, in the table row and in the key index. The search starts at
         // the table's root page, and a hit beyond that page is rejected, so the copy in the index
         // is never the one changed.
         std::size_t at = bytes.find(kMarkerKey, root);
         ASSERT_TRUE(at != std::string::npos && at < root + size);
         // Offset 7 is the k of "key", so the row now reads "marker-Key-0123456789". The length is
         // unchanged and the page still parses, while the index keeps the old spelling.
         patchByte(db, at + 7, 'K');
         // quick_check does not compare tables with their indexes, integrity_check does. The pair
         // proves that this damage is only found by the full check.
         EXPECT_EQ(pragmaResult(db, "PRAGMA quick_check"), "ok") << "the light check misses it";
         EXPECT_NE(pragmaResult(db, "PRAGMA integrity_check"), "ok");
     }},
    {"truncated to 100 bytes", [](const fs::path& db) { fs::resize_file(db, 100); }},
    {"truncated to 4095 bytes", [](const fs::path& db) { fs::resize_file(db, 4095); }},
    {"not a database", [](const fs::path& db) { writeFile(db, "volume=1\n" + garbage(5000)); }},
    {"foreign table layout",
     [](const fs::path& db) {
         // The result is a healthy SQLite file that passes any integrity check. Only the columns
         // of store_values tell that it is not a store.
         fs::remove(db);
         sqlite3* raw = nullptr;
         sqlite3_open(db.c_str(), &raw);
         sqlite3_exec(raw, "CREATE TABLE store_values(x)", nullptr, nullptr, nullptr);
         sqlite3_close(raw);
     }},
    {"directory in its place",
     [](const fs::path& db) {
         fs::remove(db);
         fs::create_directory(db);
         // With a file inside, the directory cannot be removed by a plain remove, so it has to be
         // moved away as a whole.
         writeFile(db / "inside", "x");
     }},
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }

class DamagedStore : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStore, IsSetAsideAndStartsOnDefaults) {
    TempDir dir;
    fillStore(dir.db());
    // A leftover log would bring a second file into play, and the damage would no longer be
    // limited to the main file.
    ASSERT_FALSE(fs::exists(fs::path(dir.db().string() + "-wal"))) << "closed cleanly";
    GetParam().apply(dir.db());
    // An ASSERT that fails inside apply returns only from that function. Without this line the
    // test would go on with a file that was never damaged.
    if (::testing::Test::HasFatalFailure()) return;

    // Declared outside the block so that the lines can be counted after the provider has closed: a
    // message written while closing would count too.
    Lines diag;
    {
        SqliteStoreProvider p(dir.db(), diag.sink());
        ASSERT_TRUE(p.persistent()) << (diag.lines.empty() ? "" : diag.lines.back());
        LocalStore& s = p.open("rerede_RewardData_075");
        EXPECT_FALSE(s.read("musicVol"));
        EXPECT_FALSE(s.read("rewardStartDate"));
        s.write("musicVol", 0.6);
        EXPECT_TRUE(s.flush());
    }
    ASSERT_EQ(diag.lines.size(), 1u);
    EXPECT_NE(diag.lines[0].find("set aside"), std::string::npos) << diag.lines[0];

    // regex_match has to cover the whole name, so a log set aside with an extra "-wal" at the end
    // is not counted as a second database.
    const std::regex aside(R"(stores\.db\.corrupt-\d{8}-\d{6})");
    int setAside = 0;
    for (const auto& name : entries(dir.path())) {
        if (std::regex_match(name, aside)) {
            ++setAside;
            EXPECT_NE(diag.lines[0].find(name), std::string::npos) << "the line names the new file";
        }
    }
    EXPECT_EQ(setAside, 1) << ::testing::PrintToString(entries(dir.path()));

    // The second start must be silent: the damage was dealt with once, and the 0.6 written into
    // the fresh file is still there.
    Lines again;
    SqliteStoreProvider reopened(dir.db(), again.sink());
    EXPECT_TRUE(again.lines.empty());
    EXPECT_EQ(readAs<double>(reopened.open("rerede_RewardData_075"), "musicVol"), 0.6) << "the fresh file keeps values";
}

// GoogleTest accepts only letters, digits and underscores in these names: "header magic byte"
// becomes "header_magic_byte".
INSTANTIATE_TEST_SUITE_P(Files, DamagedStore, ::testing::ValuesIn(kDamages), [](const auto& info) {
    std::string n = info.param.name;
    for (auto& c : n) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

TEST(DamagedStoreFile, UnreadableFileIsSetAside) {
    TempDir dir;
    fillStore(dir.db());
    // Permission bits do not hold back root, so the store is opened through asUnprivileged. The
    // content is intact here; only reading it is impossible.
    fs::permissions(dir.db(), fs::perms::none);
    asUnprivileged(dir.path(), [&] {
        Lines diag;
        SqliteStoreProvider p(dir.db(), diag.sink());
        EXPECT_TRUE(p.persistent());
        EXPECT_FALSE(p.open("rerede_RewardData_075").read("musicVol"));
        ASSERT_EQ(diag.lines.size(), 1u);
        EXPECT_NE(diag.lines[0].find("set aside"), std::string::npos);
    });
}

// Copies the database and its log while the writer still has them open, as a crash leaves them.
void snapshotWithLog(const fs::path& from, const fs::path& to) {
    // The provider has to stay open until both copies are made. Closing it would merge the log
    // into the database and delete it, and the second copy would find no file. The targets must
    // not exist yet, since copy_file refuses to overwrite.
    SqliteStoreProvider p(from);
    p.open("rerede_RewardData_075").write("musicVol", 0.3);
    ASSERT_TRUE(p.open("rerede_RewardData_075").flush());
    fs::copy_file(from, to);
    fs::copy_file(from.string() + "-wal", to.string() + "-wal");
}

TEST(DamagedStoreLog, GarbageLogIsSetAsideAndTheDatabaseKept) {
    TempDir dir;
    fillStore(dir.db());
    // fillStore closed the database first, so the main file already holds every value and nothing
    // is lost with this log.
    writeFile(dir.db().string() + "-wal", garbage(8192));
    Lines diag;
    SqliteStoreProvider p(dir.db(), diag.sink());
    EXPECT_EQ(readAs<double>(p.open("rerede_RewardData_075"), "musicVol"), 0.3) << "checked database kept";
    ASSERT_EQ(diag.lines.size(), 1u);
    EXPECT_TRUE(std::regex_search(diag.lines[0], std::regex(R"(stores\.db-wal\.corrupt-\d{8}-\d{6})"))) << diag.lines[0];
    int kept = 0;
    for (const auto& name : entries(dir.path()))
        if (name.starts_with("stores.db-wal.corrupt-")) kept += readFile(dir.path() / name) == garbage(8192);
    EXPECT_EQ(kept, 1) << "the log kept aside as it was";
}

TEST(DamagedStoreLog, GarbageInPlaceOfALiveLogStartsOnDefaults) {
    TempDir source, dir;
    snapshotWithLog(source.db(), dir.db());
    {
        TempDir twin;
        snapshotWithLog(source.db(), twin.db());
        // A control run: an untouched snapshot opens and gives 0.3, so the missing value further
        // down comes from the garbage and not from the copying.
        SqliteStoreProvider intact(twin.db());
        ASSERT_EQ(readAs<double>(intact.open("rerede_RewardData_075"), "musicVol"), 0.3) << "the value is in the log";
    }
    std::string log = readFile(dir.db().string() + "-wal");
    // Garbage of the same length as the real log, so that only the content differs and not the
    // size.
    writeFile(dir.db().string() + "-wal", garbage(log.size()));
    Lines diag;
    SqliteStoreProvider p(dir.db(), diag.sink());
    EXPECT_TRUE(p.persistent());
    // Unlike a stray log beside a closed database, this one replaced a log that was in use. The
    // main file alone may lack committed changes, so the stores start on defaults instead of
    // showing an older state.
    EXPECT_FALSE(p.open("rerede_RewardData_075").read("musicVol"));
    ASSERT_EQ(diag.lines.size(), 1u);
    EXPECT_NE(diag.lines[0].find("-wal is damaged"), std::string::npos) << diag.lines[0];
}

TEST(DamagedStoreLog, LogWithoutItsDatabaseIsNotReplayed) {
    TempDir source, dir;
    snapshotWithLog(source.db(), dir.db());
    // Only the log remains. It holds changed pages and not a whole database, so its 0.3 must not
    // appear in the new one.
    fs::remove(dir.db());
    Lines diag;
    SqliteStoreProvider p(dir.db(), diag.sink());
    EXPECT_TRUE(p.persistent());
    EXPECT_FALSE(p.open("rerede_RewardData_075").read("musicVol"));
    ASSERT_EQ(diag.lines.size(), 1u);
    EXPECT_NE(diag.lines[0].find("has no database"), std::string::npos) << diag.lines[0];
}

// The damaged database is set aside with its log: left beside the fresh database, the
// old log would be replayed into it.
TEST(DamagedStoreFile, ADamagedDatabaseGoesAsideWithItsLog) {
    TempDir source, dir;
    snapshotWithLog(source.db(), dir.db());
    const std::string log = readFile(dir.db().string() + "-wal");
    ASSERT_FALSE(log.empty());
    patchByte(dir.db(), 0, 'X');
    Lines diag;
    {
        SqliteStoreProvider p(dir.db(), diag.sink());
        ASSERT_TRUE(p.persistent());
        EXPECT_FALSE(p.open("rerede_RewardData_075").read("musicVol")) << "nothing of the old log";
        ASSERT_EQ(diag.lines.size(), 1u);
        EXPECT_NE(diag.lines[0].find("set aside"), std::string::npos) << diag.lines[0];
    }
    int logs = 0;
    // Here "-wal" follows the timestamp, while a log set aside alone is named
    // stores.db-wal.corrupt-. The database and its log thus keep the pair of names SQLite expects.
    // The comparison adds 1 only if the bytes equal those read before the damage.
    for (const auto& name : entries(dir.path()))
        if (std::regex_match(name, std::regex(R"(stores\.db\.corrupt-\d{8}-\d{6}-wal)"))) logs += readFile(dir.path() / name) == log;
    EXPECT_EQ(logs, 1) << "the log went aside whole, beside its database: " << ::testing::PrintToString(entries(dir.path()));
}

// A kill during the very first open leaves an empty file: that is a new store, not damage.
TEST(EmptyStoreFile, IsANewStore) {
    TempDir dir;
    writeFile(dir.db(), "");
    Lines diag;
    {
        SqliteStoreProvider p(dir.db(), diag.sink());
        ASSERT_TRUE(p.persistent());
        EXPECT_FALSE(p.open("rerede_RewardData_075").read("musicVol"));
        p.open("rerede_RewardData_075").write("musicVol", 0.4);
        ASSERT_TRUE(p.open("rerede_RewardData_075").flush());
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(diag.lines.empty()) << diag.lines.front();
    for (const auto& name : entries(dir.path())) EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
    SqliteStoreProvider again(dir.db());
    EXPECT_EQ(readAs<double>(again.open("rerede_RewardData_075"), "musicVol"), 0.4);
}

// A stale shared-memory index that is not a plain file is moved away like a broken log;
// the database and its values stay, and the stores are on disk again.
TEST(DamagedStoreShm, NonRegularIndexIsSetAside) {
    const std::pair<const char*, std::function<void(const fs::path&)>> kinds[] = {
        {"directory", [](const fs::path& f) { fs::create_directory(f); }},
        {"fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
    };
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        TempDir dir;
        fillStore(dir.db());
        const fs::path shm = dir.db().string() + "-shm";
        // The name must be free for make: mkfifo fails on an existing entry. Removing a file that
        // is not there is no error.
        fs::remove(shm);
        make(shm);
        // The first start moves the odd entry away and reports it; the second finds the same value
        // and has nothing to report. The provider closes at the end of each round, before the next
        // one opens.
        for (int start = 0; start < 2; ++start) {
            Lines diag;
            SqliteStoreProvider p(dir.db(), diag.sink());
            ASSERT_TRUE(p.persistent()) << (diag.lines.empty() ? "" : diag.lines.back());
            EXPECT_EQ(readAs<double>(p.open("rerede_RewardData_075"), "musicVol"), 0.3);
            if (start == 0) {
                ASSERT_EQ(diag.lines.size(), 1u);
                EXPECT_TRUE(std::regex_search(diag.lines[0], std::regex(R"(stores\.db-shm\.corrupt-\d{8}-\d{6})")))
                    << diag.lines[0];
            } else {
                EXPECT_TRUE(diag.lines.empty()) << "the next start is clean: " << diag.lines.front();
            }
        }
    }
}

TEST(StoreFallback, UnwritablePlaceGivesMemoryStores) {
    TempDir dir;
    writeFile(dir.path() / "file", "x");
    // Two places where no file can be made: a path that runs through a regular file, and an empty
    // path.
    for (const fs::path& where : {dir.path() / "file" / "stores.db", fs::path()}) {
        Lines diag;
        SqliteStoreProvider p(where, diag.sink());
        EXPECT_FALSE(p.persistent());
        LocalStore& s = p.open("rerede_notice_001");
        // Opening a name twice must give the same object. With no file behind them, two objects
        // would each hold their own values.
        EXPECT_EQ(&s, &p.open("rerede_notice_001"));
        s.write("noticeReadState", true);
        // flush reports whether the values reached the disk, not whether they are usable: it
        // returns false, yet the next read still gives true.
        EXPECT_FALSE(s.flush()) << "nothing reached a device";
        EXPECT_EQ(readAs<bool>(s, "noticeReadState"), true);
        ASSERT_EQ(diag.lines.size(), 1u) << where;
        EXPECT_NE(diag.lines[0].find("memory only"), std::string::npos);
    }
}

// Where nothing can be written, the stores still read what the file holds; only the
// writes stay in memory, and the file is left as it was.
TEST(StoreFallback, AStoreThatCannotBeWrittenIsStillRead) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir, const fs::path& db)> lock;
    };
    // A read-only directory is enough to block writing even if the file itself is writable,
    // because SQLite cannot create its log and index files beside the database.
    const Case cases[] = {
        {"read-only directory",
         [](const fs::path& dir, const fs::path&) { fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec); }},
        {"read-only file",
         [](const fs::path&, const fs::path& db) { fs::permissions(db, fs::perms::owner_read); }},
        {"read-only file and directory",
         [](const fs::path& dir, const fs::path& db) {
             fs::permissions(db, fs::perms::owner_read);
             fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The cases lock this subdirectory and not the temporary directory itself, which keeps its
        // own mode.
        const fs::path place = dir.path() / "data";
        fs::create_directory(place);
        const fs::path db = place / "stores.db";
        fillStore(db);
        const std::string before = readFile(db);
        c.lock(place, db);
        asUnprivileged(dir.path(), [&] {
            Lines diag;
            SqliteStoreProvider p(db, diag.sink());
            EXPECT_FALSE(p.persistent());
            LocalStore& s = p.open("rerede_RewardData_075");
            EXPECT_EQ(readAs<double>(s, "musicVol"), 0.3);
            EXPECT_EQ(readAs<IntList>(s, "rewardStartDate"), (IntList{2026, 12, 23, 7, 15, 0}));
            s.write("musicVol", 0.8);
            EXPECT_FALSE(s.flush());
            EXPECT_EQ(readAs<double>(s, "musicVol"), 0.8) << "kept in memory";
            ASSERT_EQ(diag.lines.size(), 1u);
            EXPECT_NE(diag.lines[0].find("values are read, changes are kept in memory only"), std::string::npos)
                << diag.lines[0];
        });
        // Compared through EXPECT_TRUE, so a failure prints the short message and not pages of
        // binary data.
        EXPECT_TRUE(readFile(db) == before) << "left as it was";
    }
}

TEST(StoreFallback, DamagedFileInAReadOnlyDirectoryGivesMemoryStores) {
    TempDir dir;
    fs::create_directory(dir.path() / "ro");
    const fs::path db = dir.path() / "ro" / "stores.db";
    writeFile(db, garbage(5000));
    // Renaming a file needs write permission on its directory, so the damaged file can neither be
    // set aside nor replaced. It stays in place, and the stores live in memory with a single
    // diagnostic line.
    fs::permissions(dir.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    asUnprivileged(dir.path(), [&] {
        Lines diag;
        SqliteStoreProvider p(db, diag.sink());
        EXPECT_FALSE(p.persistent());
        EXPECT_TRUE(readFile(db) == garbage(5000)) << "left untouched";
        EXPECT_EQ(diag.lines.size(), 1u);
    });
}

}  // namespace
