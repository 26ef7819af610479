// Checks the generated sound files of a build: names, lengths, loudness, peaks, loop seams and the
// scene sounds, and prints their figures. Directories come from the build (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>

#include "loudness.h"
#include "measure.h"
#include "mp3_decode.h"
#include "sound_checks.h"
#include "spectrum.h"
#include "wav_file.h"

namespace fs = std::filesystem;
using namespace soundgen;
using namespace soundcheck;

namespace {

// Holds the built sound files to fixed limits. Tracks and effect loops go through measured(),
// which decodes them on its first call, prints the table of figures and keeps the results for the
// later tests. Those tests list the directories again and look each file up by its bare name, then
// pass its figures to the rule functions. The scene sounds are WAV files and take a separate path:
// they are read and checked directly in their own test.
const fs::path kPackage = LULLORA_SOUND_PACKAGE_DIR;
const fs::path kScene = LULLORA_SOUND_SCENE_DIR;
// Names without the extension. Tests add .mp3 to reach the measured figures, and the spelling must
// match the files exactly, capitals included.
const std::vector<std::string> kEffects{"fire", "footPrint", "river", "rain", "wave"};
// No file carries rumble; a phone's one speaker plays the tracks' two channels folded.
constexpr double kMaxLowShare = 0.03;
const Limits kTrackLimits = [] {
  // Tracks last 150 to 240 seconds at -18 LUFS, give or take 1. The seam limit of -1 turns the
  // seam rule off, since a track is not looped, and the last value makes it fade below -45 dBFS by
  // its end.
  Limits l{150, 240, -18.0, 1.0, -1.0, -1, -45};
  l.maxLowShare = kMaxLowShare;
  l.minCorrelation = 0.3;
  l.maxMonoLossDb = 2.0;
  return l;
}();
// Loops have no dead stretch: something soft goes on between the events.
const Limits kLoopLimits = [] {
  // The final 1 is an ending limit above full scale, so a loop may still be sounding when it
  // reaches its end. The seam limit of 1.0 guards the join instead.
  Limits l{20, 60, -24.0, 1.0, -1.0, 1.0, 1};
  l.maxPeriod = 0.5;
  l.steadyHighBand = true;
  l.maxLowShare = kMaxLowShare;
  l.minQuietDb = -50;
  return l;
}();
// Loops with rules of their own: the fire has no rumble below its roar.
const std::map<std::string, double> kLowBandLimits{{"fire.mp3", -12.0}};
// No two tracks may share their spectral shape this closely.
constexpr double kMaxTrackSimilarity = 0.97;

// A missing directory gives an empty list rather than an exception. The sort is needed because
// directory iteration has no defined order, and the table and the pair matrix follow this one.
std::vector<std::string> listDir(const fs::path& dir) {
  std::vector<std::string> out;
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Fills the figures for one file. If decoding fails, only the name is set, the tag flag is false
// and the spectrum is left as the caller passed it.
Figures measureFile(const fs::path& path, bool loop, bool* lameTag, std::vector<double>* spectrum) {
  Mp3Info info;
  const Audio a = decodeMp3(path.string(), &info);
  Figures f;
  f.name = path.filename().string();
  *lameTag = info.ok && info.hasLameTag && info.taggedFrames == long(a.frames());
  if (!info.ok) return f;
  f.seconds = a.seconds();
  f.lufs = integratedLoudness(a);
  f.truePeakDb = toDb(truePeak(a));
  f.seamRatio = measureSeam(a).ratio;
  double tail = 0;
  // Finds the highest sample in the last tenth of a second, 4410 frames at 44100 Hz. The min keeps
  // the unsigned subtraction from wrapping when a file is shorter than that.
  for (const auto& c : a.ch)
    for (std::size_t i = a.frames() - std::min<std::size_t>(a.frames(), a.rate / 10); i < a.frames(); ++i)
      tail = std::max(tail, double(std::fabs(c[i])));
  // Digital silence has no finite level in decibels, so -200 stands in for it.
  f.tailPeakDb = tail > 0 ? toDb(tail) : -200;
  const Periodicity p = envelopePeriodicity(a);
  f.period = p.peak;
  f.periodSeconds = p.peakSeconds;
  const HighBand h = highBand(a);
  f.highP10 = h.p10;
  f.highP90 = h.p90;
  f.highMax = h.max;
  *spectrum = averageSpectrum(a);
  double top = -1e9, low = -1e9;
  for (std::size_t i = 0; i < spectrum->size(); ++i) {
    top = std::max(top, (*spectrum)[i]);
    if (i < 2) low = std::max(low, (*spectrum)[i]);  // 50 to 63 Hz
  }
  // The low band is given relative to the loudest band: -30 against -18 gives -12. A change of
  // overall volume therefore leaves it alone.
  f.lowBandDb = low - top;
  f.lowShare = energyShareBelow(a, 40);
  // For a loop the 0.2 second windows also run across the end into the start, so a gap split by
  // the seam is seen whole.
  f.quietestDb = quietestWindowDb(a, 0.2, loop);
  const StereoFold fold = stereoFold(a);
  f.correlation = fold.correlation;
  f.monoLossDb = fold.monoLossDb;
  return f;
}

// The three maps share their keys, the file names without a directory, so a track and an effect of
// the same name would overwrite each other.
struct Measured {
  std::map<std::string, Figures> figures;
  std::map<std::string, bool> lameTag;
  std::map<std::string, std::vector<double>> spectrum;
};

// Every file is decoded and measured once, in parallel, for all the tests below.
const Measured& measured() {
  // A function-local static is initialised once, so later calls return the same results without
  // decoding again.
  static const Measured m = [] {
    Measured out;
    std::vector<std::pair<fs::path, bool>> paths;  // and whether it loops
    for (const auto& f : listDir(kPackage / "music/music")) paths.push_back({kPackage / "music/music" / f, false});
    for (const auto& f : listDir(kPackage / "music/effect")) paths.push_back({kPackage / "music/effect" / f, true});
    struct Result {
      Figures f;
      bool tag = false;
      std::vector<double> spectrum;
    };
    std::vector<std::future<Result>> jobs;
    for (const auto& p : paths)
      jobs.push_back(std::async(std::launch::async, [p] {
        // Each job works on its own copy of the path and its own result. The shared maps are
        // filled only in the loop below, on the calling thread, so no lock is needed.
        Result r;
        r.f = measureFile(p.first, p.second, &r.tag, &r.spectrum);
        return r;
      }));
    std::printf("\n%-36s %8s %8s %8s %8s %9s %14s %18s %7s %7s %8s %6s %7s\n", "file", "seconds", "LUFS", "dBTP",
                "seam", "end dBFS", "period at s", ">16 kHz 10/90/max", "<63 Hz", "<40 Hz%", "min200ms", "L/R", "mono dB");
    // Results are collected in the order the jobs were started, so the rows keep the listing order
    // whichever file finishes first.
    for (auto& j : jobs) {
      Result r = j.get();
      const Figures& f = r.f;
      out.figures[f.name] = f;
      out.lameTag[f.name] = r.tag;
      // Only the spectrum is moved out. The figures stay in r, because f still refers to them in
      // the print below.
      out.spectrum[f.name] = std::move(r.spectrum);
      std::printf("%-36s %8.2f %8.2f %8.2f %8.3f %9.1f %6.2f %6.2f %6.0f/%4.0f/%4.0f %7.1f %7.2f %8.1f %6.2f %7.2f%s\n",
                  f.name.c_str(), f.seconds, f.lufs, f.truePeakDb, f.seamRatio, f.tailPeakDb, f.period, f.periodSeconds,
                  f.highP10, f.highP90, f.highMax, f.lowBandDb, 100 * f.lowShare, f.quietestDb, f.correlation,
                  f.monoLossDb, r.tag ? "" : "  (no exact-length tag)");
    }
    std::fflush(stdout);
    return out;
  }();
  return m;
}

TEST(MusicFiles, NamedAsTheTrackListNeeds) {
  const auto files = listDir(kPackage / "music/music");
  for (const auto& fault : trackNameFaults(files, 12)) ADD_FAILURE() << fault;
}

TEST(MusicFiles, LengthLoudnessPeakAndEnding) {
  const auto files = listDir(kPackage / "music/music");
  // Without this an empty directory would pass: the loop would not run, and hi - lo would be
  // hugely negative.
  ASSERT_FALSE(files.empty()) << "no tracks in " << kPackage / "music/music";
  const auto& m = measured();
  double lo = 1e9, hi = -1e9;
  for (const auto& f : files) {
    const Figures& fig = m.figures.at(f);
    for (const auto& fault : figureFaults(fig, kTrackLimits)) ADD_FAILURE() << fault;
    EXPECT_TRUE(m.lameTag.at(f)) << f << ": no LAME tag giving the exact length";
    lo = std::min(lo, fig.lufs);
    hi = std::max(hi, fig.lufs);
  }
  EXPECT_LE(hi - lo, 2.0) << "track loudness spread " << lo << " .. " << hi;
}

// How alike two tracks sound, by the shape of their long-term average spectra: the correlation
// of their 1/6-octave levels in dB from 50 Hz to 16 kHz (1 = the same shape).
TEST(MusicFiles, EveryPairOfTracksSoundsApart) {
  const auto files = listDir(kPackage / "music/music");
  const auto& m = measured();
  std::printf("\nspectral similarity of every pair of tracks (Pearson r of 1/6-octave dB levels)\n    ");
  // The precision of 2 cuts each name to its first two characters, the track number, which heads
  // the column.
  for (std::size_t j = 0; j < files.size(); ++j) std::printf(" %5.2s", files[j].c_str());
  std::printf("\n");
  double top = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::printf("%.2s  ", files[i].c_str());
    for (std::size_t j = 0; j < files.size(); ++j) {
      const double r = spectrumSimilarity(m.spectrum.at(files[i]), m.spectrum.at(files[j]));
      if (j == i) std::printf("     -");
      else std::printf(" %5.3f", r);
      // The full grid is printed for reading, but each pair is checked once, above the diagonal:
      // 66 checks for 12 tracks.
      if (j > i) {
        top = std::max(top, r);
        EXPECT_LT(r, kMaxTrackSimilarity) << files[i] << " and " << files[j] << " share their spectral shape";
      }
    }
    std::printf("\n");
  }
  std::printf("highest: %.3f\n", top);
  std::fflush(stdout);
}

TEST(EffectFiles, FiveSeamlessLoopsUnderTheMusic) {
  const auto files = listDir(kPackage / "music/effect");
  for (const auto& fault : effectNameFaults(files, kEffects)) ADD_FAILURE() << fault;
  const auto& m = measured();
  for (const auto& name : kEffects) {
    const auto it = m.figures.find(name + ".mp3");
    if (it == m.figures.end()) continue;  // reported above
    // A copy, so the extra low-band limit set for the fire does not carry over to the next loops.
    Limits limits = kLoopLimits;
    if (const auto low = kLowBandLimits.find(it->first); low != kLowBandLimits.end()) limits.maxLowBandDb = low->second;
    for (const auto& fault : figureFaults(it->second, limits)) ADD_FAILURE() << fault;
    EXPECT_TRUE(m.lameTag.at(name + ".mp3")) << name << ": no LAME tag, the loop would get a gap";
  }
}

TEST(SceneSounds, ShortQuietCleanWavFiles) {
  for (const char* name : {"snow_touch", "santa_smile", "animal_seal", "animal_bear", "animal_peng"}) {
    SCOPED_TRACE(name);
    WavInfo info;
    const Audio a = readWav((kScene / (std::string(name) + ".wav")).string(), &info);
    // Stops the whole test at the first unreadable file, before its samples are touched; the names
    // after it are then not checked.
    ASSERT_TRUE(info.ok) << info.error;
    EXPECT_EQ(a.rate, 44100);
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_GE(a.seconds(), 0.2);
    EXPECT_LE(a.seconds(), 2.5);
    EXPECT_LT(toDb(truePeak(a)), -6.0) << "too loud for a touch sound";
    // No click at either end.
    for (const auto& c : a.ch) {
      // 0.002 of full scale is about -54 dBFS, so each channel has to start and end close to zero.
      EXPECT_LT(std::fabs(c.front()), 0.002f);
      EXPECT_LT(std::fabs(c.back()), 0.002f);
    }
  }
}

}  // namespace
