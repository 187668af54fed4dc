// linvane manager: the Device Manager home screen, for a person at a terminal or for a UI
// script. `linvane` with no command opens it when a person is there. The registry is
// loaded without the lock while the person works; each completed action and each sheet's
// OK and Apply is saved at once.
#include "commands.h"
#include "manager.h"
#include "script.h"
#include "session_saving.h"

#include <iostream>

namespace linvane {

namespace {

int RunManagerCommand(Context& ctx, const UserOptions& options) {
    int status = kExitOk;
    auto user = ChooseUser(options, "", "", false, std::cout, status);
    if (!user)
        return status;
    SessionSaving saving(ctx, user->Interactive());
    RunManager(ctx, saving);
    return saving.End(*user, "each action completed before was saved");
}

} // namespace

bool PersonIsThere() {
    return linvhost::tui::OnTerminal();
}

void OpenManager(Context& ctx, const UserOptions& options) {
    ctx.editSession = true;
    ctx.savesWhenApplied = true;
    ctx.run = [&ctx, options] { return RunManagerCommand(ctx, options); };
}

void AddManagerCommand(CLI::App& app, Context& ctx) {
    auto* manager = app.add_subcommand(
        "manager", "The Device Manager: the installed adapters and ports, their property "
                   "sheets, adding, removing and checking adapters");
    auto options = std::make_shared<UserOptions>();
    manager->add_option("--script", options->script,
                        "UI script that acts as the user ('-': standard input; default: the "
                        "person at the terminal)");
    AddRecordOption(manager, *options);
    manager->callback([&ctx, options] { OpenManager(ctx, *options); });
}

} // namespace linvane
