/*
 * Computes figures for judging generated sound: how well a loop closes, where its energy lies, how
 * busy and how even it is, and what folding to mono costs. The functions are independent of each
 * other, keep no state between calls and leave the audio unchanged. Input that is too short or
 * silent mostly gives a default or a fixed floor value instead of a division by zero.
 */
#include "measure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {

// Compares the jump from the last sample back to the first with the steps found inside the sound.
// A ratio up to about 1 means the seam is no rougher than the sound's own steepest steps.
Seam measureSeam(const Audio& audio) {
  Seam s;
  const std::size_t n = audio.frames();
  if (n < 2) return s;
  std::vector<float> steps;
  steps.reserve(audio.channels() * n);
  for (const auto& c : audio.ch) {
    for (std::size_t i = 1; i < n; ++i) steps.push_back(std::fabs(c[i] - c[i - 1]));
    s.jump = std::max(s.jump, double(std::fabs(c[0] - c[n - 1])));
  }
  // One second of stereo at 44100 Hz gives 88198 steps and index 88109, so 88 steps rank above it
  // and a few clicks don't set the yardstick. nth_element puts just that rank in place, without a
  // full sort.
  const std::size_t k = std::min(steps.size() - 1, std::size_t(0.999 * double(steps.size())));
  std::nth_element(steps.begin(), steps.begin() + long(k), steps.end());
  s.p999 = steps[k];
  s.ratio = s.p999 > 0 ? s.jump / s.p999 : (s.jump > 0 ? INFINITY : 0);
  return s;
}

std::array<double, 9> octaveShares(const Audio& audio) {
  std::array<double, 9> e{};
  const double fs = audio.rate;
  for (std::size_t b = 0; b < kOctaveCentres.size(); ++b) {
    const double fc = kOctaveCentres[b];
    // A band reaching half the sample rate is left at zero, and the other bands then share the
    // whole.
    if (fc * 1.41 >= fs / 2) continue;
    // Band pass as a cascade of two second-order sections (RBJ, constant peak gain).
    const double w = 2 * std::numbers::pi * fc / fs, q = 1.41, alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
    for (const auto& c : audio.ch) {
      // The filter memory starts empty for each channel, so nothing carries over from one to the
      // next.
      double x1[2] = {0, 0}, x2[2] = {0, 0}, y1[2] = {0, 0}, y2[2] = {0, 0};
      for (float s : c) {
        double x = s;
        for (int st = 0; st < 2; ++st) {
          const double y = b0 * x + b2 * x2[st] - a1 * y1[st] - a2 * y2[st];
          x2[st] = x1[st];
          x1[st] = x;
          y2[st] = y1[st];
          y1[st] = y;
          // The first section's output feeds the second, which steepens the band's slopes.
          x = y;
        }
        e[b] += x * x;
      }
    }
  }
  double total = 0;
  for (double v : e) total += v;
  if (total > 0)
    for (double& v : e) v /= total;
  return e;
}

double onsetRate(const Audio& audio) {
  // Frames last 5 ms, 220 samples at 44100 Hz. Fewer than 50 of them, about a quarter of a second,
  // is too little to give a rate.
  const std::size_t frame = std::size_t(audio.rate * 0.005);
  const std::size_t n = audio.frames() / frame;
  if (n < 50) return 0;
  // Energy of the high-passed signal (first difference), where onsets stand out.
  std::vector<double> e(n, 0.0);
  for (const auto& c : audio.ch)
    for (std::size_t i = 1; i < n * frame; ++i) {
      const double d = c[i] - c[i - 1];
      e[i / frame] += d * d;
    }
  const std::size_t half = 20;  // 200 ms window
  int onsets = 0;
  std::vector<double> win;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    win.clear();
    for (std::size_t j = i >= half ? i - half : 0; j < std::min(n, i + half); ++j) win.push_back(e[j]);
    std::nth_element(win.begin(), win.begin() + long(win.size() / 2), win.end());
    const double median = win[win.size() / 2];
    // An onset has over four times the local median energy (6 dB) and is a local peak. Pairing >=
    // with > counts two equal neighbouring frames once, and the small floor keeps near silence
    // from counting.
    if (e[i] > 4.0 * median && e[i] >= e[i - 1] && e[i] > e[i + 1] && e[i] > 1e-12) ++onsets;
  }
  return onsets / audio.seconds();
}

