#include "platform/desktop/desktop_identity.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>

namespace platform::desktop {

void nameTheApp() {
    SDL_SetHint(SDL_HINT_APP_NAME, kAppName);
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, kAppName);
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, kAppName);
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, kStreamRole);
    SDL_SetHint(SDL_HINT_SCREENSAVER_INHIBIT_ACTIVITY_NAME, kInhibitReason);
    // The sound server's client properties: PulseAudio's library (and PipeWire's pulse
    // server through it) reads them from the environment.
    setenv("PULSE_PROP_application.icon_name", kIconName, 0);
    setenv("PULSE_PROP_media.role", kStreamRole, 0);
}

namespace {
// ALSA's error handler type; a handler that prints nothing.
using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaHandler = int (*)(AlsaHandler);
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

QuietSoundLibraries::QuietSoundLibraries() {
    // The library SDL opens later is this one: the handler holds for it. The handle is
    // kept for the process, so the library stays loaded once looked up.
    static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    setHandler_ = dlsym(alsa, "snd_lib_error_set_handler");
    if (setHandler_) reinterpret_cast<SetAlsaHandler>(setHandler_)(quietAlsa);
}

QuietSoundLibraries::~QuietSoundLibraries() {
    if (setHandler_) reinterpret_cast<SetAlsaHandler>(setHandler_)(nullptr);  // ALSA's own again
}

}  // namespace platform::desktop
