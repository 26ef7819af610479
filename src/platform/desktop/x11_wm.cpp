#include "platform/desktop/x11_wm.h"

#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform::desktop {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
// The window a window property names, if it names one.
bool windowProperty(Display* d, Window w, Atom name, Window& out) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool got = XGetWindowProperty(d, w, name, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
                         Success &&
                     type == XA_WINDOW && format == 32 && count == 1 && data;
    if (got) out = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return got;
}
}  // namespace
#endif

bool canGoFullScreen() {
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0) return true;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return true;  // SDL has its own connection; this one only asks
    // A running EWMH window manager names its check window on the root, and the check
    // window names itself (a name left by a manager that has gone does not).
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Window named = 0, self = 0;
    bool alive = false;
    if (windowProperty(d, DefaultRootWindow(d), check, named)) {
        // The named window may be gone: the X error of reading it must not end the process.
        auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        alive = windowProperty(d, named, check, self) && self == named;
        XSync(d, False);
        XSetErrorHandler(previous);
    }
    XCloseDisplay(d);
    return alive;
#else
    return true;
#endif
}

}  // namespace platform::desktop
