// soundgen_measure FILE...: prints length, loudness, true peak, seam, spectrum and event figures
// of mp3 or WAV files (a tool for looking at the generated sound).
#include <cstdio>
#include <string>

#include "../lib/loudness.h"
#include "../lib/measure.h"
#include "../lib/mp3_decode.h"
#include "../lib/wav_file.h"

int main(int argc, char** argv) {
  using namespace soundgen;
  std::printf("%-28s %7s %7s %7s %6s %6s %10s  octave shares %% (63 Hz .. 16 kHz)\n", "file", "sec", "LUFS", "dBTP",
              "seam", "ev/s", "lvl10/95");
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    const bool mp3 = path.size() > 4 && path.substr(path.size() - 4) == ".mp3";
    const Audio a = mp3 ? decodeMp3(path) : readWav(path);
    if (a.frames() == 0) {
      std::printf("%-28s unreadable\n", path.c_str());
      continue;
    }
    const auto spread = levelSpread(a);
    std::printf("%-28s %7.2f %7.2f %7.2f %6.2f %6.1f %4.0f/%4.0f ", path.substr(path.rfind('/') + 1).c_str(),
                a.seconds(), integratedLoudness(a), toDb(truePeak(a)), measureSeam(a).ratio, onsetRate(a), spread.p10,
                spread.p95);
    for (double s : octaveShares(a)) std::printf(" %4.1f", 100 * s);
    std::printf("\n");
  }
  return 0;
}
