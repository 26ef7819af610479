#pragma once
// The app's command-line flags.
#include <optional>
#include <string>

namespace app {

struct Options {
    bool help = false, version = false;
    bool windowed = false;
    int windowWidth = 540, windowHeight = 960;  // portrait when no size is given
    std::optional<std::pair<int, int>> screen;  // the resolution the device reports
    std::string language;                       // "" = from the locale
    std::string device;                         // "" = this system's description
    std::string dataDir;                        // "" = the user's data directory
    std::string packageDir;                     // "" = next to the executable
    std::string screenshot;                     // PNG path: render headless and exit
    int frames = 1;                             // ticks before the screenshot
    unsigned long seed = 0;                     // random source (0: from the clock; a screenshot uses 1)
    bool framesGiven = false;                   // --frames was given
    bool stats = false;                         // print start-up and frame figures
    int windDown = -1;                          // sleep-timer wind-down minutes to store (-1: keep)
    int brightness = -1;                        // picture brightness in percent to store (-1: keep)
    int resumeMix = -1;                         // start with last night's mix: 1 on, 0 off (stored; -1: keep)
    std::string updateUrl;                      // the version file's server ("" = no check)
    std::string reviewPage, otherPage;          // the desktop's pages ("" = not offered)
    std::string input;                          // pointer and key script run before the screenshot
};

struct ParseResult {
    Options options;
    std::string error;  // "" when the flags were understood
};

ParseResult parse(int argc, const char* const* argv);
std::string usage();
// The largest side a screen or window may have, in pixels.
constexpr int kMaxSide = 8192;
// "WxH" with both parts from 1 to kMaxSide.
std::optional<std::pair<int, int>> parseSize(const std::string& s);
// A value as an error message shows it: long ones are cut (a script may pass anything).
std::string shown(const std::string& value);
// The line for a --lang code the app has no texts for.
std::string unknownLanguageNotice(const std::string& code);
// True when `s` has the shape of a size ("0x0", "20000x10"), whether or not it is one.
bool looksLikeSize(const std::string& s);

}  // namespace app
