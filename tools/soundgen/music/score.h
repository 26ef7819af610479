// A song as written in an arrangement file, and the note events an arrangement turns it into.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace soundgen {

struct Note {
  double start = 0;   // in eighth notes; bar 1 starts at 0, a pickup lies before it
  double length = 0;  // in eighth notes
  int pitch = -1;     // MIDI key; -1 is a rest
};

struct Chord {
  double start = 0, length = 0;
  int root = 0;                // pitch class
  int bass = 0;                // pitch class of the lowest note (the root unless written "/X")
  std::vector<int> intervals;  // above the root, in semitones
};

using Options = std::map<std::string, std::string>;

struct Section {
  std::string kind;  // "intro", "verse", "interlude" or "ending"
  Options options;
  int line = 0;
};

struct Song {
  std::string title;
  int barLength = 8;       // eighth notes per bar
  double tempoBpm = 60;    // beats per minute
  double beatLength = 2;   // eighth notes per beat
  double pickup = 0;       // eighth notes before bar 1
  std::vector<Note> melody;
  std::vector<Chord> chords;
  std::vector<Section> sections;
  int bars() const;
};

// Reads an arrangement file; throws std::runtime_error naming the file and line of a fault.
Song parseSong(const std::string& path);
Song parseSongText(const std::string& text, const std::string& name);

// "C4" -> 60, "F#3" -> 54, "Bb4" -> 70; throws on anything else.
int parsePitch(const std::string& s);
Chord parseChordSymbol(const std::string& s);

}  // namespace soundgen
