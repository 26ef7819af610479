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
};

struct Limits {
  double minSeconds, maxSeconds, targetLufs, lufsTolerance, maxTruePeakDb;
  double maxSeamRatio;   // negative: not a loop, not checked
  double maxTailPeakDb;  // peak of the last 100 ms; positive: not checked
};

std::vector<std::string> figureFaults(const Figures& f, const Limits& limits);

}  // namespace soundcheck
