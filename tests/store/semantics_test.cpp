// Store semantics on the SQLite provider: identity, absence, typed round trips,
// flush boundaries and values that were damaged inside the database.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>

#include "platform/clock.h"
#include "platform/sqlite_store.h"
#include "platform/timer.h"
#include "support.h"

using namespace platform;
using namespace store_test;

namespace {

class SqliteStore : public ::testing::Test {
protected:
    TempDir dir;
    Lines diag;
    // Each call opens another provider on the same file, which stands in for another process. In
    // `provider()->open(...)` the temporary lives to the end of the full expression, so a store
    // reference from it must not be kept.
    std::unique_ptr<SqliteStoreProvider> provider() {
        return std::make_unique<SqliteStoreProvider>(dir.db(), diag.sink());
    }
    // Silence is the rule for these tests. One that provokes a message has to check it and clear
    // the lines before it ends.
    void TearDown() override { EXPECT_TRUE(diag.lines.empty()) << diag.lines.front(); }
};

TEST_F(SqliteStore, SameNameSameStoreAndStoresAreSeparate) {
    auto p = provider();
    ASSERT_TRUE(p->persistent());
    LocalStore& a = p->open("rerede_RewardData_075");
    EXPECT_EQ(&a, &p->open("rerede_RewardData_075"));
    LocalStore& b = p->open("rerede_notice_001");
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a.name(), "rerede_RewardData_075");

    a.write("musicVol", 0.25);
    EXPECT_FALSE(b.read("musicVol"));
    EXPECT_FALSE(a.read("fireVol"));
    EXPECT_FALSE(readAs<bool>(a, "musicVol")) << "another kind reads as absent";
    // Nothing was written to `b`, and flushing a store with nothing pending still counts as
    // success.
    ASSERT_TRUE(a.flush() && b.flush());

    // The first provider is still open here, so the new one sees the commit without any clean
    // close having happened.
    auto q = provider();
    EXPECT_EQ(readAs<double>(q->open("rerede_RewardData_075"), "musicVol"), 0.25);
    EXPECT_FALSE(q->open("rerede_notice_001").read("musicVol"));
}

TEST_F(SqliteStore, EveryKindRoundTripsBitExact) {
    const auto values = samples();
    {
        auto p = provider();
        LocalStore& s = p->open("rerede_RewardData_075");
        for (const auto& [key, value] : values) s.write(key, value);
        // These reads come before the flush and check the values held in memory. The loop after
        // the reopening repeats them against what was stored on disk.
        for (const auto& [key, value] : values) {
            auto got = s.read(key);
            ASSERT_TRUE(got && sameValue(*got, value)) << "before flush: " << key;
        }
        ASSERT_TRUE(s.flush());
    }
    auto p = provider();
    LocalStore& s = p->open("rerede_RewardData_075");
    for (const auto& [key, value] : values) {
        auto got = s.read(key);
        ASSERT_TRUE(got) << "absent after reopening: " << key;
        EXPECT_TRUE(sameValue(*got, value)) << key << ": wrote " << describe(value) << ", read " << describe(*got);
    }
}

TEST_F(SqliteStore, OnlyFlushedValuesReachOtherProviders) {
    auto writer = provider();
    LocalStore& s = writer->open("main");
    s.write("fireVol", 1.5);
    s.write("riverVol", 0.5);
    // This write stays pending in a store of its own, to show later that flushing "main" does not
    // carry it along.
    writer->open("other").write("k", true);
    EXPECT_FALSE(provider()->open("main").read("fireVol")) << "visible before flush";

    ASSERT_TRUE(s.flush());
    auto reader = provider();
    EXPECT_EQ(readAs<double>(reader->open("main"), "fireVol"), 1.5);
    EXPECT_EQ(readAs<double>(reader->open("main"), "riverVol"), 0.5);
    EXPECT_FALSE(reader->open("other").read("k")) << "flushing one store wrote another";

    // A later write replaces the value and may change its kind.
    s.write("fireVol", std::string("loud"));
    ASSERT_TRUE(s.flush());
    s.write("riverVol", 0.75);
    writer.reset();  // destroyed without a flush: the last write is dropped
    auto after = provider();
    EXPECT_EQ(readAs<std::string>(after->open("main"), "fireVol"), "loud");
    EXPECT_EQ(readAs<double>(after->open("main"), "riverVol"), 0.5);
    EXPECT_TRUE(after->open("main").flush()) << "nothing pending";
}

TEST_F(SqliteStore, FlushRefusedKeepsValuesAndRetries) {
    auto p = provider();
    LocalStore& s = p->open("main");
    s.write("musicVol", 0.0);
    ASSERT_TRUE(s.flush());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.db().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's single write lock at once, without changing anything. A
    // commit from another connection is refused until the ROLLBACK.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    s.write("musicVol", 0.5);
    EXPECT_FALSE(s.flush()) << "another writer holds the lock";
    EXPECT_EQ(readAs<double>(s, "musicVol"), 0.5) << "the value still holds in memory";
    ASSERT_EQ(diag.lines.size(), 1u);
    // Cleared so that the next line counted is the one about the recovery.
    diag.lines.clear();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(s.flush()) << "the pending value is written on the next flush";
    EXPECT_EQ(readAs<double>(provider()->open("main"), "musicVol"), 0.5);
    ASSERT_EQ(diag.lines.size(), 1u);
    EXPECT_NE(diag.lines[0].find("after a retry"), std::string::npos) << diag.lines[0];
    diag.lines.clear();
}

