/*
 * Registers the options that pick who works a command's dialogs, and builds that user. ChooseUser
 * first tries a desktop window, unless a script, a preference for the built-in answers or --ui
 * terminal rules it out. It then falls back to the terminal, and finally to a UI script from
 * --script, standard input or the built-in text. A non-null DialogUser it returns holds exactly
 * one of the three backends, so Failed and Finish dispatch to whichever is set, the script first.
 * For a window or terminal session, Finish also writes the recorded script lines to the --record
 * file that ChooseUser opened.
 */
#include "script.h"

#include "context.h"
#include "desktop_library.h"
#include "interrupt.h"

#include <cstdlib>
#include <iostream>
#include <iterator>

namespace linvane {

// ChooseUser accepts this option only for a window or terminal session; together with a script,
// built-in or given, it is a usage error.
void AddRecordOption(CLI::App* command, UserOptions& options) {
    command->add_option("--record", options.record,
                        "Write the session in windows or at the terminal as a UI script that "
                        "--script replays");
}

void AddDesktopOptions(CLI::App* command, UserOptions& options) {
    command
        ->add_option("--ui", options.ui,
                     "Where the person works the dialogs: 'window' (a window each, on the "
                     "desktop) or 'terminal' (default: a window when a display opens)")
        ->check(CLI::IsMember({"window", "terminal"}));
    // The same 1 to 8 bounds are enforced on LINVANE_SCALE by ScaleFromEnvironment, so both
    // sources of the scale agree.
    command
        ->add_option("--scale", options.scale,
                     "Show every pixel of a window N times over (default: $LINVANE_SCALE, else 1)")
        ->check(CLI::Range(1, 8));
}

bool DialogUser::Failed() const {
    // ChooseUser sets desktop_ or terminal_ only when it sets no script_, so the terminal branch
    // is reached only when no window user exists.
    if (script_)
        return script_->Failed();
    return desktop_ ? desktop_->Failed() : terminal_->Failed();
}

std::optional<std::string> DialogUser::Finish() {
    std::optional<std::string> error;
    // A script run never has record_ open, since ChooseUser refuses --record with a script, so
    // only the script's error is returned.
    if (script_) {
        if (auto e = script_->Finish())
            error = e->Message();
        return error;
    }
    error = desktop_ ? desktop_->Finish() : terminal_->Finish();
    // The recorded lines are written even when the session failed. A failed write becomes the
    // result only when there is no earlier error to return.
    if (record_.is_open()) {
        for (const std::string& line : desktop_ ? desktop_->Script() : terminal_->Script())
            record_ << line << "\n";
        record_.close();
        if (!record_ && !error)
            error = recordPath_ + ": the session could not be written";
    }
    return error;
}

namespace {

// The scale of $LINVANE_SCALE (1 when unset); none, with a usage error, when it is no
// number from 1 to 8.
std::optional<int> ScaleFromEnvironment(int& status) {
    // An empty value counts as unset, like a missing one, and gives scale 1.
    const char* text = std::getenv("LINVANE_SCALE");
    if (!text || !*text)
        return 1;
    char* end = nullptr;
    long scale = std::strtol(text, &end, 10);
    // A non-empty *end rejects trailing text. For example "3" gives 3, while "3x", "0" or "9"
    // gives a usage error with kExitUsage.
    if (*end || scale < 1 || scale > 8) {
        std::cerr << "linvane: LINVANE_SCALE=" << text << ": give a whole number from 1 to 8\n";
        status = kExitUsage;
        return std::nullopt;
    }
    return int(scale);
}

} // namespace

std::unique_ptr<DialogUser> ChooseUser(const UserOptions& options, const std::string& builtInName,
                                       const std::string& builtIn, bool preferBuiltIn,
                                       std::ostream& transcript, int& status) {
    auto user = std::make_unique<DialogUser>();
    std::unique_ptr<linvhost::desktop::WindowUser> desktop;
    if (!options.script && !preferBuiltIn && options.ui != "terminal") {
        // An explicit --scale wins, so LINVANE_SCALE is read, and can fail, only when no --scale
        // was given and a window might open.
        std::optional<int> scale = options.scale;
        if (!scale)
            scale = ScaleFromEnvironment(status);
        if (!scale)
            return nullptr;
        // Without a display at all the desktop library is not even loaded, and the
        // terminal is the usual place: only a display that was asked for, or that is there
        // and does not open (or a desktop library that does not load), is worth a line.
        if (options.ui || linvhost::desktop::DisplayInEnvironment()) {
            std::string why;
            desktop = OpenWindowUser(*scale, why);
            if (desktop) // Ctrl-C or SIGTERM ends the windows' session as the terminal's
                desktop->StopWhen([] { return InterruptSignal() != 0; });
            else if (options.ui || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
                std::cerr << "linvane: " << why << "; using the terminal\n";
        }
    }
    // The script path is taken when --script is given, when the built-in is preferred, or when no
    // window opened and there is no terminal to use.
    const bool useScript =
        options.script || preferBuiltIn || (!desktop && !linvhost::tui::OnTerminal());
    if (options.record && useScript) {
        std::cerr << "linvane: --record keeps a session in windows or at the terminal; it "
                     "needs one of them and no --script\n";
        status = kExitUsage;
        return nullptr;
    }
    if (!useScript) {
        if (options.record) {
            // Opened now, so that a file that cannot be written stops the command before a
            // dialog shows.
            user->recordPath_ = *options.record;
            // The file is truncated here, before any dialog runs, so a session that later fails
            // still leaves the file emptied or rewritten by Finish.
            user->record_.open(*options.record, std::ios::binary | std::ios::trunc);
            if (!user->record_) {
                std::cerr << "linvane: " << *options.record << ": cannot write the session\n";
                status = kExitSystemError;
                return nullptr;
            }
        }
        if (desktop)
            user->desktop_ = std::move(desktop);
        else
            user->terminal_ = std::make_unique<linvhost::tui::TerminalUser>();
        return user;
    }
    // Without --script, an empty built-in leaves no source of answers at all.
    if (!options.script && builtIn.empty()) {
        std::cerr << "linvane: no display or terminal to show the dialog on: give --script FILE "
                     "(a UI script; '-' reads it from standard input)\n";
        status = kExitUsage;
        return nullptr;
    }
    // A syntax error in any of the three script sources ends the command with kExitSystemError
    // rather than a usage error.
    try {
        if (!options.script)
            user->script_ =
                std::make_unique<linvhost::ui::ScriptedUser>(builtInName, builtIn, transcript);
        else if (*options.script == "-") {
            // All of standard input is read up to end of file before the script is parsed.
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
