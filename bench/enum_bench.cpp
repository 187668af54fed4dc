// The walk over installed devices on a large system: N adapters of 16 ports each,
// laid out as the class installer leaves them, among a few devices of other classes.
#include "comm.h"
#include "reglayout.h"

#include "linvhost/regstore.h"

#include <benchmark/benchmark.h>

#include <bitset>
#include <cstdio>
#include <string>
#include <vector>

// The shared code refers to the library's instance handle; this program is its library.
HINSTANCE gHInstance = nullptr;

namespace {

using linvhost::reg::Create;
using linvhost::reg::Key;
using linvhost::reg::SetValue;

void SetString(Key& key, const char* name, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    bytes.push_back(0); // written with length + 2, as the system writes strings
    SetValue(key, name, REG_SZ, std::move(bytes));
}

void SetNumber(Key& key, const char* name, uint32_t value) {
    SetValue(key, name, REG_BINARY,
             {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
}

std::string Figures(uint32_t num, uint16_t width) {
    char buf[kMaxPath];
    DWORDToString(num, buf, width);
    return buf;
}

// Fills the registry with `adapters` Zelkor Wave 16 adapters and their 16 ports each:
// adapter keys under "Enum\Root\ZelkorLinvane", port keys "Enum\MF\CHILDnnnn\{postfix}",
// a driver key per device (with a 28-byte "DCB" for ports), the per-port parameter keys
// and the serial device map; plus devices of other classes under other enumerators.
void GenerateAdapterRegistry(uint32_t adapters) {
    constexpr uint32_t kPorts = 16;
    linvhost::reg::Reset();
    Key* map = Create(kRegSerialComm);
    const std::vector<uint8_t> dcb(28, 0);
    uint32_t portIndex = 0;
    for (uint32_t a = 0; a < adapters; ++a) {
        std::string instance = Figures(a, 4);
        std::string adapterPath = std::string(kRegEnumRootPrefix) + kClassAdapter + "\\" + instance;
        Key* adapter = Create(adapterPath);
        SetString(*adapter, kValClass, kClassAdapter);
        SetString(*adapter, kValDriver, std::string(kClassAdapter) + "\\" + instance);
        SetString(*adapter, kValPortHdIdPrefix, "ZelkorWave16");
        SetNumber(*adapter, kValIpAddress, 0x0A000000u + a);
        SetNumber(*adapter, kValTcpPort, kDefaultTcpPort);
        Create(std::string(kRegDriverPrefix) + kClassAdapter + "\\" + instance);

        char postfix[kMaxPath];
        AssmMultiFcnDevPostfix(postfix, adapterPath.c_str());
        for (uint32_t child = 0; child < kPorts; ++child, ++portIndex) {
            char name[kMaxPath], desc[kMaxPath], friendly[kMaxPath];
            AssemblePortKeys(name, desc, friendly, ZelkorWave16Adapter, child + 1, 5 + portIndex);
            std::string driver = std::string(kClassPorts) + "\\" + Figures(portIndex, 4);
            Key* port = Create(std::string(kRegEnumMFPrefix) + "CHILD" + Figures(child, 4) + "\\" +
                               postfix);
            SetString(*port, kValClass, kClassPorts);
            SetString(*port, kValDriver, driver);
            SetString(*port, kValHardwareID, "ZelkorWave16Port" + Figures(child, 2));
            SetString(*port, kValPortName, name);
            SetString(*port, kValDeviceDesc, desc);
            SetString(*port, kValFriendlyName, friendly);
            SetValue(*Create(std::string(kRegDriverPrefix) + driver), kValDCB, REG_BINARY, dcb);
            SetString(*Create(adapterPath + "\\" + kRegParameters + "\\" + Figures(child, 0)),
                      kValSerialComm, name);
            SetString(*map, name, name);
        }
    }
    // The machine's own devices.
    const char* others[][2] = {
        {"Enum\\BIOS\\*PNP0000\\0000", "System"},    {"Enum\\BIOS\\*PNP0100\\0000", "System"},
        {"Enum\\BIOS\\*PNP0303\\0000", "Keyboard"},  {"Enum\\BIOS\\*PNP0501\\0000", "Ports"},
        {"Enum\\BIOS\\*PNP0501\\0001", "Ports"},     {"Enum\\BIOS\\*PNP0400\\0000", "Ports"},
        {"Enum\\PCI\\VEN_8086\\0000", "Net"},        {"Enum\\Root\\Printer\\0000", "Printer"},
        {"Enum\\Monitor\\Default\\0001", "Monitor"},
    };
    uint32_t otherIndex = 0;
    for (const auto& other : others) {
        Key* device = Create(other[0]);
        std::string driver = std::string(other[1]) + "\\9" + Figures(otherIndex++, 3);
        SetString(*device, kValClass, other[1]);
        SetString(*device, kValDriver, driver);
        Create(std::string(kRegDriverPrefix) + driver);
    }
}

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
    GenerateAdapterRegistry(adapters);
    uint32_t found = 0;
    for (auto _ : state) {
        found = 0;
        RegEnumerateDevices(kClassPorts, CountDevice, reinterpret_cast<LPARAM>(&found));
        benchmark::DoNotOptimize(found);
    }
    if (found != adapters * 16 + 3)
        state.SkipWithError("the walk missed ports");
    state.counters["ports"] = found;
    state.SetItemsProcessed(state.iterations() * found);
}
BENCHMARK(BM_RegEnumerateDevices)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RegEnumerateDevicesPortsInUse(benchmark::State& state) {
    GenerateAdapterRegistry(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        std::bitset<257> inUse;
        RegEnumerateDevices(kClassPorts, MarkPortInUse, reinterpret_cast<LPARAM>(&inUse));
        benchmark::DoNotOptimize(inUse);
    }
}
BENCHMARK(BM_RegEnumerateDevicesPortsInUse)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