// A second copy of the app holding the write lock: a flush (one per pointer move of a
// volume drag) waits a few milliseconds at most, and the value is written by a retry on
// the main loop's timers once the lock is free, with no further write.
TEST_F(SqliteStore, LockedFlushDoesNotBlockAndIsRetriedByTheTimers) {
    VirtualClock clock;
    TimerService timers(clock);
    // The timers are installed process-wide and live on this test's stack. The inner block
    // destroys the provider before they are taken away again, so no retry can outlast them.
    setDefaultTimers(&timers);
    {
        auto p = provider();
        LocalStore& s = p->open("main");
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(dir.db().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

        double longest = 0;
        for (int move = 0; move < 20; ++move) {
            s.write("musicVol", move / 20.0);
            // Measured in real time, because blocking inside SQLite would not show on the virtual
            // clock.
            auto t0 = std::chrono::steady_clock::now();
            EXPECT_FALSE(s.flush());
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        EXPECT_LT(longest, 250.0) << "a refused flush must not hold the frame loop";
        // Twenty flushes are refused in a row, yet only the first may write a line; otherwise a
        // single drag would flood the log.
        EXPECT_EQ(diag.lines.size(), 1u) << "one line for the whole refused run";

        // Advancing the clock fires nothing by itself; `runDue` runs the retry, which still meets
        // the lock.
        clock.advance(SqliteStoreProvider::kRetryMs);
        timers.runDue();
        EXPECT_EQ(timers.activeCount(), 1) << "still locked: the retry stays armed";

        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        clock.advance(SqliteStoreProvider::kRetryMs);
        timers.runDue();
        EXPECT_EQ(timers.activeCount(), 0) << "written: the retry stops";
        // Only the newest value counts: the last move wrote 19 / 20 = 0.95, and the values refused
        // before it are not written one after another.
        EXPECT_EQ(readAs<double>(provider()->open("main"), "musicVol"), 19 / 20.0);
    }
    setDefaultTimers(nullptr);
    diag.lines.clear();
}

// Rows put in directly, as a damaged or foreign writer could leave them.
struct RawRow {
    const char* name;
    const char* kind;   // SQL literal
    const char* value;  // SQL literal
};

// Each row breaks one rule on size, content, kind or column type. The huge kind is 4294967296 + 3,
// so a reader that cut it to 32 bits would take it for kind 3.
const RawRow kMalformed[] = {
    {"real of 7 bytes", "1", "x'00000000000000'"},
    {"real of 9 bytes", "1", "x'000000000000000000'"},
    {"bool of 2", "2", "x'02'"},
    {"bool of 2 bytes", "2", "x'0100'"},
    {"int list of 12 bytes", "4", "x'010000000000000002000000'"},
    {"map with a cut length", "5", "x'0100'"},
    {"map length past the end", "5", "x'ffffffff41'"},
    {"map key without value", "5", "x'010000004b'"},
    {"map with a repeated key", "5", "x'010000004b010000005601000000 4b0100000056'"},
    {"unknown kind", "99", "x'00'"},
    {"negative kind", "-1", "x'00'"},
    {"huge kind", "4294967299", "x'01'"},
    {"kind as text", "'real'", "x'0000000000000000'"},
    {"value as text", "3", "'text'"},
    {"value as integer", "2", "1"},
    {"value as real", "1", "0.5"},
};

TEST_F(SqliteStore, MalformedStoredValuesReadAsAbsent) {
    provider()->open("s").flush();  // creates the table
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dir.db().c_str(), &raw), SQLITE_OK);
    auto exec = [&](const std::string& sql) {
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << sql << ": " << (err ? err : "");
        sqlite3_free(err);
    };
    // The blob x'73' is the letter "s", the name of the store opened below.
    std::string sql = "INSERT INTO store_values VALUES";
    for (const auto& row : kMalformed) {
        std::string v = row.value;
        // A blob literal may contain only hex digits, so the space that separates the two entries
        // of the repeated key has to go.
        std::erase(v, ' ');
        sql += std::string("(x'73', CAST('") + row.name + "' AS BLOB), " + row.kind + ", " + v + "),";
    }
    // Two last rows complete the list after the trailing comma. One is sound; the other differs
    // from it in having its key stored as text, which SQLite never treats as equal to a blob with
    // the same bytes.
    sql += "(x'73', CAST('good' AS BLOB), 2, x'01'), (x'73', 'text key', 2, x'01')";
    exec(sql);
    sqlite3_close(raw);

    auto p = provider();
    LocalStore& s = p->open("s");
    for (const auto& row : kMalformed) EXPECT_FALSE(s.read(row.name)) << row.name;
    EXPECT_FALSE(s.read("text key")) << "keys are always written as blobs";
    EXPECT_EQ(readAs<bool>(s, "good"), true) << "a damaged row must not hide the others";

    // The key already has a row, so this checks that a write overwrites it and does not fail on
    // the duplicate.
    s.write(kMalformed[0].name, 2.0);  // a write replaces the damaged row
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(readAs<double>(provider()->open("s"), kMalformed[0].name), 2.0);
}

}  // namespace
