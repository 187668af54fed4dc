// The scripted user: parses a UI script, carries out its actions whenever a dialog, sheet
// or message box waits, and writes the transcript.
#include "linvhost/ui.h"

#include "linvhost/propsheet.h"

#include "../window/internal.h"
#include "session.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace linvhost::ui {

using win::Kind;

std::string UiScriptError::Message() const {
    return file + ":" + std::to_string(line) + ": " + reason;
}

namespace {

struct Arg {
    enum Kind { Word, Number, Text, Index } kind = Word;
    std::string text;
    long number = 0;
};

struct Action {
    int line = 0;
    std::string verb;
    std::vector<Arg> args;
};

// Splits one line into words, numbers, "texts" and #indices; # before anything but a
// digit starts a comment.
bool Tokenize(const std::string& line, std::vector<Arg>& out, std::string& error) {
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
                if (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) {
                    error = "bad index '" + line.substr(i, j - i + 1) + "'";
                    return false;
                }
                Arg a{Arg::Index, line.substr(i, j - i), std::stol(line.substr(i + 1, j - i - 1))};
                out.push_back(a);
                i = j;
                continue;
            }
            return true; // comment
        }
        if (c == '"') {
            std::string text;
            size_t j = i + 1;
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
            out.push_back({Arg::Text, text, 0});
            i = j + 1;
            continue;
        }
        size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) &&
               line[j] != '"')
            ++j;
        std::string word = line.substr(i, j - i);
        bool digits = !word.empty() && word.size() < 10 &&
                      word.find_first_not_of("0123456789") == std::string::npos;
        out.push_back({digits ? Arg::Number : Arg::Word, word, digits ? std::stol(word) : 0});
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
    {"expect title", "T"},
    {"expect message", "T"},
    {"expect text", "NT"},
};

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
            if (verb == "key") {
                const std::string& k = a.args[1].text;
                if (k != "up" && k != "down" && k != "home" && k != "end" && k != "space")
                    fail("unknown key '" + k + "' (up, down, home, end, space)");
            }
            if (verb == "answer") {
                const std::string& k = a.args[0].text;
                if (k != "yes" && k != "no" && k != "ok" && k != "cancel")
                    fail("unknown answer '" + k + "' (yes, no, ok, cancel)");
            }
            return a;
        }
    fail("unknown action '" + a.verb + "'");
    return a;
}

} // namespace

class Script {
  public:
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

    std::string name_;
    std::ostream* out_;
    std::vector<Action> actions_;
    size_t next_ = 0;
    int lastLine_ = 0;
    std::optional<UiScriptError> error_;

    void Fail(int line, const std::string& reason) {
        if (!error_)
            error_ = UiScriptError{name_, line, reason};
    }
};

