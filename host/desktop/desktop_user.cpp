#include "desktop_user.h"

#include "hit.h"
#include "keymap.h"
#include "linvhost/picture.h"
#include "linvhost/windowview.h"
#include "paint/paint.h"
#include "registry/codepage.h"

#include <algorithm>
#include <cstdlib>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace linvhost::desktop {

// One window on the desktop: a dialog's or sheet's (hwnd), or a box's (null hwnd).
struct DesktopUser::Shown {
    HWND hwnd = nullptr;
    SDL_Window* window = nullptr;
    std::string title;    // its caption, in the store's 8-bit characters
    RECT client{};        // the part of the picture the window shows
    draw::Surface pixels; // what it shows, before scaling
    ~Shown() {
        if (window)
            SDL_DestroyWindow(window);
    }
};

namespace {

// What the display's libraries allocate while SDL calls them: the X and session-bus
// libraries keep some of it to the end of the program, out of our hands, and the leak
// checker of the sanitizer build is told not to count it.
struct DisplayLibraries {
    DisplayLibraries() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~DisplayLibraries() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    DisplayLibraries(const DisplayLibraries&) = delete;
    DisplayLibraries& operator=(const DisplayLibraries&) = delete;
};

int32_t Width(const RECT& r) {
    return r.right - r.left;
}
int32_t Height(const RECT& r) {
    return r.bottom - r.top;
}

// The client area of a picture, the frame and caption left to the desktop.
draw::Surface Crop(const draw::Surface& picture, const RECT& client) {
    draw::Surface out(Width(client), Height(client));
    draw::Blit(draw::Canvas{&out}, 0, 0, out.cx, out.cy, picture, client.left, client.top);
    return out;
}

} // namespace

std::unique_ptr<DesktopUser> DesktopUser::Open(int scale, std::string& why, EventSource events) {
    if (!DisplayInEnvironment()) {
        why = "no display: DISPLAY and WAYLAND_DISPLAY are unset";
        return nullptr;
    }
    // Only a desktop's drivers: SDL would otherwise try the console's (KMS) and others
    // that show nothing a person at the desktop sees.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    DisplayLibraries libraries;
    // Ctrl-C and SIGTERM stay the program's own (see StopWhen), not SDL's quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "wayland,x11" : "x11");
    // The windows show pixels the host paints itself: their surfaces are plain memory
    // handed to the display. A framebuffer through GL would only add loading a GL driver
    // (Mesa's, under Xvfb: the first frame took 2.7 times as long, a key's redraw 2.9
    // times). SDL_FRAMEBUFFER_ACCELERATION in the environment still decides.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("cannot open the display ") +
              (wayland ? wayland
               : x11   ? x11
                       : "") +
              ": " + SDL_GetError();
        return nullptr;
    }
    SDL_StartTextInput();
    return std::unique_ptr<DesktopUser>(new DesktopUser(std::max(1, scale), std::move(events)));
}

DesktopUser::DesktopUser(int scale, EventSource events)
    : scale_(scale), events_(std::move(events)),
      installation_(std::make_unique<UserInstallation>(*this)) {}

