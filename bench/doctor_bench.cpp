// `linvane doctor`'s checks against the load they follow, on a registry of 1,000 adapters
// x 16 ports (see genregistry.h). The checks must take at most twice the load's time.
// The generated registry has no serial device map and numbers its ports past COM256, so
// every port is reported (missing from the map, and most above COM256): the checks run
// with the most findings they can have. Run from build/bin: ./doctor_bench
#include "doctor.h"
#include "genregistry.h"

#include "linvhost/regfile.h"
#include "linvhost/regstore.h"
#include "linvhost/types.h"

#include <benchmark/benchmark.h>

#include <string>

// The shared code refers to the library's instance handle; this program is its library.
HINSTANCE gHInstance = nullptr;

namespace {

namespace reg = linvhost::reg;
namespace regfile = linvhost::regfile;

constexpr unsigned kAdapters = 1000;
constexpr unsigned kPorts = 16;

// What a command does before it runs: an empty store, then the file's text imported.
void BM_DoctorLoad(benchmark::State& state) {
    const std::string& text = linvbench::GeneratedRegistryText(kAdapters, kPorts);
    for (auto _ : state) {
        state.PauseTiming();
        reg::Reset();
        state.ResumeTiming();
        if (!regfile::ImportBytes(text, "bench.reg", {}).ok)
            state.SkipWithError("import refused");
    }
}
BENCHMARK(BM_DoctorLoad)->Unit(benchmark::kMillisecond);

void BM_DoctorExamine(benchmark::State& state) {
    reg::Reset();
    if (!regfile::ImportBytes(linvbench::GeneratedRegistryText(kAdapters, kPorts), "bench.reg", {})
             .ok)
        state.SkipWithError("import refused");
    size_t findings = 0;
    for (auto _ : state) {
        linvane::DoctorReport report = linvane::ExamineRegistry();
        findings = report.findings.size();
        benchmark::DoNotOptimize(report);
    }
    // The generated ports are named from COM5 upward: every one past COM256 is reported.
    if (findings < kAdapters * kPorts - (256 - 4))
        state.SkipWithError("the checks missed ports");
    state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_DoctorExamine)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
