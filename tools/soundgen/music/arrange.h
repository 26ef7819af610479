// Turns a song and its arrangement sections into timed MIDI events.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "score.h"

namespace soundgen {

struct MidiEvent {
  double seconds = 0;
  int channel = 0;
  enum Kind { NoteOn, NoteOff, Control, Program } kind = NoteOn;
  int a = 0, b = 0;  // key and velocity, controller and value, or program
};

struct Performance {
  std::vector<MidiEvent> events;  // sorted by time
  double musicSeconds = 0;        // time of the last note off
};

// GM programs by the arrangement's instrument names ("musicbox", "celesta", "piano", "harp",
// "strings", "warm", ...); throws on an unknown name.
int programFor(const std::string& instrument);

Performance arrange(const Song& song, std::uint64_t seed);

}  // namespace soundgen
