// The user of the host's dialogs, sheets and message boxes. Whenever one of them waits
// for input, the host asks the current user for the next action; the scripted user takes
// it from a UI script (docs/ui-script.md) and writes a transcript of what happens.
//
// A script line that cannot be carried out fails the run: every open dialog and sheet is
// ended (DialogBoxParam and PropertySheet return -1), message boxes answer 0, and the
// error is reported by Finish(). Windows are still destroyed and pages released, so a
// failed run leaks nothing.
#pragma once

#include "linvhost/user.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace linvhost::ui {

struct UiScriptError {
    std::string file;
    int line = 0;
    std::string reason;
    // "file:line: reason"
    std::string Message() const;
};

// Thrown by ScriptedUser's constructors for a script that does not parse.
struct UiScriptSyntaxError : std::exception {
    UiScriptError error;
    std::string text;
    explicit UiScriptSyntaxError(UiScriptError e) : error(std::move(e)), text(error.Message()) {}
    const char* what() const noexcept override { return text.c_str(); }
};

class Script;

// A text as the transcript shows it (the windowing layer's transcript quoting).
using linvhost::Quote;

// Installs itself as the windowing layer's user (linvhost/user.h) for its lifetime.
class ScriptedUser {
  public:
    // `name` is the file name used in error messages.
    ScriptedUser(std::string name, const std::string& text, std::ostream& transcript);
    // Reads the script from a file; an unreadable file is a syntax error at line 0.
    static std::unique_ptr<ScriptedUser> FromFile(const std::string& path,
                                                  std::ostream& transcript);
    ~ScriptedUser();
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    // The run's outcome: the first error, or an error at the first action that nothing
    // asked for (script lines left over when the run ends); none when all went through.
    std::optional<UiScriptError> Finish();
    // True once a script line has failed.
    bool Failed() const;

  private:
    std::unique_ptr<Script> script_;
    std::unique_ptr<UserInstallation> installation_; // ends before the script goes
};

} // namespace linvhost::ui
