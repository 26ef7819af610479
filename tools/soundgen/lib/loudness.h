// Programme loudness (ITU-R BS.1770 K-weighting with EBU R128 gating) and 4x oversampled true peak.
#pragma once
#include <array>
#include <cmath>
#include "audio.h"

namespace soundgen {

struct Biquad {
  std::array<double, 3> b{1, 0, 0};
  std::array<double, 3> a{1, 0, 0};  // a[0] is 1
};

// The two K-weighting stages (high shelf, then high pass) for a sample rate.
std::array<Biquad, 2> kWeightingFilters(double sampleRate);

// Integrated loudness in LUFS; -inf when every block is gated away. Channel weights are 1
// (mono, or left/right of stereo).
double integratedLoudness(const Audio& audio);

// Highest absolute value of the signal upsampled four times, as a linear factor.
double truePeak(const Audio& audio);
double samplePeak(const Audio& audio);

inline double toDb(double linear) { return 20.0 * std::log10(linear); }
inline double fromDb(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace soundgen
