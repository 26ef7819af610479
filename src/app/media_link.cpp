/*
 * Translates between the player and the desktop's media controls in both directions. Outward,
 * mediaState turns a PlayerState snapshot into the fields the desktop shows, with composerOf
 * filling the artist. Inward, mediaCalls returns a table of callbacks that end in player
 * functions. No player state is kept here, so the loop and shuffle callbacks ask the player for
 * its current mode on each call.
 */
#include "app/media_link.h"

#include <cstdio>
#include <map>

namespace app {

std::string composerOf(const std::string& title) {
    static const std::map<std::string, std::string> known = {
        {"Silent Night", "Franz Xaver Gruber"},
        {"Canon in D", "Johann Pachelbel"},
        {"Ode to Joy", "Ludwig van Beethoven"},
    };
    // The match is exact, case included: "silent night" gives "Traditional".
    auto it = known.find(title);
    return it == known.end() ? "Traditional" : it->second;
}

std::string fileUri(const std::string& absolutePath) {
    std::string out = "file://";
    // Read as unsigned so that bytes above 127 give two hex digits; a negative char would widen to
    // a negative int. A space becomes "%20", a UTF-8 é the two escapes "%C3%A9".
    for (unsigned char c : absolutePath) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

platform::MediaState mediaState(const PlayerState& s, const std::string& artUrl) {
    platform::MediaState m;
    if (!s.ready) return m;
    m.playing = s.playing;
    m.track = s.track;
    m.title = s.title;
    m.artist = {composerOf(s.title)};
    m.album = "Lullora";
    m.artUrl = artUrl;
    // A failed load counts as answered, so it does not stay pending.
    m.pending = s.track > 0 && !s.loaded;
    m.lengthUs = static_cast<std::int64_t>(s.lengthMs * 1000);
    m.positionUs = static_cast<std::int64_t>(s.positionMs * 1000);
    // "one_roop" repeats the track; the other two go round the list, "random" shuffled.
    m.loopStatus = s.roopMode == "one_roop" ? "Track" : "Playlist";
    m.shuffle = s.roopMode == "random";
    m.volume = s.musicVol;
    return m;
}

platform::MediaCalls mediaCalls() {
    platform::MediaCalls c;
    c.playPause = player::playPause;
    c.play = player::play;
    c.pause = player::pause;
    c.stop = player::pause;  // the player has one stopped state: the home button's
    c.next = player::next;
    c.previous = player::previous;
    // "Playlist" changes only "one_roop": "random" is already reported as "Playlist", and
    // switching it would drop the shuffle.
    c.setLoopStatus = [](const std::string& status) {
        const std::string mode = player::state().roopMode;
        if (status == "Track") player::setLoopMode("one_roop");
        else if (status == "Playlist" && mode == "one_roop") player::setLoopMode("all_roop");
        // "None" (stop at the end of the list) is no mode of the player.
    };
    // Turning shuffle off leaves "one_roop" as it is.
    c.setShuffle = [](bool on) {
        const std::string mode = player::state().roopMode;
        if (on) player::setLoopMode("random");
        else if (mode == "random") player::setLoopMode("all_roop");
    };
    c.setVolume = player::setMusicVolume;
    return c;
}

}  // namespace app
