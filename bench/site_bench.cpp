// `linvane site plan` and `site apply` of a 100-adapter site file on a registry of 1,000
// adapters of 16 ports, as whole commands, beside a bare `comm set` (load, change, save)
// of the same registry. The site file is the export of the registry's first 100 adapters:
// as it is (nothing to change), and with one port's rate changed per adapter, or one
// adapter's description (a property sheet run).
#include "genregistry.h"

#include "linvhost/regfile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// kDir holds the generated base registry, the working copy that every run overwrites, and the
// three site files.
const fs::path kDir = fs::temp_directory_path() / "linvane-site-bench";
const fs::path kBase = kDir / "base.reg", kWork = kDir / "work.reg";

// The command runs against the working copy with its output discarded; the registry path is
// single-quoted so that a temporary folder with spaces stays one argument.
std::string Linvane(const std::string& args) {
    return std::string(LINV_BIN_DIR) + "/linvane --registry '" + kWork.string() + "' " + args +
           " > /dev/null";
}

// Reads the command's whole standard output in 64 KiB chunks; if popen fails the pipe is null, the
// loop never runs and the result is empty.
std::string Output(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char buf[65536];
    for (size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe.get())) > 0;)
        out.append(buf, n);
    return out;
}

// The registry and the three site files, made once.
bool Prepare() {
    // ready is -1 before the first call, 0 once preparation has begun (so a failed write is not
    // retried), and 1 when every file is written.
    static int ready = -1;
    if (ready >= 0)
        return ready == 1;
    fs::create_directories(kDir);
    linvbench::GenerateRegistry(1000, 16);
    std::string error;
    ready = 0;
    if (!linvhost::regdisk::WriteFileAtomic(kBase.string(), *linvhost::regfile::ExportText(""),
                                            error))
        return false;
    fs::copy_file(kBase, kWork, fs::copy_options::overwrite_existing);
    // The export is taken from a copy of the base, so the site files describe the very registry
    // each run starts from.
    const std::string all = Output(std::string(LINV_BIN_DIR) + "/linvane --registry '" +
                                   kWork.string() + "' site export");
    // The first 100 adapters.
    size_t at = 0;
    // Stops at the start of the 101st adapter entry so the cut keeps the first 100; with fewer
    // entries at becomes npos and substr keeps the whole export.
    for (int i = 0; i <= 100 && at != std::string::npos; ++i)
        at = all.find("\n  - model:", at + 1);
    const std::string same = all.substr(0, at) + "\n";
    std::string rates = same, description = same;
    // Each port 1 entry gets its next baud line set to 4800; the search starts from that port's
    // line so it finds that port's rate.
    for (size_t p = 0; (p = rates.find("      - port: 1\n", p)) != std::string::npos; ++p) {
        const size_t baud = rates.find("baud: ", p);
        const size_t end = rates.find('\n', baud);
        rates.replace(baud, end - baud, "baud: 4800");
    }
    // Only the first description is changed, its 12 characters "description:" replaced by the same
    // key plus a prefix.
    description.replace(description.find("description:"), 12, "description: Rack 1 #");
    std::ofstream(kDir / "same.yaml") << same;
    std::ofstream(kDir / "rates.yaml") << rates;
    std::ofstream(kDir / "description.yaml") << description;
    ready = 1;
    return true;
}

void Run(benchmark::State& state, const std::string& args, bool ok0or3 = false) {
    if (!Prepare()) {
        state.SkipWithError("no registry");
        return;
    }
    const std::string command = Linvane(args);
    // The base registry is restored outside the timed part, so each run starts from the same state
    // and only the command is measured.
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(kBase, kWork, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        const int status = std::system(command.c_str());
        // With ok0or3 an exit status of 3 also passes; only the plan of the rates file asks for
        // it.
        if (status != 0 && !(ok0or3 && WEXITSTATUS(status) == 3)) {
            state.SkipWithError(("failed: " + command).c_str());
            break;
        }
    }
}

void BM_CommSet(benchmark::State& state) {
    Run(state, "comm set COM5 --baud 4800");
}
void BM_SitePlan(benchmark::State& state) {
    Run(state, "site plan " + (kDir / "same.yaml").string());
}
void BM_SiteApplyNothing(benchmark::State& state) {
    Run(state, "site apply " + (kDir / "same.yaml").string());
}
void BM_SitePlanRates(benchmark::State& state) {
    Run(state, "site plan " + (kDir / "rates.yaml").string(), true);
}
void BM_SiteApplyRates(benchmark::State& state) {
    Run(state, "site apply " + (kDir / "rates.yaml").string());
}
void BM_SiteApplyDescription(benchmark::State& state) {
    Run(state, "site apply " + (kDir / "description.yaml").string());
}

// Real time is measured because the work runs in a child process, not on this thread's CPU time.
BENCHMARK(BM_CommSet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SitePlan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SiteApplyNothing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SitePlanRates)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SiteApplyRates)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SiteApplyDescription)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
