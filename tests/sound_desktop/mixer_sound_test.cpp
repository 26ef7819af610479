// The desktop mixer: real files, ends delivered on the main loop, offsets and lengths.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/common/audio_length.h"
#include "platform/desktop/mixer_sound.h"
#include "platform/main_queue.h"

namespace {

using namespace std::chrono_literals;
using platform::desktop::MixerSound;

// Named after the process too: suites of other builds may run at the same time.
std::string writeWav(const std::string& name, int ms) {
    std::string path = (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name)).string();
    const std::uint32_t rate = 44100, bytes = rate * 4 * ms / 1000;
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4); u32(36 + bytes); f.write("WAVE", 4);
    f.write("fmt ", 4); u32(16); u16(1); u16(2); u32(rate); u32(rate * 4); u16(4); u16(16);
    f.write("data", 4); u32(bytes);
    for (std::uint32_t i = 0; i < bytes / 2; ++i) u16(static_cast<std::uint16_t>(i % 2 ? 8000 : -8000));
    return path;
}

struct MixerSoundTest : ::testing::Test {
    MixerSound sound{nullptr};
    void SetUp() override { ASSERT_TRUE(sound.open()); }
    // Loads and waits on the main loop for the answer.
    std::shared_ptr<platform::Sound> load(const std::string& path, bool music) {
        std::shared_ptr<platform::Sound> got;
        bool answered = false;
        auto done = [&](std::shared_ptr<platform::Sound> s) {
            got = s;
            answered = true;
        };
        if (music) sound.loadMusic(path, done);
        else sound.loadEffect(path, done);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!answered && std::chrono::steady_clock::now() < deadline) pump(2ms);
        EXPECT_TRUE(answered) << path;
        return got;
    }
    // Runs the main loop's queue for a while.
    void pump(std::chrono::milliseconds d) {
        auto end = std::chrono::steady_clock::now() + d;
        while (std::chrono::steady_clock::now() < end) {
            platform::mainQueue().drain();
            std::this_thread::sleep_for(5ms);
        }
    }
};

TEST_F(MixerSoundTest, MusicLengthIsTheFilesExactLength) {
    const std::string track = std::string(LULLORA_TEST_PACKAGE) + "/music/music/01_Silent_Night.mp3";
    auto m = load(track, true);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->lengthMs(), *platform::audioLengthMs(track), 30);
    // Played from 60 s: the position starts there and moves on no faster than the clock.
    const auto before = std::chrono::steady_clock::now();
    auto ch = m->play(60000, 1);
    const auto deadline = before + 30s;
    while (ch->positionMs() <= 60000 && std::chrono::steady_clock::now() < deadline) pump(5ms);
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
    EXPECT_TRUE(ch->playing());
    EXPECT_GT(ch->positionMs(), 60000);
    EXPECT_LT(ch->positionMs(), 60000 + wallMs + 400);
    ch->stop();
    EXPECT_EQ(load("/nonexistent/x.mp3", true), nullptr);
}

// A FIFO would block its reader for good, a huge file would fill the memory: both are
// refused before anything reads them, as effect and as music; the answer is "no sound".
TEST_F(MixerSoundTest, WhatIsNotASoundFileIsRefusedUnread) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("lullora_refuse_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "fire.mp3").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A valid WAV header over 100 MB of (sparse) silence: a sound if it were read.
    const std::string huge = (dir / "huge.wav").string();
    {
        std::ofstream f(huge, std::ios::binary);
        const std::uint32_t rate = 44100, bytes = 100u << 20;
        auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        f.write("RIFF", 4); u32(36 + bytes); f.write("WAVE", 4);
        f.write("fmt ", 4); u32(16); u16(1); u16(2); u32(rate); u32(rate * 4); u16(4); u16(16);
        f.write("data", 4); u32(bytes);
    }
    std::filesystem::resize_file(huge, 44 + (100u << 20));
    // Someone who opens the FIFO's other end sees whether a reader ever opened it (and lets
    // a blocked one go).
    std::atomic<bool> done{false}, readerSeen{false};
    std::thread writer([&] {
        while (!done) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                readerSeen = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(20ms);
        }
    });
    for (const std::string& path : {fifo, huge, dir.string()})
        for (bool music : {false, true}) {
            SCOPED_TRACE(path + (music ? " as music" : " as effect"));
            EXPECT_EQ(load(path, music), nullptr);
        }
    done = true;
    writer.join();
    EXPECT_FALSE(readerSeen) << "the FIFO was opened";
    std::filesystem::remove_all(dir);
}

TEST_F(MixerSoundTest, AnEffectEndsOnTheMainLoopAndAStopAnnouncesNothing) {
    const std::string wav = writeWav("lullora_mix.wav", 300);
    auto e = load(wav, false);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->lengthMs(), 300, 1);
    int ends = 0;
    auto ch = e->play(0, 2);
    // onEnd can be set after play because the end is delivered through the main queue, which this
    // test runs only inside pump. Two passes of 300 ms last 600 ms, so pumping 1500 ms leaves time
    // for a repeated call to show up in the count.
    ch->onEnd = [&] { ++ends; };
    ch->setVolume(2);  // peak 8000/32768: room for the whole gain
    EXPECT_EQ(ch->volume(), 2);
    pump(1500ms);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(ch->playing());

    int stoppedEnds = 0;
    auto other = e->play(150, 1);
    other->onEnd = [&] { ++stoppedEnds; };
    other->stop();
    // Longer than the 150 ms left from the offset, so an end announced in spite of the stop would
    // be counted.
    pump(500ms);
    EXPECT_EQ(stoppedEnds, 0);
    std::filesystem::remove(wav);
}

// A sound let go while its channels play stops them first, those playing it from an offset
// too (they read the sound's samples).
TEST_F(MixerSoundTest, ASoundLetGoStopsTheChannelsThatPlayIt) {
    const std::string wav = writeWav("lullora_gone.wav", 400);
    for (double from : {0.0, 150.0}) {
        SCOPED_TRACE(from);
        auto e = load(wav, false);
        ASSERT_NE(e, nullptr);
        int ends = 0;
        // Looping forever rules out a natural end, so only letting the sound go can stop the
        // channel here.
        auto ch = e->play(from, platform::kLoopForever);
        ch->onEnd = [&] { ++ends; };
        pump(50ms);
        ASSERT_TRUE(ch->playing());
        e.reset();
        // Checked before the queue runs again: the channel has to be stopped by the time reset
        // returns. The pump that follows gives a late end the chance to be counted.
        EXPECT_FALSE(ch->playing());
        pump(100ms);
        EXPECT_EQ(ends, 0);
    }
    std::filesystem::remove(wav);
}

}  // namespace
