// The command groups of linvane; each adds its subcommands to the application.
#pragma once

#include "context.h"

#include <CLI/CLI.hpp>

namespace linvane {

void AddRegCommands(CLI::App& app, Context& ctx);
void AddCommCommands(CLI::App& app, Context& ctx);
void AddDeviceCommands(CLI::App& app, Context& ctx);
void AddPropsCommands(CLI::App& app, Context& ctx);
void AddResourcesCommands(CLI::App& app, Context& ctx);
void AddDoctorCommand(CLI::App& app, Context& ctx);
void AddSiteCommands(CLI::App& app, Context& ctx);

} // namespace linvane
