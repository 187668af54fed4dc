#include "desktop_user.h"

#include "hit.h"
#include "keymap.h"
#include "linvhost/picture.h"
#include "linvhost/resourceset.h"
#include "linvhost/styles.h"
#include "linvhost/testhooks/resources.h"
#include "linvhost/windowview.h"
#include "paint/paint.h"
#include "testsupport/leak_check.h"
#include "testsupport/script_run.h"
#include "testsupport/templates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>

using namespace testutil;
using linvhost::desktop::DesktopUser;

namespace {

constexpr uint16_t kForm = 410;
constexpr uint16_t kRows = 411; // a multiple-selection list (30) of six rows, and OK

// What the form held when it ended.
struct Outcome {
    std::string port;
    int32_t speed = -1;
    UINT check = 0;
    int answer = 0;
};
Outcome gOut;

int16_t FormProc(HWND h, UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_INITDIALOG) {
        for (const char* s : {"9600", "19200", "38400"})
            SendDlgItemMessage(h, 12, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        return 1;
    }
    if (msg == WM_COMMAND && w == 20) {
        gOut.answer = MessageBox(h, "Really?", "Confirmation Required", MB_YESNO);
        return 1;
    }
    if (msg == WM_COMMAND && (w == IDOK || w == IDCANCEL)) {
        char text[64];
        GetWindowText(GetDlgItem(h, 10), text, sizeof text);
        gOut.port = text;
        gOut.speed = int32_t(SendDlgItemMessage(h, 12, CB_GETCURSEL, 0, 0));
        gOut.check = IsDlgButtonChecked(h, 13);
        EndDialog(h, INT_PTR(w));
        return 1;
    }
    return 0;
}

// The rows selected in list 30 when OK ended the dialog.
std::vector<int> gSelected;

int16_t RowsProc(HWND h, UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_INITDIALOG) {
        for (const char* s : {"Row 0", "Row 1", "Row 2", "Row 3", "Row 4", "Row 5"})
            SendDlgItemMessage(h, 30, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        return 1;
    }
    if (msg == WM_COMMAND && (w == IDOK || w == IDCANCEL)) {
        gSelected.clear();
        for (int i = 0; i < 6; ++i)
            if (SendDlgItemMessage(h, 30, LB_GETSEL, WPARAM(i), 0) > 0)
                gSelected.push_back(i);
        EndDialog(h, INT_PTR(w));
        return 1;
    }
    return 0;
}

// One event, made when it is taken: where a click lands depends on the window on top.
using Step = std::function<SDL_Event(DesktopUser&)>;

SDL_Event Mouse(DesktopUser& u, uint32_t type, SDL_Point at, int clicks = 1) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = u.TopWindowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = uint8_t(clicks);
    e.button.x = at.x;
    e.button.y = at.y;
    return e;
}

// The centre of a control of the waiting dialog, as the mouse reports it.
SDL_Point CentreOf(DesktopUser& u, int id) {
    HWND waiting = linvhost::InnermostWaitingWindow();
    RECT r = linvhost::desktop::DrawnAt(waiting, linvhost::ControlOf(waiting, id));
    return u.WindowPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

Step Down(int id) {
    return [id](DesktopUser& u) { return Mouse(u, SDL_MOUSEBUTTONDOWN, CentreOf(u, id)); };
}
Step Up(int id) {
    return [id](DesktopUser& u) { return Mouse(u, SDL_MOUSEBUTTONUP, CentreOf(u, id)); };
}
std::vector<Step> ClickOn(int id) {
    return {Down(id), Up(id)};
}
// A click on the open drop-down list's entry `index` of combo box `id` (rows of the
// dialog font, below the field).
std::vector<Step> ChooseEntry(int id, int index) {
    auto at = [id, index](DesktopUser& u) {
        HWND waiting = linvhost::InnermostWaitingWindow();
        HWND combo = linvhost::ControlOf(waiting, id);
        RECT r = linvhost::desktop::DrawnAt(waiting, combo);
        linvhost::ControlView v = linvhost::DescribeControl(combo);
        linvhost::paint::DropLayout l =
            linvhost::paint::LayOutDropped(v, linvhost::paint::DialogFontHeight(), 0);
        int32_t y = r.top + l.frame.top + 1 + index * l.rowHeight + l.rowHeight / 2;
        return u.WindowPoint(r.left + 10, y);
    };
    return {[at](DesktopUser& u) { return Mouse(u, SDL_MOUSEBUTTONDOWN, at(u)); },
            [at](DesktopUser& u) { return Mouse(u, SDL_MOUSEBUTTONUP, at(u)); }};
}
Step Text(const char* text) {
    return [text](DesktopUser&) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        return e;
    };
}
Step KeyDown(SDL_Keycode key, uint16_t mod = 0) {
    return [key, mod](DesktopUser&) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        return e;
    };
}
// The title bar's close button of the window on top (`owner`: of the window below it).
Step CloseWindow(bool owner = false) {
    return [owner](DesktopUser& u) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = u.TopWindowId() - (owner ? 1 : 0);
        return e;
    };
}
// A look at the window on top, between events (a mouse move, which acts on nothing).
Step Look(const std::function<void(DesktopUser&)>& look) {
    return [look](DesktopUser& u) {
        look(u);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        return e;
    };
}

