// The scripted user: parses a UI script, carries out its actions whenever a dialog, sheet
// or message box waits, and writes the transcript. It reads the windows through their
// description (linvhost/windowview.h) and acts through the simulated input
// (linvhost/input.h), as any user of the windowing layer does.
#include "linvhost/ui.h"

#include "linvhost/input.h"
#include "linvhost/picture.h"
#include "linvhost/propsheet.h"
#include "linvhost/windowview.h"

#include <cctype>
#include <fstream>
#include <limits>
#include <sstream>

namespace linvhost::ui {

std::string UiScriptError::Message() const {
    return file + ":" + std::to_string(line) + ": " + reason;
}

namespace {

// One token of a script line, as Tokenize classifies it. text keeps the token as written (for an
// Index that includes the '#'), while number is filled only for Number and Index tokens.
struct Arg {
    enum Kind { Word, Number, Text, Index } kind = Word;
    std::string text;
    int32_t number = 0;
};

// Every number of a script (control ids, entry indices, rows) is at most this.
constexpr int32_t kMaxNumber = std::numeric_limits<int32_t>::max();

// The value of a run of decimal digits; false when it is larger than kMaxNumber.
bool ParseNumber(const std::string& digits, int32_t& value) {
    // Works in 64 bits and checks after every digit, so the running value never exceeds ten times
    // kMaxNumber plus nine and cannot itself overflow. For example, "2147483648" passes the check
    // until its last digit and then returns false. Callers only pass runs of at least one digit.
    int64_t v = 0;
    for (char d : digits) {
        v = v * 10 + (d - '0');
        if (v > kMaxNumber)
            return false;
    }
    value = int32_t(v);
    return true;
}

// One non-blank script line. line is its 1-based number, used in every error about it, and verb
// may be two words, such as "expect title".
struct Action {
    int line = 0;
    std::string verb;
    std::vector<Arg> args;
};

// Splits one line into words, numbers, "texts" and #indices; # before anything but a
// digit starts a comment.
bool Tokenize(const std::string& line, std::vector<Arg>& out, std::string& error) {
    // Blank space is skipped. A '#' followed by digits is an index that must end at blank space or
    // the end of the line. Any other '#' ends the line, and the tokens found so far are kept. A
    // word runs until blank space or a quote, so abc"def" yields the word abc and then the text
    // def.
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '#') {
            if (i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1]))) {
                size_t j = i + 1;
                while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j])))
                    ++j;
                // The message includes the character that broke the index, so "#12x" gives "bad
                // index '#12x'".
                if (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) {
                    error = "bad index '" + line.substr(i, j - i + 1) + "'";
                    return false;
                }
                // For "#3", text is "#3" and number is 3.
                Arg a{Arg::Index, line.substr(i, j - i), 0};
                if (!ParseNumber(line.substr(i + 1, j - i - 1), a.number)) {
                    error = "index " + a.text + " is out of range (at most " +
                            std::to_string(kMaxNumber) + ")";
                    return false;
                }
                out.push_back(a);
                i = j;
                continue;
            }
            return true; // comment
        }
        if (c == '"') {
            std::string text;
            size_t j = i + 1;
            // Scans up to the closing quote. A backslash as the last character counts as an
            // unclosed text, since nothing can follow it.
            for (;; ++j) {
                if (j >= line.size()) {
                    error = "text without closing quote";
                    return false;
                }
                if (line[j] == '"')
                    break;
                if (line[j] == '\\') {
                    if (j + 1 >= line.size()) {
                        error = "text without closing quote";
                        return false;
                    }
                    char e = line[++j];
                    if (e == 'n')
                        text += '\n';
                    else if (e == '"' || e == '\\')
                        text += e;
                    else {
                        error = std::string("unknown escape \\") + e;
                        return false;
                    }
                    continue;
                }
                text += line[j];
            }
            // "" gives a Text with empty text, which is valid here; 'picture' rejects it later in
            // ParseLine.
            out.push_back({Arg::Text, text, 0});
            i = j + 1;
            continue;
        }
        size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) &&
               line[j] != '"')
            ++j;
        std::string word = line.substr(i, j - i);
        // Only unsigned runs of decimal digits become Numbers, so "-1" or "+3" stays a Word and
        // then fails any shape that needs N.
        bool digits = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
        Arg a{digits ? Arg::Number : Arg::Word, word, 0};
        if (digits && !ParseNumber(word, a.number)) {
            error =
                "number " + word + " is out of range (at most " + std::to_string(kMaxNumber) + ")";
            return false;
        }
        out.push_back(a);
        i = j;
    }
    return true;
}

