// The terminal user: a person working the dialogs, sheets and message boxes in a
// full-screen text interface (ncurses). Each dialog is laid out from its template (a cell
// is 4 x 8 dialog units), each key and each click of the mouse (where the terminal reports
// it) goes to the system through the same input calls as a UI script's actions (keys.h),
// and the session can be kept as a UI script.
#pragma once

#include "keys.h"
#include "linvhost/user.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace linvhost::tui {

class Screen;

// True when standard input and standard output are both a terminal.
bool OnTerminal();

// Installs itself as the windowing layer's user for its lifetime; the terminal is taken
// when a dialog or message box first waits and given back by Finish() or the destructor.
class TerminalUser : public User {
  public:
    TerminalUser();
    ~TerminalUser() override;
    TerminalUser(const TerminalUser&) = delete;
    TerminalUser& operator=(const TerminalUser&) = delete;

    bool Act(HWND waiting) override;
    int Answer(const std::string& caption, const std::string& text, UINT flags) override;
    void Record(const std::string& line) override;
    bool Failed() const override { return failed_; }

    // Gives the terminal back. The error of the run ("the terminal closed"), if any.
    std::optional<std::string> Finish();
    // The session as UI script lines.
    const std::vector<std::string>& Script() const { return keyboard_.Script(); }

  private:
    Key ReadKey();
    void Draw(HWND waiting);
    struct Help;
    void DrawHelp(Help& help);
    // Scrolls the help box for a key; false when the key closes it.
    bool ScrollHelp(Help& help, const Key& key);

    Keyboard keyboard_;
    std::unique_ptr<Screen> screen_;
    std::vector<std::string> transcript_;
    // A help topic on show over the dialog, until Esc, Enter or a click closes it: its
    // title, its text, and the first line in view.
    struct Help {
        std::string title, text;
        int first = 0;
    };
    std::optional<Help> help_;
    int pressedRow_ = -1, pressedCol_ = -1; // where the mouse's button went down
    bool failed_ = false;
    std::unique_ptr<UserInstallation> installation_;
};

} // namespace linvhost::tui
