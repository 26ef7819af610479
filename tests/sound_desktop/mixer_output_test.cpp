// What the desktop mixer writes, through SDL's disk audio driver: effects start and stop
// on short ramps, their volume is a gain with headroom (2 is twice 1 and cannot clip), and
// compressed loops held decoded play the whole decoded file pass after pass.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/desktop/mixer_sound.h"
#include "platform/main_queue.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A stereo 16-bit sine of `peak` (0 to 1), at 441 Hz unless told.
std::string writeSine(const fs::path& path, double peak, int ms, double hz = 441.0) {
    const std::uint32_t rate = 44100, frames = rate * ms / 1000, bytes = frames * 4;
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4); u32(36 + bytes); f.write("WAVE", 4);
    f.write("fmt ", 4); u32(16); u16(1); u16(2); u32(rate); u32(rate * 4); u16(4); u16(16);
    f.write("data", 4); u32(bytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto v = static_cast<std::int16_t>(std::lround(peak * 32767 * std::sin(2 * M_PI * hz * i / rate)));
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

// Waits (draining the main loop's queue, or not) until `ms` more of output are written to
// `out`: the output's own clock, however slowly a loaded machine runs the mixer.
void waitForOutput(const fs::path& out, double ms, bool drain = true) {
    std::error_code ec;
    const std::uintmax_t start = fs::file_size(out, ec);
    const auto want = start + static_cast<std::uintmax_t>(ms * 44.1) * 4;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (fs::file_size(out, ec) < want && std::chrono::steady_clock::now() < deadline) {
        if (drain) platform::mainQueue().drain();
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_GE(fs::file_size(out, ec), want) << "the output did not grow by " << ms << " ms";
}

// Loads and waits on the main loop for the answer.
std::shared_ptr<platform::Sound> loadEffect(platform::desktop::MixerSound& sound, const std::string& path) {
    std::shared_ptr<platform::Sound> effect;
    bool answered = false;
    sound.loadEffect(path, [&](std::shared_ptr<platform::Sound> s) {
        effect = s;
        answered = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!answered && std::chrono::steady_clock::now() < deadline) pump(2ms);
    return effect;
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
        std::shared_ptr<platform::Sound> effect = loadEffect(sound, wav);
        ASSERT_NE(effect, nullptr);
        waitForOutput(out, 100);
        auto ch = effect->play(0, platform::kLoopForever);
        waitForOutput(out, 700);
        ch->setVolume(2);
        waitForOutput(out, 700);
        EXPECT_TRUE(ch->playing());  // a loop plays past its file's length
        ch->stop();
        waitForOutput(out, 400);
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

// The output goes to a fresh file; `delayMs` per mixed buffer (< 0: real time).
struct DiskOutput {
    fs::path dir, out;
    explicit DiskOutput(const char* name, int delayMs = -1) {
        dir = fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        out = dir / "out.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        if (delayMs >= 0) setenv("SDL_DISKAUDIODELAY", std::to_string(delayMs).c_str(), 1);
        else unsetenv("SDL_DISKAUDIODELAY");
    }
    ~DiskOutput() {
        unsetenv("SDL_DISKAUDIODELAY");
        fs::remove_all(dir);
    }
};


// The left channel of the loop as the mixer plays it at volume 1: the file decoded whole,
// at the gain its headroom leaves.
std::vector<int> expectedLeft(const std::string& path) {
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) return {};
    auto* s = reinterpret_cast<const std::int16_t*>(c->abuf);
    const size_t n = c->alen / 4;
    int peak = 1;
    for (size_t i = 0; i < 2 * n; ++i) peak = std::max(peak, std::abs(int(s[i])));
    const float headroom = std::min(1.0f, 0.4995f / (peak / 32768.0f));
    const int gi = static_cast<int>(headroom * 32768.0f + 0.5f);
    std::vector<int> left(n);
    for (size_t i = 0; i < n; ++i) left[i] = gi == 32768 ? s[2 * i] : std::clamp((s[2 * i] * gi + 16384) >> 15, -32768, 32767);
    Mix_FreeChunk(c);
    return left;
}

// Where `want` (past the 5 ms ramp-in) starts in `got`.
std::optional<size_t> findStart(const std::vector<int>& got, const std::vector<int>& want) {
    const size_t skip = 300, span = 2000;
    if (want.size() < skip + span) return std::nullopt;
    for (size_t o = 0; o + skip + span <= got.size(); ++o) {
        size_t k = skip;
        while (k < skip + span && got[o + k] == want[k]) ++k;
        if (k == skip + span) return o;
    }
    return std::nullopt;
}

const std::string kFire = std::string(LULLORA_TEST_PACKAGE) + "/music/effect/fire.mp3";

// A fall to silence at `end` (the last sound) from `level`: it takes 5 to 20 ms, not a cut.
void expectRampDown(const std::vector<int>& s, size_t end, int level, const char* what) {
    const size_t ms = 44;
    ASSERT_GT(end, 30 * ms) << what;
    EXPECT_LT(peakOf(s, end - ms / 2, end + 1), level / 4) << what << ": cut off";
    EXPECT_LT(peakOf(s, end - 3 * ms, end + 1), level * 6 / 10) << what << ": faster than 5 ms";
    EXPECT_GT(peakOf(s, end - 26 * ms, end - 21 * ms), level * 9 / 10) << what << ": slower than 20 ms";
}

// An effect stops on the same ramp at any volume: a quiet one takes as long as a loud one.
TEST(MixerOutput, AnEffectStopsOnARampOfAFewMillisecondsAtAnyVolume) {
    for (double volume : {0.3, 1.0, 2.0}) {
        SCOPED_TRACE(volume);
        DiskOutput disk("lullora_mixer_stop");
        const std::string wav = writeSine(disk.dir / "tone.wav", 0.4, 1000);  // room for 2
        std::vector<int> s;
        {
            platform::desktop::MixerSound sound(nullptr);
            ASSERT_TRUE(sound.open());
            auto effect = loadEffect(sound, wav);
            ASSERT_NE(effect, nullptr);
            auto ch = effect->play(0, platform::kLoopForever);
            ch->setVolume(volume);
            waitForOutput(disk.out, 300);
            ch->stop();
            waitForOutput(disk.out, 300);
            s = readLeft(disk.out);
        }
        size_t last = 0;
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] != 0) last = i;
        const int level = static_cast<int>(std::lround(0.4 * 32767 * volume));
        EXPECT_NEAR(peakOf(s, last - 80 * 44, last - 40 * 44), level, level / 50 + 2);
        expectRampDown(s, last, level, "the stop");
    }
}

// The music stops, resumes from its position and the app ends, over an effect that loops on
// (one the mixer mixes, and a compressed loop held decoded, which joins the mix after the
// music's gain): the music's part falls and rises on ramps of a few milliseconds, the
// effect's stays sample for sample what it was, and the ending takes both down on a ramp.
TEST(MixerOutput, MusicStopsResumesAndEndsOnShortRampsWhileAnEffectPlaysOnUntouched) {
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "a held loop" : "a mixed effect");
        DiskOutput disk("lullora_mixer_music");
        const int musicPeak = 16383;  // 0.5 of full scale; the effect at 0.2, the held loop below 0.5
        const std::string musicWav = writeSine(disk.dir / "music.wav", 0.5, 4000);
        const std::string effectPath =
            held ? kFire : writeSine(disk.dir / "effect.wav", 0.2, 1000, 1000);  // whole cycles: a loop
        std::vector<int> s, loop;  // the output, the effect alone
        {
            platform::desktop::MixerSound sound(nullptr);
            ASSERT_TRUE(sound.open());
            if (held) loop = expectedLeft(kFire);  // decoded at the device's format
            std::shared_ptr<platform::Sound> music;
            sound.loadMusic(musicWav, [&](std::shared_ptr<platform::Sound> m) { music = m; });
            auto effect = loadEffect(sound, effectPath);
            platform::mainQueue().drain();
            ASSERT_NE(music, nullptr);
            ASSERT_NE(effect, nullptr);
            auto fx = effect->play(0, platform::kLoopForever);
            waitForOutput(disk.out, 300);
            auto first = music->play(0, 1);
            waitForOutput(disk.out, 600);
            first->stop();  // Space: the home button's stop
            waitForOutput(disk.out, 500);
            auto resumed = music->play(1234, 1);  // from a position, mid-wave
            waitForOutput(disk.out, 600);
            sound.silence();  // the app ends
            s = readLeft(disk.out);
        }
        // The effect alone, aligned to the output.
        if (!held) {
            loop.resize(44100);
            for (size_t i = 0; i < loop.size(); ++i)
                loop[i] = static_cast<int>(std::lround(0.2 * 32767 * std::sin(2 * M_PI * 1000.0 * double(i) / 44100)));
        }
        const auto at = findStart(s, loop);
        ASSERT_TRUE(at.has_value()) << "the effect is not in the output";
        const size_t from = *at + 300;
        size_t last = 0;
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] != 0) last = i;
        ASSERT_GT(last, from + 44100);
        // What the music adds: exactly nothing outside its two spans.
        std::vector<int> music(s.size(), 0);
        for (size_t i = from; i <= last; ++i) music[i] = s[i] - loop[(i - *at) % loop.size()];
        std::vector<std::pair<size_t, size_t>> spans;  // [first, last] of the music's sound
        const size_t ms = 44;
        for (size_t i = from; i + 1 < last - 40 * ms; ++i) {
            if (music[i] == 0) continue;
            if (spans.empty() || i > spans.back().second + 5 * ms) spans.push_back({i, i});
            spans.back().second = i;
        }
        ASSERT_EQ(spans.size(), 2u) << "the music should sound twice, with silence between";
        expectRampDown(music, spans[0].second, musicPeak, "the stop");
        EXPECT_GT(spans[1].first - spans[0].second, 300 * ms);
        // The resume rises from silence as the stop fell.
        const size_t in = spans[1].first;
        EXPECT_LT(peakOf(music, in, in + ms / 2), musicPeak / 4) << "the resume jumps in";
        EXPECT_LT(peakOf(music, in, in + 3 * ms), musicPeak * 6 / 10) << "the resume rises faster than 5 ms";
        EXPECT_GT(peakOf(music, in + 21 * ms, in + 24 * ms), musicPeak * 9 / 10) << "the resume rises slower than 20 ms";
        // The ending takes the whole mix down the same way.
        if (!held) expectRampDown(s, last, musicPeak * 8 / 10, "the ending");
        else EXPECT_LT(peakOf(s, last - ms / 2, last + 1), 32768 / 4) << "the ending: cut off";
    }
}

