#pragma once
// Kills a writing process at random moments and checks the store after each kill.
// The child writes a counter (and a copy of it in a map, in the same flush) about
// 120 times a second and reports each completed flush through a pipe.
#include <cstdint>
#include <filesystem>
#include <string>

namespace store_test {

struct KillRun {
    int kills = 0;
    int failures = 0;           // kills after which the store was not as expected
    std::int64_t flushes = 0;   // completed flushes the children reported
    std::int64_t finalValue = 0;
    int killedAfterFlush = 0;   // value was one past the last reported flush
    std::string firstFailure;
};

KillRun runKillLoop(const std::filesystem::path& db, int kills, unsigned seed);

}  // namespace store_test
