// Plays a performance through FluidSynth with a General MIDI soundfont, to float stereo.
#pragma once
#include <string>

#include "../lib/audio.h"
#include "arrange.h"

namespace soundgen {

// Renders until `tailSeconds` after the last note off. Throws std::runtime_error on failure.
Audio renderPerformance(const Performance& perf, const std::string& soundfont, double tailSeconds);

}  // namespace soundgen
