// The desktop user: a person working the dialogs, sheets and message boxes in windows of
// their own on the desktop (SDL2, over X11 or Wayland). Each window shows the picture of
// what it holds (linvhost/picture.h) inside the desktop's own frame, so for the same state
// its pixels are the picture's; every key goes through the terminal user's keyboard
// (tui::Keyboard) and every click to the same input calls, so the session is kept as the
// same UI script lines.
#pragma once

#include "linvhost/surface.h"
#include "tui/keys.h"
#include "window_user.h"

#include <SDL.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace linvhost::desktop {

// Where the events come from: the display's queue (SDL_WaitEvent), or a test's own.
// Returns false when there are no more.
using EventSource = std::function<bool(SDL_Event&)>;

class DesktopUser : public WindowUser {
  public:
    // Opens the display, every pixel shown `scale` times over. Null, with the reason in
    // `why` ("no display: DISPLAY and WAYLAND_DISPLAY are unset", or SDL's), when it
    // cannot.
    static std::unique_ptr<DesktopUser> Open(int scale, std::string& why,
                                             EventSource events = nullptr);
    ~DesktopUser() override;
    DesktopUser(const DesktopUser&) = delete;
    DesktopUser& operator=(const DesktopUser&) = delete;

    bool Act(HWND waiting) override;
    int Answer(const std::string& caption, const std::string& text, UINT flags) override;
    void Record(const std::string& line) override;
    bool Failed() const override { return failed_; }
    // Ends the session when `stop` says so: the wait for the display looks at it at least
    // every kStopCheckMs, and the dialogs then end as if the windows were closed.
    void StopWhen(StopCheck stop) override { stop_ = std::move(stop); }
    static constexpr int kStopCheckMs = 100;

    // Closes every window. The error of the run ("the windows were closed"), if any.
    std::optional<std::string> Finish() override;
    const std::vector<std::string>& Script() const override { return keyboard_.Script(); }

    // The window on top (the one that takes input), as the display knows it: its id and
    // its pixels as shown; 0 and an empty surface when none is open.
    uint32_t TopWindowId() const;
    draw::Surface TopPixels() const;
    // A point of the top window's picture (its pixels, frame included) in the window's
    // own coordinates, as the mouse reports it.
    SDL_Point WindowPoint(int32_t x, int32_t y) const;
    // The number of windows open (dialogs, sheets, a message box, help).
    size_t OpenWindows() const { return windows_.size(); }

  private:
    struct Shown;
    DesktopUser(int scale, EventSource events);
    // The window of `hwnd`, opened (over its owner) when it has none; windows of dialogs
    // that ended are closed.
    Shown& WindowOf(HWND hwnd, const std::string& title, int32_t cx, int32_t cy);
    // A window for a picture's client area, over the window on top. `title` is in the
    // store's 8-bit characters (Windows-1252); the desktop is given it as UTF-8.
    SDL_Window* NewWindow(const std::string& title, const RECT& client);
    void Present(Shown& shown, const draw::Surface& picture);
    void Draw(HWND waiting);
    // Handles one event for the waiting dialog: true when an input call was made.
    bool Handle(HWND waiting, const SDL_Event& e);
    bool Wheel(HWND waiting, const SDL_Event& e);
    // Shows a box until a button answers it: the answer (IDOK, ...); -1 when the run cannot
    // go on. A `help` box is closed by any key or click and kept out of the session.
    int Box(const std::string& caption, const std::string& text, UINT flags, bool help);
    bool Next(SDL_Event& e);
    bool OnTop(uint32_t windowId) const;

    int scale_;
    EventSource events_;
    StopCheck stop_;
    tui::Keyboard keyboard_;
    std::vector<std::unique_ptr<Shown>> windows_; // owners first
    std::deque<tui::Key> typed_;                  // characters typed and not yet taken
    std::string help_;                            // a help topic to show
    HWND pressed_ = nullptr;                      // the push button the mouse holds down
    bool failed_ = false;
    std::unique_ptr<UserInstallation> installation_;
};

} // namespace linvhost::desktop