// The shapes of the actions: N number, T text, I #index, W word, R one or more numbers,
// S a text or an #index.
const std::vector<std::pair<std::string, std::string>> kShapes = {
    {"click", "N"},
    {"check", "N"},
    {"uncheck", "N"},
    {"focus", "N"},
    {"type", "NT"},
    {"select", "NS"},
    {"select-rows", "NR"},
    {"deselect-rows", "NR"},
    {"dblclick", "NN"},
    {"key", "NW"},
    {"ok", ""},
    {"cancel", ""},
    {"apply", ""},
    {"answer", "W"},
    {"dump", ""},
    {"picture", "T"},
    {"expect title", "T"},
    {"expect message", "T"},
    {"expect text", "NT"},
};

// Describes the argument shape in words for the "'verb' takes ..." error; the empty shape reads as
// "nothing".
const char* ShapeHelp(const std::string& shape) {
    if (shape == "N")
        return "a control id";
    if (shape == "NT")
        return "a control id and a \"text\"";
    if (shape == "NS")
        return "a control id and an entry (\"text\" or #index)";
    if (shape == "NR")
        return "a control id and one or more row numbers";
    if (shape == "NN")
        return "a control id and a row number";
    if (shape == "NW")
        return "a control id and a key (up, down, home, end, space)";
    if (shape == "W")
        return "yes, no, ok or cancel";
    if (shape == "T")
        return "a \"text\"";
    return "nothing";
}

// Each shape letter takes one argument in order. 'R' takes all the remaining arguments, needs at
// least one and must come last. Extra arguments after the shape make the match fail. For example,
// "NR" against 5 1 2 matches, while "NR" against just 5 fails at the R.
bool Matches(const std::vector<Arg>& args, const std::string& shape) {
    size_t i = 0;
    for (char s : shape) {
        if (s == 'R') {
            if (i >= args.size())
                return false;
            for (; i < args.size(); ++i)
                if (args[i].kind != Arg::Number)
                    return false;
            return true;
        }
        if (i >= args.size())
            return false;
        const Arg& a = args[i++];
        bool ok = (s == 'N' && a.kind == Arg::Number) || (s == 'T' && a.kind == Arg::Text) ||
                  (s == 'W' && a.kind == Arg::Word) ||
                  (s == 'S' && (a.kind == Arg::Text || a.kind == Arg::Index));
        if (!ok)
            return false;
    }
    return i == args.size();
}

