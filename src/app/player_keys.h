#pragma once
// The app's keys, the same in the window and headless: Space play / stop, Left / Right
// previous / next, Up / Down the music volume (repeating while held), L the loop mode,
// F11 full screen. Escape (the Back key) is the start-up's own handler.
namespace app {

class PlayerKeys {
public:
    PlayerKeys();   // listens on the platform's application control
    ~PlayerKeys();  // stops listening
    PlayerKeys(const PlayerKeys&) = delete;
    PlayerKeys& operator=(const PlayerKeys&) = delete;

    static void handle(int code);
};

}  // namespace app