TEST(MixerOutput, CompressedLoopsPlayTheDecodedFilePassAfterPassWithoutAGap) {
    struct Case {
        const char* what;
        double startMs;
        int passes;  // kLoopForever: stopped after 2.5 passes
    };
    const Case cases[] = {{"two passes from 26 s", 26000, 2}, {"forever from the start", 0, platform::kLoopForever}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> s, ref;
        int ends = 0;
        double lengthMs = 0;
        {
            DiskOutput disk("lullora_mixer_loop", 1);  // many times faster than real time
            platform::desktop::MixerSound sound(nullptr);
            ASSERT_TRUE(sound.open());
            ref = expectedLeft(kFire);
            ASSERT_GT(ref.size(), 44100u * 20);
            auto effect = loadEffect(sound, kFire);
            ASSERT_NE(effect, nullptr);
            lengthMs = effect->lengthMs();
            EXPECT_NEAR(lengthMs, ref.size() / 44.1, 0.05);  // the decoded length, to the frame
            auto ch = effect->play(c.startMs, c.passes);
            ch->onEnd = [&] { ++ends; };
            const auto pass = static_cast<std::uintmax_t>((lengthMs - c.startMs) * 44.1 * 4);
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            if (c.passes > 0) {
                while (!ends && std::chrono::steady_clock::now() < deadline) pump(5ms);
                EXPECT_FALSE(ch->playing());
            } else {
                const auto start = fs::file_size(disk.out);
                while (fs::file_size(disk.out) < start + pass * 5 / 2 && std::chrono::steady_clock::now() < deadline)
                    pump(5ms);
                EXPECT_TRUE(ch->playing());
                ch->stop();
            }
            pump(300ms);
            s = readLeft(disk.out);
        }
        EXPECT_EQ(ends, c.passes > 0 ? 1 : 0);
        // Each pass is the file from the start position to its end, sample for sample.
        const size_t from = static_cast<size_t>(std::lround(c.startMs * 44.1));
        const std::vector<int> pass(ref.begin() + static_cast<long>(from), ref.end());
        const auto at = findStart(s, pass);
        ASSERT_TRUE(at.has_value());
        const size_t compare = c.passes > 0 ? 2 * pass.size() : pass.size() * 9 / 4;
        ASSERT_GE(s.size(), *at + compare);
        size_t wrong = 0, firstWrong = 0;
        for (size_t k = 300; k < compare; ++k) {
            if (s[*at + k] != pass[k % pass.size()] && !wrong++) firstWrong = k;
        }
        EXPECT_EQ(wrong, 0u) << "first at pass " << firstWrong / pass.size() << ", frame " << firstWrong % pass.size();
        if (c.passes > 0) {
            EXPECT_LT(peakOf(s, *at + compare, *at + compare + 4410), 2);  // then silence
        }
    }
}

