// 16-bit PCM WAV files.
#pragma once
#include <string>
#include "audio.h"

namespace soundgen {

struct WavInfo {
  bool ok = false;
  std::string error;
  int bitsPerSample = 0;
  int formatTag = 0;  // 1 = PCM
};

// Writes with TPDF dither; returns an empty string or an error text.
std::string writeWav16(const Audio& audio, const std::string& path, unsigned ditherSeed = 1);
Audio readWav(const std::string& path, WavInfo* info = nullptr);

}  // namespace soundgen
