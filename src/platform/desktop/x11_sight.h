#pragma once
// What the X server tells of the window being seen: wholly covered by other windows
// (without a compositor; with one a window is never covered), the screen saver on, the
// display powered off. Elsewhere none of it is known and the window counts as seen.
#include <optional>

struct SDL_Window;
union SDL_Event;

namespace platform::desktop {

class X11Sight {
public:
    enum class Reason { covered, screenSaver };
    struct Change {
        Reason reason;
        bool on;  // now covered / the saver now on
    };

    // Asks the server to report the window's cover and the screen saver; does nothing where
    // the window is not an X11 one.
    explicit X11Sight(SDL_Window* window);
    // What a system event of the window says, if anything.
    std::optional<Change> change(const SDL_Event& e) const;
    // The screen saver is on now (asked of the server).
    bool screenSaverOn() const;
    // The server powers the display down (DPMS) and has done so now; false where it cannot tell.
    bool displayOff() const;
    // The server can say whether the display is powered (it has to be asked: it sends no event).
    bool knowsDisplayPower() const { return dpms_; }

private:
    void* display_ = nullptr;  // the X display, when the window is an X11 one
    unsigned long root_ = 0;
    int saverEvent_ = -1;  // the screen saver extension's first event code
    bool dpms_ = false;
};

}  // namespace platform::desktop
