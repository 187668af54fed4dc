// linvane doctor: reports what is wrong in the registry and, with --fix, mends the safe part.
//
// Exit status: 0 when nothing is left to report, 1 when findings are left (with --fix: those
// it could not mend), 2 for a usage error. The mended changes are saved, in one atomic
// save, even when findings are left: they stand on their own.
#include "commands.h"
#include "doctor.h"
#include "printed_text.h"

#include <iostream>
#include <memory>

namespace linvane {

namespace {

struct DoctorArgs {
    bool json = false;
    bool fix = false;
};

int RunDoctor(Context& ctx, const DoctorArgs& a) {
    DoctorReport report = ExamineRegistry();
    if (a.fix && MendRegistry(report) > 0 && !ctx.SaveRegistry()) {
        std::cerr << "linvane: nothing was mended\n";
        return kExitSystemError;
    }
    if (a.json) {
        std::cout << JsonText(ToJson(report)) << "\n";
    } else {
        Utf8Stream out(std::cout);
        Print(report, out);
    }
    constexpr int kExitFound = 1;
    return Unmended(report) == 0 ? kExitOk : kExitFound;
}

} // namespace

void AddDoctorCommand(CLI::App& app, Context& ctx) {
    auto* doctor = app.add_subcommand(
        "doctor", "Find damage in the registry (numbers held twice, a stale serial device map, "
                  "names that disagree, lost driver keys) and mend the safe part");
    auto args = std::make_shared<DoctorArgs>();
    doctor->add_flag("--json", args->json, "Print the findings as a JSON array");
    doctor->add_flag("--fix", args->fix,
                     "Mend the serial device map and \"SerialComm\" values where that is safe");
    doctor->callback([&ctx, args] {
        ctx.readOnly = !args->fix; // only --fix changes the registry
        ctx.run = [&ctx, args] { return RunDoctor(ctx, *args); };
    });
}

} // namespace linvane
