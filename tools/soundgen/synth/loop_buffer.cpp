/*
 * Mixes sounds into the loop with wrapped positions and filters a loop without breaking its seam.
 */
#include "loop_buffer.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

void LoopBuffer::add(long start, const std::vector<float>& mono, double gain, double pan) {
  // Centre pan gives both sides a gain of 1; -1 gives the left 1.414 and the right 0.
  const double angle = (pan + 1.0) * std::numbers::pi / 4.0;  // constant power
  std::vector<float> l(mono.size()), r(mono.size());
  for (std::size_t i = 0; i < mono.size(); ++i) {
    l[i] = float(mono[i] * std::cos(angle) * std::numbers::sqrt2);
    r[i] = float(mono[i] * std::sin(angle) * std::numbers::sqrt2);
  }
  add(start, l, r, gain);
}

void LoopBuffer::add(long start, const std::vector<float>& left, const std::vector<float>& right, double gain) {
  const long n = long(length());
  for (std::size_t i = 0; i < left.size(); ++i) {
    // % keeps the sign of a negative position, hence the second step: -1 in a loop of 100 lands on
    // 99.
    const long t = (((start + long(i)) % n) + n) % n;
    audio_.ch[0][t] += float(left[i] * gain);
    audio_.ch[1][t] += float(right[i] * gain);
  }
}

void highPassLoop(Audio& audio, double cutoffHz) {
  const long n = long(audio.frames());
  const long warm = std::min(n, long(3 * audio.rate));
  for (int pass = 0; pass < 2; ++pass)
    for (auto& c : audio.ch) {
      Svf a, b;
      a.set(cutoffHz, 0.54, audio.rate);
      b.set(cutoffHz, 1.31, audio.rate);
      // The output is dropped; only the filter state matters. The second pass warms up on the tail
      // the first has already filtered.
      for (long t = n - warm; t < n; ++t) b.tick(a.tick(c[std::size_t(t)]).high);
      for (auto& x : c) x = float(b.tick(a.tick(x).high).high);
    }
}

}  // namespace soundgen