std::vector<Step> Steps(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A click on row `row` of list `id`, with these keys held (KMOD_SHIFT, KMOD_CTRL).
std::vector<Step> ClickRow(int id, int row, uint16_t mod = KMOD_NONE) {
    auto at = [id, row](DesktopUser& u) {
        HWND waiting = linvhost::InnermostWaitingWindow();
        HWND list = linvhost::ControlOf(waiting, id);
        RECT r = linvhost::desktop::DrawnAt(waiting, list);
        linvhost::ControlView v = linvhost::DescribeControl(list);
        RECT client = linvhost::paint::ListClientRect(v);
        int32_t y = r.top + client.top + (row - v.top) * v.itemHeight + v.itemHeight / 2;
        return u.WindowPoint(r.left + client.left + 10, y);
    };
    return {[at, mod](DesktopUser& u) {
                SDL_SetModState(SDL_Keymod(mod));
                return Mouse(u, SDL_MOUSEBUTTONDOWN, at(u));
            },
            [at](DesktopUser& u) {
                SDL_SetModState(KMOD_NONE);
                return Mouse(u, SDL_MOUSEBUTTONUP, at(u));
            }};
}

// The picture of the waiting dialog, the part the window shows.
linvhost::draw::Surface ShownPicture() {
    HWND waiting = linvhost::InnermostWaitingWindow();
    linvhost::draw::Surface p = linvhost::paint::DrawWindow(waiting);
    linvhost::paint::WindowGeometry g = linvhost::paint::GeometryOf(waiting);
    linvhost::draw::Surface out(g.client.right - g.client.left, g.client.bottom - g.client.top);
    linvhost::draw::Blit(linvhost::draw::Canvas{&out}, 0, 0, out.cx, out.cy, p, g.client.left,
                         g.client.top);
    return out;
}

class DesktopUserTest : public LeakCheckedTest {
  protected:
    void SetUp() override {
        // SDL's own offscreen windows: real windows and surfaces, no display. Their
        // surfaces are plain memory, as the desktop user asks, here whatever the outer
        // environment says: a framebuffer through GL would load and unload Mesa, whose
        // thread-local blocks the leak checker then reads after they are gone (it crashes
        // or not depending on what the heap holds there).
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        linvhost::res::ResourceSet r;
        auto at = [](ControlTemplate c, int16_t x, int16_t y) {
            c.x = x;
            c.y = y;
            return c;
        };
        r.dialogs.push_back(Dialog(kRows, "Rows",
                                   {at(List(30, LBS_EXTENDEDSEL | LBS_NOTIFY), 8, 8),
                                    at(Button(1, "OK", BS_DEFPUSHBUTTON), 120, 8)}));
        r.dialogs.push_back(Dialog(
            kForm, "Form",
            {at(Static("&Port:"), 8, 8), at(Edit(10, ES_NUMBER), 60, 8),
             at(Combo(12, CBS_DROPDOWNLIST), 60, 40),
             at(Button(13, "&Auto", BS_AUTOCHECKBOX), 8, 56), at(Button(20, "As&k"), 120, 56),
             at(Button(1, "OK", BS_DEFPUSHBUTTON), 140, 8), at(Button(2, "Cancel"), 140, 24)}));
        module = linvhost::res::CreateTestModule(std::move(r));
        gOut = {};
        gSelected.clear();
    }
    void TearDown() override {
        linvhost::res::DestroyTestModule(module);
        LeakCheckedTest::TearDown();
    }
    // The desktop user, its events taken from `queue` (which outlives it).
    static std::unique_ptr<DesktopUser> OpenOn(std::deque<Step>& queue, int scale = 1) {
        auto self = std::make_shared<DesktopUser*>(nullptr);
        std::string why;
        auto user = DesktopUser::Open(scale, why, [&queue, self](SDL_Event& e) {
            if (queue.empty())
                return false;
            Step s = queue.front();
            queue.pop_front();
            e = s(**self);
            return true;
        });
        EXPECT_TRUE(user) << why;
        *self = user.get();
        return user;
    }
    // Runs the form under the desktop user with these events; its session in `script`.
    INT_PTR Run(std::vector<Step> steps, std::vector<std::string>* script = nullptr, int scale = 1,
                uint16_t dialog = kForm, DLGPROC proc = FormProc) {
        std::deque<Step> queue(steps.begin(), steps.end());
        auto user = OpenOn(queue, scale);
        if (!user)
            return -2;
        INT_PTR code = DialogBoxParam(module, MAKEINTRESOURCE(dialog), nullptr, proc, 0);
        EXPECT_TRUE(queue.empty()) << queue.size() << " events were left";
        if (script)
            *script = user->Script();
        user->Finish();
        return code;
    }
    INT_PTR Replay(const std::vector<std::string>& script, uint16_t dialog = kForm,
                   DLGPROC proc = FormProc) {
        std::string text;
        for (const auto& l : script)
            text += l + "\n";
        ScriptRun run(text);
        INT_PTR code = DialogBoxParam(module, MAKEINTRESOURCE(dialog), nullptr, proc, 0);
        EXPECT_EQ(run.Error(), std::nullopt);
        return code;
    }
    HINSTANCE module = nullptr;
};

TEST_F(DesktopUserTest, ClicksAndTypingMakeTheCallsAScriptMakesAndReplay) {
    std::vector<std::string> script;
    INT_PTR code = Run(Steps({ClickOn(13),               // the check box toggles
                              ClickOn(12),               // the drop-down list opens...
                              ChooseEntry(12, 2),        // ...and its third entry is chosen
                              ClickOn(10),               // the field takes the focus
                              {Text("4x2")},             // a number field drops the x
                              {KeyDown(SDLK_BACKSPACE)}, // and Backspace takes the 2 back
                              {Text("7")},
                              {Down(IDOK), Up(IDCANCEL)}, // released elsewhere: no click
                              {KeyDown(SDLK_RETURN)}}),
                       &script);
    EXPECT_EQ(code, IDOK);
    EXPECT_EQ(gOut.check, 1u);
    EXPECT_EQ(gOut.speed, 2);
    EXPECT_EQ(gOut.port, "47");
    EXPECT_EQ(script, (std::vector<std::string>{"click 13", "focus 12", "select 12 #2", "focus 10",
                                                "type 10 \"47\"", "ok"}));
    Outcome first = gOut;
    gOut = {};
    EXPECT_EQ(Replay(script), IDOK);
    EXPECT_EQ(gOut.port, first.port);
    EXPECT_EQ(gOut.speed, first.speed);
    EXPECT_EQ(gOut.check, first.check);
}

TEST_F(DesktopUserTest, AClickInAFieldPlacesTheCaretWhereItLandsAndTheWindowDrawsItThere) {
    // The point of field 10 at the caret's place `n` (before its n-th character).
    auto place = [](DesktopUser& u, size_t n) {
        HWND waiting = linvhost::InnermostWaitingWindow();
        HWND field = linvhost::ControlOf(waiting, 10);
        RECT r = linvhost::desktop::DrawnAt(waiting, field);
        std::vector<int32_t> stops = linvhost::paint::EditCaretStops(
            linvhost::DescribeControl(field), linvhost::paint::DialogFontHeight());
        return u.WindowPoint(r.left + stops.at(n), (r.top + r.bottom) / 2);
    };
    auto at = [place](size_t n) {
        return std::vector<Step>{
            [=](DesktopUser& u) { return Mouse(u, SDL_MOUSEBUTTONDOWN, place(u, n)); },
            [=](DesktopUser& u) { return Mouse(u, SDL_MOUSEBUTTONUP, place(u, n)); }};
    };
    // Black (the text's colour) at the caret's place, in the window's own pixels.
    auto caretAt = [place](size_t n, bool expected) {
        return Look([=](DesktopUser& u) {
            SDL_Point p = place(u, n);
            linvhost::draw::Surface shown = u.TopPixels();
            EXPECT_EQ(shown.pixels.at(size_t(p.y * shown.cx + p.x)) == 0, expected) << n;
        });
    };
    std::vector<std::string> script;
    INT_PTR code = Run(Steps({ClickOn(10),
                              {Text("1234")},
                              {caretAt(4, true)},
                              at(2),
                              {caretAt(2, true), caretAt(4, false)},
                              {Text("9")},                                 // typed at the caret
                              {KeyDown(SDLK_DELETE)},                      // the 3 after it goes
                              {KeyDown(SDLK_HOME), KeyDown(SDLK_RIGHT)},   // after the 1
                              {KeyDown(SDLK_BACKSPACE), caretAt(0, true)}, // the 1 goes
                              {KeyDown(SDLK_RETURN)}}),
                       &script);
    EXPECT_EQ(code, IDOK);
    EXPECT_EQ(gOut.port, "294");
    gOut = {};
    EXPECT_EQ(Replay(script), IDOK);
    EXPECT_EQ(gOut.port, "294");
}

// A text longer than its field scrolls so that the caret stays in view, as the terminal
// shows it: the end after typing, the caret at the left edge when moved back before the
// part in view, the start after Home; a click lands on the character drawn there.
TEST_F(DesktopUserTest, ALongTextScrollsToKeepTheCaretInView) {
    const std::string ones(30, '1');
    // Field 10 as the window draws it with the caret `caret` (characters before it).
    struct Drawn {
        RECT at;                    // in the picture
        std::vector<int32_t> stops; // the caret's places, from the field's left edge
    };
    auto drawn = [](size_t caret) {
        HWND waiting = linvhost::InnermostWaitingWindow();
        HWND field = linvhost::ControlOf(waiting, 10);
        linvhost::ControlView v = linvhost::DescribeControl(field);
        RECT at = linvhost::desktop::DrawnAt(waiting, field);
        v.rect = {0, 0, at.right - at.left, at.bottom - at.top};
        v.caret = int32_t(caret);
        return Drawn{at, linvhost::paint::EditCaretStops(v, linvhost::paint::DialogFontHeight())};
    };
    // The caret `caret` is drawn (black) inside the field's box, the start of the text in
    // view or not.
    auto caretShows = [=](size_t caret, bool startInView) {
        return Look([=](DesktopUser& u) {
            Drawn d = drawn(caret);
            ASSERT_LT(caret, d.stops.size());
            int32_t x = d.stops[caret];
            EXPECT_GE(x, 3) << caret;
            EXPECT_LT(x, d.at.right - d.at.left - 3) << caret;
            EXPECT_EQ(d.stops[0] == 3, startInView) << caret;
            SDL_Point p = u.WindowPoint(d.at.left + x, (d.at.top + d.at.bottom) / 2);
            linvhost::draw::Surface shown = u.TopPixels();
            EXPECT_EQ(shown.pixels.at(size_t(p.y * shown.cx + p.x)), 0u) << caret;
        });
    };
    // A click 4 pixels inside the field's right edge, the caret at the end.
    auto nearTheEnd = [=]() {
        auto point = [=](DesktopUser& u) {
            Drawn d = drawn(ones.size());
            return u.WindowPoint(d.at.right - 4, (d.at.top + d.at.bottom) / 2);
        };
        return std::vector<Step>{
            [=](DesktopUser& u) { return Mouse(u, SDL_MOUSEBUTTONDOWN, point(u)); },
            [=](DesktopUser& u) { return Mouse(u, SDL_MOUSEBUTTONUP, point(u)); }};
    };
    std::vector<std::string> script;
    INT_PTR code = Run(Steps({ClickOn(10),
                              {Text(ones.c_str())},
                              {caretShows(30, false)}, // the end in view
                              nearTheEnd(),
                              {Text("2")}, // lands among the last characters drawn
                              {KeyDown(SDLK_HOME), caretShows(0, true)},
                              {KeyDown(SDLK_END), KeyDown(SDLK_LEFT), caretShows(30, false)},
                              {KeyDown(SDLK_RETURN)}}),
                       &script);
    EXPECT_EQ(code, IDOK);
    ASSERT_EQ(gOut.port.size(), 31u);
    EXPECT_GE(gOut.port.find('2'), 28u) << gOut.port;
    gOut = {};
    EXPECT_EQ(Replay(script), IDOK);
    EXPECT_EQ(gOut.port.size(), 31u);
}

TEST_F(DesktopUserTest, TheWindowShowsThePictureAndAHeldButtonLooksPressed) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        bool same = false, pressedDiffers = false;
        int32_t cx = 0;
        Run(Steps({{Look([&](DesktopUser& u) {
                       linvhost::draw::Surface p = ShownPicture();
                       same = u.TopPixels().pixels == p.pixels;
                       cx = p.cx;
                   })},
                   {Down(IDCANCEL)},
                   {Look([&](DesktopUser& u) {
                       pressedDiffers = u.TopPixels().pixels != ShownPicture().pixels;
                   })},
                   {Up(IDCANCEL)}}),
            nullptr, scale);
        EXPECT_TRUE(same);
        EXPECT_GT(cx, 100);
        EXPECT_TRUE(pressedDiffers);
    }
}

