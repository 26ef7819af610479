/*
 * Judges file names and measured figures against the rules and returns every broken one as a line
 * of text, so an empty list means a pass. The functions keep no state and touch no files: the
 * caller lists the directories and measures the sounds. The track check works in stages: each
 * name's shape, then the set of numbers, then the text order, which is looked at only while
 * nothing else is wrong. The figure check runs its tests independently, so one sound can collect
 * several faults.
 */
#include "sound_checks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

namespace soundcheck {

namespace {

// The cast matters because isalnum is undefined for negative values, which a plain char can hold
// for bytes above 127.
bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '\''; }

// Always passes three doubles, so a format may use fewer, but only floating-point conversions.
// Text beyond 159 characters is cut off.
std::string fmt(const char* f, double a, double b = 0, double c = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

}  // namespace

std::string titleOf(const std::string& file) {
  const auto us = file.find('_');
  // A name without an underscore is kept whole, and only the first underscore splits off the
  // number.
  std::string t = us == std::string::npos ? file : file.substr(us + 1);
  if (const auto ext = t.find(".mp3"); ext != std::string::npos) t.erase(ext);
  std::replace(t.begin(), t.end(), '_', ' ');
  return t;
}

std::vector<std::string> trackNameFaults(const std::vector<std::string>& files, std::size_t expectedCount) {
  std::vector<std::string> faults;
  if (files.size() != expectedCount)
    faults.push_back(std::to_string(files.size()) + " files, expected " + std::to_string(expectedCount));
  std::set<long> numbers;
  std::set<std::size_t> digitCounts;
  for (const auto& f : files) {
    const auto us = f.find('_');
    // Requiring us > 0 rejects "_Title.mp3", since all_of accepts an empty range, and leaves stol
    // below at least one digit.
    const bool digits = us != std::string::npos && us > 0 &&
                        std::all_of(f.begin(), f.begin() + long(us), [](char c) { return c >= '0' && c <= '9'; });
    const bool ext = f.size() > 4 && f.compare(f.size() - 4, 4, ".mp3") == 0;
    // The extension has no underscore, so the length cannot go below zero: "03_A.mp3" gives 8 - 4
    // - 2 - 1 = 1, the "A".
    const std::string body = digits && ext ? f.substr(us + 1, f.size() - 4 - us - 1) : "";
    bool words = !body.empty() && body.front() != '_' && body.back() != '_' && body.find("__") == std::string::npos &&
                 body.find(".mp3") == std::string::npos;
    for (char c : body) words = words && (c == '_' || wordChar(c));
    if (!digits || !ext || !words) {
      faults.push_back("bad track file name '" + f + "'");
      // A malformed name stays out of both sets, so it can add a gap in the numbers but never
      // reaches stol.
      continue;
    }
    // The underscore's index equals the number of digits before it.
    digitCounts.insert(us);
    if (!numbers.insert(std::stol(f.substr(0, us))).second) faults.push_back("number used twice: '" + f + "'");
  }
  if (digitCounts.size() > 1) faults.push_back("track numbers written with different numbers of digits");
  // The set iterates in ascending order without duplicates. For 1, 2, 4 the 4 meets an expected 3,
  // and one fault is reported for the whole run.
  long expect = 1;
  for (long n : numbers)
    if (n != expect++) {
      faults.push_back("track numbers do not run 1.." + std::to_string(numbers.size()));
      break;
    }
  // The player sorts the names as text, ignoring case: that order must be number order.
  std::vector<std::string> sorted = files;
  auto lower = [](std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) { return lower(a) < lower(b); });
  // Requiring an empty fault list means every name here starts with digits, where stol stops at
  // the underscore. It also ends the loop after the first misplaced pair.
  for (std::size_t i = 0; i + 1 < sorted.size() && faults.empty(); ++i)
    if (std::stol(sorted[i]) > std::stol(sorted[i + 1])) faults.push_back("text order differs from number order");
  return faults;
}

