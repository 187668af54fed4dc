// A user for tests that looks at the first dialog or sheet that waits, then ends the run
// (every open dialog and sheet then ends with -1; message boxes answer 0).
#pragma once

#include "linvhost/user.h"

#include <functional>
#include <string>
#include <utility>

namespace testutil {

class ProbeUser : public linvhost::User {
  public:
    explicit ProbeUser(std::function<void(HWND)> look) : look_(std::move(look)), install_(*this) {}
    bool Act(HWND waiting) override {
        look_(waiting);
        return false;
    }
    int Answer(const std::string&, const std::string&, UINT) override { return 0; }
    void Record(const std::string&) override {}
    bool Failed() const override { return false; }

  private:
    std::function<void(HWND)> look_;
    linvhost::UserInstallation install_;
};

} // namespace testutil
