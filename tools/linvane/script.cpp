#include "script.h"

#include <iostream>
#include <iterator>

namespace linvane {

std::unique_ptr<linvhost::ui::ScriptedUser>
OpenScript(const std::optional<std::string>& path, const std::string& builtInName,
           const std::string& builtIn, std::ostream& transcript, std::string& error) {
    try {
        if (!path)
            return std::make_unique<linvhost::ui::ScriptedUser>(builtInName, builtIn, transcript);
        if (*path == "-") {
            std::string text{std::istreambuf_iterator<char>(std::cin),
                             std::istreambuf_iterator<char>()};
            return std::make_unique<linvhost::ui::ScriptedUser>("(standard input)", text,
                                                                transcript);
        }
        return linvhost::ui::ScriptedUser::FromFile(*path, transcript);
    } catch (const linvhost::ui::UiScriptSyntaxError& e) {
        error = e.what();
        return nullptr;
    }
}

} // namespace linvane
