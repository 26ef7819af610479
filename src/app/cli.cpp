/*
 * Turns the command line into an Options value and words the messages for flags it cannot use.
 * parse() walks the arguments once; flags with a value fetch it through need(), numbers and sizes
 * go through parseNumber and parseSize, and the first problem fills ParseResult::error and ends
 * the walk. Nothing is printed or applied here: the caller looks at error first, since the options
 * may be half filled by then. The limits and codes in the help text are written by hand and have
 * to follow the checks in parse().
 */
#include "app/cli.h"

#include <charconv>

namespace app {

namespace {
// The whole text has to be the number: "12x" stops before its end, and "" or an overflowing value
// sets ec, so each gives nullopt. A minus sign is read, but a "+" or a leading space is not.
std::optional<long> parseNumber(const std::string& s, long lo, long hi) {
    long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
    return v;
}
}  // namespace

// Splits at the first 'x': "540x960" gives 540 and 960, while in "10x20x30" the second part
// "20x30" is no number and the size is refused.
std::optional<std::pair<int, int>> parseSize(const std::string& s) {
    auto x = s.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto w = parseNumber(s.substr(0, x), 1, kMaxSide), h = parseNumber(s.substr(x + 1), 1, kMaxSide);
    if (!w || !h) return std::nullopt;
    return std::pair<int, int>{static_cast<int>(*w), static_cast<int>(*h)};
}

// Checks the shape only: "0x0" passes here and fails in parseSize, which lets --windowed report a
// bad size instead of treating it as the next option.
bool looksLikeSize(const std::string& s) {
    auto x = s.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (i != x && (s[i] < '0' || s[i] > '9')) return false;
    return true;
}

std::string shown(const std::string& value) {
    constexpr size_t kMax = 40;
    if (value.size() <= kMax) return value;
    // The value is longer than kMax here, so value[40] exists. If a three-byte character fills
    // bytes 39 to 41, byte 40 is a continuation byte, cut steps back to 39 and the character is
    // dropped whole.
    size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    return value.substr(0, cut) + "... (" + std::to_string(value.size()) + " bytes)";
}

// The codes are the keys of SolutionMain::minStrLanAry, and "en" is the fallback of languageFor; a
// new language has to be added here as well.
std::string unknownLanguageNotice(const std::string& code) {
    return "no UI language \"" + shown(code) + "\" (ko, en, it, zh, ar, ja, es, fr): using en";
}

namespace {
std::string sizeError(const std::string& flag, const std::string& v) {
    return flag + " wants WxH with each side from 1 to " + std::to_string(kMaxSide) + ", not " + shown(v);
}
}  // namespace

std::string usage() {
    return "Usage: lullora [options]\n"
           "  --windowed [WxH]       a resizable window (540x960 when no size is given)\n"
           "  --screen WxH           the screen resolution the device reports\n"
           "  --device TEXT          the device description (\"iPhone\", \"iPad\", \"Android\")\n"
           "  --lang CODE            UI language (ko, en, it, zh, ar, ja, es, fr)\n"
           "  --data-dir DIR         where the local stores live (a screenshot without it\n"
           "                         keeps them in memory)\n"
           "  --package DIR          the app package (scene, music)\n"
           "  --screenshot FILE      render headless to a PNG and exit\n"
           "  --frames N             ticks before the screenshot (default 1); in a window,\n"
           "                         the scene holds still after N ticks (for comparisons)\n"
           "  --seed N               random seed (default: from the clock; screenshots use 1)\n"
           "  --stats                print start-up figures, where the controls are (window\n"
           "                         pixels), and once a second the music, the effects and\n"
           "                         the volumes; with --screenshot also both for the picture\n"
           "  --input FILE           with --screenshot: run a script of presses and keys first\n"
           "                         (press X Y; move X Y; release X Y; wait TICKS; key NAME;\n"
           "                         X Y in the picture's pixels, as --stats gives them)\n"
           "  --wind-down MINUTES    fade the sounds out over the sleep timer's last minutes\n"
           "                         (0 to 180, kept for later runs; 0 turns it off)\n"
           "  --brightness PERCENT   the picture's brightness: 100, 50, 25 or 0 (off: the\n"
           "                         window black, the screen may blank); kept for later runs\n"
           "  --resume-mix on|off    start with last night's mix: the effects that were on,\n"
           "                         the loop mode and the track (kept for later runs; off\n"
           "                         at first)\n"
           "  --update-url URL       check this server (https://host[:port]) for a newer\n"
           "                         version at start; no check without it\n"
           "  --review-page URL      the page the review letter's yes opens on a desktop\n"
           "                         (https; without it the letter offers no such answer)\n"
           "  --other-page URL       the page of the app's other edition (https; without it\n"
           "                         the letter shows no invitation to it)\n"
           "  --help, --version\n"
           "Keys: Space play / stop, Left / Right previous / next track, Up / Down music volume,\n"
           "L loop mode, R start as last night (on / off), B brightness (100, 50, 25 %, off),\n"
           "F11 full screen, Escape quits.\n";
}

ParseResult parse(int argc, const char* const* argv) {
    ParseResult r;
    Options& o = r.options;
    // Moves the caller's i onto the value, so the loop does not read it as a flag. The next
    // argument is taken as it is, even one that starts with "--".
    auto need = [&](int& i, const std::string& flag) -> std::optional<std::string> {
        if (i + 1 >= argc) {
            r.error = flag + " needs a value";
            return std::nullopt;
        }
        return std::string(argv[++i]);
    };
    for (int i = 1; i < argc && r.error.empty(); ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--windowed") {
            o.windowed = true;
            // The size is optional, so the next argument is used up only if it has the shape of
            // one; in "--windowed --stats" the second flag stays for the next pass.
            if (i + 1 < argc && looksLikeSize(argv[i + 1])) {
                if (auto s = parseSize(argv[++i])) {
                    o.windowWidth = s->first;
                    o.windowHeight = s->second;
                } else {
                    r.error = sizeError(a, argv[i]);
                }
            }
        } else if (a == "--screen") {
            if (auto v = need(i, a)) {
                o.screen = parseSize(*v);
                if (!o.screen) r.error = sizeError(a, *v);
            }
        } else if (a == "--device") {
            if (auto v = need(i, a)) o.device = *v;
        } else if (a == "--lang") {
            if (auto v = need(i, a)) o.language = *v;
        } else if (a == "--data-dir") {
            if (auto v = need(i, a)) o.dataDir = *v;
        } else if (a == "--package") {
            if (auto v = need(i, a)) o.packageDir = *v;
        } else if (a == "--screenshot") {
            if (auto v = need(i, a)) o.screenshot = *v;
        } else if (a == "--frames") {
            if (auto v = need(i, a)) {
                // The upper bound keeps the cast to int below in range. 0 is accepted here, though
                // the screenshot still runs one tick.
                auto n = parseNumber(*v, 0, 10'000'000);
                if (!n) r.error = "--frames wants a whole number, not " + shown(*v);
                else {
                    o.frames = static_cast<int>(*n);
                    o.framesGiven = true;
                }
            }
        } else if (a == "--seed") {
            if (auto v = need(i, a)) {
                // 2,000,000,000 still fits a 32-bit long. A seed of 0 is the same as none given.
                auto n = parseNumber(*v, 0, 2'000'000'000);
                if (!n) r.error = "--seed wants a whole number, not " + shown(*v);
                else o.seed = static_cast<unsigned long>(*n);
            }
        } else if (a == "--wind-down") {
            if (auto v = need(i, a)) {
                auto n = parseNumber(*v, 0, 180);
                if (!n) r.error = "--wind-down wants minutes from 0 to 180, not " + shown(*v);
                else o.windDown = static_cast<int>(*n);
            }
        } else if (a == "--brightness") {
            if (auto v = need(i, a)) {
                auto n = parseNumber(*v, 0, 100);
                // n is tested before it is read: "abc" and "101" come back empty, and 30 is in
                // range but is not one of the four steps.
                if (!n || (*n != 100 && *n != 50 && *n != 25 && *n != 0))
                    r.error = "--brightness wants 100, 50, 25 or 0, not " + shown(*v);
                else o.brightness = static_cast<int>(*n);
            }
        } else if (a == "--resume-mix") {
            if (auto v = need(i, a)) {
                // The comparison's bool is stored as 1 or 0; the default -1 still means that the
                // flag was not given.
                if (*v == "on" || *v == "off") o.resumeMix = *v == "on";
                else r.error = "--resume-mix wants on or off, not " + shown(*v);
            }
        } else if (a == "--update-url") {
            if (auto v = need(i, a)) {
                if (v->rfind("https://", 0) != 0 || v->size() <= 8) r.error = "--update-url wants an https:// address, not " + shown(*v);
                else o.updateUrl = *v;
            }
        } else if (a == "--review-page" || a == "--other-page") {
            if (auto v = need(i, a)) {
                // The conditional yields the member itself, so the value goes to reviewPage or
                // otherPage according to the flag.
                if (v->rfind("https://", 0) != 0 || v->size() <= 8) r.error = a + " wants an https:// address, not " + shown(*v);
                else (a == "--review-page" ? o.reviewPage : o.otherPage) = *v;
            }
        } else if (a == "--input") {
            if (auto v = need(i, a)) o.input = *v;
        } else if (a == "--stats") {
            o.stats = true;
        } else {
            r.error = "unknown option " + shown(a);
        }
    }
    // Checked after the loop, so --input may stand before or after --screenshot.
    if (r.error.empty() && !o.input.empty() && o.screenshot.empty()) r.error = "--input needs --screenshot";
    return r;
}

}  // namespace app
