/*
 * Finishes a rendered track by changing the caller's buffer in place: filtering, trimming, fading,
 * narrowing the stereo image and setting the level. Level fitting belongs last, because the other
 * steps change the loudness and peaks it measures. It alternates between a look-ahead limiter,
 * built on a sliding minimum, and a gain that restores the loudness. The loops rely on all
 * channels having the same length.
 */
#include "master.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

#include "loudness.h"

namespace soundgen {

namespace {

// Sliding minimum over [i - radius, i + radius].
std::vector<double> slidingMin(const std::vector<double>& x, std::size_t radius) {
  const std::size_t n = x.size();
  std::vector<double> out(n);
  // Holds indices whose values rise strictly from front to back, so the front is the window's
  // minimum. An index enters once and leaves at most once, which keeps the cost linear whatever
  // the radius. With radius 1, the values 1, 0.5, 1, 1 give 0.5, 0.5, 0.5, 1.
  std::deque<std::size_t> q;
  std::size_t next = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t hi = std::min(n - 1, i + radius);
    for (; next <= hi; ++next) {
      while (!q.empty() && x[q.back()] >= x[next]) q.pop_back();
      q.push_back(next);
    }
    while (q.front() + radius < i) q.pop_front();
    out[i] = x[q.front()];
  }
  return out;
}

// Holds sample peaks at the ceiling with one gain shared by the channels, so the stereo balance
// stays put. The window reaches 4 ms to both sides (176 frames at 44100 Hz), so the gain is
// already down when a peak arrives.
void limit(Audio& audio, double ceiling) {
  const std::size_t n = audio.frames();
  const std::size_t radius = std::size_t(audio.rate * 0.004);
  std::vector<double> need(n, 1.0);
  for (std::size_t i = 0; i < n; ++i) {
    double p = 0;
    for (const auto& c : audio.ch) p = std::max(p, double(std::fabs(c[i])));
    // The gain this frame needs by itself: a peak of 0.8 under a ceiling of 0.5 needs 0.625.
    if (p > ceiling) need[i] = ceiling / p;
  }
  const std::vector<double> m = slidingMin(need, radius);
  // A moving average no wider than the minimum's window never rises above the need.
  std::vector<double> prefix(n + 1, 0.0);
  for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + m[i];
  const double release = 1.0 / (audio.rate * 0.25);
  double g = 1.0;
  for (std::size_t i = 0; i < n; ++i) {
    // Near the ends the window is cut short, and dividing by its real length keeps the average
    // true there.
    const std::size_t lo = i >= radius ? i - radius : 0, hi = std::min(n, i + radius + 1);
    const double smooth = (prefix[hi] - prefix[lo]) / double(hi - lo);
    // Taking the smaller value lets the gain fall at once with the smoothed need but rise slowly,
    // closing about 63% of the gap to 1 in 0.25 s. It stays at or below smooth, which is what
    // keeps the ceiling.
    g = std::min(smooth, g + (1.0 - g) * release);
    for (auto& c : audio.ch) c[i] = float(c[i] * g);
  }
}

}  // namespace

// Limiting lowers the loudness and restoring it raises the peaks again, so the two repeat for up
// to six rounds. gainDb records only the first gain, not the later corrections.
LevelReport fitLevel(Audio& audio, double targetLufs, double ceilingDb) {
  LevelReport r;
  const double first = integratedLoudness(audio);
  r.gainDb = targetLufs - first;
  audio.scale(fromDb(r.gainDb));
  double margin = 0.8;  // sample-peak ceiling below the true-peak ceiling
  for (int round = 0; round < 6; ++round) {
    const double tp = truePeak(audio);
    if (toDb(tp) < ceilingDb) break;
    r.limited = true;
    // The limiter sees samples only, while the true peak between them can be higher, hence the
    // margin. With a ceiling of -1.8 dB the rounds limit at -2.6, -2.9 and so on down to -4.1 dB.
    limit(audio, fromDb(ceilingDb - margin));
    audio.scale(fromDb(targetLufs - integratedLoudness(audio)));
    margin += 0.3;
  }
  // Measured afresh after the last change, so the report gives what was reached rather than what
  // was asked for.
  r.loudness = integratedLoudness(audio);
  r.truePeakDb = toDb(truePeak(audio));
  return r;
}

