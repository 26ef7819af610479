// The loudness and true-peak meter against signals of known level, and the loop seam measure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <unistd.h>

#include "loudness.h"
#include "measure.h"
#include "mp3_decode.h"
#include "mp3_encode.h"
#include "../../tools/soundgen/synth/loop_buffer.h"

using namespace soundgen;

namespace {

struct Tone {
  double seconds, dbfs;
};

// A sine made of segments of different level, on the given channels (others stay silent).
Audio sine(double freq, const std::vector<Tone>& parts, int channels, int active, double phase = 0, int rate = 48000) {
  std::size_t total = 0;
  for (const auto& p : parts) total += std::size_t(p.seconds * rate);
  Audio a(rate, channels, total);
  std::size_t at = 0;
  for (const auto& p : parts) {
    const double amp = std::pow(10.0, p.dbfs / 20.0);
    for (std::size_t i = 0; i < std::size_t(p.seconds * rate); ++i, ++at)
      for (int c = 0; c < active; ++c)
        a.ch[c][at] = float(amp * std::sin(2 * std::numbers::pi * freq * double(at) / rate + phase));
  }
  return a;
}

struct LoudnessCase {
  const char* what;
  double freq;
  std::vector<Tone> parts;
  int channels, active, rate;
  double expected;
};

void PrintTo(const LoudnessCase& c, std::ostream* os) { *os << c.what; }

class LoudnessOf : public ::testing::TestWithParam<LoudnessCase> {};

TEST_P(LoudnessOf, KnownSignals) {
  const auto& c = GetParam();
  EXPECT_NEAR(integratedLoudness(sine(c.freq, c.parts, c.channels, c.active, 0, c.rate)), c.expected, 0.1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Meter, LoudnessOf,
    ::testing::Values(
        LoudnessCase{"0 dBFS 997 Hz on one channel", 997, {{10, 0}}, 1, 1, 48000, -3.01},
        LoudnessCase{"0 dBFS 997 Hz on one of two channels", 997, {{10, 0}}, 2, 1, 44100, -3.01},
        LoudnessCase{"-23 dBFS 1 kHz on both channels", 1000, {{20, -23}}, 2, 2, 48000, -23.0},
        LoudnessCase{"-33 dBFS 1 kHz on both channels at 44.1 kHz", 1000, {{20, -33}}, 2, 2, 44100, -33.0},
        LoudnessCase{"relative gate drops the quiet parts", 1000, {{20, -46}, {20, -23}, {20, -46}}, 2, 2, 48000, -23.0},
        LoudnessCase{"absolute gate drops near-silence", 1000, {{10, -72}, {20, -23}, {10, -72}}, 2, 2, 48000, -23.0},
        LoudnessCase{"gated mean of two levels", 1000, {{20, -26}, {20.1, -20}, {20, -26}}, 2, 2, 48000, -23.0}));

TEST(Meter, SilenceHasNoLoudness) {
  EXPECT_TRUE(std::isinf(integratedLoudness(Audio(48000, 2, 48000 * 5))));
  EXPECT_TRUE(std::isinf(integratedLoudness(Audio(48000, 2, 100))));  // shorter than one block
}

TEST(Meter, KWeightingMatchesThe48kHzReferenceCoefficients) {
  const auto f = kWeightingFilters(48000);
  EXPECT_NEAR(f[0].b[0], 1.53512485958697, 1e-6);
  EXPECT_NEAR(f[0].b[1], -2.69169618940638, 1e-6);
  EXPECT_NEAR(f[0].b[2], 1.19839281085285, 1e-6);
  EXPECT_NEAR(f[0].a[1], -1.69065929318241, 1e-6);
  EXPECT_NEAR(f[0].a[2], 0.73248077421585, 1e-6);
  EXPECT_NEAR(f[1].a[1], -1.99004745483398, 1e-6);
  EXPECT_NEAR(f[1].a[2], 0.99007225036621, 1e-6);
}

struct PeakCase {
  const char* what;
  double freq, phase, dbfs;
  double truePeakDb;
};

void PrintTo(const PeakCase& c, std::ostream* os) { *os << c.what; }

class TruePeakOf : public ::testing::TestWithParam<PeakCase> {};

TEST_P(TruePeakOf, FindsPeaksBetweenSamples) {
  const auto& c = GetParam();
  const Audio a = sine(c.freq, {{1, c.dbfs}}, 1, 1, c.phase);
  EXPECT_NEAR(toDb(truePeak(a)), c.truePeakDb, 0.2) << c.what;
  EXPECT_GE(truePeak(a), samplePeak(a));
}

INSTANTIATE_TEST_SUITE_P(Meter, TruePeakOf,
                         ::testing::Values(
                             // fs/4 sampled 45 degrees off its crests: samples at -3 dB, the wave at 0 dB.
                             PeakCase{"quarter-rate sine between samples", 12000, std::numbers::pi / 4, 0.0, 0.0},
                             PeakCase{"quarter-rate sine on its crests", 12000, 0, -6.0, -6.0},
                             PeakCase{"low sine", 1000, 0.3, -1.0, -1.0}));

TEST(Meter, IsolatedFullScaleSampleOvershootsLittle) {
  Audio a(48000, 1, 1000);
  a.ch[0][500] = 1.0f;
  EXPECT_NEAR(toDb(truePeak(a)), 0.0, 0.1);
}

TEST(Seam, ContinuousLoopStaysWithinItsOwnSteps) {
  // 441 whole cycles of 441 Hz in one second: the end runs on into the start.
  Audio whole = sine(441, {{1, -6}}, 1, 1, 0, 44100);
  EXPECT_LE(measureSeam(whole).ratio, 1.0);
  // Cut mid-cycle: the jump back to the start is far larger than any step inside.
  Audio cut = whole;
  cut.ch[0].resize(44100 - 25);
  EXPECT_GT(measureSeam(cut).ratio, 5.0);
}

TEST(Mp3, RoundTripKeepsExactLengthAndSeam) {
  // A loop of a few seconds through the encoder and a gapless decode comes back sample-exact in
  // length and still joins its start.
  // A loop like the nature beds: periodic noise under a low pass, settled into its periodic state.
  Rng rng(5);
  LoopBuffer buf(44100, 3.0);
  LoopNoise nl(rng, buf.length()), nr(rng, buf.length());
  Svf fl, fr;
  fl.set(3000, 0.7, 44100);
  fr.set(3000, 0.7, 44100);
  buf.addBed(0.5, [&](long t) { return std::pair{0.1 * fl.tick(nl.at(t)).low, 0.1 * fr.tick(nr.at(t)).low}; });
  const Audio loop = buf.audio();
  ASSERT_LE(measureSeam(loop).ratio, 1.0);
  const auto path = std::filesystem::temp_directory_path() / ("soundmeter_roundtrip_" + std::to_string(::getpid()) + ".mp3");
  ASSERT_EQ(encodeMp3(loop, path.string()), "");
  Mp3Info info;
  const Audio back = decodeMp3(path.string(), &info);
  std::filesystem::remove(path);
  ASSERT_TRUE(info.ok) << info.error;
  EXPECT_TRUE(info.hasLameTag);
  EXPECT_EQ(back.frames(), loop.frames());
  EXPECT_EQ(info.taggedFrames, long(loop.frames()));
  EXPECT_LE(measureSeam(back).ratio, 1.0);
  EXPECT_NEAR(integratedLoudness(back), integratedLoudness(loop), 0.2);
}

TEST(Mp3, MissingFileIsReportedNotCrashed) {
  Mp3Info info;
  const Audio a = decodeMp3("/nonexistent/none.mp3", &info);
  EXPECT_FALSE(info.ok);
  EXPECT_EQ(a.frames(), 0u);
}

}  // namespace
