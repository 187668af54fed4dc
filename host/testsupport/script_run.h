// A scripted run for tests: installs a scripted user and keeps its transcript.
#pragma once

#include "linvhost/ui.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace testutil {

struct ScriptRun {
    std::ostringstream transcript;
    linvhost::ui::ScriptedUser user;
    explicit ScriptRun(const std::string& script, const std::string& name = "test.ui")
        : user(name, script, transcript) {}
    // The run's error as "file:line: reason", or none.
    std::optional<std::string> Error() {
        auto e = user.Finish();
        return e ? std::optional<std::string>(e->Message()) : std::nullopt;
    }
    // The transcript, one line each.
    std::vector<std::string> Lines() const;
};

} // namespace testutil