void removeRumble(Audio& audio, double cutoffHz) {
  const double w = 2 * std::numbers::pi * cutoffHz / audio.rate, alpha = std::sin(w) / std::numbers::sqrt2;  // Q = 1/sqrt(2)
  const double cw = std::cos(w), a0 = 1 + alpha;
  // The three b coefficients add up to zero, which is why a constant input comes out as silence.
  const double b0 = (1 + cw) / 2 / a0, b1 = -(1 + cw) / a0, b2 = b0, a1 = -2 * cw / a0, a2 = (1 - alpha) / a0;
  for (auto& c : audio.ch) {
    // Start from the first sample's level so a constant offset leaves no step behind.
    double x1 = c.empty() ? 0 : c[0], x2 = x1, y1 = 0, y2 = 0;
    for (auto& s : c) {
      const double x = s;
      const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      s = float(y);
    }
  }
}

double narrowToCorrelation(Audio& audio, double minCorrelation) {
  // Anything but a stereo pair is left alone and counts as fully correlated.
  if (audio.channels() != 2) return 1;
  auto& l = audio.ch[0];
  auto& r = audio.ch[1];
  double mid = 0, side = 0, ll = 0, rr = 0, lr = 0;
  for (std::size_t i = 0; i < l.size(); ++i) {
    const double m = 0.5 * (double(l[i]) + r[i]), s = 0.5 * (double(l[i]) - r[i]);
    mid += m * m;
    side += s * s;
    ll += double(l[i]) * l[i];
    rr += double(r[i]) * r[i];
    lr += double(l[i]) * r[i];
  }
  const double before = ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 1;
  // A side of zero means identical channels; leaving here also keeps the division below from
  // dividing by zero.
  if (before >= minCorrelation || side <= 0) return before;
  // With the side scaled by k the correlation is (mid - k^2 side) / (mid + k^2 side) when the
  // channels are balanced; the loop below takes what imbalance remains into account.
  double k = std::sqrt(mid * (1 - minCorrelation) / (side * (1 + minCorrelation)));
  // Tries each k on sums alone; the samples are rewritten once, after k is settled. For equal mid
  // and side energy and a target of 0.42, k starts at sqrt(0.58 / 1.42), about 0.64.
  for (int round = 0; round < 20; ++round) {
    double a = 0, b = 0, c = 0;
    for (std::size_t i = 0; i < l.size(); ++i) {
      const double m = 0.5 * (double(l[i]) + r[i]), s = 0.5 * (double(l[i]) - r[i]);
      const double x = m + k * s, y = m - k * s;
      a += x * x;
      b += y * y;
      c += x * y;
    }
    const double corr = a > 0 && b > 0 ? c / std::sqrt(a * b) : 1;
    if (corr >= minCorrelation) break;
    k *= 0.97;
  }
  for (std::size_t i = 0; i < l.size(); ++i) {
    const double m = 0.5 * (double(l[i]) + r[i]), s = 0.5 * (double(l[i]) - r[i]);
    l[i] = float(m + k * s);
    r[i] = float(m - k * s);
  }
  return before;
}

void fadeEdges(Audio& audio, double fadeInSeconds, double fadeOutSeconds) {
  const std::size_t n = audio.frames();
  // Both lengths are capped at the track's length; in a short track the fades overlap and their
  // gains multiply. The first and the last sample end up at exactly zero.
  const std::size_t in = std::min(n, std::size_t(fadeInSeconds * audio.rate));
  const std::size_t out = std::min(n, std::size_t(fadeOutSeconds * audio.rate));
  for (auto& c : audio.ch) {
    for (std::size_t i = 0; i < in; ++i) c[i] *= float(0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / double(in)));
    for (std::size_t i = 0; i < out; ++i) {
      const double w = 0.5 + 0.5 * std::cos(std::numbers::pi * double(i + 1) / double(out));
      c[n - out + i] *= float(w);
    }
  }
}

void trimSilentTail(Audio& audio, double belowPeakDb, double keepSeconds) {
  double peak = 0;
  for (const auto& c : audio.ch)
    for (float x : c) peak = std::max(peak, double(std::fabs(x)));
  const double floor = peak * std::pow(10.0, -belowPeakDb / 20.0);
  std::size_t last = 0;
  for (const auto& c : audio.ch)
    for (std::size_t i = c.size(); i-- > last;)
      if (std::fabs(c[i]) > floor) {
        last = i;
        break;
      }
  // In a silent track last stays 0, so at most keepSeconds of it remain.
  const std::size_t keep = std::min(audio.frames(), last + std::size_t(keepSeconds * audio.rate));
  for (auto& c : audio.ch) c.resize(keep);
}

}  // namespace soundgen
