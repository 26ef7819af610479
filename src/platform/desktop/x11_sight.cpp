/*
 * Learns from the X server whether the window can be seen. The constructor subscribes to events on
 * SDL's own connection, change() then translates the events SDL passes on, and screenSaverOn() and
 * displayOff() query the server directly. All three first test display_, which stays null unless
 * SDL runs the window on X11, so elsewhere they answer with nothing or false.
 */
#include "platform/desktop/x11_sight.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace platform::desktop {

X11Sight::X11Sight(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads this version and fails if it is not filled in.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* d = info.info.x11.display;
    // SDL chose the window's events; add the visibility changes to them.
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, info.info.x11.window, &a)) return;
    display_ = d;
    root_ = a.root;
    // XSelectInput replaces this client's whole mask, so without your_event_mask SDL would lose
    // its own events.
    XSelectInput(d, info.info.x11.window, a.your_event_mask | VisibilityChangeMask);
    int event = 0, error = 0;
    if (XScreenSaverQueryExtension(d, &event, &error)) {
        saverEvent_ = event;
        XScreenSaverSelectInput(d, a.root, ScreenSaverNotifyMask);
    }
    int major = 0, minor = 0;
    dpms_ = DPMSQueryExtension(d, &event, &error) && DPMSGetVersion(d, &major, &minor) && DPMSCapable(d);
    // SDL leaves system events off by default; without this change() would get nothing to
    // translate.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
    (void)window;
#endif
}

std::optional<X11Sight::Change> X11Sight::change(const SDL_Event& e) const {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!display_ || e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    if (x.type == VisibilityNotify) return Change{Reason::covered, x.xvisibility.state == VisibilityFullyObscured};
    // Extension event numbers are assigned by the server, hence the offset from the saved base.
    if (saverEvent_ >= 0 && x.type == saverEvent_ + ScreenSaverNotify) {
        const auto& s = reinterpret_cast<const XScreenSaverNotifyEvent&>(x);
        if (s.state == ScreenSaverOn || s.state == ScreenSaverOff) return Change{Reason::screenSaver, s.state == ScreenSaverOn};
    }
#else
    (void)e;
#endif
    return std::nullopt;
}

bool X11Sight::screenSaverOn() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!display_ || saverEvent_ < 0) return false;
    XScreenSaverInfo info{};
    return XScreenSaverQueryInfo(static_cast<Display*>(display_), root_, &info) && info.state == ScreenSaverOn;
#else
    return false;
#endif
}

bool X11Sight::displayOff() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!display_ || !dpms_) return false;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    // The level counts only while DPMS is enabled; standby, suspend and off all count as off.
    return DPMSInfo(static_cast<Display*>(display_), &level, &enabled) && enabled && level != DPMSModeOn;
#else
    return false;
#endif
}

}  // namespace platform::desktop
