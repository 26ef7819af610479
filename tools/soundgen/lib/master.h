// Final level: loudness to a target with a true-peak ceiling, and gentle edges.
#pragma once
#include "audio.h"

namespace soundgen {

struct LevelReport {
  double loudness = 0;  // LUFS after fitting
  double truePeakDb = 0;
  double gainDb = 0;    // overall gain applied before limiting
  bool limited = false;
};

// Scales to targetLufs; where the true peak would pass ceilingDb, a look-ahead limiter with slow
// release takes the peaks down, and the loudness is fitted again.
LevelReport fitLevel(Audio& audio, double targetLufs, double ceilingDb);

// Second-order high pass (Butterworth) that takes out DC and sub-audio rumble.
void removeRumble(Audio& audio, double cutoffHz);

// Narrows a stereo pair whose channels correlate less than `minCorrelation` (its side turned
// down against its middle) until they correlate that much, so that folded to one speaker it
// loses little; wider pairs are left alone. Returns the correlation before.
double narrowToCorrelation(Audio& audio, double minCorrelation);

// Cuts the silence after the sound has died away: everything `keepSeconds` past the last sample
// within `belowPeakDb` of the peak.
void trimSilentTail(Audio& audio, double belowPeakDb, double keepSeconds);

// Raised-cosine fades at the start and the end.
void fadeEdges(Audio& audio, double fadeInSeconds, double fadeOutSeconds);

}  // namespace soundgen
