#pragma once
// Keys of the local stores. The store names are SolutionMain::cookieName (main store)
// and SolutionMain::cookieNameNotice (notice store).
#include <string>

namespace quorvel::container::content::storeKeys {

// Main store.
inline const std::string musicVol = "musicVol";                // real, 0 to 1
inline const std::string rewardStartDate = "rewardStartDate";  // six integers, local time
// Minutes of the sleep timer's wind-down (real, 0 = off).
inline const std::string windDownMin = "windDownMin";
// The picture's brightness in percent (real: 100, 50, 25, or 0 = off), and the last level
// other than off (what a wake from off shows).
inline const std::string brightness = "brightness";
inline const std::string brightnessLit = "brightnessLit";
// "Tonight as last night": whether the app starts with the mix it had (true / false), and
// the mix as it was last: the track's number, the loop mode, the effects on (names
// separated by spaces).
inline const std::string resumeMix = "resumeMix";
inline const std::string mixTrack = "mixTrack";
inline const std::string mixRoopMode = "mixRoopMode";
inline const std::string mixEffects = "mixEffects";
// An effect's volume ("fireVol", "footPrintVol", ...): real, 0 to 2.
inline std::string effectVol(const std::string& effect) { return effect + "Vol"; }

// Notice store.
inline const std::string noticeReadState = "noticeReadState";  // true once the help was opened

}  // namespace quorvel::container::content::storeKeys
