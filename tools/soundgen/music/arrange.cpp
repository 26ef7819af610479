/*
 * Turns a parsed song and its section list into a time-ordered list of MIDI events. The sections
 * are first laid end to end on a timeline counted in eighths, collecting notes, expression ramps
 * and pedal changes. Once the ending has fixed where the slowdown lies, a tempo curve converts
 * these positions to seconds. The random variation comes from one seeded generator used in a fixed
 * order, so adding or moving a draw changes the variation of what follows.
 */
#include "arrange.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "../synth/dsp.h"

namespace soundgen {

namespace {

// The program number counts from 0; the other four go out as controllers 7 (volume), 91 (reverb),
// 93 (chorus) and 10 (pan) when the instrument first gets a channel.
struct Voice {
  int program, volume, reverb, chorus, pan;
};

// Built once, on first use. Its keys are the instrument names an arrangement may use.
const std::map<std::string, Voice>& voices() {
  static const std::map<std::string, Voice> v{
      {"musicbox", {10, 100, 70, 20, 64}}, {"celesta", {8, 100, 70, 20, 64}},  {"piano", {0, 92, 55, 10, 64}},
      {"harp", {46, 88, 65, 10, 54}},      {"vibes", {11, 86, 70, 30, 72}},    {"flute", {73, 78, 70, 10, 70}},
      {"guitar", {24, 90, 55, 10, 58}},    {"strings", {49, 74, 75, 30, 64}},  {"warm", {89, 70, 80, 50, 64}},
      {"choir", {52, 62, 85, 40, 64}},     {"halo", {94, 60, 85, 50, 64}},     {"cello", {42, 70, 65, 10, 50}},
      {"bass", {32, 72, 40, 0, 64}},       {"glock", {9, 70, 80, 20, 76}},     {"newage", {88, 64, 80, 50, 64}},
      {"clarinet", {71, 72, 70, 10, 60}},  {"pizz", {45, 78, 60, 10, 68}},     {"recorder", {74, 72, 70, 10, 68}},
      {"hum", {53, 72, 85, 30, 64}},
  };
  return v;
}

// A missing key gives the fallback, while a value that does not start with a number makes
// std::stod throw.
double number(const Options& o, const std::string& key, double fallback) {
  const auto it = o.find(key);
  return it == o.end() ? fallback : std::stod(it->second);
}
std::string text(const Options& o, const std::string& key, const std::string& fallback) {
  const auto it = o.find(key);
  return it == o.end() ? fallback : it->second;
}

// A placed note, before timing: position in eighths on the arrangement's own timeline.
struct Placed {
  double start, length;
  int pitch, velocity;
  std::string instrument;
  bool lead;
};

// The second modulo handles negative differences: into(-1, 55) gives 59.
int into(int pc, int lo) { return lo + ((pc - lo) % 12 + 12) % 12; }  // the pitch class in [lo, lo + 12)

// Folds the chord into the octave above lo, sorted and without doubles. C major (0, 4, 7) from 55
// gives 55, 60, 64. Neighbouring chords stay in one register, so their common tones get equal
// pitches and can be tied.
std::vector<int> padVoicing(const Chord& c, int lo) {
  std::vector<int> v;
  for (int i : c.intervals) v.push_back(into(c.root + i, lo));
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// Meant for one run: the lists and the cursor only grow. The song is held by reference and must
// outlive the object.
class Arranger {
 public:
  Arranger(const Song& s, std::uint64_t seed) : song_(s), rng_(seed) {}

  Performance run();

 private:
  // Chords of bars [first, last] (1-based), moved to start at `at`.
  std::vector<Chord> chordsOf(int first, int last, double at) const {
    std::vector<Chord> out;
    // With 8 eighths to the bar, bars 3 to 4 span 16 to 32.
    const double lo = (first - 1) * song_.barLength, hi = last * song_.barLength;
    for (Chord c : song_.chords)
      if (c.start + c.length > lo + 1e-9 && c.start < hi - 1e-9) {
        // Chords crossing the range's edges are cut to it: one at 14 with length 4, taken from 16
        // and moved to 40, starts at 40 with length 2.
        const double s = std::max(c.start, lo), e = std::min(c.start + c.length, hi);
        c.start = at + s - lo;
        c.length = e - s;
        out.push_back(c);
      }
    return out;
  }
  void accompany(const std::vector<Chord>& chords, const Options& o, bool fadeIn);
  void placeMelody(int first, int last, double at, const Options& o, const std::vector<Chord>& chords);
  void addNote(double start, double length, int pitch, int velocity, const std::string& instrument, bool lead = false) {
    // Checked as notes are placed, so the voice lookup during event output finds each name.
    // Velocity is held at 1 or more because MIDI reads a note-on with velocity 0 as a note-off.
    if (!voices().count(instrument)) throw std::runtime_error("unknown instrument '" + instrument + "'");
    notes_.push_back({start, length, pitch, std::clamp(velocity, 1, 127), instrument, lead});
  }
  int vary(int v, int spread) { return v + int(std::lround(rng_.uniform(-spread, spread))); }

  const Song& song_;
  Rng rng_;
  std::vector<Placed> notes_;
  // A ramp of controller 11 (expression) for one instrument, with its position in eighths.
  struct Swell {
    std::string instrument;
    double start, length;
    int from, to;
  };
  std::vector<Swell> swells_;
  std::vector<std::pair<double, std::string>> pedals_;  // piano pedal changes at chord starts
  // Where the next section starts, in eighths. Intros, interludes and verses advance it by whole
  // bars, so bar lines stay at multiples of barLength.
  double cursor_ = 0;
};

void Arranger::accompany(const std::vector<Chord>& chords, const Options& o, bool fadeIn) {
  const std::string pad = text(o, "pad", "warm"), acc = text(o, "acc", "none"), accInst = text(o, "accinst", "harp"),
                    bass = text(o, "bass", "none");
  const int padVel = int(number(o, "padvel", 48)), accVel = int(number(o, "accvel", 40)),
            bassVel = int(number(o, "bassvel", 44));
  const int bar = song_.barLength;
  for (std::size_t k = 0; k < chords.size(); ++k) {
    const Chord& c = chords[k];
    if (pad != "none") {
      // Held tones; a tone shared with the next chord is tied over instead of struck again.
      for (int p : padVoicing(c, 55)) {
        double length = c.length;
        bool tiedIn = false;
        // The tone counts as tied only if the previous chord has it and ends exactly where this
        // one begins.
        if (k > 0) {
          const auto prev = padVoicing(chords[k - 1], 55);
          tiedIn = std::find(prev.begin(), prev.end(), p) != prev.end() &&
                   std::fabs(chords[k - 1].start + chords[k - 1].length - c.start) < 1e-9;
        }
        // The note placed for an earlier chord already sounds through this one. From C major to A
        // minor, 60 and 64 ring on and 57 alone is struck.
        if (tiedIn) continue;
        // Adds the length of each following chord until one lacks the tone.
        for (std::size_t j = k + 1; j < chords.size(); ++j) {
          const auto next = padVoicing(chords[j], 55);
          if (std::find(next.begin(), next.end(), p) == next.end()) break;
          length += chords[j].length;
        }
        addNote(c.start, length, p, vary(padVel, 3), pad);
      }
    }
    if (bass != "none") addNote(c.start, c.length, into(c.bass, 36), vary(bassVel, 3), bass);
    if (acc == "arp" || acc == "harp") {
      // Rising and falling broken chord in eighths: root, fifth, octave, tenth, octave, fifth...
      const auto tones = padVoicing(c, 55);
      // Lies from 43 to 54, under the pad's register.
      const int root = into(c.bass, 43);
      std::vector<int> figure{root, root + 7, root + 12};
      // Takes the pad tones above the octave; lower ones would crowd the root, fifth and octave.
      for (int t : tones)
        if (t > root + 12) figure.push_back(t);
      // The chord's second tone, normally the third, placed above the octave. The chord must have
      // at least two intervals.
      figure.push_back(into(c.root + c.intervals[1], root + 13));
      // The root stays first. C major gives 48, 55, 60, 64 once the doubled 64 is removed.
      std::sort(figure.begin() + 1, figure.end());
      figure.erase(std::unique(figure.begin(), figure.end()), figure.end());
      std::vector<int> cycle = figure;
      // Comes back down without repeating either end, so the cycle is 48, 55, 60, 64, 60, 55.
      for (int i = int(figure.size()) - 2; i >= 1; --i) cycle.push_back(figure[std::size_t(i)]);
      const double step = acc == "harp" ? 1.0 : 1.0;
      int i = 0;
      // The count restarts with each chord, so each begins on its root.
      for (double t = 0; t < c.length - 1e-9; t += step, ++i) {
        const int pitch = cycle[std::size_t(i) % cycle.size()];
        const bool down = std::fmod(c.start + t, bar) < 1e-9;
        // Notes overlap by ringing up to four eighths, and the last ones may sound one eighth past
        // the chord. A note on a bar line is struck a little harder.
        addNote(c.start + t, std::min(3.0, c.length - t) + 1.0, pitch, vary(accVel + (down ? 5 : 0), 3), accInst);
      }
    } else if (acc == "block") {
      // A soft chord on each beat's start of the chord, low in the middle register.
      for (int p : padVoicing(c, 52)) addNote(c.start, c.length, p, vary(accVel, 3), accInst);
      addNote(c.start, c.length, into(c.bass, 40), vary(accVel + 4, 3), accInst);
    } else if (acc == "waltz") {
      // Bass on the first beat, the chord on the others.
      const double beat = song_.beatLength;
      // The bass depends on the bar line, not on the chord's start, so a chord that enters mid-bar
      // gets upper tones alone.
      for (double t = 0; t < c.length - 1e-9; t += beat) {
        const bool down = std::fmod(c.start + t, bar) < 1e-9;
        if (down) addNote(c.start + t, beat * 1.5, into(c.bass, 40), vary(accVel + 5, 3), accInst);
        else
          for (int p : padVoicing(c, 55)) addNote(c.start + t, beat * 0.9, p, vary(accVel - 6, 3), accInst);
      }
    } else if (acc != "none") {
      throw std::runtime_error("unknown accompaniment '" + acc + "'");
    }
    // Each chord start gets a pedal change; without it the harmonies would blur together.
    if (accInst == "piano" && acc != "none") pedals_.push_back({c.start, accInst});
  }
  // The pad rises from 30 to 100 over two bars, or over the whole section if that is shorter.
  if (fadeIn && pad != "none" && !chords.empty())
    swells_.push_back({pad, chords.front().start, std::min(2.0 * bar, chords.back().start + chords.back().length - chords.front().start), 30, 100});
}

void Arranger::placeMelody(int first, int last, double at, const Options& o, const std::vector<Chord>& chords) {
  const std::string lead = text(o, "lead", "musicbox");
  const int octave = int(number(o, "oct", 0)), vel = int(number(o, "vel", 56));
  const std::string harmony = text(o, "harmony", "none"), canon = text(o, "canon", "none");
  const int harmonyVel = int(number(o, "harmvel", vel - 12));
  // Bar 1 also takes in the pickup, whose notes lie before position 0 of the song. After the shift
  // they sound over the end of the section before.
  const double lo = (first - 1) * song_.barLength - (first == 1 ? song_.pickup : 0), hi = last * song_.barLength;
  double mean = 0;
  int count = 0;
  // A negative pitch is a rest. The mean covers the whole tune rather than this range, so a phrase
  // gets the same shading wherever it is used.
  for (const Note& n : song_.melody)
    if (n.pitch >= 0) mean += n.pitch, ++count;
  mean = count ? mean / count : 60;
  // Added to a song position, gives the position on the arrangement's timeline.
  const double offset = at - (first - 1) * song_.barLength;
  // A new phrase's pickup cuts short a long note still ringing from the section before.
  const double entry = lo + offset;
  // Lead notes alone are cut, to no less than half an eighth; accompaniment, harmony and canon
  // ring on.
  for (auto& p : notes_)
    if (p.lead && p.start < entry && p.start + p.length > entry) p.length = std::max(0.5, entry - p.start);
  for (const Note& n : song_.melody) {
    // A note belongs to the range it starts in and keeps its full length, even past the range's
    // end.
    if (n.start < lo - 1e-9 || n.start >= hi - 1e-9 || n.pitch < 0) continue;
    const double start = n.start + offset;
    // Adding four bars keeps fmod positive for pickup notes: start -2 with 8 eighths to the bar
    // gives 6, so no downbeat accent.
    const double inBar = std::fmod(n.start + 4 * song_.barLength, song_.barLength);
    const int accent = inBar < 1e-9 ? 4 : 0;
    // Higher notes are played louder: five semitones above the mean adds 4 to the velocity.
    const int shape = int(std::lround((n.pitch - mean) * 0.8));
    const int pitch = n.pitch + 12 * octave;
    addNote(start, n.length, pitch, vary(vel + accent + shape, 3), lead, true);
    if (harmony != "none") {
      // A second voice under the tune: the highest chord tone a third to a sixth below.
      const Chord* c = nullptr;
      for (const Chord& ch : chords)
        if (start >= ch.start - 1e-9 && start < ch.start + ch.length - 1e-9) c = &ch;
      if (c) {
        int best = -1;
        // Candidates lie 9 to 3 semitones below the written pitch, before the lead's octave shift.
        // Under 72 in C major these are 64 and 67, and 67 wins. If nothing fits, best stays -1 and
        // the note goes without harmony.
        for (int i : c->intervals)
          for (int p = into(c->root + i, n.pitch - 9); p <= n.pitch - 3; p += 12) best = std::max(best, p);
        if (best > 0) addNote(start, n.length, best + 12 * int(number(o, "harmoct", 0)), vary(harmonyVel, 3), harmony);
      }
    }
    if (canon != "none") {
      // The tune again, some bars later, as long as the section lasts.
      const double delay = number(o, "canonbars", 2) * song_.barLength;
      // An echo that would start after the section ends is dropped. With two bars of 8 eighths as
      // the delay, the notes of the last 16 eighths have none.
      if (start + delay < hi + offset - 1e-9)
        addNote(start + delay, n.length, n.pitch + 12 * int(number(o, "canonoct", 0)),
                vary(int(number(o, "canonvel", vel - 8)) + shape, 3), canon);
    }
  }
}

Performance Arranger::run() {
  const int bars = song_.bars();
  const int bar = song_.barLength;
  // A negative start marks that no ending has been met yet.
  double ritStart = -1, ritFactor = 1, holdEnd = 0;
  for (std::size_t i = 0; i < song_.sections.size(); ++i) {
    const Section& s = song_.sections[i];
    const Options& o = s.options;
    // Reads the bars option: empty means the whole song, "5-8" that range, and "4" the last four,
    // which are 13 to 16 of 16.
    auto range = [&](int& first, int& last) {
      first = 1;
      last = bars;
      if (const auto r = text(o, "bars", ""); !r.empty()) {
        const auto dash = r.find('-');
        if (dash == std::string::npos) {
          first = bars - std::stoi(r) + 1;  // the last N bars
        } else {
          first = std::stoi(r.substr(0, dash));
          last = std::stoi(r.substr(dash + 1));
        }
      }
      if (first < 1 || last > bars || first > last)
        throw std::runtime_error("line " + std::to_string(s.line) + ": bars outside the song");
    };
    int first, last;
    if (s.kind == "intro" || s.kind == "interlude") {
      range(first, last);
      const auto chords = chordsOf(first, last, cursor_);
      accompany(chords, o, s.kind == "intro");
      cursor_ += (last - first + 1) * bar;
    } else if (s.kind == "verse") {
      range(first, last);
      const auto chords = chordsOf(first, last, cursor_);
      accompany(chords, o, false);
      // Needs this section's chords, already moved to the arrangement's timeline, to find harmony
      // tones under the shifted notes.
      placeMelody(first, last, cursor_, o, chords);
      cursor_ += (last - first + 1) * bar;
    } else if (s.kind == "ending") {
      // Slow down over the last bars, then hold the final chord and note.
      const double ritBars = number(o, "ritbars", 4), hold = number(o, "hold", 2) * bar;
      ritFactor = number(o, "rit", 0.6);
      // Reaches back over bars already placed. This works because notes are still in eighths and
      // get their times later; a short piece slows from its start.
      ritStart = std::max(0.0, cursor_ - ritBars * bar);
      const double end = cursor_;
      double lastEnd = 0;
      for (auto& p : notes_) lastEnd = std::max(lastEnd, p.start + p.length);
      // Stretches notes that reach the end, and lead notes that finish last, to the end of the
      // hold. With end 64 and hold 16, a note at 60 becomes 20 long.
      for (auto& p : notes_)
        if (p.start + p.length >= end - 1e-9 || (p.lead && p.start + p.length >= lastEnd - 1e-9))
          p.length = end + hold - p.start;
      const std::string pad = text(o, "pad", "none");
      if (pad != "none") swells_.push_back({pad, end, hold, 100, int(number(o, "padto", 50))});
      // fadeall=1: every held voice dies away over the hold, so the piece ends in its own decay.
      if (number(o, "fadeall", 0) > 0) {
        // Collects each held instrument once. The pad is left out because it already has its own
        // ramp, and two would send conflicting values.
        std::vector<std::string> held;
        for (const auto& p : notes_)
          if (p.start + p.length >= end - 1e-9 && p.instrument != pad &&
              std::find(held.begin(), held.end(), p.instrument) == held.end())
            held.push_back(p.instrument);
        for (const auto& inst : held) swells_.push_back({inst, end, hold, 100, int(number(o, "padto", 50))});
      }
      holdEnd = end + hold;
      cursor_ = holdEnd;
      // Later sections would be placed after the hold, beyond the tempo curve's slowdown.
      if (i + 1 != song_.sections.size()) throw std::runtime_error("the ending must be the last section");
    } else {
      throw std::runtime_error("unknown section " + s.kind);
    }
  }
  if (ritStart < 0) throw std::runtime_error("the arrangement has no ending");

  // Tempo: constant, then falling linearly to ritFactor over [ritStart, holdEnd].
  const double rate = song_.tempoBpm * song_.beatLength / 60.0;  // eighths per second
  const double lead = 0.6;                                       // silence before the first note
  const double span = holdEnd - ritStart;
  // Relative tempo change per eighth, so that 1 + k * span equals ritFactor.
  const double k = (ritFactor - 1.0) / span;
  auto seconds = [&](double u) {
    if (u <= ritStart) return lead + u / rate;
    const double d = std::min(u, holdEnd) - ritStart;
    // The logarithm is the integral of 1 / (rate * (1 + k * d)), the time taken while the tempo
    // changes linearly. At 3 eighths per second, 48 eighths slowing to 0.6 take about 20.4 s
    // instead of 16.
    double t = lead + ritStart / rate + std::log(1 + k * d) / (rate * k);
    // Past the hold the final tempo continues, for notes that ring beyond it.
    if (u > holdEnd) t += (u - holdEnd) / (rate * ritFactor);
    return t;
  };

  Performance perf;
  std::map<std::string, int> channels;
  // Gives an instrument its channel at its first note and queues the voice settings at time 0,
  // ahead of the notes, which begin after the lead-in.
  auto channelOf = [&](const std::string& inst) {
    auto it = channels.find(inst);
    if (it != channels.end()) return it->second;
    int ch = int(channels.size());
    // Index 9 is the percussion channel, so the tenth instrument gets 10. That leaves room for 15
    // instruments; one more throws.
    if (ch >= 9) ++ch;  // channel 10 is percussion
    if (ch > 15) throw std::runtime_error("too many instruments");
    channels[inst] = ch;
    const Voice& v = voices().at(inst);
    perf.events.push_back({0, ch, MidiEvent::Program, v.program, 0});
    perf.events.push_back({0, ch, MidiEvent::Control, 7, v.volume});
    perf.events.push_back({0, ch, MidiEvent::Control, 10, v.pan});
    perf.events.push_back({0, ch, MidiEvent::Control, 91, v.reverb});
    perf.events.push_back({0, ch, MidiEvent::Control, 93, v.chorus});
    perf.events.push_back({0, ch, MidiEvent::Control, 11, 100});
    return ch;
  };
  for (const auto& p : notes_) {
    const int ch = channelOf(p.instrument);
    // Played, not quantised: a few milliseconds either way.
    const double jitter = p.start > 0 ? rng_.uniform(-0.006, 0.006) : 0.0;
    const double on = seconds(p.start) + jitter;
    // Released 10 ms early, so a repeated pitch tends to be let go before it is struck again, and
    // held for at least 50 ms.
    const double off = std::max(on + 0.05, seconds(p.start + p.length) - 0.01);
    perf.events.push_back({on, ch, MidiEvent::NoteOn, p.pitch, p.velocity});
    perf.events.push_back({off, ch, MidiEvent::NoteOff, p.pitch, 0});
    perf.musicSeconds = std::max(perf.musicSeconds, off);
  }
  for (const auto& s : swells_) {
    // A ramp whose instrument never got a note has no channel and is skipped.
    if (!channels.count(s.instrument)) continue;
    const int ch = channels[s.instrument];
    // 33 values in 32 equal steps of musical position: from 30 to 100, the middle one is 65. Their
    // spacing in seconds widens as the tempo falls.
    for (int i = 0; i <= 32; ++i) {
      const double u = s.start + s.length * i / 32.0;
      perf.events.push_back({seconds(u), ch, MidiEvent::Control, 11, s.from + (s.to - s.from) * i / 32});
    }
  }
  for (const auto& [u, inst] : pedals_) {
    const int ch = channels.at(inst);
    const double t = seconds(u);
    // Up 20 ms before the chord and down 30 ms after. Both margins exceed the 6 ms note jitter, so
    // the old harmony clears and the new notes are already sounding when the pedal catches them.
    perf.events.push_back({std::max(0.0, t - 0.02), ch, MidiEvent::Control, 64, 0});
    perf.events.push_back({t + 0.03, ch, MidiEvent::Control, 64, 127});
  }
  // Stable, so events at the same time keep the order they were added in, such as an instrument's
  // program change before its controllers.
  std::stable_sort(perf.events.begin(), perf.events.end(),
                   [](const MidiEvent& a, const MidiEvent& b) { return a.seconds < b.seconds; });
  return perf;
}

}  // namespace

int programFor(const std::string& instrument) {
  const auto it = voices().find(instrument);
  if (it == voices().end()) throw std::runtime_error("unknown instrument '" + instrument + "'");
  return it->second.program;
}

// The temporary Arranger refers to song just for the length of this call.
Performance arrange(const Song& song, std::uint64_t seed) { return Arranger(song, seed).run(); }

}  // namespace soundgen
