// A writer killed with SIGKILL at random moments never leaves a damaged store
// or loses a flush it completed.
#include <gtest/gtest.h>

#include "kill_loop.h"
#include "support.h"

namespace {

TEST(StoreCrash, KilledWriterLeavesLastFlushedValue) {
    store_test::TempDir dir;
    const int kills = 200;
    auto run = store_test::runKillLoop(dir.db(), kills, ::testing::UnitTest::GetInstance()->random_seed() + 7);
    EXPECT_EQ(run.kills, kills);
    EXPECT_EQ(run.failures, 0) << run.firstFailure;
    // The children must have been writing for the kills to mean anything.
    EXPECT_GT(run.flushes, kills);
    EXPECT_EQ(run.finalValue, run.flushes + run.killedAfterFlush) << "every completed flush counted once";
    for (const auto& name : store_test::entries(dir.path()))
        EXPECT_EQ(name.find("corrupt"), std::string::npos) << "set aside: " << name;
}

}  // namespace
