// MP3 encoding with a LAME info tag in the first frame (exact length and gapless trimming).
#pragma once
#include <string>
#include "audio.h"

namespace soundgen {

// VBR quality 0 (best) to 9; `lowpassHz` above 0 cuts the band above it for the whole file
// (otherwise the encoder keeps or drops the top band frame by frame). Returns an empty string
// or an error text.
std::string encodeMp3(const Audio& audio, const std::string& path, float vbrQuality = 4.0f, int lowpassHz = 0);

}  // namespace soundgen
