// Figures that describe a sound: the loop seam, spectral balance, event rate and level spread.
#pragma once
#include <array>
#include <vector>

#include "audio.h"

namespace soundgen {

struct Seam {
  double jump = 0;    // largest |first - last| over the channels
  double p999 = 0;    // 99.9th percentile of |x[n] - x[n-1]| over all channels
  double ratio = 0;   // jump / p999 (at most 1 for a seamless loop)
};
Seam measureSeam(const Audio& audio);

// Share of the energy in the octave bands centred on 63, 125, ... 16000 Hz (sums to about 1).
constexpr std::array<double, 9> kOctaveCentres{63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
std::array<double, 9> octaveShares(const Audio& audio);

// Onsets per second: 5 ms energy frames at least 6 dB above the local 200 ms median.
double onsetRate(const Audio& audio);

// Spread of the 3 s short-term levels: 10th and 95th percentile, in dB (RMS, unweighted).
struct LevelSpread {
  double p10 = 0, p95 = 0;
};
LevelSpread levelSpread(const Audio& audio);

// The quietest stretch of `seconds` (RMS over the channels, dBFS; -200 for digital silence),
// stepping 10 ms; a loop's windows run on across its seam.
double quietestWindowDb(const Audio& audio, double seconds, bool loop);

// How the two channels fold to one: their correlation (1 = alike, 0 = unrelated) and the dB
// the mono mix (L + R) / 2 has less power than the stereo pair (0 for alike channels, about 3
// for unrelated ones).
struct StereoFold {
  double correlation = 1, monoLossDb = 0;
};
StereoFold stereoFold(const Audio& audio);

}  // namespace soundgen
