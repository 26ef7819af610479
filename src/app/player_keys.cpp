/*
 * Turns key presses into player commands for as long as a PlayerKeys object lives. The constructor
 * registers a listener with the platform's application control, and that listener passes each code
 * to the static handle.
 */
#include "app/player_keys.h"

#include "app/player_commands.h"
#include "platform/app_control.h"

namespace app {

PlayerKeys::PlayerKeys() {
    auto& a = platform::app();
    a.setRepeating(platform::key::kUp);
    a.setRepeating(platform::key::kDown);
    // The object's address identifies the listener, and the destructor removes it by the same
    // address.
    a.onKeyDown(this, [](int code) { handle(code); });
}

PlayerKeys::~PlayerKeys() { platform::app().removeKeyDown(this); }

void PlayerKeys::handle(int code) {
    namespace key = platform::key;
    switch (code) {
        case key::kSpace: player::playPause(); break;
        case key::kLeft: player::previous(); break;
        case key::kRight: player::next(); break;
        case key::kUp: player::stepMusicVolume(player::kVolumeStep); break;
        case key::kDown: player::stepMusicVolume(-player::kVolumeStep); break;
        case key::kL: player::cycleLoop(); break;
        case key::kR: player::toggleResumeMix(); break;
        case key::kF11: platform::app().setFullScreen(!platform::app().fullScreen()); break;
        // Other keys are ignored here.
        default: break;
    }
}

}  // namespace app
