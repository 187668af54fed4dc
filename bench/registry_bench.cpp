// Registry persistence on a registry of 1,000 adapters x 16 ports (see genregistry.h):
// load (import of the text), save (export, and export + atomic write to disk), and a whole
// command's load through RegistrySession. Run from build/bin: ./registry_bench
#include "genregistry.h"

#include "linvhost/regfile.h"
#include "linvhost/regstore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace reg = linvhost::reg;
namespace regfile = linvhost::regfile;
namespace regdisk = linvhost::regdisk;

constexpr unsigned kAdapters = 1000;
constexpr unsigned kPorts = 16;

void SetSize(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_RegistryImport(benchmark::State& state) {
    const std::string& text = linvbench::GeneratedRegistryText(kAdapters, kPorts);
    for (auto _ : state) {
        state.PauseTiming();
        reg::Reset(); // a command starts with an empty store
        state.ResumeTiming();
        auto result = regfile::ImportBytes(text, "bench.reg", {});
        if (!result.ok)
            state.SkipWithError("import refused");
    }
    SetSize(state, text.size());
}
BENCHMARK(BM_RegistryImport)->Unit(benchmark::kMillisecond);

void BM_RegistryExport(benchmark::State& state) {
    linvbench::GenerateRegistry(kAdapters, kPorts);
    std::string out;
    for (auto _ : state) {
        regfile::ExportTo("", out);
        benchmark::DoNotOptimize(out.data());
    }
    SetSize(state, out.size());
}
BENCHMARK(BM_RegistryExport)->Unit(benchmark::kMillisecond);

// Export and atomic write (temporary file, fsync, rename, folder fsync): a command's save.
void BM_RegistrySave(benchmark::State& state) {
    linvbench::GenerateRegistry(kAdapters, kPorts);
    const std::string path = linvbench::ScratchFolder("registry_bench") + "/save.reg";
    std::string out, error;
    for (auto _ : state) {
        regfile::ExportTo("", out);
        if (!regdisk::WriteFileAtomic(path, out, error))
            state.SkipWithError(error.c_str());
    }
    SetSize(state, out.size());
}
BENCHMARK(BM_RegistrySave)->Unit(benchmark::kMillisecond);

// A command's load: lock, read the file, import into an empty store.
void BM_RegistryLoad(benchmark::State& state) {
    const std::string& text = linvbench::GeneratedRegistryText(kAdapters, kPorts);
    const std::string path = linvbench::ScratchFolder("registry_bench") + "/load.reg";
    std::string error;
    if (!regdisk::WriteFileAtomic(path, text, error))
        state.SkipWithError(error.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        reg::Reset();
        state.ResumeTiming();
        auto session = regdisk::RegistrySession::Open(path, {}, error);
        if (!session)
            state.SkipWithError(error.c_str());
    }
    SetSize(state, text.size());
}
BENCHMARK(BM_RegistryLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
