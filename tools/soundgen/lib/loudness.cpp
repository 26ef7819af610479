/*
 * Measures how loud a buffer is and how high it peaks, without changing it. integratedLoudness
 * filters a copy of each channel through the two stages from kWeightingFilters, averages the
 * energy over overlapping blocks and gates those averages twice. truePeak runs each channel
 * through an interpolation table that is built on first use, and takes samplePeak as its lower
 * limit. Results are in LUFS for loudness and linear factors for peaks, which toDb converts.
 */
#include "loudness.h"

#include <algorithm>
#include <limits>
#include <numbers>
#include <vector>

namespace soundgen {

// Coefficients are worked out for the given rate, so the curve keeps its corner frequencies at
// 44.1 kHz as well as 48 kHz; the tan() makes up for the frequency warping of the bilinear
// transform.
std::array<Biquad, 2> kWeightingFilters(double sampleRate) {
  // Analogue prototype of the shelf and the high pass, mapped with the bilinear transform.
  const double pi = std::numbers::pi;
  Biquad shelf;
  {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(pi * f0 / sampleRate);
    // The shelf's linear gain, about 1.585. The coefficients below give a gain of 1 at DC and
    // exactly vh at half the sample rate.
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    shelf.b = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0};
    shelf.a = {1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
  }
  Biquad highPass;
  {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(pi * f0 / sampleRate);
    const double a0 = 1.0 + k / q + k * k;
    // These sum to zero, so a constant offset adds nothing to the loudness.
    highPass.b = {1.0, -2.0, 1.0};
    highPass.a = {1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
  }
  return {shelf, highPass};
}

namespace {

// The history starts at zero for each call, so channels and stages do not affect one another.
// There is no division by a[0], which must be 1.
void filterInPlace(std::vector<double>& x, const Biquad& f) {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (double& s : x) {
    const double y = f.b[0] * s + f.b[1] * x1 + f.b[2] * x2 - f.a[1] * y1 - f.a[2] * y2;
    x2 = x1;
    x1 = s;
    y2 = y1;
    y1 = y;
    s = y;
  }
}

}  // namespace

double integratedLoudness(const Audio& audio) {
  const std::size_t n = audio.frames();
  // At 44100 Hz a block is 17640 frames and the step 4410, so neighbouring blocks share three
  // quarters of their samples. Audio shorter than one block returns -inf.
  const std::size_t block = std::size_t(std::llround(0.4 * audio.rate));
  const std::size_t step = std::size_t(std::llround(0.1 * audio.rate));
  const double minusInf = -std::numeric_limits<double>::infinity();
  if (n < block || block == 0) return minusInf;

  // Running sums of the squared K-weighted signal, summed over channels (all weights 1).
  std::vector<double> energy(n, 0.0);
  const auto filters = kWeightingFilters(audio.rate);
  for (const auto& c : audio.ch) {
    std::vector<double> x(c.begin(), c.end());
    for (const auto& f : filters) filterInPlace(x, f);
    for (std::size_t i = 0; i < n; ++i) energy[i] += x[i] * x[i];
  }
  // With running sums a block's energy is one subtraction, however much the blocks overlap.
  std::vector<double> prefix(n + 1, 0.0);
  for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + energy[i];

  std::vector<double> blocks;
  // A tail too short for a full block starts none of its own.
  for (std::size_t start = 0; start + block <= n; start += step)
    blocks.push_back((prefix[start + block] - prefix[start]) / double(block));

  auto loudnessOf = [](double meanSquare) { return -0.691 + 10.0 * std::log10(meanSquare); };
  auto gatedMean = [&](double thresholdLufs) {
    double sum = 0;
    std::size_t count = 0;
    for (double z : blocks)
      if (z > 0 && loudnessOf(z) > thresholdLufs) {
        sum += z;
        ++count;
      }
    return count ? sum / double(count) : 0.0;
  };
  const double absGated = gatedMean(-70.0);
  if (absGated <= 0) return minusInf;
  // The second gate depends on the first result: if the blocks above -70 average -20 LUFS, only
  // those above -30 count, so quiet passages do not pull the figure down.
  const double relGated = gatedMean(loudnessOf(absGated) - 10.0);
  return relGated > 0 ? loudnessOf(relGated) : minusInf;
}

namespace {

// Windowed-sinc interpolator: 4 phases of 24 taps each.
constexpr int kOver = 4;
constexpr int kTapsPerPhase = 24;

// Builds a Kaiser-windowed sinc of 96 taps. Tap p + k * kOver belongs to phase p, the layout
// truePeak indexes by.
std::vector<double> interpolatorTaps() {
  const int total = kOver * kTapsPerPhase;
  std::vector<double> h(total);
  const double center = (total - 1) / 2.0;
  const double beta = 8.0;
  auto besselI0 = [](double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 30; ++k) {
      // Each term of the Bessel series is the previous one times (x / 2k) squared, which avoids
      // computing factorials.
      term *= (x / (2 * k)) * (x / (2 * k));
      sum += term;
    }
    return sum;
  };
  for (int i = 0; i < total; ++i) {
    const double t = (i - center) / kOver;  // in input samples
    const double sinc = t == 0 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
    const double r = (i - center) / center;
    const double w = besselI0(beta * std::sqrt(std::max(0.0, 1 - r * r))) / besselI0(beta);
    h[i] = sinc * w;
  }
  // Each phase sums to one so that DC passes unchanged.
  for (int p = 0; p < kOver; ++p) {
    double sum = 0;
    for (int k = 0; k < kTapsPerPhase; ++k) sum += h[p + k * kOver];
    for (int k = 0; k < kTapsPerPhase; ++k) h[p + k * kOver] /= sum;
  }
  return h;
}

}  // namespace

double truePeak(const Audio& audio) {
  static const std::vector<double> taps = interpolatorTaps();
  double peak = 0;
  for (const auto& c : audio.ch) {
    // Zero history before and after the signal, so the filter tails are measured too.
    std::vector<float> x(c.size() + 2 * kTapsPerPhase, 0.0f);
    std::copy(c.begin(), c.end(), x.begin() + kTapsPerPhase);
    // Starting after the leading zeros keeps i - k from going below zero, as k is at most 23.
    for (std::size_t i = kTapsPerPhase; i < x.size(); ++i) {
      for (int p = 0; p < kOver; ++p) {
        double acc = 0;
        for (int k = 0; k < kTapsPerPhase; ++k) acc += taps[p + k * kOver] * x[i - k];
        peak = std::max(peak, std::fabs(acc));
      }
    }
  }
  // The filter's centre, 47.5, falls between two taps, so no phase reproduces an input sample
  // exactly; the samples themselves are therefore compared as well.
  return std::max(peak, samplePeak(audio));
}

double samplePeak(const Audio& audio) {
  double peak = 0;
  for (const auto& c : audio.ch)
    for (float s : c) peak = std::max(peak, double(std::fabs(s)));
  return peak;
}

}  // namespace soundgen
