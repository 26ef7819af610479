// The period, top-band and spectral-likeness measures against signals whose answer is known.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "spectrum.h"
#include "../../tools/soundgen/synth/dsp.h"

using namespace soundgen;

namespace {

constexpr int kRate = 44100;

// Noise bursts of 80 ms at the given times (seconds) in a loop of `seconds`.
Audio bursts(const std::vector<double>& times, double seconds) {
  Audio a(kRate, 2, std::size_t(seconds * kRate));
  Rng rng(5);
  for (double t : times)
    for (std::size_t i = 0; i < std::size_t(0.08 * kRate); ++i) {
      // The modulo wraps a burst that crosses the end round to the start: one at 29.97 s of 30
      // puts 0.03 s before the seam and 0.05 s after it, as a loop would play it.
      const std::size_t at = (std::size_t(t * kRate) + i) % a.frames();
      const double env = std::sin(std::numbers::pi * double(i) / (0.08 * kRate));
      for (auto& c : a.ch) c[at] += float(0.3 * env * rng.bipolar());
    }
  return a;
}

TEST(Periodicity, AMetronomeShowsItsBeatAndAWalkWithPausesDoesNot) {
  std::vector<double> metronome;
  for (double t = 0; t < 30; t += 0.6) metronome.push_back(t);
  const auto steady = envelopePeriodicity(bursts(metronome, 30));
  EXPECT_GT(steady.peak, 0.8);
  // The shift by half a beat keeps the remainder away from the wrap: a peak at 1.18 s gives 1.48
  // mod 0.6 = 0.28, close to 0.3, where 1.18 mod 0.6 would give 0.58.
  EXPECT_NEAR(std::fmod(steady.peakSeconds + 0.3, 0.6), 0.3, 0.05);  // a multiple of the beat

  std::vector<double> walk;
  Rng rng(9);
  for (double t = 0.3; t < 29;) {
    const int steps = 3 + int(rng.uniform() * 8);
    const double pace = rng.uniform(0.5, 0.85);
    // The pace changes from group to group and each step strays from it, so no single lag lines up
    // the whole walk.
    for (int k = 0; k < steps && t < 29; ++k, t += pace * rng.uniform(0.9, 1.1)) walk.push_back(t);
    t += rng.uniform(1.0, 3.5);
  }
  EXPECT_LT(envelopePeriodicity(bursts(walk, 30)).peak, 0.5);
}

TEST(HighBandMeasure, TellsKeptCutAndFlickering) {
  Rng rng(3);
  const std::size_t n = std::size_t(4 * kRate);
  Audio white(kRate, 1, n), low(kRate, 1, n), flicker(kRate, 1, n);
  Svf lp[3];
  for (auto& f : lp) f.set(2000, 0.7, kRate);
  for (std::size_t i = 0; i < n; ++i) {
    const double w = rng.bipolar() * 0.3;
    white.ch[0][i] = float(w);
    // The three filters run in series, so their attenuation adds up in dB. They hold state and
    // must tick for each sample, even in blocks where flicker takes the white noise.
    low.ch[0][i] = float(lp[2].tick(lp[1].tick(lp[0].tick(w).low).low).low);
    // Blocks of 4096 samples, about 93 ms, alternate, starting with the filtered one.
    flicker.ch[0][i] = (i / 4096) % 2 ? float(w) : low.ch[0][i];
  }
  const auto kept = highBand(white), cut = highBand(low), both = highBand(flicker);
  EXPECT_GT(kept.p10, -12);  // 16 to 22 kHz is over a quarter of white noise
  EXPECT_LT(kept.p90 - kept.p10, 3);
  EXPECT_LT(cut.max, -60);
  EXPECT_GT(both.p90 - both.p10, 20);
}

TEST(SpectrumLikeness, SameShapeIsOneAndDifferentShapesAreLower) {
  Rng rng(4);
  const std::size_t n = std::size_t(3 * kRate);
  Audio dull(kRate, 1, n), bright(kRate, 1, n), dullLouder(kRate, 1, n);
  Svf lp, hp;
  lp.set(400, 0.7, kRate);
  hp.set(4000, 0.7, kRate);
  for (std::size_t i = 0; i < n; ++i) {
    const double w = rng.bipolar();
    dull.ch[0][i] = float(0.2 * lp.tick(w).low);
    dullLouder.ch[0][i] = 3 * dull.ch[0][i];
    bright.ch[0][i] = float(0.2 * hp.tick(w).high);
  }
  EXPECT_NEAR(spectrumSimilarity(averageSpectrum(dull), averageSpectrum(dullLouder)), 1.0, 1e-6);  // level is not shape
  // Both signals come from the same draws, so only the filters differ; the score must fall below
  // zero, not merely below one.
  EXPECT_LT(spectrumSimilarity(averageSpectrum(dull), averageSpectrum(bright)), 0.0);
}

}  // namespace