// Throws UiScriptSyntaxError on the first problem. For a blank or comment-only line it sets empty
// and returns an Action the caller must ignore.
Action ParseLine(const std::string& name, int lineNo, const std::string& line, bool& empty) {
    std::vector<Arg> tokens;
    std::string error;
    empty = false;
    auto fail = [&](const std::string& reason) {
        throw UiScriptSyntaxError(UiScriptError{name, lineNo, reason});
    };
    if (!Tokenize(line, tokens, error))
        fail(error);
    if (tokens.empty()) {
        empty = true;
        return {};
    }
    if (tokens[0].kind != Arg::Word)
        fail("a line must begin with an action");
    Action a;
    a.line = lineNo;
    a.verb = tokens[0].text;
    size_t first = 1;
    // "expect" is joined with its object, so a line like expect text 5 "Hi" is looked up in
    // kShapes as "expect text" with arguments 5 and "Hi".
    if (a.verb == "expect") {
        if (tokens.size() < 2 || tokens[1].kind != Arg::Word ||
            (tokens[1].text != "title" && tokens[1].text != "message" && tokens[1].text != "text"))
            fail("expect what? (title, message or text)");
        a.verb += " " + tokens[1].text;
        first = 2;
    }
    a.args.assign(tokens.begin() + long(first), tokens.end());
    for (const auto& [verb, shape] : kShapes)
        if (verb == a.verb) {
            if (!Matches(a.args, shape))
                fail("'" + verb + "' takes " + ShapeHelp(shape));
            // args[1] exists here because Matches already accepted the shape "NW"; the same holds
            // for args[0] in the checks below.
            if (verb == "key") {
                const std::string& k = a.args[1].text;
                if (k != "up" && k != "down" && k != "home" && k != "end" && k != "space")
                    fail("unknown key '" + k + "' (up, down, home, end, space)");
            }
            if (verb == "picture" && a.args[0].text.empty())
                fail("'picture' needs a file name");
            if (verb == "answer") {
                const std::string& k = a.args[0].text;
                if (k != "yes" && k != "no" && k != "ok" && k != "cancel")
                    fail("unknown answer '" + k + "' (yes, no, ok, cancel)");
            }
            return a;
        }
    fail("unknown action '" + a.verb + "'");
    // fail always throws, so this return only satisfies the function's return type.
    return a;
}

} // namespace

namespace {

// Names the waiting window in errors and dumps, for example sheet followed by its quoted title.
std::string WaitName(const WindowView& v) {
    return std::string(v.sheet ? "sheet " : "dialog ") + Quote(v.title);
}

// The control a script names: in a sheet, on the active page first, then the sheet's own.
HWND Control(const WindowView& v, int32_t id) {
    if (v.activePage)
        if (HWND c = ControlOf(v.activePage, id))
            return c;
    return ControlOf(v.hwnd, id);
}

// Writes one "control" line, giving id -1 as "-". It adds "entry" lines only for controls that
// store texts, and "row" lines, from DrawRows, only for owner-drawn controls.
void DumpControl(std::ostream& out, HWND hwnd) {
    ControlView c = DescribeControl(hwnd);
    std::string id = c.id == -1 ? "-" : std::to_string(c.id);
    out << "control " << id << " " << c.kind << " " << Quote(c.text) << " "
        << (c.enabled ? "enabled" : "disabled");
    if (!c.visible)
        out << " hidden";
    if (c.checkable)
        out << (c.check ? " checked" : " unchecked");
    if (c.focused)
        out << " focus";
    out << "\n";
    if (c.storesTexts)
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const EntryView& e = c.entries[i];
            out << "entry " << id << " #" << i << " " << Quote(e.text) << " data=" << e.data
                << (e.selected ? " selected" : "") << "\n";
        }
    if (c.ownerDrawn) {
        for (const RowView& r : DrawRows(hwnd)) {
            out << "row " << id << " #" << r.row << " ";
            if (!r.drawn)
                out << "nothing-drawn";
            else
                out << Quote(r.text);
            if (r.selected)
                out << " selected";
            if (r.grayed)
                out << " grayed";
            out << "\n";
        }
    }
}

// PaintPendingLists runs before the window and its rows are described, so the dump sees its
// effects. Page controls are listed before the window's own controls, and IsWindow skips any
// control that no longer exists.
void Dump(std::ostream& out, HWND w) {
    PaintPendingLists();
    WindowView v = DescribeWindow(w);
    out << "dump " << WaitName(v) << "\n";
    for (const PageView& p : v.pages)
        out << "page " << Quote(p.title) << (p.active ? " active" : "") << "\n";
    for (HWND c : v.pageControls)
        if (IsWindow(c))
            DumpControl(out, c);
    for (HWND c : v.controls)
        if (IsWindow(c))
            DumpControl(out, c);
}

