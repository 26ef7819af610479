// The looping nature sounds. Each returns a stereo loop whose last sample runs on into its first.
#pragma once
#include <string>

#include "../lib/audio.h"
#include "params.h"

namespace soundgen {

Audio makeFire(const Params& p);
Audio makeFootsteps(const Params& p);
Audio makeRiver(const Params& p);
Audio makeRain(const Params& p);
Audio makeWaves(const Params& p);

// Where every loop's high pass sits unless its parameters name another edge (`highpass_hz`).
constexpr double kLoopHighPassHz = 50;

// By effect name: "fire", "footPrint", "river", "rain", "wave", high-passed; throws on an
// unknown name.
Audio makeNatureLoop(const std::string& name, const Params& p);

}  // namespace soundgen
