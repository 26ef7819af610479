// soundgen_measure FILE...: prints length, loudness, true peak, seam, spectrum and event figures
// of mp3 or WAV files (a tool for looking at the generated sound).
#include <cstdio>
#include <string>
#include <vector>

#include "../lib/loudness.h"
#include "../lib/measure.h"
#include "../lib/mp3_decode.h"
#include "../lib/spectrum.h"
#include "../lib/wav_file.h"

// Works through the arguments one by one and prints each row through several printf calls that
// together fill the heading's columns, so a new figure needs a change in both places. Names and
// average spectra are kept for the comparison at the end. The exit status is 0 even when a file
// was unreadable.
int main(int argc, char** argv) {
  using namespace soundgen;
  std::printf("%-28s %7s %7s %7s %6s %6s %10s %17s %17s %6s %6s %7s %6s %6s  octave shares %% (63 Hz .. 16 kHz)\n",
              "file", "sec", "LUFS", "dBTP", "seam", "ev/s", "lvl10/95", "env period", ">16k dB 10/90/max", "<40Hz%",
              "<10Hz%", "min200", "corr", "monodB");
  std::vector<std::vector<double>> spectra;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    // Only a lower-case .mp3 ending with something before it picks the mp3 decoder; any other path
    // is read as WAV.
    const bool mp3 = path.size() > 4 && path.substr(path.size() - 4) == ".mp3";
    const Audio a = mp3 ? decodeMp3(path) : readWav(path);
    // Skipping here leaves the file out of both spectra and names, whose indices must match below.
    if (a.frames() == 0) {
      std::printf("%-28s unreadable\n", path.c_str());
      continue;
    }
    const auto spread = levelSpread(a);
    // For a path without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is
    // printed.
    std::printf("%-28s %7.2f %7.2f %7.2f %6.2f %6.1f %4.0f/%4.0f ", path.substr(path.rfind('/') + 1).c_str(),
                a.seconds(), integratedLoudness(a), toDb(truePeak(a)), measureSeam(a).ratio, onsetRate(a), spread.p10,
                spread.p95);
    const auto period = envelopePeriodicity(a);
    const auto high = highBand(a);
    std::printf("%5.2f@%5.2fs(%4.2f) %5.0f/%4.0f/%4.0f ", period.peak, period.peakSeconds, period.smoothSeconds, high.p10,
                high.p90, high.max);
    const auto fold = stereoFold(a);
    // The last argument of quietestWindowDb lets windows run on from the end into the start, for
    // WAV files and for mp3 files under /effect/.
    std::printf("%6.2f %6.2f %7.1f %6.2f %6.2f ", 100 * energyShareBelow(a, 40), 100 * energyShareBelow(a, 10),
                quietestWindowDb(a, 0.2, !mp3 || path.find("/effect/") != std::string::npos), fold.correlation,
                fold.monoLossDb);
    for (double s : octaveShares(a)) std::printf(" %4.1f", 100 * s);
    std::printf("\n");
    spectra.push_back(averageSpectrum(a));
    names.push_back(path.substr(path.rfind('/') + 1));
  }
  // Pairwise likeness of the average spectra.
  if (spectra.size() > 1) {
    std::printf("\nspectrum similarity (Pearson of 1/6-octave dB levels, 50 Hz .. 16 kHz)\n");
    for (std::size_t i = 0; i < spectra.size(); ++i)
      for (std::size_t j = i + 1; j < spectra.size(); ++j)
        std::printf("%-30s %-30s %6.3f\n", names[i].c_str(), names[j].c_str(), spectrumSimilarity(spectra[i], spectra[j]));
  }
  return 0;
}
