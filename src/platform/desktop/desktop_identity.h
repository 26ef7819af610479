#pragma once
// What the desktop is told about the app: the names its sound server, mixers and
// screen-saver inhibit show; and the sound libraries' own messages kept quiet while the
// sound device opens (the app says in its own line what happened).

namespace platform::desktop {

inline constexpr const char* kAppName = "Lullora";
inline constexpr const char* kIconName = "lullora";  // the desktop file's icon
inline constexpr const char* kStreamRole = "music";
inline constexpr const char* kInhibitReason = "Playing lullabies";

// Sets the names before SDL starts its video or sound; a name the user set in the
// environment stays.
void nameTheApp();

// While alive, ALSA's library prints nothing (where ALSA is there at all).
class QuietSoundLibraries {
public:
    QuietSoundLibraries();
    ~QuietSoundLibraries();
    QuietSoundLibraries(const QuietSoundLibraries&) = delete;
    QuietSoundLibraries& operator=(const QuietSoundLibraries&) = delete;

private:
    void* setHandler_ = nullptr;
};

}  // namespace platform::desktop
