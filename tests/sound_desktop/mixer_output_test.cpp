// What the desktop mixer writes, through SDL's disk audio driver: effects start and stop
// on short ramps, and their volume is a gain with headroom (2 is twice 1 and cannot clip).
#include <gtest/gtest.h>


#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/desktop/mixer_sound.h"
#include "platform/main_queue.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A stereo 16-bit sine of `peak` (0 to 1) at 441 Hz.
std::string writeSine(const fs::path& path, double peak, int ms) {
    const std::uint32_t rate = 44100, frames = rate * ms / 1000, bytes = frames * 4;
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4); u32(36 + bytes); f.write("WAVE", 4);
    f.write("fmt ", 4); u32(16); u16(1); u16(2); u32(rate); u32(rate * 4); u16(4); u16(16);
    f.write("data", 4); u32(bytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto v = static_cast<std::int16_t>(std::lround(peak * 32767 * std::sin(2 * M_PI * 441.0 * i / rate)));
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v));
    }
    return path.string();
}

void pump(std::chrono::milliseconds d) {
    auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
        platform::mainQueue().drain();
        std::this_thread::sleep_for(5ms);
    }
}

// Left-channel samples of the written output.
std::vector<int> readLeft(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<int> out;
    std::int16_t frame[2];
    while (f.read(reinterpret_cast<char*>(frame), sizeof frame)) out.push_back(frame[0]);
    return out;
}

int peakOf(const std::vector<int>& s, size_t from, size_t to) {
    int p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

TEST(MixerOutput, EffectsRampInAndOutAndTwoIsTwiceOneWithoutClipping) {
    const fs::path dir = fs::temp_directory_path() / ("lullora_mixer_out_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / "out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    // Loud enough that a plain gain of 2 would clip.
    const std::string wav = writeSine(dir / "loud.wav", 0.9, 1000);
    {
        platform::desktop::MixerSound sound(nullptr);
        ASSERT_TRUE(sound.open());
        std::shared_ptr<platform::Sound> effect;
        sound.loadEffect(wav, [&](std::shared_ptr<platform::Sound> s) { effect = s; });
        platform::mainQueue().drain();
        ASSERT_NE(effect, nullptr);
        pump(100ms);
        auto ch = effect->play(0, platform::kLoopForever);
        pump(700ms);
        ch->setVolume(2);
        pump(700ms);
        EXPECT_TRUE(ch->playing());  // a loop plays past its file's length
        ch->stop();
        pump(400ms);
    }
    const std::vector<int> s = readLeft(out);
    size_t first = 0, last = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0) {
            if (!first) first = i;
            last = i;
        }
    ASSERT_GT(last, first + 44100);
    const size_t ms = 44;  // frames per millisecond
    const int atOne = peakOf(s, first + 150 * ms, first + 450 * ms);
    const int atTwo = peakOf(s, last - 450 * ms, last - 100 * ms);
    // Volume 1 leaves room for 2; 2 is twice as loud and reaches at most full level.
    EXPECT_NEAR(double(atTwo) / atOne, 2.0, 0.02) << atOne << " " << atTwo;
    EXPECT_LT(atTwo, 32767);
    EXPECT_GT(atTwo, 32000);
    // The start rises over a few milliseconds instead of jumping in.
    EXPECT_LT(peakOf(s, first, first + ms / 2), atOne / 5);
    EXPECT_GT(peakOf(s, first + 5 * ms, first + 8 * ms), atOne * 9 / 10);
    // The stop falls the same way: the last millisecond before silence is quiet.
    EXPECT_LT(peakOf(s, last - ms / 2, last + 1), atTwo / 4);
    EXPECT_GT(peakOf(s, last - 14 * ms, last - 11 * ms), atTwo / 2);
    fs::remove_all(dir);
}

}  // namespace
