#include "script.h"

#include "context.h"

#include <iostream>
#include <iterator>

namespace linvane {

void AddRecordOption(CLI::App* command, UserOptions& options) {
    command->add_option("--record", options.record,
                        "Write the terminal session as a UI script that --script replays");
}

bool DialogUser::Failed() const {
    return script_ ? script_->Failed() : terminal_->Failed();
}

std::optional<std::string> DialogUser::Finish() {
    std::optional<std::string> error;
    if (script_) {
        if (auto e = script_->Finish())
            error = e->Message();
        return error;
    }
    error = terminal_->Finish();
    if (record_.is_open()) {
        for (const std::string& line : terminal_->Script())
            record_ << line << "\n";
        record_.close();
        if (!record_ && !error)
            error = recordPath_ + ": the session could not be written";
    }
    return error;
}

std::unique_ptr<DialogUser> ChooseUser(const UserOptions& options, const std::string& builtInName,
                                       const std::string& builtIn, bool preferBuiltIn,
                                       std::ostream& transcript, int& status) {
    auto user = std::make_unique<DialogUser>();
    const bool useScript = options.script || preferBuiltIn || !linvhost::tui::OnTerminal();
    if (options.record && useScript) {
        std::cerr << "linvane: --record keeps a session at the terminal; it needs a terminal "
                     "and no --script\n";
        status = kExitUsage;
        return nullptr;
    }
    if (!useScript) {
        if (options.record) {
            // Opened now, so that a file that cannot be written stops the command before a
            // dialog shows.
            user->recordPath_ = *options.record;
            user->record_.open(*options.record, std::ios::binary | std::ios::trunc);
            if (!user->record_) {
                std::cerr << "linvane: " << *options.record << ": cannot write the session\n";
                status = kExitSystemError;
                return nullptr;
            }
        }
        user->terminal_ = std::make_unique<linvhost::tui::TerminalUser>();
        return user;
    }
    if (!options.script && builtIn.empty()) {
        std::cerr << "linvane: no terminal to show the dialog on: give --script FILE "
                     "(a UI script; '-' reads it from standard input)\n";
        status = kExitUsage;
        return nullptr;
    }
    try {
        if (!options.script)
            user->script_ =
                std::make_unique<linvhost::ui::ScriptedUser>(builtInName, builtIn, transcript);
        else if (*options.script == "-") {
            std::string text{std::istreambuf_iterator<char>(std::cin),
                             std::istreambuf_iterator<char>()};
            user->script_ =
                std::make_unique<linvhost::ui::ScriptedUser>("(standard input)", text, transcript);
        } else
            user->script_ = linvhost::ui::ScriptedUser::FromFile(*options.script, transcript);
    } catch (const linvhost::ui::UiScriptSyntaxError& e) {
        std::cerr << "linvane: " << e.what() << "\n";
        status = kExitSystemError;
        return nullptr;
    }
    return user;
}

} // namespace linvane