// The mixer drops a channel's effects when it halts, and the end of a halt reaches the main
// loop late: a channel played again keeps its gain and the stream it reads.
TEST(MixerOutput, AChannelPlayedAgainKeepsItsGainAndItsStreamWhileItsLastHaltIsPending) {
    DiskOutput disk("lullora_mixer_reuse");
    std::vector<int> s;
    {
        platform::desktop::MixerSound sound(nullptr);
        ASSERT_TRUE(sound.open());
        auto effect = loadEffect(sound, kFire);
        ASSERT_NE(effect, nullptr);
        auto first = effect->play(0, platform::kLoopForever);
        waitForOutput(disk.out, 300);
        first->stop();
        // The channel halts; its end waits on the main loop while the channel plays again.
        waitForOutput(disk.out, 500, false);
        auto second = effect->play(0, platform::kLoopForever);
        waitForOutput(disk.out, 300, false);
        second->stop();
        waitForOutput(disk.out, 500);
        s = readLeft(disk.out);
    }
    size_t last = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0) last = i;
    ASSERT_GT(last, 44100u);
    const size_t ms = 44;
    // The second stop ramps down like any other: what it still reads was kept for it.
    const int before = peakOf(s, last - 40 * ms, last - 20 * ms);
    EXPECT_GT(before, 1000);
    EXPECT_LT(peakOf(s, last - ms / 2, last + 1), before / 4);
    EXPECT_GT(peakOf(s, last - 14 * ms, last - 11 * ms), before / 8);
}

}  // namespace
