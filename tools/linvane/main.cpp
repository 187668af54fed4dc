// linvane: runs the Zelkor Linvane configuration software on Linux. It stands in for the
// platform's device installer, Device Manager and comm API, and edits the registry file
// that holds the system's state.
#include "commands.h"
#include "context.h"
#include "interrupt.h"
#include "version.h"

#include "linvhost/resourceset.h"

#include <iostream>
#include <optional>

// The shared code loads strings and dialog templates through the instance of the module
// it is compiled into: for the tool, the program itself, which carries the resources of
// its own dialogs (res/linvane.rc).
HINSTANCE gHInstance = nullptr;

int main(int argc, char** argv) {
    gHInstance = linvhost::res::ProgramModule();
    linvane::Context ctx;
    CLI::App app{"Configuration software of the Zelkor Linvane serial port servers"};
    app.name("linvane");
    app.require_subcommand(0, 1);
    app.option_defaults()->always_capture_default();
    // Options of the program (--registry) are also taken after a command and its
    // arguments: each command, created below, hands options it does not know to its parent.
    app.fallthrough();
    app.add_option(
        "--registry", ctx.registryOption,
        "Registry file (default: $LINVANE_REGISTRY, else "
        "$XDG_STATE_HOME/linvane/registry.reg, which changing commands create on first use)");

    app.add_option("--wait", ctx.waitSeconds,
                   "Seconds a changing command waits for another to let the registry go "
                   "(default: as long as it takes)")
        ->check(CLI::NonNegativeNumber)
        ->default_str("")
        ->option_text("SECONDS");
    for (int i = 0; i < argc; ++i)
        ctx.commandLine += (i ? " " : "") + std::string(i ? argv[i] : "linvane");
    int versionStatus = linvane::kExitOk;
    app.set_version_flag(
        "--version", [&] { return linvane::VersionReport(ctx, versionStatus); },
        "Print the versions of the tool and of the libraries it loads, and exit");

    linvane::AddRegCommands(app, ctx);
    linvane::AddCommCommands(app, ctx);
    linvane::AddDeviceCommands(app, ctx);
    linvane::AddPropsCommands(app, ctx);
    linvane::AddResourcesCommands(app, ctx);
    linvane::AddDoctorCommand(app, ctx);
    linvane::AddManagerCommand(app, ctx);
    linvane::AddSiteCommands(app, ctx);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        std::cout << e.what() << "\n";
        return versionStatus;
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return linvane::kExitUsage;
    }
    if (app.get_subcommands().empty()) {
        // No command: the home screen for a person, else the usage.
        if (!linvane::PersonIsThere()) {
            std::cerr << app.help() << "linvane: a command is required\n";
            return linvane::kExitUsage;
        }
        linvane::OpenManager(ctx, {});
    }
    if (!ctx.run)
        return linvane::kExitUsage;
    const std::optional<int> answered = ctx.needsRegistry ? ctx.RunOnText() : std::nullopt;
    if (!answered && ctx.needsRegistry && !ctx.OpenRegistry())
        return linvane::kExitSystemError;
    int status = answered ? *answered : ctx.run();
    if (linvane::InterruptSignal() != 0) {
        std::cerr << linvane::InterruptedLine();
        return linvane::InterruptedStatus();
    }
    if (status == linvane::kExitOk && !ctx.readOnly && !ctx.savesWhenApplied && !ctx.SaveRegistry())
        status = linvane::kExitSystemError;
    return status;
}
