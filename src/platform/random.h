#pragma once
// Uniform draws in [0, 1). Seeded in tests so every run is the same.
#include <cstdint>
#include <random>

namespace platform {

class Random {
public:
    explicit Random(std::uint64_t seed) : gen_(seed) {}
    double next() { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }
    void seed(std::uint64_t s) { gen_.seed(s); }

private:
    std::mt19937_64 gen_;
};

// The source the app draws from; set by the backend.
Random& random();
void setRandom(Random* r);
// A uniform draw in [0, 1) from the app's source.
inline double rand01() { return random().next(); }

}  // namespace platform
