/*
 * Writes audio up to each event's frame, then applies the event to the synthesiser, so its effect
 * starts in the frames that follow. This needs the events in time order, because frames already
 * written are not revisited. The synthesiser and its settings belong to one call, so no state
 * carries over between performances.
 */
#include "render.h"

#include <fluidsynth.h>

#include <memory>
#include <stdexcept>

namespace soundgen {

Audio renderPerformance(const Performance& perf, const std::string& soundfont, double tailSeconds) {
  constexpr int kRate = 44100;
  std::unique_ptr<fluid_settings_t, decltype(&delete_fluid_settings)> settings(new_fluid_settings(),
                                                                                &delete_fluid_settings);
  fluid_settings_t* s = settings.get();
  fluid_settings_setnum(s, "synth.sample-rate", kRate);
  fluid_settings_setnum(s, "synth.gain", 0.35);
  fluid_settings_setint(s, "synth.polyphony", 512);
  fluid_settings_setint(s, "synth.reverb.active", 1);
  fluid_settings_setnum(s, "synth.reverb.room-size", 0.78);
  fluid_settings_setnum(s, "synth.reverb.damp", 0.35);
  fluid_settings_setnum(s, "synth.reverb.width", 0.9);
  fluid_settings_setnum(s, "synth.reverb.level", 0.75);
  fluid_settings_setint(s, "synth.chorus.active", 1);
  fluid_settings_setnum(s, "synth.chorus.level", 1.2);
  fluid_settings_setint(s, "synth.cpu-cores", 1);
  // Created after the settings are filled in, and declared after them so that it is destroyed
  // first: a FluidSynth synth must not outlive its settings.
  std::unique_ptr<fluid_synth_t, decltype(&delete_fluid_synth)> synth(new_fluid_synth(s), &delete_fluid_synth);
  if (!synth) throw std::runtime_error("cannot create the synthesiser");
  if (fluid_synth_sfload(synth.get(), soundfont.c_str(), 1) == FLUID_FAILED)
    throw std::runtime_error("cannot load soundfont " + soundfont);

  const std::size_t total = std::size_t((perf.musicSeconds + tailSeconds) * kRate);
  Audio out(kRate, 2, total);
  std::size_t done = 0;
  // Does nothing when `frame` is not past `done`, so events on the same frame apply back to back
  // with no audio between them.
  auto renderTo = [&](std::size_t frame) {
    while (done < frame) {
      const int n = int(std::min<std::size_t>(frame - done, 4096));
      fluid_synth_write_float(synth.get(), n, out.ch[0].data() + done, 0, 1, out.ch[1].data() + done, 0, 1);
      done += std::size_t(n);
    }
  };
  for (const MidiEvent& e : perf.events) {
    // An event at 1.5 s falls on frame 66150; one past the end is clamped to `total`, which keeps
    // the writes inside `out`.
    renderTo(std::min(total, std::size_t(e.seconds * kRate)));
    fluid_synth_t* sy = synth.get();
    switch (e.kind) {
      case MidiEvent::NoteOn: fluid_synth_noteon(sy, e.channel, e.a, e.b); break;
      case MidiEvent::NoteOff: fluid_synth_noteoff(sy, e.channel, e.a); break;
      case MidiEvent::Control: fluid_synth_cc(sy, e.channel, e.a, e.b); break;
      case MidiEvent::Program: fluid_synth_program_change(sy, e.channel, e.a); break;
    }
  }
  // Carries on after the last event so that releases and reverb can ring out.
  renderTo(total);
  return out;
}

}  // namespace soundgen
