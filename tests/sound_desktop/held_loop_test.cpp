// A held loop: played from a start position pass after pass, across the blocks the mixer
// asks for, then silence, its end told once.
#include <gtest/gtest.h>

#include <vector>

#include "platform/desktop/held_loop.h"

namespace {

using platform::desktop::HeldLoop;

TEST(HeldLoop, PlaysPassesFromTheStartThenSilenceAndEndsOnce) {
    struct Case {
        const char* what;
        std::vector<std::int16_t> in;
        int channels, start, passes;
        std::vector<std::int16_t> want;  // 8 frames of the output
        int sound;                       // frames of sound among them
    };
    const Case cases[] = {
        {"two passes from 1", {1, -1, 2, -2, 3, -3}, 2, 1, 2, {2, -2, 3, -3, 2, -2, 3, -3, 0, 0, 0, 0, 0, 0, 0, 0}, 4},
        {"forever from the start", {1, -1, 2, -2}, 2, 0, 0, {1, -1, 2, -2, 1, -1, 2, -2, 1, -1, 2, -2, 1, -1, 2, -2}, 8},
        {"a start past the end plays the last frame", {4, 5}, 1, 9, 3, {5, 5, 5, 0, 0, 0, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto held = HeldLoop::hold(c.in, c.channels);
        EXPECT_EQ(held->frames(), static_cast<std::int64_t>(c.in.size()) / c.channels);
        HeldLoop loop(held, c.start, c.passes);
        std::vector<std::int16_t> got(8 * c.channels, 99);
        int sound = loop.fill(got.data(), 3);
        sound += loop.fill(got.data() + 3 * c.channels, 5);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(sound, c.sound);
        std::vector<std::int16_t> more(4 * c.channels);
        loop.fill(more.data(), 4);
        EXPECT_EQ(loop.takeEnd(), c.passes > 0);
        EXPECT_FALSE(loop.takeEnd());
    }
    EXPECT_EQ(HeldLoop::hold({3, -9, 2, 7}, 2)->peak, 9);
}

}  // namespace
