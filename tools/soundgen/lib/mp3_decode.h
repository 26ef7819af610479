// Decoding an mp3 file the way a gapless player does (encoder delay and padding removed).
#pragma once
#include <string>
#include "audio.h"

namespace soundgen {

struct Mp3Info {
  bool ok = false;
  std::string error;
  bool hasLameTag = false;   // first frame carries a Xing/Info header with the LAME extension
  long taggedFrames = -1;    // length the decoder reports before decoding (samples per channel)
};

// Decodes the whole file to float. On failure info.ok is false and audio is empty.
Audio decodeMp3(const std::string& path, Mp3Info* info = nullptr);

}  // namespace soundgen
