// The file rules themselves: each bad set of names or figures is caught.
#include <gtest/gtest.h>

#include <cmath>

#include "sound_checks.h"

using namespace soundcheck;

namespace {

// Feeds hand-made file names and figures to the rule functions and checks which ones they report.
// Name tests start from the correct set twelve() builds, 01_Song_Number_1.mp3 to
// 12_Song_Number_12.mp3, and spoil one thing, so a reported fault can only come from that change.
// Figure tests count the faults instead, so a rule that misses its case, or a second one that
// fires with it, fails the test. Everything is computed in memory, and no sound file is read.
std::vector<std::string> twelve() {
  std::vector<std::string> v;
  for (int i = 1; i <= 12; ++i) v.push_back((i < 10 ? "0" : "") + std::to_string(i) + "_Song_Number_" + std::to_string(i) + ".mp3");
  return v;
}

struct NameCase {
  const char* what;
  int index;            // entry of twelve() to replace, or -1 to add
  const char* name;
};

// GoogleTest finds this overload by its name and signature and uses it to print the parameter, so
// a failing case shows its description rather than raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class TrackNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(TrackNames, BadNameIsCaught) {
  auto files = twelve();
  const auto& c = GetParam();
  // A negative index makes a thirteenth file. Otherwise the index counts from zero, so index 11
  // turns track 12 into 13_Song.mp3 and leaves a gap at 12.
  if (c.index < 0) files.push_back(c.name);
  else files[std::size_t(c.index)] = c.name;
  EXPECT_FALSE(trackNameFaults(files, 12).empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TrackNames,
    ::testing::Values(NameCase{"one-digit number", 0, "1_Song.mp3"}, NameCase{"gap in numbers", 11, "13_Song.mp3"},
                      NameCase{"repeated number", 1, "01_Again.mp3"}, NameCase{"no title", 2, "03_.mp3"},
                      NameCase{"not mp3", 3, "04_Song.ogg"}, NameCase{"no number", 4, "Song_Five.mp3"},
                      NameCase{"space in name", 5, "06_Song Six.mp3"}, NameCase{"extra file", -1, "notes.txt"},
                      NameCase{"doubled underscore", 6, "07_Song__Seven.mp3"},
                      NameCase{".mp3 inside the title", 7, "08_Song.mp3_b.mp3"}));

TEST(TrackNamesRule, GoodSetPassesAndMissingFileIsCaught) {
  auto files = twelve();
  // The untouched set must pass, or the spoiled sets above would prove nothing.
  EXPECT_TRUE(trackNameFaults(files, 12).empty());
  files.pop_back();
  EXPECT_FALSE(trackNameFaults(files, 12).empty());
}

TEST(TrackNamesRule, TitleIsTheWordsAfterTheNumber) {
  EXPECT_EQ(titleOf("01_Silent_Night.mp3"), "Silent Night");
  EXPECT_EQ(titleOf("12_Auld_Lang_Syne.mp3"), "Auld Lang Syne");
  EXPECT_EQ(titleOf("05_Rock-a-bye_Baby.mp3"), "Rock-a-bye Baby");
}

TEST(EffectNamesRule, ExactSetOnly) {
  const std::vector<std::string> names{"fire", "river"};
  EXPECT_TRUE(effectNameFaults({"river.mp3", "fire.mp3"}, names).empty());
  EXPECT_FALSE(effectNameFaults({"fire.mp3"}, names).empty());
  // Case counts: Fire.mp3 beside fire.mp3 is an extra file, and River.mp3 below does not stand in
  // for river.mp3.
  EXPECT_FALSE(effectNameFaults({"fire.mp3", "river.mp3", "Fire.mp3"}, names).empty());
  EXPECT_FALSE(effectNameFaults({"fire.mp3", "River.mp3"}, names).empty());
}

TEST(FigureRule, EachLimitIsChecked) {
  // The values are positional: shortest and longest seconds, target loudness and its tolerance,
  // then the peak, seam and ending limits. With -18 and 1, a loudness of -18.2 passes while -16.9
  // and -19.1 fail.
  const Limits l{150, 240, -18, 1, -1, 1, -40};
  const Figures good{"t", 200, -18.2, -2, 0.5, -70};
  EXPECT_TRUE(figureFaults(good, l).empty());
  struct Bad {
    const char* what;
    Figures f;
  };
  // Each row breaks one limit and keeps the others. The peak row sits exactly on its limit of -1,
  // so reaching the limit already counts as a fault.
  const Bad bad[] = {
      {"too short", {"t", 149, -18, -2, 0.5, -70}},     {"too long", {"t", 241, -18, -2, 0.5, -70}},
      {"too loud", {"t", 200, -16.9, -2, 0.5, -70}},    {"too quiet", {"t", 200, -19.1, -2, 0.5, -70}},
      {"clipped peak", {"t", 200, -18, -1.0, 0.5, -70}}, {"seam jump", {"t", 200, -18, -2, 1.2, -70}},
      {"abrupt end", {"t", 200, -18, -2, 0.5, -20}},    {"silent (no loudness)", {"t", 200, -HUGE_VAL, -90, 0, -90}},
  };
  for (const auto& b : bad) EXPECT_EQ(figureFaults(b.f, l).size(), 1u) << b.what;
}

TEST(FigureRule, LoopPeriodTopBandAndRumble) {
  Limits l{20, 60, -24, 1, -1, 1, 1};
  l.maxPeriod = 0.5;
  l.steadyHighBand = true;
  l.maxLowBandDb = -12;
  // Builds a loop that meets the basic limits, so only the five values passed in can cause a
  // fault.
  auto loop = [](double period, double p10, double p90, double max, double low) {
    Figures f{"loop", 40, -24, -3, 0.1, -30};
    f.period = period;
    f.periodSeconds = 0.6;
    f.highP10 = p10;
    f.highP90 = p90;
    f.highMax = max;
    f.lowBandDb = low;
    return f;
  };
  struct Case {
    const char* what;
    Figures f;
    std::size_t faults;
  } cases[] = {
      {"irregular, top band cut", loop(0.3, -104, -103, -97, -20), 0},
      {"top band kept throughout", loop(0.3, -38, -31, -25, -20), 0},
      {"a step every 0.6 s", loop(0.8, -104, -103, -97, -20), 1},
      {"just at the limit", loop(0.5, -104, -103, -97, -20), 1},
      {"top band flickers", loop(0.3, -94, -32, -15, -20), 1},
      {"top band kept but wobbling", loop(0.3, -55, -30, -25, -20), 1},
      {"rumble below 63 Hz", loop(0.3, -104, -103, -97, -6), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(figureFaults(c.f, l).size(), c.faults) << c.what;
  // A track is not a loop: none of these apply.
  const Limits track{150, 240, -18, 1, -1, -1, -45};
  // Period, top band and low band would all break the loop limits above, but these limits leave
  // those rules unset. The seam limit of -1 switches that rule off as well.
  Figures f{"t", 200, -18, -2, 0, -70};
  f.period = 0.9;
  f.highMax = -10;
  f.lowBandDb = 0;
  EXPECT_TRUE(figureFaults(f, track).empty());
}

TEST(FigureRule, RumbleDeadStretchAndMonoFold) {
  Limits loop{20, 60, -24, 1, -1, 1, 1};
  loop.maxLowShare = 0.03;
  loop.minQuietDb = -50;
  Limits track{150, 240, -18, 1, -1, -1, -45};
  track.maxLowShare = 0.03;
  track.minCorrelation = 0.3;
  track.maxMonoLossDb = 2;
  auto fig = [](double seconds, double lufs, double lowShare, double quietest, double corr, double loss) {
    Figures f{"f", seconds, lufs, -3, 0.1, -70};
    f.lowShare = lowShare;
    f.quietestDb = quietest;
    f.correlation = corr;
    f.monoLossDb = loss;
    return f;
  };
  struct Case {
    const char* what;
    const Limits& limits;
    Figures f;
    std::size_t faults;
  } cases[] = {
      {"a high-passed loop with a soft bed", loop, fig(32, -24, 0.0001, -45, 0.1, 2.7), 0},
      {"a river with its rumble", loop, fig(28, -24, 0.42, -28, 0.1, 2.4), 1},
      {"footsteps in near silence", loop, fig(32, -24, 0.02, -62, 0.97, 0.1), 1},
      {"a track that folds well", track, fig(200, -18, 0, -200, 0.42, 1.5), 0},
      {"a wide solo piano", track, fig(200, -18, 0, -200, 0.04, 2.83), 1},
      {"alike enough, but one side much louder", track, fig(200, -18, 0, -200, 0.35, 2.2), 1},
      {"a track with rumble", track, fig(200, -18, 0.05, -200, 0.8, 0.5), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(figureFaults(c.f, c.limits).size(), c.faults) << c.what;
}

}  // namespace
