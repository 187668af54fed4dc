// The user of the windowing layer. Whenever a modal dialog or property sheet waits for
// input, or a message box for an answer, the windowing layer asks the installed user; it
// also hands the user one transcript line for everything a person would see happen.
// The windowing layer does not know who the user is: a UI script (linvhost/ui.h), a
// person at a terminal, a test. A user reads windows through linvhost/windowview.h and
// acts on them through linvhost/input.h.
#pragma once

#include "linvhost/window.h"

#include <string>

namespace linvhost {

class User {
  public:
    virtual ~User() = default;
    // Carries out the next action on the waiting dialog or sheet. False when the run
    // cannot go on (the user has nothing more to do, or failed).
    virtual bool Act(HWND waiting) = 0;
    // The answer to a message box: IDOK, IDYES, ...; 0 when there is none.
    virtual int Answer(const std::string& caption, const std::string& text, UINT flags) = 0;
    // One transcript line ("dialog "Port Properties" opened", "message answer Yes", ...).
    virtual void Record(const std::string& line) = 0;
    // True once the run has failed: every open dialog and sheet then ends with -1 and
    // message boxes answer 0.
    virtual bool Failed() const = 0;
};

// Makes `user` the windowing layer's user for the lifetime of this object. One user at a
// time: a later installation replaces an earlier one, and the end of an installation
// leaves the windowing layer without a user only when its own user is still the one
// installed.
class UserInstallation {
  public:
    explicit UserInstallation(User& user);
    ~UserInstallation();
    UserInstallation(const UserInstallation&) = delete;
    UserInstallation& operator=(const UserInstallation&) = delete;

  private:
    User* user_;
};

// The installed user, or null.
User* CurrentUser();

// The innermost dialog or sheet waiting for the user (the last modal window opened and
// still running), or null when none waits.
HWND InnermostWaitingWindow();

// A text (the store's 8-bit characters) as the transcript and UI scripts show it: as UTF-8
// in double quotes, with \" \\ and \n escapes.
std::string Quote(const std::string& text);

} // namespace linvhost
