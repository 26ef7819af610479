#pragma once
// The exact length of a sound file (mp3 with its encoder tag, or WAV), without playing it.
#include <optional>
#include <string>

namespace platform {

// Milliseconds, or nothing when the file cannot be read or is not audio.
std::optional<double> audioLengthMs(const std::string& path);

}  // namespace platform
