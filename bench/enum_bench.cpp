// The walk over installed devices on a large system: N adapters of 16 ports each, laid
// out as the class installer leaves them.
#include "comm.h"
#include "genregistry.h"
#include "reglayout.h"

#include <benchmark/benchmark.h>

#include <bitset>

// The shared code refers to the library's instance handle; this program is its library.
HINSTANCE gHInstance = nullptr;

namespace {

int16_t CountDevice(HKEY, const char*, HKEY, const char*, LPARAM lParam) {
    ++*reinterpret_cast<uint32_t*>(lParam);
    return 1;
}

// What the ports-in-use maps do: read each port's name and mark its COM number.
int16_t MarkPortInUse(HKEY hkeyDevice, const char*, HKEY, const char*, LPARAM lParam) {
    char name[kMaxPath];
    if (QueryStringValue(hkeyDevice, kValPortName, name, sizeof name)) {
        uint32_t com = ParsePortName(name);
        if (com >= 1 && com <= 256)
            reinterpret_cast<std::bitset<257>*>(lParam)->set(com);
    }
    return 1;
}

void BM_RegEnumerateDevices(benchmark::State& state) {
    auto adapters = static_cast<uint32_t>(state.range(0));
    linvbench::GenerateRegistry(adapters, 16);
    uint32_t found = 0;
    for (auto _ : state) {
        found = 0;
        RegEnumerateDevices(kClassPorts, CountDevice, reinterpret_cast<LPARAM>(&found));
        benchmark::DoNotOptimize(found);
    }
    if (found != adapters * 16)
        state.SkipWithError("the walk missed ports");
    state.counters["ports"] = found;
    state.SetItemsProcessed(state.iterations() * found);
}
BENCHMARK(BM_RegEnumerateDevices)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RegEnumerateDevicesPortsInUse(benchmark::State& state) {
    linvbench::GenerateRegistry(static_cast<unsigned>(state.range(0)), 16);
    for (auto _ : state) {
        std::bitset<257> inUse;
        RegEnumerateDevices(kClassPorts, MarkPortInUse, reinterpret_cast<LPARAM>(&inUse));
        benchmark::DoNotOptimize(inUse);
    }
}
BENCHMARK(BM_RegEnumerateDevicesPortsInUse)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