// Any other word maps to VK_SPACE; ParseLine has already limited the key to these five words.
UINT KeyCode(const std::string& k) {
    if (k == "up")
        return VK_UP;
    if (k == "down")
        return VK_DOWN;
    if (k == "home")
        return VK_HOME;
    if (k == "end")
        return VK_END;
    return VK_SPACE;
}

// ok, cancel and apply only press a control of one of these kinds, so a control that merely has
// the id IDOK but is, say, an edit field is not treated as the button.
bool IsButton(const ControlView& c) {
    for (const char* kind :
         {"button", "default-button", "checkbox", "auto-checkbox", "radio", "groupbox"})
        if (c.kind == kind)
            return true;
    return false;
}

std::string ControlName(int32_t id) {
    return "control " + std::to_string(id);
}

// Carries out one input action; "" when done, else the reason it could not be.
std::string Perform(HWND w, const Action& a) {
    const std::string& v = a.verb;
    WindowView view = DescribeWindow(w);
    if (!view.hwnd)
        return "the window is gone";
    if (v == "ok" || v == "cancel" || v == "apply") {
        int id = v == "ok" ? IDOK : v == "cancel" ? IDCANCEL : ID_APPLY_NOW;
        const char* button = v == "ok" ? "OK" : v == "cancel" ? "Cancel" : "Apply";
        if (v == "apply" && !view.sheet)
            return WaitName(view) + " has no Apply button";
        HWND b = ControlOf(w, id);
        if (!IsButton(DescribeControl(b)))
            return WaitName(view) + " has no " + button + " button";
        return input::Click(b);
    }
    int32_t id = a.args.at(0).number;
    HWND c = Control(view, id);
    if (!c)
        return WaitName(view) + " has no control " + std::to_string(id);
    if (v == "click")
        return input::Click(c);
    if (v == "focus")
        return input::Focus(c);
    if (v == "type")
        return input::Type(c, a.args[1].text);
    // A box already in the wanted state succeeds without a click. After the click the state is
    // checked only if the control still exists, since the click may close the dialog.
    if (v == "check" || v == "uncheck") {
        if (!DescribeControl(c).checkable)
            return ControlName(id) + " is not a check box";
        UINT want = v == "check" ? 1 : 0;
        if (DescribeControl(c).check == want)
            return "";
        if (auto e = input::Click(c); !e.empty())
            return e;
        if (IsWindow(c) && DescribeControl(c).check != want)
            return ControlName(id) + " did not become " + v + "ed";
        return "";
    }
    if (v == "select") {
        const Arg& which = a.args[1];
        // A #index goes to input::Select as it is. A text selects the first entry whose text is
        // exactly equal, so with "Red" at entries 2 and 5, entry 2 is chosen.
        if (which.kind == Arg::Index)
            return input::Select(c, which.number);
        ControlView cv = DescribeControl(c);
        if (!cv.storesTexts)
            return ControlName(id) + " stores no texts: name the row by #index";
        for (size_t i = 0; i < cv.entries.size(); ++i)
            if (cv.entries[i].text == which.text)
                return input::Select(c, int32_t(i));
        return ControlName(id) + " has no entry " + Quote(which.text);
    }
    if (v == "select-rows" || v == "deselect-rows") {
        bool want = v == "select-rows";
        if (!DescribeControl(c).multiSelect)
            return ControlName(id) + " is not a multiple-selection list";
        // Row arguments start after the control id. Each row re-describes the list, because an
        // earlier toggle may change selections or destroy the list; if the list is gone the loop
        // stops and reports success. Rows already in the wanted state are left alone, and rows are
        // never negative because they were parsed from plain digits.
        for (size_t i = 1; i < a.args.size(); ++i) {
            int32_t row = a.args[i].number;
            if (!IsWindow(c))
                break;
            ControlView cv = DescribeControl(c);
            if (size_t(row) >= cv.entries.size())
                return ControlName(id) + " has no row " + std::to_string(row);
            if (cv.entries[size_t(row)].selected == want)
                continue;
            if (auto e = input::ToggleRow(c, row); !e.empty())
                return e;
        }
        return "";
    }
    if (v == "dblclick")
        return input::DoubleClick(c, a.args[1].number);
    if (v == "key")
        return input::Key(c, KeyCode(a.args[1].text));
    return "cannot " + v + " here";
}

