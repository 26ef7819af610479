// The file rules themselves: each bad set of names or figures is caught.
#include <gtest/gtest.h>

#include <cmath>

#include "sound_checks.h"

using namespace soundcheck;

namespace {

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

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class TrackNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(TrackNames, BadNameIsCaught) {
  auto files = twelve();
  const auto& c = GetParam();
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
  EXPECT_FALSE(effectNameFaults({"fire.mp3", "river.mp3", "Fire.mp3"}, names).empty());
  EXPECT_FALSE(effectNameFaults({"fire.mp3", "River.mp3"}, names).empty());
}

TEST(FigureRule, EachLimitIsChecked) {
  const Limits l{150, 240, -18, 1, -1, 1, -40};
  const Figures good{"t", 200, -18.2, -2, 0.5, -70};
  EXPECT_TRUE(figureFaults(good, l).empty());
  struct Bad {
    const char* what;
    Figures f;
  };
  const Bad bad[] = {
      {"too short", {"t", 149, -18, -2, 0.5, -70}},     {"too long", {"t", 241, -18, -2, 0.5, -70}},
      {"too loud", {"t", 200, -16.9, -2, 0.5, -70}},    {"too quiet", {"t", 200, -19.1, -2, 0.5, -70}},
      {"clipped peak", {"t", 200, -18, -1.0, 0.5, -70}}, {"seam jump", {"t", 200, -18, -2, 1.2, -70}},
      {"abrupt end", {"t", 200, -18, -2, 0.5, -20}},    {"silent (no loudness)", {"t", 200, -HUGE_VAL, -90, 0, -90}},
  };
  for (const auto& b : bad) EXPECT_EQ(figureFaults(b.f, l).size(), 1u) << b.what;
}

}  // namespace
