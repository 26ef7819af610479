/*
 * Turns X11 visibility notices into covered or not: watchCover() has to succeed first so that SDL
 * passes raw X events on, and coverChange() then picks the notices out.
 */
#include "platform/desktop/window_cover.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform::desktop {

bool watchCover(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // SDL chose the window's events; add the visibility changes to them.
    XWindowAttributes a;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return false;
    // XSelectInput replaces this client's whole mask, so without the old bits SDL would lose its
    // own events.
    XSelectInput(info.info.x11.display, info.info.x11.window, a.your_event_mask | VisibilityChangeMask);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
#else
    (void)window;
    return false;
#endif
}

int coverChange(const SDL_Event& e) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return -1;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    if (x.type != VisibilityNotify) return -1;
    // A partly covered window counts as showing.
    return x.xvisibility.state == VisibilityFullyObscured ? 1 : 0;
#else
    (void)e;
    return -1;
#endif
}

}  // namespace platform::desktop
