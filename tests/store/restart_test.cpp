// Values cross process boundaries only through flush: the helper process writes
// or checks the samples while this process does the other side.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sqlite_store.h"
#include "support.h"

using namespace platform;
using namespace store_test;

namespace {

// Runs the helper to its end and returns its exit code. A failed exec gives 127, and a failed
// fork, a failed wait or death by a signal gives -1, so none of these passes for the 0 or 1 the
// tests expect.
int runProbe(const std::filesystem::path& db, const char* mode) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(STORE_PROBE, STORE_PROBE, db.c_str(), mode, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StoreRestart, ValuesFlushedByAnotherProcessAreReadHere) {
    TempDir dir;
    // The helper has exited before the provider below opens the file, so whatever is read can only
    // have come from disk.
    ASSERT_EQ(runProbe(dir.db(), "write"), 0);
    SqliteStoreProvider p(dir.db());
    LocalStore& s = p.open("probe");
    for (const auto& [key, value] : samples()) {
        auto got = s.read(key);
        ASSERT_TRUE(got) << key;
        EXPECT_TRUE(sameValue(*got, value)) << key;
    }
}

TEST(StoreRestart, ValuesFlushedHereAreReadByANewProcess) {
    TempDir dir;
    SqliteStoreProvider p(dir.db());
    LocalStore& s = p.open("probe");
    for (const auto& [key, value] : samples()) s.write(key, value);
    // The helper must start and report a mismatch by returning 1; a launch that failed would give
    // another code and fail the test.
    EXPECT_EQ(runProbe(dir.db(), "check"), 1) << "nothing flushed yet";
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(runProbe(dir.db(), "check"), 0) << "still open here, the commit is in the log";
}

TEST(StoreRestart, UnflushedValuesDieWithTheirProcess) {
    TempDir dir;
    // Exit code 0 shows that the helper ran through its writes, so the absent values below are not
    // due to a helper that never started.
    ASSERT_EQ(runProbe(dir.db(), "unflushed"), 0);
    SqliteStoreProvider p(dir.db());
    for (const auto& sample : samples()) EXPECT_FALSE(p.open("probe").read(sample.key)) << sample.key;
}

}  // namespace
