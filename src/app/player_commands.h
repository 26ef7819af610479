#pragma once
// What the desktop's media controls and the keyboard may ask of the player, carried out
// through the same controller paths a press takes (notices, fades, stores), and the
// player's state as they show it.
#include <string>
#include <vector>

namespace quorvel::container::content {
class playMusicEffectSnd;
class mainContent;
}  // namespace quorvel::container::content

namespace app {

struct PlayerState {
    bool ready = false;         // the scene and the player exist
    bool playing = false;       // the home button shows the playing look
    int track = 0;              // the playing track's number (1 to 12), 0 before the first
    std::string title;          // the track's title, without its number
    bool loaded = false;        // the track's load has been answered (it loaded or failed)
    bool loadFailed = false;    // ... and it failed: there is no sound to play
    double lengthMs = 0;        // the loaded track's length (0 until it has loaded)
    double positionMs = 0;
    std::string roopMode;       // "all_roop", "one_roop", "random"
    double musicVol = 1;
    struct Effect {
        std::string name;
        bool on = false;
        double volume = 1;
    };
    std::vector<Effect> effects;
};

namespace player {
// The holder and the player through the global path; nullptr until they exist.
quorvel::container::content::mainContent* holder();
quorvel::container::content::playMusicEffectSnd* get();

PlayerState state();
// The home button's press and release: stop when playing, resume when stopped.
void playPause();
void play();   // resumes when stopped
void pause();  // stops when playing
void next();
void previous();
// One step of the loop button, as a press on it.
void cycleLoop();
// Presses the loop button until it shows the mode (at most one round).
void setLoopMode(const std::string& roopMode);
// "Tonight as last night" on or off (stored), with its notice.
void toggleResumeMix();
// The music volume, clamped to 0..1: applied at once, stored and flushed, with the
// volume notice.
void setMusicVolume(double v);
void stepMusicVolume(double delta);
constexpr double kVolumeStep = 0.1;
}  // namespace player

}  // namespace app