TEST_F(DesktopUserTest, AMessageBoxStandsOverItsOwnerAndIsAnsweredWithTheMouse) {
    std::vector<std::string> script;
    size_t windows = 0;
    INT_PTR code = Run(
        Steps({ClickOn(20), // As&k opens the box
               {Look([&](DesktopUser& u) { windows = u.OpenWindows(); })},
               {CloseWindow(true)},  // the owner's close button does nothing
               {[](DesktopUser& u) { // a click on "No", the second button
                    linvhost::paint::MessageBoxGeometry g = linvhost::paint::MessageBoxGeometryOf(
                        "Confirmation Required", "Really?", MB_YESNO);
                    RECT b = g.buttons[1];
                    return Mouse(u, SDL_MOUSEBUTTONDOWN, u.WindowPoint(b.left + 5, b.top + 5));
                },
                [](DesktopUser& u) {
                    linvhost::paint::MessageBoxGeometry g = linvhost::paint::MessageBoxGeometryOf(
                        "Confirmation Required", "Really?", MB_YESNO);
                    RECT b = g.buttons[1];
                    return Mouse(u, SDL_MOUSEBUTTONUP, u.WindowPoint(b.left + 5, b.top + 5));
                }},
               {CloseWindow()}}), // the dialog's close button is Cancel
        &script);
    EXPECT_EQ(windows, 2u);
    EXPECT_EQ(gOut.answer, IDNO);
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_EQ(script, (std::vector<std::string>{"click 20", "answer no", "cancel"}));
}

