/*
 * Reads the line-based song text into a Song, checking it on the way. Outside a block the first
 * word of a line selects a setting, a section or the start of a block; inside one, NOTE:LENGTH or
 * CHORD:LENGTH words are laid end to end by a running position for melody and another for chords.
 * Helpers turn names into numbers and throw plain errors, to which the text parser adds name and
 * line. Transposition and the whole-song checks wait until all lines are read.
 */
#include "score.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace soundgen {

namespace {

// Reads a letter and its accidentals from `at` and leaves `at` on the first character after them,
// where callers find the octave or chord quality. The result wraps within the octave: Cb gives 0 -
// 1 = -1, which becomes 11.
int pitchClass(const std::string& s, std::size_t& at) {
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (at >= s.size() || s[at] < 'A' || s[at] > 'G') throw std::runtime_error("bad note name '" + s + "'");
  int pc = base[s[at] - 'A'];
  ++at;
  while (at < s.size() && (s[at] == '#' || s[at] == 'b')) {
    pc += s[at] == '#' ? 1 : -1;
    ++at;
  }
  return (pc + 12) % 12;
}

// Marks an error that already carries its name and line, so parseSongText can tell it from the
// plain errors of the helpers.
struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

// Counts to the end of the latest chord, ignoring the melody; rounding absorbs small
// floating-point errors in the summed lengths.
int Song::bars() const {
  double end = 0;
  for (const auto& c : chords) end = std::max(end, c.start + c.length);
  return int(std::lround(end / barLength));
}

int parsePitch(const std::string& s) {
  std::size_t at = 0;
  const int pc = pitchClass(s, at);
  if (at >= s.size()) throw std::runtime_error("note '" + s + "' has no octave");
  int octave = 0;
  try {
    std::size_t used = 0;
    octave = std::stoi(s.substr(at), &used);
    // Rejects characters left after the number, as in "C4x"; the handler below replaces the empty
    // message.
    if (at + used != s.size()) throw std::runtime_error("");
  } catch (...) {
    throw std::runtime_error("bad octave in '" + s + "'");
  }
  // Written accidentals never cross the octave number: B#3 is C4 written enharmonically.
  const int natural = s[0] == 'C' && s.find('b') != std::string::npos ? -12 : 0;
  const int sharpB = s[0] == 'B' && s.find('#') != std::string::npos ? 12 : 0;
  // Cb4 has pitch class 11, so 12 * 5 + 11 - 12 = 59, the key of B3; without the correction it
  // would land an octave too high.
  return 12 * (octave + 1) + pc + natural + sharpB;
}

Chord parseChordSymbol(const std::string& s) {
  Chord c;
  std::size_t at = 0;
  c.root = pitchClass(s, at);
  c.bass = c.root;
  std::string quality = s.substr(at);
  // The bass is cut off before the lookup: "Am7/G" has root 9, bass 7 and quality "m7", while
  // "C/G" leaves an empty quality, which is the major triad.
  if (const auto slash = quality.find('/'); slash != std::string::npos) {
    std::size_t b = 0;
    const std::string bassName = quality.substr(slash + 1);
    c.bass = pitchClass(bassName, b);
    if (b != bassName.size()) throw std::runtime_error("bad bass in chord '" + s + "'");
    quality.erase(slash);
  }
  static const std::map<std::string, std::vector<int>> qualities{
      {"", {0, 4, 7}},          {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},      {"maj7", {0, 4, 7, 11}},
      {"m7", {0, 3, 7, 10}},    {"sus4", {0, 5, 7}},      {"sus2", {0, 2, 7}},       {"add9", {0, 4, 7, 14}},
      {"madd9", {0, 3, 7, 14}}, {"6", {0, 4, 7, 9}},      {"m6", {0, 3, 7, 9}},      {"dim", {0, 3, 6}},
      {"aug", {0, 4, 8}},       {"7sus4", {0, 5, 7, 10}}, {"9", {0, 4, 7, 10, 14}},
  };
  const auto q = qualities.find(quality);
  if (q == qualities.end()) throw std::runtime_error("unknown chord '" + s + "'");
  c.intervals = q->second;
  return c;
}

Song parseSongText(const std::string& text, const std::string& name) {
  Song song;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  std::string block;  // "melody" or "chords" while inside one
  double melodyAt = 0, chordAt = 0;
  bool melodyStarted = false;
  int transpose = 0;
  auto fail = [&](const std::string& what) { throw Fault(name + ":" + std::to_string(number) + ": " + what); };
  try {
    while (std::getline(in, line)) {
      ++number;
      // A comment starts with a '#' that begins a word (so G#4 stays a note).
      for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
          line.erase(i);
          break;
        }
      std::istringstream words(line);
      std::string word;
      if (!(words >> word)) continue;
      if (!block.empty()) {
        // "end" closes a block only as the first word of a line.
        if (word == "end") {
          block.clear();
          continue;
        }
        do {
          if (word == "|") {
            // A bar line must fall on a bar boundary: it catches a wrong duration early.
            const double at = block == "melody" ? melodyAt : chordAt;
            // The remainder is the signed distance to the nearest bar line, so a position a hair
            // below or above it passes, while 12 in bars of 8 is 4 away and fails.
            if (std::fabs(std::remainder(at, song.barLength)) > 1e-6) fail("bar line inside a bar");
            // In a do-while this jumps to the condition, which reads the next word.
            continue;
          }
          const auto colon = word.find(':');
          if (colon == std::string::npos) fail("expected NOTE:LENGTH, got '" + word + "'");
          double length = 0;
          try {
            length = std::stod(word.substr(colon + 1));
          } catch (...) {
            fail("bad length in '" + word + "'");
          }
          if (length <= 0) fail("length must be positive in '" + word + "'");
          const std::string head = word.substr(0, colon);
          if (block == "melody") {
            // The pickup is applied at the first note, so its line must come before that. With a
            // pickup of 2 the melody starts at -2 and its first bar line belongs at 0.
            if (!melodyStarted) {
              melodyAt = -song.pickup;
              melodyStarted = true;
            }
            song.melody.push_back({melodyAt, length, head == "r" ? -1 : parsePitch(head)});
            melodyAt += length;
          } else {
            Chord c = parseChordSymbol(head);
            c.start = chordAt;
            c.length = length;
            song.chords.push_back(c);
            chordAt += length;
          }
        } while (words >> word);
        continue;
      }
      if (word == "title") {
        std::getline(words >> std::ws, song.title);
        while (!song.title.empty() && std::isspace(static_cast<unsigned char>(song.title.back()))) song.title.pop_back();
      } else if (word == "meter") {
        if (!(words >> song.barLength) || song.barLength <= 0) fail("meter needs eighth notes per bar");
      } else if (word == "tempo") {
        if (!(words >> song.tempoBpm >> song.beatLength) || song.tempoBpm <= 0 || song.beatLength <= 0)
          fail("tempo needs beats per minute and the beat in eighth notes");
      } else if (word == "transpose") {
        if (!(words >> transpose)) fail("transpose needs semitones");
      } else if (word == "pickup") {
        if (!(words >> song.pickup) || song.pickup < 0) fail("pickup needs eighth notes");
      } else if (word == "melody" || word == "chords") {
        block = word;
      } else if (word == "intro" || word == "verse" || word == "interlude" || word == "ending") {
        // Copies the kind before the loop reuses `word` for the options; a repeated key keeps its
        // last value.
        Section s{word, {}, number};
        while (words >> word) {
          const auto eq = word.find('=');
          if (eq == std::string::npos || eq == 0) fail("expected key=value, got '" + word + "'");
          s.options[word.substr(0, eq)] = word.substr(eq + 1);
        }
        song.sections.push_back(s);
      } else {
        fail("unknown word '" + word + "'");
      }
    }
  } catch (const Fault&) {
    // Passed on unchanged, or the handler below would add the name and line a second time.
    throw;
  } catch (const std::exception& e) {
    fail(e.what());
  }
  if (!block.empty()) fail("'" + block + "' block without 'end'");
  // The whole song moved by `transpose` semitones.
  for (Note& n : song.melody)
    if (n.pitch >= 0) n.pitch += transpose;
  for (Chord& c : song.chords) {
    // The second modulo keeps a downward move in 0 to 11: root 2 moved by -5 gives -3, then 9.
    c.root = ((c.root + transpose) % 12 + 12) % 12;
    c.bass = ((c.bass + transpose) % 12 + 12) % 12;
  }
  // From here on a fault reports the last line read, since it concerns the whole song.
  if (song.title.empty()) fail("no title");
  if (song.melody.empty() || song.chords.empty()) fail("needs a melody and chords");
  if (std::fabs(std::remainder(chordAt, song.barLength)) > 1e-6) fail("chords do not fill whole bars");
  // Compares end positions, not summed lengths: with a pickup of 2 and chords filling 32 eighths,
  // the melody must hold 34.
  if (std::fabs(melodyAt - chordAt) > 1e-6)
    fail("melody and chords differ in length (" + std::to_string(melodyAt) + " and " + std::to_string(chordAt) +
         " eighths)");
  return song;
}

Song parseSong(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  return parseSongText(text.str(), path);
}

}  // namespace soundgen
