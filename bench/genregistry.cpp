/*
 * Builds a synthetic registry in the store and keeps its exported text and a scratch folder for
 * benchmarks. GenerateRegistry clears the store and writes every adapter, port, driver and
 * serial-map key from a running port counter, using small helpers that build the value bytes.
 * GeneratedRegistryText calls it once per size pair and caches the export, so later calls leave
 * the store as it is. ScratchFolder makes one temporary folder per process and removes it at exit.
 */
#include "genregistry.h"

#include "linvhost/regfile.h"
#include "linvhost/regstore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace linvbench {
namespace {

namespace reg = linvhost::reg;

constexpr uint32_t kSz = 1;
constexpr uint32_t kBinary = 3;

// Both numbers are always passed; a format naming only one ignores the second. Output past 127
// characters is cut off.
std::string Format(const char* format, unsigned a, unsigned b = 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// A string with its NUL (as the device installer writes it), or "length + 2" (as the
// libraries write theirs).
std::vector<uint8_t> Sz(const std::string& s, bool plusTwo = false) {
    // "COM5" gives 5 bytes, or 6 with plusTwo.
    std::vector<uint8_t> data(s.begin(), s.end());
    data.push_back(0);
    if (plusTwo)
        data.push_back(0);
    return data;
}

// Little-endian: 0x0A000001 becomes {0x01, 0x00, 0x00, 0x0A}.
std::vector<uint8_t> Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// A 28-byte block, zero except the fields set below; the two-byte limits are little-endian, so
// byte 15 = 0x08 gives 0x0800.
std::vector<uint8_t> Dcb(unsigned baud) {
    std::vector<uint8_t> dcb(28, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dcb[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, 28);     // DCBLength
    put32(4, baud);   // BaudRate
    put32(8, 0x0011); // fBinary, fDtrControl = 1
    dcb[14] = 0x00;   // XonLim = 2048
    dcb[15] = 0x08;
    dcb[16] = 0x00; // XoffLim = 512
    dcb[17] = 0x02;
    dcb[18] = 8;    // ByteSize
    dcb[21] = 0x11; // XonChar
    dcb[22] = 0x13; // XoffChar
    return dcb;
}

} // namespace

void GenerateRegistry(unsigned adapters, unsigned portsPerAdapter) {
    reg::Reset();
    const std::string prefix = "ZelkorWave16";
    const std::string model = "Zelkor Wave 16";
    const std::string driverRoot = "System\\CurrentControlSet\\Services\\Class\\";
    // Counts ports over all adapters, not per adapter: it sets both the COM number (5 + port) and
    // the PPPP driver key, so 1,000 x 16 ends at COM16004 and Ports\15999.
    unsigned port = 0;
    reg::Key& serialMap = *reg::Create("Hardware\\DeviceMap\\SerialComm");
    for (unsigned a = 0; a < adapters; ++a) {
        const std::string number = Format("%04u", a);
        reg::Key& adapter = *reg::Create("Enum\\Root\\ZelkorLinvane\\" + number);
        reg::SetValue(adapter, "PortHdIdPrefix", kSz, Sz(prefix));
        reg::SetValue(adapter, "IpAddress", kBinary, Le32(0x0A000000u + a + 1));
        reg::SetValue(adapter, "TcpPort", kBinary, Le32(771));
        reg::SetValue(adapter, "Class", kSz, Sz("ZelkorLinvane"));
        reg::SetValue(adapter, "Driver", kSz, Sz("ZelkorLinvane\\" + number));
        reg::Create(driverRoot + "ZelkorLinvane\\" + number);
        reg::Key& parameters = *reg::CreateChild(adapter, "Parameters");
        for (unsigned child = 0; child < portsPerAdapter; ++child, ++port) {
            const std::string comName = Format("COM%u", 5 + port);
            const std::string desc = model + Format(" Port %u", child + 1);
            reg::SetValue(*reg::CreateChild(parameters, Format("%u", child)), "SerialComm", kSz,
                          Sz(comName, true));
            reg::Key& device =
                *reg::Create(Format("Enum\\MF\\CHILD%04u\\Root&ZelkorLinvane&", child) + number);
            reg::SetValue(device, "HardwareID", kSz, Sz(prefix + Format("Port%02u", child)));
            reg::SetValue(device, "PortName", kSz, Sz(comName, true));
            reg::SetValue(device, "DeviceDesc", kSz, Sz(desc, true));
            reg::SetValue(device, "FRIENDLYNAME", kSz, Sz(desc + " (" + comName + ")", true));
            reg::SetValue(device, "Class", kSz, Sz("Ports"));
            const std::string driver = Format("Ports\\%04u", port);
            reg::SetValue(device, "Driver", kSz, Sz(driver));
            reg::SetValue(*reg::Create(driverRoot + driver), "DCB", kBinary, Dcb(9600));
            reg::SetValue(serialMap, comName, kSz, Sz(comName, true));
        }
    }
}

const std::string& GeneratedRegistryText(unsigned adapters, unsigned portsPerAdapter) {
    static std::map<std::pair<unsigned, unsigned>, std::string> texts;
    // try_emplace adds an empty string on the first request for this pair; only then is the store
    // regenerated and exported into it.
    auto [it, added] = texts.try_emplace({adapters, portsPerAdapter});
    if (added) {
        GenerateRegistry(adapters, portsPerAdapter);
        linvhost::regfile::ExportTo("", it->second);
    }
    return it->second;
}

namespace {
std::string gScratch;
void RemoveScratch() {
    std::error_code ec;
    std::filesystem::remove_all(gScratch, ec);
}
} // namespace

const std::string& ScratchFolder(const char* name) {
    // Made once per process: the name given on later calls is ignored.
    if (gScratch.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(name) + ".XXXXXX")).string();
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the real path.
        if (!::mkdtemp(pattern.data()))
            std::abort();
        gScratch = pattern;
        // Registered only once, as gScratch is empty only on the first call.
        std::atexit(RemoveScratch);
    }
    return gScratch;
}

} // namespace linvbench
