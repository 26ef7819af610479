// A stereo buffer whose end joins its start: sounds added near the end wrap around to the
// beginning, and periodic sources (noise tables, loop curves) let filtered beds repeat exactly.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

#include "../lib/audio.h"
#include "dsp.h"

namespace soundgen {

class LoopBuffer {
 public:
  LoopBuffer(int rate, double seconds) : audio_(rate, 2, std::size_t(seconds * rate)) {}
  std::size_t length() const { return audio_.frames(); }
  int rate() const { return audio_.rate; }

  // Adds a mono sound at `start` (may be negative or past the end), panned -1 (left) to 1 (right).
  void add(long start, const std::vector<float>& mono, double gain, double pan);
  void add(long start, const std::vector<float>& left, const std::vector<float>& right, double gain);

  // Runs a bed generator from `warmSeconds` before the loop start (so its filters settle into the
  // periodic state) and adds its output; gen(t) is called for t = -warm .. length-1 and returns L/R.
  template <class Gen>
  void addBed(double warmSeconds, Gen&& gen) {
    const long warm = long(warmSeconds * rate());
    const long n = long(length());
    for (long t = -warm; t < n; ++t) {
      const auto [l, r] = gen(t);
      if (t >= 0) {
        audio_.ch[0][t] += float(l);
        audio_.ch[1][t] += float(r);
      }
    }
  }

  Audio& audio() { return audio_; }

 private:
  Audio audio_;
};

// Removes what lies below `cutoffHz` from a loop (two fourth-order Butterworth passes: eight
// poles), as if it had always been playing: the filters first run over the loop's last
// seconds, so the join stays whole.
void highPassLoop(Audio& audio, double cutoffHz);

// White noise that repeats every `length` samples.
class LoopNoise {
 public:
  LoopNoise(Rng& rng, std::size_t length) : v_(length) {
    for (auto& s : v_) s = float(rng.bipolar() * 1.7320508);  // unit variance
  }
  double at(long t) const {
    const long n = long(v_.size());
    return v_[std::size_t(((t % n) + n) % n)];
  }

 private:
  std::vector<float> v_;
};

// Event times of a Poisson process around the loop, its rate following rate(t) (events/s).
template <class RateFn>
std::vector<long> poissonTimes(Rng& rng, std::size_t length, int sampleRate, double maxRate, RateFn&& rate) {
  std::vector<long> out;
  double t = 0;
  const double n = double(length);
  for (;;) {
    t += rng.exponential(sampleRate / maxRate);
    if (t >= n) break;
    if (rng.uniform() * maxRate < rate(t)) out.push_back(long(t));
  }
  return out;
}

}  // namespace soundgen
