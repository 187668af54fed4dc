// The user of a command's dialogs and sheets: a UI script (docs/ui-script.md) read from a
// file, from standard input ("-"), or given by the command itself.
#pragma once

#include "linvhost/ui.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace linvane {

// The scripted user of `path` ("-": standard input), else of `builtIn` (named after
// `builtInName` in messages). Null, with the reason in `error` ("file:line: reason"),
// when the script cannot be read or does not parse.
std::unique_ptr<linvhost::ui::ScriptedUser>
OpenScript(const std::optional<std::string>& path, const std::string& builtInName,
           const std::string& builtIn, std::ostream& transcript, std::string& error);

} // namespace linvane
