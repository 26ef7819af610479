// Sound on the headless backend: real lengths, positions and ends on the virtual clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/common/audio_length.h"
#include "platform/headless/host.h"

namespace {

using platform::headless::Host;

// A mono 16-bit WAV of `ms` milliseconds at 8 kHz, named after the process too (suites of
// other builds may run at the same time).
std::string writeWav(const std::string& name, int ms) {
    std::string path = (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name)).string();
    const std::uint32_t rate = 8000, bytes = rate * 2 * ms / 1000;
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4); u32(36 + bytes); f.write("WAVE", 4);
    f.write("fmt ", 4); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    f.write("LIST", 4); u32(4); f.write("INFO", 4);  // a chunk to skip
    f.write("data", 4); u32(bytes);
    std::string zeros(bytes, '\0');
    f.write(zeros.data(), bytes);
    return path;
}

struct RecordedSoundTest : ::testing::Test {
    Host host{{LULLORA_TEST_PACKAGE, 48, 85, 1, nullptr}};
    std::shared_ptr<platform::Sound> load(const std::string& path, bool music) {
        std::shared_ptr<platform::Sound> got;
        bool answered = false;
        // The callback writes to locals of this call by reference, so it must have run before
        // `load` returns. `answered` tells a load that failed with null from one that gave no
        // answer at all.
        auto done = [&](std::shared_ptr<platform::Sound> s) { got = s; answered = true; };
        if (music) host.sound().loadMusic(path, done);
        else host.sound().loadEffect(path, done);
        EXPECT_FALSE(answered);  // answers come on the main loop
        host.tick();
        EXPECT_TRUE(answered);
        return got;
    }
};

TEST_F(RecordedSoundTest, LengthsAreTheFilesOwn) {
    std::string wav = writeWav("lullora_len.wav", 1500);
    EXPECT_NEAR(*platform::audioLengthMs(wav), 1500, 0.01);
    auto fire = platform::audioLengthMs(std::string(LULLORA_TEST_PACKAGE) + "/music/effect/fire.mp3");
    ASSERT_TRUE(fire);
    // A loose band: anything from 20 to 60 seconds passes, so replacing the recording does not
    // break the test unless its length leaves that range.
    EXPECT_GE(*fire, 20000);
    EXPECT_LE(*fire, 60000);
    // Both a missing path and a file of another type give an empty result, not a length of zero.
    EXPECT_FALSE(platform::audioLengthMs("/nonexistent.mp3"));
    EXPECT_FALSE(platform::audioLengthMs(LULLORA_TEST_PACKAGE "/main"));  // not audio
    std::remove(wav.c_str());
}

TEST_F(RecordedSoundTest, AFailedLoadAnswersNothingToPlay) {
    EXPECT_EQ(load("/nonexistent.mp3", true), nullptr);
    std::string wav = writeWav("lullora_fail.wav", 100);
    // The file exists and is a valid WAV, so the null below can only come from this entry. It has
    // to be inserted before the load is requested.
    host.sound().failPaths.insert(wav);
    EXPECT_EQ(load(wav, false), nullptr);
    std::remove(wav.c_str());
}

TEST_F(RecordedSoundTest, PositionAndEndFollowTheVirtualClock) {
    std::string wav = writeWav("lullora_pos.wav", 2000);
    auto s = load(wav, true);
    ASSERT_NE(s, nullptr);
    // Starting 500 ms into a 2000 ms file leaves 1500 ms to play.
    auto ch = s->play(500, 1);
    int ends = 0;
    ch->onEnd = [&] { ++ends; };
    host.advanceMs(1000);
    EXPECT_NEAR(ch->positionMs(), 1500, Host::kTickMs + 1);
    EXPECT_TRUE(ch->playing());
    // 1600 ms have now passed since the start, beyond the 1500 that were left, so the end falls
    // inside this step.
    host.advanceMs(600);
    EXPECT_EQ(ends, 1);  // 1500 ms after the start, delivered on the loop
    EXPECT_FALSE(ch->playing());
    host.advanceMs(5000);
    EXPECT_EQ(ends, 1);

    // A sound can be played again after its channel ended. The whole 2000 ms lie ahead, so the
    // 5000 ms after `stop` run well past the point where an end would have been announced.
    auto again = s->play(0, 1);
    int stoppedEnds = 0;
    again->onEnd = [&] { ++stoppedEnds; };
    host.advanceMs(100);
    again->stop();
    host.advanceMs(5000);
    EXPECT_EQ(stoppedEnds, 0);  // a stopped channel announces no end
    std::remove(wav.c_str());
}

TEST_F(RecordedSoundTest, MusicIsOneStreamAndEffectsLoopFromTheirStart) {
    std::string wav = writeWav("lullora_loop.wav", 1000);
    auto music = load(wav, true);
    auto first = music->play(0, 1);
    // Starting music again takes the stream from the first channel, even though both come from the
    // same sound.
    auto second = music->play(0, 1);
    EXPECT_FALSE(first->playing());
    EXPECT_EQ(host.sound().music(), second.get());

    auto effect = load(wav, false);
    // A thousand rounds of one second outlast the 60 seconds advanced below, so the effect must
    // still be playing at the count.
    auto loop = effect->play(0, 1000);
    loop.reset();  // an unheld channel plays on
    host.advanceMs(60 * 1000);
    EXPECT_EQ(host.sound().playingCount(), 1);  // the effect; the music ended after a second
    EXPECT_EQ(host.sound().music(), nullptr);
    std::remove(wav.c_str());
}

}  // namespace
