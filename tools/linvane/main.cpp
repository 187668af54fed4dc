// linvane: runs the Zelkor Linvane configuration software on Linux. It stands in for the
// platform's device installer, Device Manager and comm API, and edits the registry file
// that holds the system's state.
#include "commands.h"
#include "context.h"

#include <iostream>

// The shared code (port naming, line settings) loads strings through the instance of the
// library it is compiled into; the tool uses none of that and has no instance of its own.
HINSTANCE gHInstance = nullptr;

int main(int argc, char** argv) {
    linvane::Context ctx;
    CLI::App app{"Configuration software of the Zelkor Linvane serial port servers"};
    app.name("linvane");
    app.require_subcommand(1);
    app.option_defaults()->always_capture_default();
    // Options of the program (--registry) are also taken after a command and its
    // arguments: each command, created below, hands options it does not know to its parent.
    app.fallthrough();
    app.add_option("--registry", ctx.registryOption,
                   "Registry file (default: $LINVANE_REGISTRY, else "
                   "$XDG_STATE_HOME/linvane/registry.reg, created on first use)");

    linvane::AddRegCommands(app, ctx);
    linvane::AddCommCommands(app, ctx);
    linvane::AddDeviceCommands(app, ctx);
    linvane::AddPropsCommands(app, ctx);
    linvane::AddResourcesCommands(app, ctx);
    linvane::AddDoctorCommand(app, ctx);
    linvane::AddSiteCommands(app, ctx);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return linvane::kExitUsage;
    }
    if (!ctx.run)
        return linvane::kExitUsage;
    if (ctx.needsRegistry && !ctx.OpenRegistry())
        return linvane::kExitSystemError;
    int status = ctx.run();
    if (status == linvane::kExitOk && !ctx.readOnly && !ctx.SaveRegistry())
        status = linvane::kExitSystemError;
    return status;
}
