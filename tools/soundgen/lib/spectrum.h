// Figures over time and frequency: a loop's hidden period, the top band's steadiness, and how
// alike two sounds' average spectra are.
#pragma once
#include <vector>

#include "audio.h"

namespace soundgen {

// The loudness envelope (RMS of 25 ms blocks over both channels) and its circular
// autocorrelation (the loop wraps). Short lags correlate because the envelope is smooth; past
// the first lag where the autocorrelation drops below 0.2, a high value means an audible period.
struct Periodicity {
  double smoothSeconds = 0;  // the first lag below 0.2
  double peak = 0;           // highest autocorrelation from there up to half the loop
  double peakSeconds = 0;    // its lag
};
Periodicity envelopePeriodicity(const Audio& audio);

// The share of each 2048-sample block's energy that lies above 16 kHz, in dB (-120 when none),
// over blocks that are not silent: its 10th and 90th percentile and its maximum.
struct HighBand {
  double p10 = -120, p90 = -120, max = -120;
};
HighBand highBand(const Audio& audio);

// The share of the energy that lies below `hz` (from 8192-point spectra of each channel).
double energyShareBelow(const Audio& audio, double hz);

// Long-term average power spectrum on 1/6-octave bands from 50 Hz to 16 kHz, in dB.
std::vector<double> averageSpectrum(const Audio& audio);
// Correlation (Pearson) of two average spectra in dB: 1 for the same spectral shape.
double spectrumSimilarity(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace soundgen
