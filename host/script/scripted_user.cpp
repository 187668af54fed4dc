// The scripted user: reads a UI script whole, then carries out its lines whenever a
// dialog, sheet or message box waits, and writes the transcript. What each verb does is
// in the table of verbs (verbs.h).
#include "linvhost/ui.h"

#include "actions.h"
#include "language.h"
#include "verbs.h"

#include <fstream>
#include <sstream>

namespace linvhost::ui {

using script::Line;
using script::Turn;
using script::VerbRule;

std::string UiScriptError::Message() const {
    return file + ":" + std::to_string(line) + ": " + reason;
}

// The parsed script and its run: the windowing layer's user while installed.
class Script : public User {
  public:
    // The whole script is parsed up front, so a syntax error is thrown before any action runs.
    // Blank and comment lines are dropped but still counted, so each action keeps its line number
    // in the file.
    Script(std::string name, const std::string& text, std::ostream& out)
        : name_(std::move(name)), out_(&out) {
        std::istringstream in(text);
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            // Removes a trailing carriage return, so scripts with CRLF line ends parse the same as
            // LF ones.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            Line action;
            try {
                if (!script::Parse(line, action))
                    continue;
            } catch (const script::SyntaxError& e) {
                throw UiScriptSyntaxError(UiScriptError{name_, n, e.reason});
            }
            action.number = n;
            actions_.push_back(std::move(action));
        }
        // The number of lines in the file. It places the "script ended" error when the windows
        // want more lines than the script has.
        lastLine_ = n;
    }

    bool Act(HWND w) override;
    int Answer(const std::string& caption, const std::string& text, UINT flags) override;
    void Record(const std::string& line) override { *out_ << line << "\n"; }
    bool Failed() const override { return error_.has_value(); }

    std::string name_;
    std::ostream* out_;
    std::vector<Line> actions_;
    size_t next_ = 0;
    int lastLine_ = 0;
    std::optional<UiScriptError> error_;

    // Keeps only the first failure. After that, Act and Answer return at once without running
    // anything.
    void Fail(int line, const std::string& reason) {
        if (!error_)
            error_ = UiScriptError{name_, line, reason};
    }
};

// Runs lines in order until one whose rule moves ends the turn; lines that do not move, such as
// dump or expect, continue the loop. A verb with no onWindow handler is meant for message boxes
// and fails here. Returns true only after a line that moves, when no failure is recorded.
bool Script::Act(HWND w) {
    if (error_)
        return false;
    for (;;) {
        if (next_ >= actions_.size()) {
            Fail(lastLine_, "script ended while " + script::WaitName(w) + " is open");
            return false;
        }
        const Line& a = actions_[next_++];
        const VerbRule& rule = script::RuleOf(a.verb);
        Turn turn;
        turn.window = w;
        turn.transcript = out_;
        std::string error = rule.onWindow ? rule.onWindow(turn, a) : "no message box is waiting";
        if (!rule.moves && !IsWindow(w)) // the owner ended it while it was looked at
            return false;
        if (!error.empty()) {
            Fail(a.number, error);
            return false;
        }
        if (rule.moves)
            return !error_;
    }
}

// The message-box turn, parallel to Act. It returns the answer that AnswerBox stored, or 0 on any
// failure or when no script is left.
int Script::Answer(const std::string& caption, const std::string& text, UINT flags) {
    if (error_)
        return 0;
    std::string box = "message box " + Quote(caption);
    for (;;) {
        if (next_ >= actions_.size()) {
            Fail(lastLine_, "script ended while " + box + " waits");
            return 0;
        }
        const Line& a = actions_[next_++];
        const VerbRule& rule = script::RuleOf(a.verb);
        Turn turn;
        turn.caption = caption;
        turn.text = text;
        turn.flags = flags;
        turn.transcript = out_;
        std::string error = rule.onBox ? rule.onBox(turn, a) : box + " is waiting for an answer";
        if (!error.empty()) {
            Fail(a.number, error);
            return 0;
        }
        if (rule.moves)
            return turn.answer;
    }
}

ScriptedUser::ScriptedUser(std::string name, const std::string& text, std::ostream& transcript)
    : script_(std::make_unique<Script>(std::move(name), text, transcript)),
      installation_(std::make_unique<UserInstallation>(*script_)) {}

std::unique_ptr<ScriptedUser> ScriptedUser::FromFile(const std::string& path,
                                                     std::ostream& transcript) {
    // Opened in binary mode, so carriage returns reach the constructor, which strips them itself.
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

// A recorded failure comes first. Otherwise, lines left over mean the script expected input that
// never came, and the error is reported at the first unused line.
std::optional<UiScriptError> ScriptedUser::Finish() {
    if (script_->error_)
        return script_->error_;
    if (script_->next_ < script_->actions_.size())
        return UiScriptError{script_->name_, script_->actions_[script_->next_].number,
                             "nothing is waiting for input"};
    return std::nullopt;
}

} // namespace linvhost::ui
