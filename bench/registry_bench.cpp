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

// The generated registry's text (generated once).
const std::string& RegistryText() {
    static const std::string text = [] {
        linvbench::GenerateRegistry(kAdapters, kPorts);
        std::string out;
        regfile::ExportTo("", out);
        return out;
    }();
    return text;
}

// A scratch folder, removed at exit.
const std::string& ScratchFolder() {
    static const std::string folder = [] {
        std::string pattern = (fs::temp_directory_path() / "registry_bench.XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(ScratchFolder(), ec);
        });
        return pattern;
    }();
    return folder;
}

void SetSize(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_RegistryImport(benchmark::State& state) {
    const std::string& text = RegistryText();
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
    const std::string path = ScratchFolder() + "/save.reg";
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
    const std::string& text = RegistryText();
    const std::string path = ScratchFolder() + "/load.reg";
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
