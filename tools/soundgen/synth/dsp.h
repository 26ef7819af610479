// Small building blocks for the synthesised sounds: a seeded random source, filters and
// loop-periodic control curves.
#pragma once
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace soundgen {

// PCG32: the same numbers on every platform and standard library.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(0), inc_((seed << 1u) | 1u) {
    next();
    state_ += seed * 0x9e3779b97f4a7c15ull;
    next();
  }
  std::uint32_t next() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ull + inc_;
    const auto xorshifted = std::uint32_t(((old >> 18u) ^ old) >> 27u);
    const auto rot = std::uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
  }
  double uniform() { return next() * (1.0 / 4294967296.0); }  // [0, 1)
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  double bipolar() { return 2.0 * uniform() - 1.0; }
  double normal() {  // Box-Muller
    const double u1 = 1.0 - uniform(), u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
  }
  double exponential(double mean) { return -mean * std::log(1.0 - uniform()); }

 private:
  std::uint64_t state_, inc_;
};

// Topology-preserving state-variable filter; cutoff can change every sample.
class Svf {
 public:
  void set(double cutoffHz, double q, double rate) {
    g_ = std::tan(std::numbers::pi * std::min(cutoffHz, 0.49 * rate) / rate);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
  }
  // Returns low, band and high pass outputs for one input.
  struct Out {
    double low, band, high;
  };
  Out tick(double x) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return {v2, v1, x - k_ * v1 - v2};
  }
  void reset() { ic1_ = ic2_ = 0; }

 private:
  double g_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

class OnePole {
 public:
  void setLowpass(double cutoffHz, double rate) { a_ = std::exp(-2.0 * std::numbers::pi * cutoffHz / rate); }
  double tick(double x) { return y_ = x + a_ * (y_ - x); }

 private:
  double a_ = 0, y_ = 0;
};

// A smooth random curve that repeats exactly every `length` samples: random knots spaced evenly
// around the loop, joined by Catmull-Rom segments that wrap from the last knot to the first.
class LoopCurve {
 public:
  LoopCurve(Rng& rng, std::size_t length, int knots, double lo, double hi) : length_(double(length)) {
    for (int i = 0; i < knots; ++i) v_.push_back(rng.uniform(lo, hi));
  }
  double at(double sample) const {
    const int n = int(v_.size());
    double pos = std::fmod(sample / length_, 1.0);
    if (pos < 0) pos += 1.0;
    pos *= n;
    const int i = int(pos);
    const double t = pos - i;
    auto v = [&](int k) { return v_[((k % n) + n) % n]; };
    const double p0 = v(i - 1), p1 = v(i), p2 = v(i + 1), p3 = v(i + 2);
    return 0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                  (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
  }

 private:
  double length_;
  std::vector<double> v_;
};

inline double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace soundgen