// In a multiple-selection list a click or a Ctrl-click toggles a row; a Shift-click
// selects the rows from the caret row (the last one clicked) to the clicked one and
// leaves the others as they are. The session replays to the same selection.
TEST_F(DesktopUserTest, ShiftClickExtendsAListsSelectionAndCtrlClickToggles) {
    struct Case {
        const char* name;
        std::vector<std::vector<Step>> clicks;
        std::vector<int> selected;
        std::vector<std::string> script; // after "select-rows 30 " / "deselect-rows 30 "
    };
    const uint16_t shift = KMOD_LSHIFT, ctrl = KMOD_LCTRL;
    const std::vector<Case> cases = {
        {"down", {ClickRow(30, 1), ClickRow(30, 4, shift)}, {1, 2, 3, 4}, {"+1", "+2 3 4"}},
        {"up", {ClickRow(30, 4), ClickRow(30, 1, shift)}, {1, 2, 3, 4}, {"+4", "+3 2 1"}},
        {"from the last click",
         {ClickRow(30, 1), ClickRow(30, 3), ClickRow(30, 5, shift)},
         {1, 3, 4, 5},
         {"+1", "+3", "+4 5"}},
        {"from a row clicked off",
         {ClickRow(30, 2), ClickRow(30, 5), ClickRow(30, 5), ClickRow(30, 3, shift)},
         {2, 3, 4, 5},
         {"+2", "+5", "-5", "+5 4 3"}},
        {"from the first row", {ClickRow(30, 2, shift)}, {0, 1, 2}, {"+0 1 2"}},
        {"all selected already",
         {ClickRow(30, 1), ClickRow(30, 3, shift), ClickRow(30, 2, shift)},
         {1, 2, 3},
         {"+1", "+2 3"}},
        {"ctrl toggles",
         {ClickRow(30, 2), ClickRow(30, 2, ctrl), ClickRow(30, 4, ctrl)},
         {4},
         {"+2", "-2", "+4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Step> steps;
        for (const auto& click : c.clicks)
            steps.insert(steps.end(), click.begin(), click.end());
        steps.push_back(KeyDown(SDLK_RETURN));
        std::vector<std::string> script;
        EXPECT_EQ(Run(steps, &script, 1, kRows, RowsProc), IDOK);
        EXPECT_EQ(gSelected, c.selected);
        std::vector<std::string> expected;
        for (const std::string& s : c.script)
            expected.push_back((s[0] == '+' ? "select-rows 30 " : "deselect-rows 30 ") +
                               s.substr(1));
        expected.push_back("ok");
        EXPECT_EQ(script, expected);
        gSelected.clear();
        EXPECT_EQ(Replay(script, kRows, RowsProc), IDOK);
        EXPECT_EQ(gSelected, c.selected);
    }
}

// Captions are the store's 8-bit characters (Windows-1252); the desktop shows them as
// UTF-8, also when a dialog changes its caption while it is open.
TEST_F(DesktopUserTest, TitlesAreShownInTheDesktopsCharacters) {
    struct Case {
        const char* caption;
        const char* title;
    } cases[] = {
        {"Form", "Form"},
        {"Caf\xe9 \x80 5", "Caf\xc3\xa9 \xe2\x82\xac 5"},
        {"Zelkor\x99 Hub \x84Z\x93", "Zelkor\xe2\x84\xa2 Hub \xe2\x80\x9eZ\xe2\x80\x9c"},
    };
    auto titleOfTop = [](DesktopUser& u) {
        return std::string(SDL_GetWindowTitle(SDL_GetWindowFromID(u.TopWindowId())));
    };
    std::vector<Step> steps;
    for (const Case& c : cases) {
        steps.push_back(Look(
            [c](DesktopUser&) { SetWindowText(linvhost::InnermostWaitingWindow(), c.caption); }));
        steps.push_back(KeyDown(SDLK_LSHIFT)); // does nothing: the window is drawn again
        steps.push_back(Look(
            [c, titleOfTop](DesktopUser& u) { EXPECT_EQ(titleOfTop(u), c.title) << c.caption; }));
    }
    steps.push_back(KeyDown(SDLK_ESCAPE));
    EXPECT_EQ(Run(steps), IDCANCEL);
}

// Tab moves the focus between a box's buttons and the window shows it where it is;
// Enter presses the focused one.
TEST_F(DesktopUserTest, AMessageBoxShowsItsFocusedButton) {
    // The box's window shows the picture of the box with button `focus` focused.
    auto showsFocus = [](int focus) {
        return Look([focus](DesktopUser& u) {
            linvhost::draw::Surface box = linvhost::paint::DrawMessageBox(
                "Confirmation Required", "Really?", MB_YESNO, focus);
            linvhost::paint::MessageBoxGeometry g =
                linvhost::paint::MessageBoxGeometryOf("Confirmation Required", "Really?", MB_YESNO);
            linvhost::draw::Surface shown = u.TopPixels();
            ASSERT_EQ(shown.cx, g.client.right - g.client.left);
            bool same = true;
            for (int32_t y = 0; y < shown.cy; ++y)
                for (int32_t x = 0; x < shown.cx; ++x)
                    same &= shown.At(x, y) == box.At(x + g.client.left, y + g.client.top);
            EXPECT_TRUE(same) << "the window does not show button " << focus << " focused";
        });
    };
    std::vector<std::string> script;
    Run(Steps({ClickOn(20),
               {showsFocus(0), KeyDown(SDLK_TAB), showsFocus(1), KeyDown(SDLK_TAB), showsFocus(0),
                KeyDown(SDLK_RIGHT), showsFocus(1), KeyDown(SDLK_RETURN)},
               {KeyDown(SDLK_ESCAPE)}}),
        &script);
    EXPECT_EQ(gOut.answer, IDNO);
    EXPECT_EQ(script, (std::vector<std::string>{"click 20", "answer no", "cancel"}));
}

// An interrupt of the program is seen between events: the dialog ends as if its windows
// were closed, the events after it are never taken and no window stays open.
TEST_F(DesktopUserTest, AStopEndsTheSessionAsClosingTheWindowsDoes) {
    bool stop = false;
    std::deque<Step> queue;
    for (Step s :
         Steps({ClickOn(13), {Look([&](DesktopUser&) { stop = true; })}, {KeyDown(SDLK_RETURN)}}))
        queue.push_back(s);
    auto user = OpenOn(queue);
    ASSERT_TRUE(user);
    user->StopWhen([&] { return stop; });
    INT_PTR code = DialogBoxParam(module, MAKEINTRESOURCE(kForm), nullptr, FormProc, 0);
    EXPECT_NE(code, IDOK);
    EXPECT_EQ(queue.size(), 1u); // Enter, after the stop, was not taken
    EXPECT_TRUE(user->Failed());
    EXPECT_EQ(user->Script(), (std::vector<std::string>{"click 13"}));
    EXPECT_TRUE(user->Finish().has_value());
    EXPECT_EQ(user->OpenWindows(), 0u);
}

TEST(DesktopKeysTest, KeysAndTextBecomeTheTerminalKeyboardsKeys) {
    using linvhost::tui::KeyName;
    struct Case {
        SDL_Keycode sym;
        uint16_t mod;
        std::optional<KeyName> name;
        bool alt;
    } cases[] = {
        {SDLK_TAB, 0, KeyName::Tab, false},
        {SDLK_TAB, KMOD_LSHIFT, KeyName::BackTab, false},
        {SDLK_RETURN, 0, KeyName::Enter, false},
        {SDLK_KP_ENTER, 0, KeyName::Enter, false},
        {SDLK_ESCAPE, 0, KeyName::Escape, false},
        {SDLK_DOWN, KMOD_LALT, KeyName::Down, true},
        {SDLK_F4, 0, KeyName::F4, false},
        {SDLK_F1, 0, KeyName::F1, false},
        {SDLK_HOME, 0, KeyName::Home, false},
        {SDLK_k, KMOD_RALT, KeyName::Char, true},
        {SDLK_k, 0, std::nullopt, false}, // comes as text
        {SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SDL_Keysym k{};
        k.sym = c.sym;
        k.mod = c.mod;
        auto key = linvhost::desktop::KeyOf(k);
        ASSERT_EQ(key.has_value(), c.name.has_value()) << SDL_GetKeyName(c.sym);
        if (key) {
            EXPECT_EQ(key->name, *c.name) << SDL_GetKeyName(c.sym);
            EXPECT_EQ(key->alt, c.alt) << SDL_GetKeyName(c.sym);
        }
    }
    auto typed = linvhost::desktop::TypedKeys("a \xc3\xa9\xe2\x82\xac");
    ASSERT_EQ(typed.size(), 3u); // the space is the Space key's
    EXPECT_EQ(typed[0].ch, U'a');
    EXPECT_EQ(typed[1].ch, U'\u00e9');
    EXPECT_EQ(typed[2].ch, U'\u20ac');
}

} // namespace
