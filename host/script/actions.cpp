// What the verbs of a UI script do. Input goes through the simulated input
// (linvhost/input.h) and windows are read through their description
// (linvhost/windowview.h), as any user of the windowing layer does.
#include "actions.h"

#include "dump.h"
#include "linvhost/input.h"
#include "linvhost/picture.h"
#include "linvhost/propsheet.h"
#include "linvhost/user.h"
#include "linvhost/windowview.h"

namespace linvhost::script {

namespace {

// "sheet" when the view is a property sheet, otherwise "dialog", followed by the quoted title.
std::string WaitName(const WindowView& v) {
    return std::string(v.sheet ? "sheet " : "dialog ") + Quote(v.title);
}

std::string ControlName(int32_t id) {
    return "control " + std::to_string(id);
}

// The control a line names: in a sheet, on the active page first, then the sheet's own.
// Null, with the reason in `error`, when there is none.
HWND Target(HWND window, const Line& line, std::string& error) {
    // A window destroyed since the turn began describes with a null hwnd, which ends the lookup
    // here.
    WindowView view = DescribeWindow(window);
    if (!view.hwnd) {
        error = "the window is gone";
        return nullptr;
    }
    // The control id is always the first argument; .at throws std::out_of_range for a line with
    // none.
    int32_t id = line.args.at(0).number;
    // The active page is searched before the sheet itself, so an id used in both places resolves
    // to the page's control.
    if (view.activePage)
        if (HWND c = ControlOf(view.activePage, id))
            return c;
    if (HWND c = ControlOf(view.hwnd, id))
        return c;
    error = WaitName(view) + " has no control " + std::to_string(id);
    return nullptr;
}

// Carries out `act` on the control the line names.
template <typename Act> std::string OnTarget(const Turn& turn, const Line& line, Act act) {
    std::string error;
    HWND c = Target(turn.window, line, error);
    return c ? act(c) : error;
}

} // namespace

std::string WaitName(HWND window) {
    return WaitName(DescribeWindow(window));
}

// The verb picks the button: Ok gives IDOK, Cancel gives IDCANCEL, and any other verb gives
// ID_APPLY_NOW. Apply needs a sheet. For every verb, the control with that id must describe as a
// button before it is clicked.
std::string PressOwnButton(Turn& turn, const Line& line) {
    WindowView view = DescribeWindow(turn.window);
    if (!view.hwnd)
        return "the window is gone";
    int id = line.verb == Verb::Ok ? IDOK : line.verb == Verb::Cancel ? IDCANCEL : ID_APPLY_NOW;
    const char* button = id == IDOK ? "OK" : id == IDCANCEL ? "Cancel" : "Apply";
    if (id == ID_APPLY_NOW && !view.sheet)
        return WaitName(view) + " has no Apply button";
    HWND b = ControlOf(turn.window, id);
    if (!IsButton(DescribeControl(b).kind))
        return WaitName(view) + " has no " + button + " button";
    return input::Click(b);
}

std::string ClickControl(Turn& turn, const Line& line) {
    return OnTarget(turn, line, [](HWND c) { return input::Click(c); });
}

std::string FocusControl(Turn& turn, const Line& line) {
    return OnTarget(turn, line, [](HWND c) { return input::Focus(c); });
}

std::string TypeInto(Turn& turn, const Line& line) {
    return OnTarget(turn, line, [&](HWND c) { return input::Type(c, line.args[1].text); });
}

std::string SetCheck(Turn& turn, const Line& line) {
    return OnTarget(turn, line, [&](HWND c) -> std::string {
        int32_t id = line.args[0].number;
        if (!DescribeControl(c).checkable)
            return ControlName(id) + " is not a check box";
        // For check the wanted state is 1, for uncheck 0. A box already in that state is left
        // without input, so "uncheck" on an unchecked box returns "".
        UINT want = line.verb == Verb::Check ? 1 : 0;
        if (DescribeControl(c).check == want)
            return "";
        if (auto e = input::Click(c); !e.empty())
            return e;
        // The click may have destroyed the control, for example by ending the dialog; the state is
        // then not checked. The message adds "ed" to the verb's name: "checked" or "unchecked".
        if (IsWindow(c) && DescribeControl(c).check != want)
            return ControlName(id) + " did not become " + Name(line.verb) + "ed";
        return "";
    });
}

std::string SelectEntry(Turn& turn, const Line& line) {
    return OnTarget(turn, line, [&](HWND c) -> std::string {
        int32_t id = line.args[0].number;
        const Arg& which = line.args[1];
        ControlView cv = DescribeControl(c);
        std::string error;
        // An index goes to input::Select unchanged. A text needs a list that stores texts, and it
        // selects the first entry that matches exactly.
        if (which.kind == Arg::Index) {
            error = input::Select(c, which.number);
        } else if (!cv.storesTexts) {
            return ControlName(id) + " stores no texts: name the row by #index";
        } else {
            size_t i = 0;
            while (i < cv.entries.size() && cv.entries[i].text != which.text)
                ++i;
            if (i == cv.entries.size())
                return ControlName(id) + " has no entry " + Quote(which.text);
            error = input::Select(c, int32_t(i));
        }
        // When input refuses a multiple-selection list for holding several rows, the error points
        // the user to the select-rows verb.
        if (cv.multiSelect && error.ends_with("selects several rows"))
            error += ": use " + Name(Verb::SelectRows);
        return error;
    });
}

std::string SetRows(Turn& turn, const Line& line) {
    return OnTarget(turn, line, [&](HWND c) -> std::string {
        int32_t id = line.args[0].number;
        ControlView cv = DescribeControl(c);
        if (!cv.multiSelect)
            return ControlName(id) + " is not a multiple-selection list";
        std::vector<int32_t> rows;
        for (size_t i = 1; i < line.args.size(); ++i) {
            int32_t row = line.args[i].number;
            // Each row is checked against the entry count before any input is sent. The size_t
            // cast also turns a negative row into a huge value, so it is refused too.
            if (size_t(row) >= cv.entries.size())
                return ControlName(id) + " has no row " + std::to_string(row);
            rows.push_back(row);
        }
        // True selects the rows, false deselects them.
        return input::SetRows(c, rows, line.verb == Verb::SelectRows);
    });
}

std::string DoubleClickRow(Turn& turn, const Line& line) {
    return OnTarget(turn, line, [&](HWND c) { return input::DoubleClick(c, line.args[1].number); });
}

std::string PressKey(Turn& turn, const Line& line) {
    return OnTarget(turn, line, [&](HWND c) { return input::Key(c, KeyCode(line.args[1].text)); });
}

std::string DumpWindow(Turn& turn, const Line&) {
    Dump(*turn.transcript, turn.window);
    return "";
}

std::string PictureOfWindow(Turn& turn, const Line& line) {
    return paint::WritePng(paint::DrawWindow(turn.window), line.args[0].text);
}

// One line per cut text, for example: cut 1105 "Address" 60 > 48.
std::string CutsOfWindow(Turn& turn, const Line&) {
    for (const paint::Cut& c : paint::CutTexts(turn.window))
        *turn.transcript << "cut " << c.id << ' ' << Quote(c.text) << ' ' << c.needed << " > "
                         << c.room << '\n';
    return "";
}

std::string ExpectTitle(Turn& turn, const Line& line) {
    std::string title = DescribeWindow(turn.window).title;
    if (title != line.args[0].text)
        return "expected title " + Quote(line.args[0].text) + ", found " + Quote(title);
    return "";
}

std::string ExpectText(Turn& turn, const Line& line) {
    return OnTarget(turn, line, [&](HWND c) -> std::string {
        std::string text = DescribeControl(c).text;
        if (text != line.args[1].text)
            return "expected text " + Quote(line.args[1].text) + " in control " +
                   std::to_string(line.args[0].number) + ", found " + Quote(text);
        return "";
    });
}

std::string PictureOfBox(Turn& turn, const Line& line) {
    return paint::WritePng(paint::DrawMessageBox(turn.caption, turn.text, turn.flags),
                           line.args[0].text);
}

// rfind at position 0 is a starts-with test, so "Save" matches a message of "Save changes?".
std::string ExpectMessage(Turn& turn, const Line& line) {
    if (turn.text.rfind(line.args[0].text, 0) == 0)
        return "";
    return "expected message " + Quote(line.args[0].text) + ", found " + Quote(turn.text);
}

// The word must name one of the buttons that the box's flags give. The chosen id is kept in
// turn.answer, which Script::Answer returns.
std::string AnswerBox(Turn& turn, const Line& line) {
    const std::string& word = line.args[0].text;
    for (const MessageBoxButton& b : MessageBoxButtons(turn.flags))
        if (word == b.word) {
            turn.answer = b.id;
            return "";
        }
    return "message box " + Quote(turn.caption) + " has no " + word + " button";
}

} // namespace linvhost::script
