// soundgen_nature NAME PARAMS OUT.mp3: synthesises one nature loop, levels and encodes it.
#include <cstdio>
#include <exception>
#include <string>

#include "../lib/loudness.h"
#include "../lib/master.h"
#include "../lib/mp3_decode.h"
#include "../lib/mp3_encode.h"
#include "../synth/nature.h"

// Exits with 2 for a wrong argument count and 1 when a step fails. The count is checked before the
// try block, so the handler can rely on argv[1].
int main(int argc, char** argv) {
  using namespace soundgen;
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s NAME PARAMS OUT.mp3\n", argv[0]);
    return 2;
  }
  try {
    const Params p = Params::load(argv[2]);
    Audio a = makeNatureLoop(argv[1], p);
    // Levelling comes before encoding, so the loudness and peak printed below describe the audio
    // handed to the encoder, not the decoded mp3. The parameter file can change the target but not
    // the -2 ceiling.
    const LevelReport level = fitLevel(a, p.get("target_lufs", -24.0), -2.0);
    if (level.limited) std::fprintf(stderr, "%s: peaks were limited (the loop seam may suffer)\n", argv[1]);
    const std::string err = encodeMp3(a, argv[3], float(p.get("vbr_quality", 4)), int(p.get("lowpass_hz", 15000)));
    if (!err.empty()) {
      std::fprintf(stderr, "%s\n", err.c_str());
      return 1;
    }
    std::printf("%-10s %6.2f s  %6.2f LUFS  %6.2f dBTP\n", argv[1], a.seconds(), level.loudness, level.truePeakDb);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 1;
  }
}
