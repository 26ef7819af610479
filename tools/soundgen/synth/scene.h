// Short touch sounds of the scene: the snowflake chime, Santa's laugh and the animals' calls.
#pragma once
#include <string>
#include <vector>

#include "../lib/audio.h"
#include "params.h"

namespace soundgen {

// Names: "snow_touch", "santa_smile", "animal_seal", "animal_bear", "animal_peng".
const std::vector<std::string>& sceneSoundNames();

// Mono 44.1 kHz, peak at the level the parameters give for that name; throws on an unknown name.
Audio makeSceneSound(const std::string& name, const Params& p);

}  // namespace soundgen
