// A held loop: played from a start position pass after pass, across the blocks the mixer
// asks for, then silence, its end told once.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/desktop/held_loop.h"

namespace {

using platform::desktop::HeldLoop;

// Two fills of 3 and 5 frames must join into one expected output, so the position and the passes
// left have to survive between calls.
TEST(HeldLoop, PlaysPassesFromTheStartThenSilenceAndEndsOnce) {
    struct Case {
        const char* what;
        std::vector<std::int16_t> in;
        // A count of 0 passes means forever.
        int channels, start, passes;
        std::vector<std::int16_t> want;  // 8 frames of the output
        int sound;                       // frames of sound among them
    };
    // In the first case 3 stereo frames from frame 1 leave 2 per pass, so two passes give 4 frames
    // of sound and 4 of silence.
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
        // The 99s show whether fill writes the silence itself, since frames it left alone would
        // keep that value.
        std::vector<std::int16_t> got(8 * c.channels, 99);
        // fill returns the frames of sound it wrote, not the frames asked for, so the two results
        // add up to the sound in the whole output.
        int sound = loop.fill(got.data(), 3);
        sound += loop.fill(got.data() + 3 * c.channels, 5);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(sound, c.sound);
        // These 4 frames lie past the end of the finite loops. Their end is then reported by the
        // first takeEnd and cleared, while an endless loop never reports one.
        std::vector<std::int16_t> more(4 * c.channels);
        loop.fill(more.data(), 4);
        EXPECT_EQ(loop.takeEnd(), c.passes > 0);
        EXPECT_FALSE(loop.takeEnd());
    }
    // The peak is the largest magnitude over both channels, here the -9 on the right.
    EXPECT_EQ(HeldLoop::hold({3, -9, 2, 7}, 2)->peak, 9);
}

// What a loop is held as plays back exactly what was decoded, whatever the signal, the
// channels and where the blocks end; a quiet, smooth sound is held in fewer bytes.
TEST(HeldLoop, PlaysBackExactlyWhatWasHeldAndPacksSmoothSoundSmaller) {
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    auto make = [&](const char* kind, int frames, int channels) {
        std::vector<std::int16_t> v(static_cast<size_t>(frames * channels));
        for (size_t i = 0; i < v.size(); ++i) {
            const std::string k = kind;
            // Dividing the sample index by the channels gives the frame, so all channels jump
            // together by 65535, the largest step 16 bits allow.
            if (k == "extremes") v[i] = (i / channels) % 2 ? 32767 : -32768;
            else if (k == "noise") v[i] = static_cast<std::int16_t>(static_cast<int>(rng() % 65536) - 32768);
            else if (k == "sine") v[i] = static_cast<std::int16_t>(9000 * std::sin(0.03 * double(i / channels) + i % channels));
            // "silence" stays 0
        }
        return v;
    };
    struct Case {
        const char* kind;
        int frames, channels;
    } cases[] = {{"extremes", 200, 2}, {"noise", 129, 2}, {"sine", 1000, 2}, {"sine", 64, 1},
                 {"silence", 65, 2}, {"noise", 1, 1},   {"sine", 63, 6},    {"extremes", 130, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.frames) + "x" + std::to_string(c.channels));
        const auto in = make(c.kind, c.frames, c.channels);
        auto held = HeldLoop::hold(in, c.channels);
        ASSERT_EQ(held->frames(), c.frames);
        for (int start : {0, 1, c.frames / 2, c.frames - 1}) {
            // With a single frame, start 1 lies past the end, and the expected output below could
            // not be built from it.
            if (start >= c.frames) continue;
            HeldLoop loop(held, start, 2);
            // The 10 extra frames make room to see silence after both passes, even when playing
            // from frame 0.
            std::vector<std::int16_t> got(static_cast<size_t>((2 * c.frames + 10) * c.channels));
            int frames = 0;
            while (frames < 2 * c.frames + 10) {  // in pieces that straddle the blocks
                // The last piece is shorter: 200 frames need 410 in all, which is 58 pieces of 7
                // and one of 4.
                const int n = std::min(7, 2 * c.frames + 10 - frames);
                loop.fill(got.data() + frames * c.channels, n);
                frames += n;
            }
            std::vector<std::int16_t> want(in.begin() + start * c.channels, in.end());
            // The second pass also begins at the start position, not at frame 0.
            want.insert(want.end(), in.begin() + start * c.channels, in.end());
            // Padding with zeros makes the silence part of the comparison: 200 frames from 100
            // give 200 of sound, then 210 of zeros.
            want.resize(got.size(), 0);
            ASSERT_EQ(got, want) << "from " << start;
        }
        // Only the long sine is held to the size limit: 1000 stereo frames are 4000 bytes as plain
        // samples and must take fewer than 3000.
        if (std::string(c.kind) == "sine" && c.frames >= 1000) {
            EXPECT_LT(held->bytes(), static_cast<long>(in.size() * 2) * 3 / 4);
        }
    }
}

}  // namespace