DesktopUser::~DesktopUser() {
    windows_.clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::optional<std::string> DesktopUser::Finish() {
    windows_.clear();
    if (failed_)
        return std::string("the windows were closed before the dialog was finished");
    return std::nullopt;
}

void DesktopUser::Record(const std::string& line) {
    if (line.rfind("help ", 0) == 0)
        help_ = line.substr(5);
}

uint32_t DesktopUser::TopWindowId() const {
    return windows_.empty() ? 0 : SDL_GetWindowID(windows_.back()->window);
}

draw::Surface DesktopUser::TopPixels() const {
    return windows_.empty() ? draw::Surface{} : windows_.back()->pixels;
}

SDL_Point DesktopUser::WindowPoint(int32_t x, int32_t y) const {
    if (windows_.empty())
        return {0, 0};
    const RECT& c = windows_.back()->client;
    return {(x - c.left) * scale_, (y - c.top) * scale_};
}

bool DesktopUser::OnTop(uint32_t windowId) const {
    return windowId == TopWindowId();
}

bool DesktopUser::Next(SDL_Event& e) {
    for (;;) {
        if (stop_ && stop_())
            return false;
        if (events_)
            return events_(e);
        // A signal handler cannot safely put an event in SDL's queue, and the display's
        // wait may resume after the signal: the wait is short, so the check above comes
        // round soon.
        DisplayLibraries libraries;
        if (SDL_WaitEventTimeout(&e, kStopCheckMs) == 1)
            return true;
    }
}

SDL_Window* DesktopUser::NewWindow(const std::string& title, const RECT& client) {
    DisplayLibraries libraries;
    SDL_Window* w = SDL_CreateWindow(codepage::Utf8OfText(title).c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, Width(client) * scale_,
                                     Height(client) * scale_, SDL_WINDOW_SHOWN);
    if (!windows_.empty() && w) // stands over its owner (where the desktop can say so)
        SDL_SetWindowModalFor(w, windows_.back()->window);
    return w;
}

DesktopUser::Shown& DesktopUser::WindowOf(HWND hwnd, const std::string& title, int32_t cx,
                                          int32_t cy) {
    // The windows of dialogs that ended go; so do those above this one (they ended too).
    auto it =
        std::find_if(windows_.begin(), windows_.end(), [&](auto& s) { return s->hwnd == hwnd; });
    if (it != windows_.end())
        windows_.erase(it + 1, windows_.end());
    std::erase_if(windows_, [](auto& s) { return s->hwnd && !IsWindow(s->hwnd); });
    it = std::find_if(windows_.begin(), windows_.end(), [&](auto& s) { return s->hwnd == hwnd; });
    RECT client{paint::kBorder, paint::kBorder + paint::kCaptionHeight, cx - paint::kBorder,
                cy - paint::kBorder};
    if (it != windows_.end()) {
        Shown& s = **it;
        if (Width(s.client) != Width(client) || Height(s.client) != Height(client))
            SDL_SetWindowSize(s.window, Width(client) * scale_, Height(client) * scale_);
        if (s.title != title && s.window) // the dialog's caption changed
            SDL_SetWindowTitle(s.window, codepage::Utf8OfText(title).c_str());
        s.client = client;
        s.title = title;
        return s;
    }
    auto s = std::make_unique<Shown>();
    s->hwnd = hwnd;
    s->client = client;
    s->title = title;
    s->window = NewWindow(title, client);
    windows_.push_back(std::move(s));
    return *windows_.back();
}

void DesktopUser::Present(Shown& s, const draw::Surface& picture) {
    s.pixels = Crop(picture, s.client);
    if (!s.window)
        return;
    DisplayLibraries libraries;
    SDL_Surface* target = SDL_GetWindowSurface(s.window);
    if (!target)
        return;
    // COLORREF is 0x00BBGGRR: in memory R, G, B, 0 on this little-endian machine.
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(s.pixels.pixels.data(), s.pixels.cx, s.pixels.cy, 32,
                                           s.pixels.cx * 4, SDL_PIXELFORMAT_XBGR8888);
    if (!source)
        return;
    SDL_Rect to{0, 0, s.pixels.cx * scale_, s.pixels.cy * scale_};
    if (scale_ == 1)
        SDL_BlitSurface(source, nullptr, target, &to);
    else
        SDL_BlitScaled(source, nullptr, target, &to);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(s.window);
}

void DesktopUser::Draw(HWND waiting) {
    draw::Surface picture = paint::DrawWindow(waiting);
    paint::WindowGeometry g = paint::GeometryOf(waiting);
    Shown& s = WindowOf(waiting, DescribeWindow(waiting).title, g.cx, g.cy);
    draw::Canvas root{&picture};
    if (pressed_) { // the button the mouse holds down looks pressed
        ControlView b = DescribeControl(pressed_);
        RECT at = DrawnAt(waiting, pressed_);
        if (b.hwnd && Width(at) > 0) {
            b.rect = {0, 0, Width(at), Height(at)};
            paint::PaintButton(root.Inner(at), b,
                               b.fontHeight > 0 ? b.fontHeight : paint::DialogFontHeight(), true);
        }
    }
    if (HWND f = tui::Focused(waiting); f && DescribeControl(f).kind == ControlKind::Edit) {
        // The caret where the keys and clicks left it (the picture has it after the text).
        ControlView v = DescribeControl(f);
        RECT at = DrawnAt(waiting, f);
        if (v.hwnd && Width(at) > 0) {
            v.rect = {0, 0, Width(at), Height(at)};
            v.caret = int32_t(keyboard_.Caret(f));
            paint::PaintControl(root.Inner(at), v,
                                v.fontHeight > 0 ? v.fontHeight : paint::DialogFontHeight());
        }
    }
    if (HWND d = keyboard_.Dropped()) {
        ControlView c = DescribeControl(d);
        RECT at = DrawnAt(waiting, d);
        int32_t fh = c.fontHeight > 0 ? c.fontHeight : paint::DialogFontHeight();
        // The list may reach beyond the combo box's own rectangle: drawn on the whole window.
        paint::PaintDropped(root.Inner({at.left, at.top, picture.cx, picture.cy}), c, fh,
                            keyboard_.DroppedIndex());
    }
    Present(s, picture);
}

bool DesktopUser::Wheel(HWND waiting, const SDL_Event& e) {
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    const RECT& c = windows_.back()->client;
    HWND list = ListAt(waiting, mx / scale_ + c.left, my / scale_ + c.top);
    if (!list || e.wheel.y == 0)
        return false;
    int32_t top = int32_t(SendMessage(list, LB_GETTOPINDEX, 0, 0));
    SendMessage(list, LB_SETTOPINDEX, WPARAM(std::max(0, top - 3 * e.wheel.y)), 0);
    return false; // scrolling changes what shows, not the dialog
}

bool DesktopUser::Handle(HWND waiting, const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        failed_ = true;
        return false;
    case SDL_WINDOWEVENT:
        // The title bar's close button is Cancel; the owners wait for the window on top.
        if (e.window.event == SDL_WINDOWEVENT_CLOSE && OnTop(e.window.windowID))
            return keyboard_.Press(waiting, tui::Key{tui::KeyName::Escape});
        return false;
    case SDL_KEYDOWN:
        if (std::optional<tui::Key> key = KeyOf(e.key.keysym))
            return keyboard_.Press(waiting, *key);
        return false;
    case SDL_TEXTINPUT:
        if (SDL_GetModState() & KMOD_ALT) // Alt+letter came as a key
            return false;
        // Each character is one key; the dialog may change after any of them, so the rest
        // wait for the next turn.
        for (const tui::Key& key : TypedKeys(e.text.text))
            typed_.push_back(key);
        return false;
    case SDL_MOUSEWHEEL:
        return OnTop(e.wheel.windowID) && Wheel(waiting, e);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT || !OnTop(e.button.windowID))
            return false;
        const RECT& c = windows_.back()->client;
        int32_t x = e.button.x / scale_ + c.left, y = e.button.y / scale_ + c.top;
        HWND focus = tui::Focused(waiting);
        tui::Hit hit = HitAt(waiting, keyboard_.Dropped(), keyboard_.DroppedIndex(), x, y,
                             focus ? keyboard_.Caret(focus) : 0);
        if (e.type == SDL_MOUSEBUTTONUP) { // a push button acts on release over it
            HWND held = pressed_;
            pressed_ = nullptr;
            return held && hit.hwnd == held && keyboard_.ClickOn(waiting, hit, false);
        }
        if (!keyboard_.Dropped()) {
            if (ScrollHit s = ScrollArrowAt(waiting, x, y); s.list) {
                int32_t top = int32_t(SendMessage(s.list, LB_GETTOPINDEX, 0, 0));
                SendMessage(s.list, LB_SETTOPINDEX, WPARAM(std::max(0, top + s.step)), 0);
                return false;
            }
            if (hit.what == tui::Hit::What::Control &&
                IsPushButton(DescribeControl(hit.hwnd).kind)) {
                pressed_ = hit.hwnd;
                return false;
            }
        }
        // Shift extends a multiple-selection list's selection from its caret row; Ctrl, as
        // a plain click, toggles the row.
        const bool shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
        return keyboard_.ClickOn(waiting, hit, e.button.clicks >= 2, shift);
    }
    default:
        return false;
    }
}