std::vector<std::string> effectNameFaults(const std::vector<std::string>& files, const std::vector<std::string>& names) {
  std::vector<std::string> faults;
  // Missing names are looked up in this set, while unexpected files are found by searching the
  // wanted names, so both directions are covered.
  const std::set<std::string> have(files.begin(), files.end());
  for (const auto& n : names)
    if (!have.count(n + ".mp3")) faults.push_back("missing " + n + ".mp3");
  for (const auto& f : files)
    if (std::find_if(names.begin(), names.end(), [&](const auto& n) { return n + ".mp3" == f; }) == names.end())
      faults.push_back("unexpected file '" + f + "'");
  return faults;
}

std::vector<std::string> figureFaults(const Figures& f, const Limits& l) {
  std::vector<std::string> faults;
  auto add = [&](const std::string& s) { faults.push_back(f.name + ": " + s); };
  // The tests are written as negated conditions because comparisons with NaN are false: a length
  // that could not be computed is reported instead of passing.
  if (!(f.seconds >= l.minSeconds && f.seconds <= l.maxSeconds))
    add(fmt("length %.2f s outside %.0f..%.0f s", f.seconds, l.minSeconds, l.maxSeconds));
  if (!(std::abs(f.lufs - l.targetLufs) <= l.lufsTolerance))
    add(fmt("loudness %.2f LUFS outside %.1f +- %.1f LU", f.lufs, l.targetLufs, l.lufsTolerance));
  if (!(f.truePeakDb < l.maxTruePeakDb)) add(fmt("true peak %.2f dBTP not below %.1f", f.truePeakDb, l.maxTruePeakDb));
  if (l.maxSeamRatio >= 0 && !(f.seamRatio <= l.maxSeamRatio))
    add(fmt("loop seam jump is %.2f times the 99.9th percentile step", f.seamRatio));
  if (l.maxTailPeakDb <= 0 && !(f.tailPeakDb <= l.maxTailPeakDb))
    add(fmt("ends abruptly: last 100 ms peak at %.1f dBFS", f.tailPeakDb));
  if (l.maxPeriod <= 1 && !(f.period < l.maxPeriod))
    add(fmt("audible period: envelope autocorrelation %.2f at %.2f s", f.period, f.periodSeconds));
  // Cut looks at the maximum, so one block above the limit rules it out. Kept uses percentiles,
  // which tolerates a few outliers: -55 to -47 dB spreads 8 and passes, while -70 to -40 is
  // neither.
  if (l.steadyHighBand) {
    const bool cut = f.highMax < kHighBandCutDb;
    const bool kept = f.highP10 >= kHighBandCutDb && f.highP90 - f.highP10 <= kHighBandSpreadDb;
    if (!cut && !kept)
      add(fmt("the band above 16 kHz comes and goes (%.0f to %.0f dB, at most %.0f)", f.highP10, f.highP90, f.highMax));
  }
  // The figure is negative when the low band is weaker, so the message flips its sign: -8 against
  // a limit of -10 reads "only 8.0 dB under".
  if (l.maxLowBandDb <= 0 && !(f.lowBandDb <= l.maxLowBandDb))
    add(fmt("energy below 63 Hz only %.1f dB under the loudest band", -f.lowBandDb));
  if (!(f.lowShare < l.maxLowShare))
    add(fmt("rumble: %.1f %% of the energy below 40 Hz (under %.0f %% wanted)", 100 * f.lowShare, 100 * l.maxLowShare));
  if (!(f.quietestDb >= l.minQuietDb))
    add(fmt("a dead stretch: a 200 ms window at %.1f dBFS, below %.0f", f.quietestDb, l.minQuietDb));
  if (!(f.correlation >= l.minCorrelation) || !(f.monoLossDb <= l.maxMonoLossDb))
    add(fmt("folds badly to mono: channels correlate %.2f, the mono mix %.2f dB down (at most %.1f)", f.correlation,
            f.monoLossDb, l.maxMonoLossDb));
  return faults;
}

}  // namespace soundcheck