// Checks an expectation about the waiting dialog or sheet.
std::string Expect(HWND w, const Action& a) {
    // Only "expect title" and "expect text" can hold while a dialog waits, so "expect message"
    // falls through to the last error. The title must match exactly, whereas Answer matches a
    // message by its beginning.
    WindowView view = DescribeWindow(w);
    if (a.verb == "expect title") {
        if (view.title != a.args[0].text)
            return "expected title " + Quote(a.args[0].text) + ", found " + Quote(view.title);
        return "";
    }
    if (a.verb == "expect text") {
        int32_t id = a.args[0].number;
        HWND c = Control(view, id);
        if (!c)
            return WaitName(view) + " has no control " + std::to_string(id);
        std::string text = DescribeControl(c).text;
        if (text != a.args[1].text)
            return "expected text " + Quote(a.args[1].text) + " in control " + std::to_string(id) +
                   ", found " + Quote(text);
        return "";
    }
    return "no message box is waiting";
}

} // namespace

// The parsed script and its run: the windowing layer's user while installed.
class Script : public User {
  public:
    // The whole script is parsed up front, so any syntax error throws before an action runs. A
    // trailing '\r' is removed so files with CRLF line ends parse the same way. lastLine_ is the
    // line count, which is reported when the script runs out.
    Script(std::string name, const std::string& text, std::ostream& out)
        : name_(std::move(name)), out_(&out) {
        std::istringstream in(text);
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            bool empty = false;
            Action a = ParseLine(name_, n, line, empty);
            if (!empty)
                actions_.push_back(std::move(a));
        }
        lastLine_ = n;
    }

    bool Act(HWND w) override;
    int Answer(const std::string& caption, const std::string& text, UINT flags) override;
    void Record(const std::string& line) override { *out_ << line << "\n"; }
    bool Failed() const override { return error_.has_value(); }

    std::string name_;
    std::ostream* out_;
    std::vector<Action> actions_;
    // The index of the next action. Act and Answer share it, so one sequence of actions drives
    // dialogs, sheets and message boxes in the order they appear.
    size_t next_ = 0;
    int lastLine_ = 0;
    std::optional<UiScriptError> error_;

    // Only the first failure is kept; later calls leave it unchanged.
    void Fail(int line, const std::string& reason) {
        if (!error_)
            error_ = UiScriptError{name_, line, reason};
    }
};

// Dump, picture and passing expect actions are used up without returning. The first input action
// is carried out and ends the call, so each successful call takes exactly one input action. If a
// dump or picture finds the window gone afterwards, the call returns false without recording an
// error.
bool Script::Act(HWND w) {
    if (error_)
        return false;
    for (;;) {
        if (next_ >= actions_.size()) {
            Fail(lastLine_, "script ended while " + WaitName(DescribeWindow(w)) + " is open");
            return false;
        }
        const Action& a = actions_[next_++];
        std::string error;
        if (a.verb == "dump") {
            Dump(*out_, w);
            if (!IsWindow(w))
                return false;
            continue;
        }
        if (a.verb == "picture") {
            error = paint::WritePng(paint::DrawWindow(w), a.args[0].text);
            if (!IsWindow(w))
                return false;
            if (error.empty())
                continue;
            Fail(a.line, error);
            return false;
        }
        // rfind with position 0 tests whether verb begins with "expect".
        if (a.verb.rfind("expect", 0) == 0) {
            error = Expect(w, a);
            if (error.empty())
                continue;
        } else if (a.verb == "answer") {
            // An answer while a dialog or sheet waits is a script error, because answers belong to
            // message boxes.
            error = "no message box is waiting";
        } else {
            error = Perform(w, a);
        }
        if (!error.empty()) {
            Fail(a.line, error);
            return false;
        }
        // error_ is read again rather than assumed empty, so a failure recorded while the input
        // action ran still stops the run.
        return !error_;
    }
}

