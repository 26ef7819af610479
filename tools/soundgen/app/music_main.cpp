// soundgen_music ARRANGEMENT SOUNDFONT OUT.mp3: renders one track, levels and encodes it.
#include <cstdio>
#include <exception>
#include <string>

#include "../lib/loudness.h"
#include "../lib/master.h"
#include "../lib/mp3_encode.h"
#include "../music/arrange.h"
#include "../music/render.h"
#include "../music/score.h"

int main(int argc, char** argv) {
  using namespace soundgen;
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ARRANGEMENT SOUNDFONT OUT.mp3\n", argv[0]);
    return 2;
  }
  const double targetLufs = -18.0, ceilingDb = -1.8, minSeconds = 150, maxSeconds = 240, kMinCorrelation = 0.42;
  try {
    const Song song = parseSong(argv[1]);
    // The file name carries the title: "NN_" and the title's words joined by "_".
    std::string base = argv[3];
    base = base.substr(base.find_last_of('/') + 1);
    std::string expected = song.title;
    for (char& c : expected)
      if (c == ' ') c = '_';
    if (base.find('_') == std::string::npos || base.substr(base.find('_') + 1) != expected + ".mp3") {
      std::fprintf(stderr, "%s: file name %s does not match the title \"%s\"\n", argv[1], base.c_str(),
                   song.title.c_str());
      return 1;
    }
    const Performance perf = arrange(song, 20240601);
    Audio a = renderPerformance(perf, argv[2], 8.0);
    // The held last chord and the reverb die away over the final seconds, down to silence.
    removeRumble(a, 25.0);
    trimSilentTail(a, 75.0, 1.0);
    fadeEdges(a, 0.3, 1.5);
    // A phone's one speaker plays the two channels' sum: keep them alike enough to fold.
    const double width = narrowToCorrelation(a, kMinCorrelation);
    const LevelReport level = fitLevel(a, targetLufs, ceilingDb);
    if (a.seconds() < minSeconds || a.seconds() > maxSeconds) {
      std::fprintf(stderr, "%s: %.1f s is outside %.0f..%.0f s\n", argv[1], a.seconds(), minSeconds, maxSeconds);
      return 1;
    }
    const std::string err = encodeMp3(a, argv[3], 4.0f);
    if (!err.empty()) {
      std::fprintf(stderr, "%s\n", err.c_str());
      return 1;
    }
    std::printf("%-34s %6.1f s  %6.2f LUFS  %6.2f dBTP  L/R %.2f%s%s\n", song.title.c_str(), a.seconds(), level.loudness,
                level.truePeakDb, width, width < kMinCorrelation ? " (narrowed)" : "",
                level.limited ? "  (peaks limited)" : "");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
