// The desktop user as the tool sees it. The desktop user lives in a library of its own,
// liblinvdesktop.so, which links SDL2 and with it the display's, the sound's and the
// session bus's libraries; the tool loads it only when it opens windows, and reaches it
// through one exported factory. This header names nothing of SDL.
#pragma once

#include "linvhost/user.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace linvhost::desktop {

// Asked between events and while waiting for one: true ends the wait as the windows
// closing does (an interrupt of the program).
using StopCheck = std::function<bool()>;

class WindowUser : public User {
  public:
    // Ends the session when `stop` says so: the dialogs then end as if the windows were
    // closed.
    virtual void StopWhen(StopCheck stop) = 0;
    // Closes every window. The error of the run ("the windows were closed"), if any.
    virtual std::optional<std::string> Finish() = 0;
    // The session as UI script lines.
    virtual const std::vector<std::string>& Script() const = 0;
};

// True when the environment names a display for the desktop user: DISPLAY,
// WAYLAND_DISPLAY, or SDL_VIDEODRIVER (a driver of its own, a test's offscreen one). Without
// one the display cannot open, and the tool does not load the library to find that out.
inline bool DisplayInEnvironment() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
           std::getenv("SDL_VIDEODRIVER");
}

// The library's file and its factory: the factory opens the display, every pixel shown
// `scale` times over, and returns a user that the caller owns and deletes; null, with the
// reason in `*why`, when the display does not open.
inline constexpr char kDesktopLibrary[] = "liblinvdesktop.so";
inline constexpr char kOpenWindowUserEntry[] = "linv_open_window_user";
using OpenWindowUserEntry = WindowUser* (*)(int scale, std::string* why);

} // namespace linvhost::desktop

extern "C" linvhost::desktop::WindowUser* linv_open_window_user(int scale, std::string* why);