bool DesktopUser::Act(HWND waiting) {
    if (failed_)
        return false;
    if (!help_.empty()) {
        std::string topic;
        topic.swap(help_);
        if (Box("Help", topic, MB_OK, true) < 0)
            return false;
    }
    for (;;) {
        if (!typed_.empty()) {
            tui::Key key = typed_.front();
            typed_.pop_front();
            if (keyboard_.Press(waiting, key))
                return true;
            continue;
        }
        Draw(waiting);
        SDL_Event e;
        do {
            if (!Next(e)) {
                failed_ = true;
                return false;
            }
        } while (e.type == SDL_MOUSEMOTION); // nothing to draw again
        bool acted = Handle(waiting, e);
        if (failed_)
            return false;
        if (acted)
            return true;
    }
}

int DesktopUser::Box(const std::string& caption, const std::string& text, UINT flags, bool help) {
    // Help is shown in a box that any key or click closes, and that the session does not
    // keep; a message box is answered as at the terminal.
    paint::MessageBoxGeometry g = paint::MessageBoxGeometryOf(caption, text, flags);
    auto shown = std::make_unique<Shown>();
    shown->client = {paint::kBorder, paint::kBorder + paint::kCaptionHeight, g.cx - paint::kBorder,
                     g.cy - paint::kBorder};
    shown->window = NewWindow(caption, shown->client);
    windows_.push_back(std::move(shown));
    Shown& s = *windows_.back();
    struct Close { // the box's window goes with its answer
        std::vector<std::unique_ptr<Shown>>& windows;
        ~Close() { windows.pop_back(); }
    } close{windows_};
    int focus = 0, held = -1, shownFocus = 0;
    Present(s, paint::DrawMessageBox(caption, text, flags, focus));
    for (;;) {
        if (focus != shownFocus) { // Tab and the arrows move the focus between the buttons
            shownFocus = focus;
            Present(s, paint::DrawMessageBox(caption, text, flags, focus));
        }
        SDL_Event e;
        if (!Next(e)) {
            failed_ = true;
            return -1;
        }
        int answer = 0;
        switch (e.type) {
        case SDL_QUIT:
            failed_ = true;
            return -1;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                Present(s, paint::DrawMessageBox(caption, text, flags, focus));
            if (e.window.event == SDL_WINDOWEVENT_CLOSE && OnTop(e.window.windowID))
                answer =
                    help ? IDOK : keyboard_.AnswerKey(flags, tui::Key{tui::KeyName::Escape}, focus);
            break;
        case SDL_KEYDOWN:
            if (std::optional<tui::Key> key = KeyOf(e.key.keysym))
                answer = help ? IDOK : keyboard_.AnswerKey(flags, *key, focus);
            break;
        case SDL_TEXTINPUT:
            for (const tui::Key& key : TypedKeys(e.text.text))
                if (!answer)
                    answer = help ? IDOK : keyboard_.AnswerKey(flags, key, focus);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT || !OnTop(e.button.windowID))
                break;
            int index = BoxButtonAt(g, e.button.x / scale_ + s.client.left,
                                    e.button.y / scale_ + s.client.top);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                held = index;
                break;
            }
            if (index >= 0 && index == held)
                answer = help ? IDOK : keyboard_.AnswerButton(flags, index);
            held = -1;
            break;
        }
        default:
            break;
        }
        if (answer)
            return answer;
    }
}

int DesktopUser::Answer(const std::string& caption, const std::string& text, UINT flags) {
    if (failed_)
        return 0;
    int answer = Box(caption, text, flags, false);
    return answer < 0 ? 0 : answer;
}

} // namespace linvhost::desktop
