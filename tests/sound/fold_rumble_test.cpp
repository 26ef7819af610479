// The rumble, dead-stretch and mono-fold measures against signals whose answer is known, and
// the generator's two fixes: the loop high pass and the narrowing of a wide pair.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "loudness.h"
#include "master.h"
#include "measure.h"
#include "spectrum.h"
#include "../../tools/soundgen/synth/dsp.h"
#include "../../tools/soundgen/synth/loop_buffer.h"

using namespace soundgen;

namespace {

constexpr int kRate = 44100;

// Sines of the given frequencies and peak amplitudes on both channels, `seconds` long.
Audio sines(const std::vector<std::pair<double, double>>& parts, double seconds) {
  Audio a(kRate, 2, std::size_t(seconds * kRate));
  for (std::size_t i = 0; i < a.frames(); ++i) {
    double s = 0;
    for (const auto& [f, amp] : parts) s += amp * std::sin(2 * std::numbers::pi * f * double(i) / kRate);
    a.ch[0][i] = a.ch[1][i] = float(s);
  }
  return a;
}

// White noise of the given RMS (dBFS), each channel its own or both alike.
Audio noise(double dbfs, double seconds, bool alike, std::uint64_t seed = 3) {
  Rng rng(seed);
  Audio a(kRate, 2, std::size_t(seconds * kRate));
  const double amp = dbToGain(dbfs) * std::sqrt(3.0);
  for (std::size_t i = 0; i < a.frames(); ++i) {
    a.ch[0][i] = float(amp * rng.bipolar());
    a.ch[1][i] = alike ? a.ch[0][i] : float(amp * rng.bipolar());
  }
  return a;
}

TEST(Rumble, ShareBelow40HzOfKnownMixes) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> parts;
    double share;
  } cases[] = {
      {"30 Hz and 1 kHz alike", {{30, 0.3}, {1000, 0.3}}, 0.5},
      {"20 Hz 20 dB under 1 kHz", {{20, 0.03}, {1000, 0.3}}, 0.0099},
      {"60 Hz and 1 kHz: none below 40 Hz", {{60, 0.3}, {1000, 0.3}}, 0.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(energyShareBelow(sines(c.parts, 4), 40), c.share, 0.003) << c.what;
}

TEST(Rumble, TheLoopHighPassTakesItOutAndKeepsTheSeam) {
  // One second holding whole cycles of 20 Hz and 1 kHz: a loop whose end runs into its start.
  Audio a = sines({{20, 0.3}, {1000, 0.1}}, 1);
  ASSERT_GT(energyShareBelow(a, 40), 0.8);
  ASSERT_LE(measureSeam(a).ratio, 1.0);
  const double before = integratedLoudness(a);
  highPassLoop(a, 50);
  EXPECT_LT(energyShareBelow(a, 40), 0.001);
  EXPECT_LE(measureSeam(a).ratio, 1.0) << "the high pass broke the join";
  // The 1 kHz tone alone is what K-weighting heard of the pair: the level stays.
  EXPECT_NEAR(integratedLoudness(a), integratedLoudness(sines({{1000, 0.1}}, 1)), 0.1);
  EXPECT_LT(integratedLoudness(a), before + 0.1);
}

TEST(DeadStretch, QuietestWindowFindsAGapOnlyWhereItIs) {
  auto gapped = [](double gapSeconds, std::size_t at) {
    Audio a = noise(-20, 4, false);
    for (auto& c : a.ch)
      for (std::size_t i = 0; i < std::size_t(gapSeconds * kRate); ++i) c[(at + i) % c.size()] = 0;
    return a;
  };
  EXPECT_NEAR(quietestWindowDb(noise(-20, 4, false), 0.2, true), -20, 0.5);
  EXPECT_EQ(quietestWindowDb(gapped(0.3, kRate), 0.2, false), -200);
  // A 150 ms gap leaves a quarter of the window sounding: 6 dB down.
  EXPECT_NEAR(quietestWindowDb(gapped(0.15, kRate), 0.2, false), -26, 0.7);
  // The gap runs across a loop's seam: only a loop's windows see it whole.
  const Audio seam = gapped(0.3, 4 * kRate - std::size_t(0.15 * kRate));
  EXPECT_EQ(quietestWindowDb(seam, 0.2, true), -200);
  EXPECT_GT(quietestWindowDb(seam, 0.2, false), -30);
}

TEST(MonoFold, CorrelationAndLossOfKnownPairs) {
  struct Case {
    const char* what;
    Audio a;
    double correlation, lossDb;
  } cases[] = {
      {"the same on both sides", noise(-20, 2, true), 1, 0},
      {"unrelated sides", noise(-20, 2, false), 0, 3.01},
  };
  for (const auto& c : cases) {
    const StereoFold f = stereoFold(c.a);
    EXPECT_NEAR(f.correlation, c.correlation, 0.02) << c.what;
    EXPECT_NEAR(f.monoLossDb, c.lossDb, 0.1) << c.what;
  }
  Audio opposite = noise(-20, 1, true);
  for (auto& s : opposite.ch[1]) s = -s;
  EXPECT_NEAR(stereoFold(opposite).correlation, -1, 1e-6);
  EXPECT_GT(stereoFold(opposite).monoLossDb, 60);
}

TEST(MonoFold, AWidePairIsNarrowedJustEnoughAndANarrowOneLeftAlone) {
  // Unrelated sides, one a little louder (as a panned part leaves them).
  Audio wide = noise(-20, 3, false);
  for (auto& s : wide.ch[1]) s *= 0.8f;
  Audio mono = wide;
  for (std::size_t i = 0; i < mono.frames(); ++i) mono.ch[0][i] = mono.ch[1][i] = 0.5f * (wide.ch[0][i] + wide.ch[1][i]);
  EXPECT_NEAR(narrowToCorrelation(wide, 0.42), 0, 0.03);
  const StereoFold f = stereoFold(wide);
  EXPECT_GE(f.correlation, 0.42);
  EXPECT_LT(f.correlation, 0.46) << "narrowed more than needed";
  EXPECT_LT(f.monoLossDb, 2.0);
  // The middle, what a single speaker plays, is untouched.
  for (std::size_t i = 0; i < wide.frames(); i += 997)
    EXPECT_NEAR(0.5f * (wide.ch[0][i] + wide.ch[1][i]), mono.ch[0][i], 1e-6);

  Audio alike = noise(-20, 1, false);
  for (std::size_t i = 0; i < alike.frames(); ++i) alike.ch[1][i] = 0.3f * alike.ch[1][i] + 0.7f * alike.ch[0][i];
  const Audio kept = alike;
  EXPECT_GT(narrowToCorrelation(alike, 0.42), 0.42);
  EXPECT_EQ(alike.ch, kept.ch);
}

}  // namespace
