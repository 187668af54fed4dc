// The command groups of linvane; each adds its subcommands to the application.
#pragma once

#include "context.h"
#include "script.h"

#include <CLI/CLI.hpp>

namespace linvane {

void AddRegCommands(CLI::App& app, Context& ctx);
void AddCommCommands(CLI::App& app, Context& ctx);
void AddDeviceCommands(CLI::App& app, Context& ctx);
void AddPropsCommands(CLI::App& app, Context& ctx);
void AddResourcesCommands(CLI::App& app, Context& ctx);
void AddDoctorCommand(CLI::App& app, Context& ctx);
void AddSiteCommands(CLI::App& app, Context& ctx);
void AddManagerCommand(CLI::App& app, Context& ctx);

// Whether a person is there to work the home screen (a terminal): `linvane` with no
// command then opens it, and otherwise prints the usage.
bool PersonIsThere();
// Makes the home screen the command to run, with the user that `options` choose.
void OpenManager(Context& ctx, const UserOptions& options);

} // namespace linvane
