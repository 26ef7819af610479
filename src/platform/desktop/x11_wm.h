#pragma once
// Whether anything can make a window full screen. On X11 a window manager does it (the EWMH
// full-screen state); on a bare X server nothing does, and a window made full screen keeps
// its own size while SDL takes it for the display's.
namespace platform::desktop {

// False only when SDL's video driver is X11 and its server runs no EWMH window manager.
// Asked before the window is made (on a connection of its own).
bool canGoFullScreen();

}  // namespace platform::desktop
