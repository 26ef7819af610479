// Store figures: the cost of one write + flush (a committed transaction), and a
// long kill run of a writing process.
//   store_bench [kills]   (default 1000)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../../tests/store/kill_loop.h"
#include "../../tests/store/support.h"
#include "platform/sqlite_store.h"

namespace {
using Clock = std::chrono::steady_clock;

// Sorts the caller's vector in place and needs at least one entry. The percentile is a plain
// index: 5000 samples give us[4950] for p99, 200 samples give us[198].
void report(const char* what, std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double v : us) sum += v;
    std::printf("%-44s n=%zu  median %.1f us  p99 %.1f us  mean %.1f us  max %.1f us\n", what, us.size(),
                us[us.size() / 2], us[us.size() * 99 / 100], sum / us.size(), us.back());
}

void commitCost(int n) {
    // Declared ahead of the provider, so the directory outlives the open database inside it.
    store_test::TempDir dir;
    platform::SqliteStoreProvider provider(dir.db());
    platform::LocalStore& s = provider.open("rerede_RewardData_075");
    std::vector<double> us;
    for (int i = 0; i < n; ++i) {
        auto t0 = Clock::now();
        // The value climbs from 0 to just under 2, for example 1.0 at i = 2500 of 5000, so each
        // pass writes a value that differs from the last.
        s.write("fireVol", i / double(n) * 2);
        s.flush();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    report("write + flush (store, synchronous=NORMAL)", us);
}

// The same upsert with an fsync per commit, for comparison with the chosen mode.
void fullSyncReference(int n) {
    store_test::TempDir dir;
    sqlite3* db = nullptr;
    sqlite3_open(dir.db().c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE t(k BLOB PRIMARY KEY, v BLOB)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    // The key is a constant, so each pass replaces the same row and the table stays at one row
    // however large n is.
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t VALUES(x'6b', ?1)", -1, &s, nullptr);
    std::vector<double> us;
    for (int i = 0; i < n; ++i) {
        auto t0 = Clock::now();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        double v = i;
        // SQLITE_STATIC makes SQLite use v in place without a copy, so v has to stay alive and
        // unchanged until the step below is done.
        sqlite3_bind_blob(s, 1, &v, sizeof v, SQLITE_STATIC);
        sqlite3_step(s);
        // A statement that has been stepped must be reset before it can take the next binding.
        sqlite3_reset(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // unfinalised statements.
    sqlite3_finalize(s);
    sqlite3_close(db);
    report("same commit with synchronous=FULL (reference)", us);
}

// Opening a provider on an existing file: the full integrity check, log mode, table, load.
void openCost(int n) {
    store_test::TempDir dir;
    {
        // This provider lives only in the inner block, so it is flushed and destroyed before
        // timing starts, and the loop measures a file that already has content.
        platform::SqliteStoreProvider p(dir.db());
        for (const auto& [key, value] : store_test::samples()) p.open("rerede_RewardData_075").write(key, value);
        p.open("rerede_RewardData_075").flush();
    }
    std::vector<double> us;
    for (int i = 0; i < n; ++i) {
        auto t0 = Clock::now();
        platform::SqliteStoreProvider p(dir.db());
        p.open("rerede_RewardData_075");
        // Read before p is destroyed at the end of the pass, so closing the store is not part of
        // the figure.
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    report("open + check + load of a store", us);
}

}  // namespace

int main(int argc, char** argv) {
    // atoi turns text that is not a number into 0, which asks for a run without kills.
    int kills = argc > 1 ? std::atoi(argv[1]) : 1000;
    commitCost(5000);
    fullSyncReference(1000);
    openCost(200);

    store_test::TempDir dir;
    auto t0 = Clock::now();
    auto run = store_test::runKillLoop(dir.db(), kills, 20261223);
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    // The separator is printed only when there were failures, so the first failure's text follows
    // a colon.
    std::printf("kill run: %d kills in %.1f s, %lld flushes reported, %d kills landed between a commit and its "
                "report, final counter %lld, failures %d%s%s\n",
                run.kills, s, static_cast<long long>(run.flushes), run.killedAfterFlush,
                static_cast<long long>(run.finalValue), run.failures, run.failures ? ": " : "",
                run.firstFailure.c_str());
    return run.failures == 0 ? 0 : 1;
}
