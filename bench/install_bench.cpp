// `linvane install` of a 32-port adapter, timed as a whole command, into a registry that
// already holds 1,000 adapters of 16 ports: load, address prompt, installation, save.
#include "genregistry.h"

#include "linvhost/regfile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The registry of range(0) adapters is generated and written once as base.reg; each iteration
// copies it over work.reg outside the timing, so every install starts from the same registry
// instead of one growing by 32 ports per run.
void BM_LinvaneInstall32Ports(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "linvane-install-bench";
    fs::create_directories(dir);
    const fs::path base = dir / "base.reg", work = dir / "work.reg";
    linvbench::GenerateRegistry(static_cast<unsigned>(state.range(0)), 16);
    std::string error;
    if (!linvhost::regdisk::WriteFileAtomic(base.string(), *linvhost::regfile::ExportText(""),
                                            error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string command = std::string(LINV_BIN_DIR) + "/linvane --registry '" +
                                work.string() + "' install ZelkorWave32 --ip 10.1.2.3 > /dev/null";
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(base, work, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        // Any nonzero status from the shell or the command ends the run.
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("linvane install failed");
            break;
        }
    }
    // The size of the starting file, before any install.
    state.counters["registry MB"] = double(fs::file_size(base)) / 1e6;
    fs::remove_all(dir);
}
// Real time, since the command's work happens in a child process the benchmark's own processor
// time does not see.
BENCHMARK(BM_LinvaneInstall32Ports)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