namespace {

Script* gScript = nullptr;

std::string WaitName(HWND w) {
    return std::string(w->kind == Kind::Frame ? "sheet " : "dialog ") + Quote(w->text);
}

// The control a script names in the waiting dialog, or in the sheet's page, then frame.
HWND Control(HWND waiting, long id) {
    if (waiting->kind == Kind::Frame && waiting->activePage)
        if (HWND c = win::FindChild(waiting->activePage, int32_t(id)))
            return c;
    return win::FindChild(waiting, int32_t(id));
}

bool IsCheckable(HWND c) {
    std::string k = win::KindName(c);
    return k == "checkbox" || k == "auto-checkbox" || k == "radio";
}

void DumpControl(HWND c) {
    std::ostream& out = *gScript->out_;
    std::string id = c->id == -1 ? "-" : std::to_string(c->id);
    out << "control " << id << " " << win::KindName(c) << " "
        << Quote(c->kind == Kind::ListBox ? "" : c->text) << " "
        << (c->enabled ? "enabled" : "disabled");
    if (!c->visible)
        out << " hidden";
    if (IsCheckable(c))
        out << (c->check ? " checked" : " unchecked");
    if (GetFocus() == c)
        out << " focus";
    out << "\n";
    if (c->kind == Kind::ComboBox || (c->kind == Kind::ListBox && win::HasStrings(c))) {
        for (size_t i = 0; i < c->items.size(); ++i) {
            const auto& item = c->items[i];
            bool selected = win::IsMultiList(c) ? item.selected : c->cursel == int32_t(i);
            out << "entry " << id << " #" << i << " " << Quote(item.text) << " data=" << item.data
                << (selected ? " selected" : "") << "\n";
        }
    }
    if (win::IsOwnerDrawnList(c)) {
        for (const auto& r : win::DrawAllRows(c)) {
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

void Dump(HWND w) {
    std::ostream& out = *gScript->out_;
    win::PaintPending();
    out << "dump " << WaitName(w) << "\n";
    if (w->kind == Kind::Frame) {
        for (HWND c : w->children)
            if (c->kind == Kind::Dialog)
                out << "page " << Quote(c->text) << (c == w->activePage ? " active" : "") << "\n";
        if (HWND page = w->activePage) {
            auto children = page->children;
            for (HWND c : children)
                if (win::Alive(c))
                    DumpControl(c);
        }
    }
    auto children = w->children;
    for (HWND c : children)
        if (win::Alive(c) && c->kind != Kind::Dialog)
            DumpControl(c);
}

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

// Carries out one input action; "" when done, else the reason it could not be.
std::string Perform(HWND w, const Action& a) {
    const std::string& v = a.verb;
    if (v == "ok" || v == "cancel" || v == "apply") {
        int id = v == "ok" ? IDOK : v == "cancel" ? IDCANCEL : ID_APPLY_NOW;
        if (v == "apply" && w->kind != Kind::Frame)
            return WaitName(w) + " has no Apply button";
        HWND b = win::FindChild(w, id);
        if (!b || b->kind != Kind::Button)
            return WaitName(w) + " has no " + (v == "ok" ? "OK" : "Cancel") + " button";
        return win::UserClick(b);
    }
    long id = a.args.at(0).number;
    HWND c = Control(w, id);
    if (!c)
        return WaitName(w) + " has no control " + std::to_string(id);
    if (v == "click")
        return win::UserClick(c);
    if (v == "focus")
        return win::UserFocus(c);
    if (v == "type")
        return win::UserType(c, a.args[1].text);
    if (v == "check" || v == "uncheck") {
        if (!IsCheckable(c))
            return "control " + std::to_string(id) + " is not a check box";
        UINT want = v == "check" ? 1 : 0;
        if (c->check == want)
            return "";
        if (auto e = win::UserClick(c); !e.empty())
            return e;
        if (win::Alive(c) && c->check != want)
            return "control " + std::to_string(id) + " did not become " + v + "ed";
        return "";
    }
    if (v == "select") {
        const Arg& which = a.args[1];
        if (which.kind == Arg::Index)
            return win::UserSelect(c, int32_t(which.number));
        if (!win::HasStrings(c))
            return "control " + std::to_string(id) + " stores no texts: name the row by #index";
        for (size_t i = 0; i < c->items.size(); ++i)
            if (c->items[i].text == which.text)
                return win::UserSelect(c, int32_t(i));
        return "control " + std::to_string(id) + " has no entry " + Quote(which.text);
    }
    if (v == "select-rows" || v == "deselect-rows") {
        bool want = v == "select-rows";
        if (!win::IsMultiList(c))
            return "control " + std::to_string(id) + " is not a multiple-selection list";
        for (size_t i = 1; i < a.args.size(); ++i) {
            long row = a.args[i].number;
            if (!win::Alive(c))
                break;
            if (row >= long(c->items.size()))
                return "control " + std::to_string(id) + " has no row " + std::to_string(row);
            if (c->items[size_t(row)].selected == want)
                continue;
            if (auto e = win::UserToggleRow(c, int32_t(row)); !e.empty())
                return e;
        }
        return "";
    }
    if (v == "dblclick")
        return win::UserDoubleClick(c, int32_t(a.args[1].number));
    if (v == "key")
        return win::UserKey(c, KeyCode(a.args[1].text));
    return "cannot " + v + " here";
}

// Checks an expectation about the waiting dialog or sheet.
std::string Expect(HWND w, const Action& a) {
    if (a.verb == "expect title") {
        if (w->text != a.args[0].text)
            return "expected title " + Quote(a.args[0].text) + ", found " + Quote(w->text);
        return "";
    }
    if (a.verb == "expect text") {
        long id = a.args[0].number;
        HWND c = Control(w, id);
        if (!c)
            return WaitName(w) + " has no control " + std::to_string(id);
        std::string text = c->kind == Kind::ListBox ? "" : c->text;
        if (text != a.args[1].text)
            return "expected text " + Quote(a.args[1].text) + " in control " + std::to_string(id) +
                   ", found " + Quote(text);
        return "";
    }
    return "no message box is waiting";
}

} // namespace

bool Active() {
    return gScript && !gScript->error_;
}
bool Failed() {
    return gScript && gScript->error_.has_value();
}

void Emit(const std::string& line) {
    if (gScript)
        *gScript->out_ << line << "\n";
}

std::string Quote(const std::string& text) {
    std::string q = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            q += '\\';
        if (c == '\n') {
            q += "\\n";
            continue;
        }
        q += c;
    }
    return q + "\"";
}

bool Act(HWND w) {
    if (!Active())
        return false;
    Script& s = *gScript;
    for (;;) {
        if (s.next_ >= s.actions_.size()) {
            s.Fail(s.lastLine_, "script ended while " + WaitName(w) + " is open");
            return false;
        }
        const Action& a = s.actions_[s.next_++];
        std::string error;
        if (a.verb == "dump") {
            Dump(w);
            if (!win::Alive(w))
                return false;
            continue;
        }
        if (a.verb.rfind("expect", 0) == 0) {
            error = Expect(w, a);
            if (error.empty())
                continue;
        } else if (a.verb == "answer") {
            error = "no message box is waiting";
        } else {
            error = Perform(w, a);
        }
        if (!error.empty()) {
            s.Fail(a.line, error);
            return false;
        }
        return !s.error_;
    }
}

int Answer(const std::string& caption, const std::string& text, UINT flags) {
    if (!Active())
        return 0;
    Script& s = *gScript;
    std::string box = "message box " + Quote(caption);
    for (;;) {
        if (s.next_ >= s.actions_.size()) {
            s.Fail(s.lastLine_, "script ended while " + box + " waits");
            return 0;
        }
        const Action& a = s.actions_[s.next_++];
        if (a.verb == "expect message") {
            if (text.rfind(a.args[0].text, 0) == 0)
                continue;
            s.Fail(a.line, "expected message " + Quote(a.args[0].text) + ", found " + Quote(text));
            return 0;
        }
        if (a.verb != "answer") {
            s.Fail(a.line, box + " is waiting for an answer");
            return 0;
        }
        const std::string& k = a.args[0].text;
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
        s.Fail(a.line, box + " has no " + k + " button");
        return 0;
    }
}

ScriptedUser::ScriptedUser(std::string name, const std::string& text, std::ostream& transcript)
    : script_(std::make_unique<Script>(std::move(name), text, transcript)) {
    gScript = script_.get();
}

std::unique_ptr<ScriptedUser> ScriptedUser::FromFile(const std::string& path,
                                                     std::ostream& transcript) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UiScriptSyntaxError(UiScriptError{path, 0, "cannot read the script"});
    std::stringstream text;
    text << in.rdbuf();
    return std::make_unique<ScriptedUser>(path, text.str(), transcript);
}

ScriptedUser::~ScriptedUser() {
    if (gScript == script_.get())
        gScript = nullptr;
}

bool ScriptedUser::Failed() const {
    return script_->error_.has_value();
}

std::optional<UiScriptError> ScriptedUser::Finish() {
    if (script_->error_)
        return script_->error_;
    if (script_->next_ < script_->actions_.size())
        return UiScriptError{script_->name_, script_->actions_[script_->next_].line,
                             "nothing is waiting for input"};
    return std::nullopt;
}

} // namespace linvhost::ui