// Uses 3 s blocks starting 1 s apart; anything shorter than one block returns the defaults.
LevelSpread levelSpread(const Audio& audio) {
  const std::size_t block = std::size_t(audio.rate * 3), step = std::size_t(audio.rate);
  std::vector<double> levels;
  for (std::size_t at = 0; at + block <= audio.frames(); at += step) {
    double sum = 0;
    for (const auto& c : audio.ch)
      for (std::size_t i = at; i < at + block; ++i) sum += double(c[i]) * c[i];
    const double ms = sum / double(block * audio.ch.size());
    // Blocks below -100 dB are dropped, so silent stretches don't pull the low percentile down.
    if (ms > 1e-10) levels.push_back(10 * std::log10(ms));
  }
  LevelSpread s;
  if (levels.empty()) return s;
  std::sort(levels.begin(), levels.end());
  // The index is rounded down: a 60 s sound with no silent block has 58 levels, so p10 is entry 5
  // and p95 entry 54.
  s.p10 = levels[std::size_t(0.10 * double(levels.size() - 1))];
  s.p95 = levels[std::size_t(0.95 * double(levels.size() - 1))];
  return s;
}

double quietestWindowDb(const Audio& audio, double seconds, bool loop) {
  const std::size_t n = audio.frames(), w = std::max<std::size_t>(1, std::size_t(seconds * audio.rate));
  if (n == 0 || audio.ch.empty()) return -200;
  // Power per frame, summed over the channels; windows as differences of a running sum.
  const std::size_t total = loop ? n + w : n;
  std::vector<double> prefix(total + 1, 0.0);
  // When looping, the sum runs w frames past the end and the modulo takes those from the start, so
  // windows across the seam are measured too.
  for (std::size_t i = 0; i < total; ++i) {
    double p = 0;
    for (const auto& c : audio.ch) p += double(c[i % n]) * c[i % n];
    prefix[i + 1] = prefix[i] + p;
  }
  // Without looping the last start still leaves room for a full window; a sound shorter than the
  // window gets a single one, cut to its length. Starts lie 10 ms apart.
  const std::size_t last = loop ? n : (n >= w ? n - w + 1 : 1), hop = std::max<std::size_t>(1, audio.rate / 100);
  double least = INFINITY;
  for (std::size_t at = 0; at < last; at += hop) {
    const std::size_t end = std::min(total, at + w);
    least = std::min(least, (prefix[end] - prefix[at]) / double((end - at) * audio.ch.size()));
  }
  return least > 1e-20 ? 10 * std::log10(least) : -200;
}

StereoFold stereoFold(const Audio& audio) {
  StereoFold f;
  if (audio.channels() != 2) return f;
  double ll = 0, rr = 0, lr = 0;
  for (std::size_t i = 0; i < audio.frames(); ++i) {
    const double l = audio.ch[0][i], r = audio.ch[1][i];
    ll += l * l;
    rr += r * r;
    lr += l * r;
  }
  if (ll <= 0 || rr <= 0) return f;
  f.correlation = lr / std::sqrt(ll * rr);
  // mono is the power of (l + r) / 2 and stereo the mean power of the two channels. Identical
  // channels lose 0 dB, uncorrelated ones of equal power about 3 dB, and exact opposites cancel
  // and report 200.
  const double mono = (ll + rr + 2 * lr) / 4, stereo = (ll + rr) / 2;
  f.monoLossDb = mono > 0 ? 10 * std::log10(stereo / mono) : 200;
  return f;
}

}  // namespace soundgen
