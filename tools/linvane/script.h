// The user of a command's dialogs and sheets, chosen by the command line: a UI script
// (docs/ui-script.md) read from a file or from standard input ("-"); else the person at
// the desktop (a window for each dialog) or at the terminal (a full-screen text
// interface), as --ui says or, without it, a window when a display opens and the terminal
// when standard input and output are one; else the answers the command gives itself, or a
// usage error for commands that have none.
#pragma once

#include "desktop/window_user.h"
#include "linvhost/ui.h"
#include "tui/terminal_user.h"

#include <CLI/CLI.hpp>

#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace linvane {

// The options that choose the user: --script FILE, --record FILE, --ui window|terminal
// and --scale N.
struct UserOptions {
    std::optional<std::string> script;
    std::optional<std::string> record;
    std::optional<std::string> ui;
    std::optional<int> scale;
};

// Adds --record FILE to a command that shows dialogs.
void AddRecordOption(CLI::App* command, UserOptions& options);
// Adds --ui window|terminal and --scale N to a command that shows dialogs.
void AddDesktopOptions(CLI::App* command, UserOptions& options);

class DialogUser {
  public:
    // True once the run has failed (a script line, or the terminal closed).
    bool Failed() const;
    // The run's outcome: its error ("file:line: reason"), or none. Writes the session to
    // the --record file.
    std::optional<std::string> Finish();
    bool Interactive() const { return terminal_ || desktop_; }

  private:
    friend std::unique_ptr<DialogUser> ChooseUser(const UserOptions&, const std::string&,
                                                  const std::string&, bool, std::ostream&, int&);
    std::unique_ptr<linvhost::ui::ScriptedUser> script_;
    std::unique_ptr<linvhost::tui::TerminalUser> terminal_;
    std::unique_ptr<linvhost::desktop::WindowUser> desktop_;
    std::string recordPath_;
    std::ofstream record_;
};

// The user of `options`: its script; else the desktop or the terminal, unless
// `preferBuiltIn`; else
// `builtIn` (a UI script named `builtInName` in messages). An empty `builtIn` means the
// command cannot run without a user: a usage error saying to give --script. Null, with
// the reason printed and the exit status in `status`, when there is no user.
std::unique_ptr<DialogUser> ChooseUser(const UserOptions& options, const std::string& builtInName,
                                       const std::string& builtIn, bool preferBuiltIn,
                                       std::ostream& transcript, int& status);

} // namespace linvane
