// Rules the shipped sound files must meet, as functions that list what is wrong.
#pragma once
#include <string>
#include <vector>

namespace soundcheck {

// Track files: "NN_Title_Words.mp3", numbers 1..N without gaps, all written with the same number
// of digits (so text order is number order), nothing else in the directory.
std::vector<std::string> trackNameFaults(const std::vector<std::string>& files, std::size_t expectedCount);

// The title a player shows for a track file name ("03_Twinkle_Twinkle.mp3" -> "Twinkle Twinkle").
std::string titleOf(const std::string& file);

// The effect directory holds exactly the named loops.
std::vector<std::string> effectNameFaults(const std::vector<std::string>& files, const std::vector<std::string>& names);

struct Figures {
  std::string name;
  double seconds = 0, lufs = 0, truePeakDb = 0, seamRatio = 0, tailPeakDb = 0;
  // The loudness envelope's autocorrelation past its smooth short lags, and where it peaks.
  double period = 0, periodSeconds = 0;
  // Share of the energy above 16 kHz per block, dB: 10th and 90th percentile and maximum.
  double highP10 = -120, highP90 = -120, highMax = -120;
  // The level below 63 Hz against the loudest 1/6-octave band, dB.
  double lowBandDb = -100;
  // Share of the energy below 40 Hz (0 to 1).
  double lowShare = 0;
  // The quietest 200 ms, dBFS (RMS).
  double quietestDb = 0;
  // The channels' correlation and the power lost folding them to mono, dB.
  double correlation = 1, monoLossDb = 0;
};

struct Limits {
  double minSeconds, maxSeconds, targetLufs, lufsTolerance, maxTruePeakDb;
  double maxSeamRatio;   // negative: not a loop, not checked
  double maxTailPeakDb;  // peak of the last 100 ms; positive: not checked
  double maxPeriod = 2;          // above 1: not checked
  bool steadyHighBand = false;   // the band above 16 kHz is either cut or kept throughout
  double maxLowBandDb = 1;       // above 0: not checked
  double maxLowShare = 1;        // share of the energy below 40 Hz; 1: not checked
  double minQuietDb = -1000;     // the quietest 200 ms may not lie below this
  double minCorrelation = -1;    // folding to mono: the channels alike at least this much ...
  double maxMonoLossDb = 1000;   // ... and losing at most this much
};

// The top band counts as cut below this share, and as kept when it moves less than the spread.
constexpr double kHighBandCutDb = -60, kHighBandSpreadDb = 10;

std::vector<std::string> figureFaults(const Figures& f, const Limits& limits);

}  // namespace soundcheck