// Takes actions from the same position as Act. Pictures and matching "expect message" actions are
// used up, and the first other action must be an answer that fits the box's buttons. Returns 0
// whenever the run has failed.
int Script::Answer(const std::string& caption, const std::string& text, UINT flags) {
    if (error_)
        return 0;
    std::string box = "message box " + Quote(caption);
    for (;;) {
        if (next_ >= actions_.size()) {
            Fail(lastLine_, "script ended while " + box + " waits");
            return 0;
        }
        const Action& a = actions_[next_++];
        if (a.verb == "picture") {
            std::string error =
                paint::WritePng(paint::DrawMessageBox(caption, text, flags), a.args[0].text);
            if (error.empty())
                continue;
            Fail(a.line, error);
            return 0;
        }
        if (a.verb == "expect message") {
            // A prefix test: the message must begin with the expected text, so "Save" matches
            // "Save changes?".
            if (text.rfind(a.args[0].text, 0) == 0)
                continue;
            Fail(a.line, "expected message " + Quote(a.args[0].text) + ", found " + Quote(text));
            return 0;
        }
        if (a.verb != "answer") {
            Fail(a.line, box + " is waiting for an answer");
            return 0;
        }
        const std::string& k = a.args[0].text;
        // The low four bits of flags pick the button set. For example, MB_YESNOCANCEL allows yes,
        // no and cancel but not ok, and MB_RETRYCANCEL accepts only cancel.
        UINT set = flags & 0x0F;
        bool hasOk = set == MB_OK || set == MB_OKCANCEL;
        bool hasYesNo = set == MB_YESNO || set == MB_YESNOCANCEL;
        bool hasCancel = set == MB_OKCANCEL || set == MB_YESNOCANCEL || set == MB_RETRYCANCEL;
        if (k == "ok" && hasOk)
            return IDOK;
        if (k == "yes" && hasYesNo)
            return IDYES;
        if (k == "no" && hasYesNo)
            return IDNO;
        if (k == "cancel" && hasCancel)
            return IDCANCEL;
        Fail(a.line, box + " has no " + k + " button");
        return 0;
    }
}

// Script's constructor throws UiScriptSyntaxError on the first bad line. installation_ is built
// from *script_, which must already exist at that point.
ScriptedUser::ScriptedUser(std::string name, const std::string& text, std::ostream& transcript)
    : script_(std::make_unique<Script>(std::move(name), text, transcript)),
      installation_(std::make_unique<UserInstallation>(*script_)) {}

std::unique_ptr<ScriptedUser> ScriptedUser::FromFile(const std::string& path,
                                                     std::ostream& transcript) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UiScriptSyntaxError(UiScriptError{path, 0, "cannot read the script"});
    std::stringstream text;
    text << in.rdbuf();
    return std::make_unique<ScriptedUser>(path, text.str(), transcript);
}

ScriptedUser::~ScriptedUser() = default;

bool ScriptedUser::Failed() const {
    return script_->Failed();
}

// The first recorded error comes first. Without one, actions left unused mean the script expected
// more input than the run asked for, and the error points at the first unused action's line. The
// result is nullopt only when every action was used.
std::optional<UiScriptError> ScriptedUser::Finish() {
    if (script_->error_)
        return script_->error_;
    if (script_->next_ < script_->actions_.size())
        return UiScriptError{script_->name_, script_->actions_[script_->next_].line,
                             "nothing is waiting for input"};
    return std::nullopt;
}

} // namespace linvhost::ui
