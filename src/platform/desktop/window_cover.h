#pragma once
// Whether the window system says the window is fully covered by others. X11 reports it
// (without a compositor; with one a window is never covered); elsewhere it is never known.
#include <SDL_events.h>

struct SDL_Window;

namespace platform::desktop {

// Asks the window system to report when `window` is covered; false where it cannot.
bool watchCover(SDL_Window* window);
// For a system event of the window: 1 when it is now fully covered, 0 when some of it
// shows again, -1 when the event says nothing about it.
int coverChange(const SDL_Event& e);

}  // namespace platform::desktop
