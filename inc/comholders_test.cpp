// Which COM numbers are held: the rule on a port name, the walk that collects the held
// numbers of installed ports, the choice of a free number, and the search for another
// holder.
#include "comholders.h"

#include "reglayout.h"
#include "regtable_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The shared code refers to the library's instance handle; this program is its library.
HINSTANCE gHInstance = nullptr;

namespace {

using linvtest::BuildRegistry;
using linvtest::Device;
using linvtest::RegRow;
using linvtest::Sz;

using ComHoldersTest = linvtest::RegistryTest;

TEST(ComHolders, APortNameHoldsANumberFromOneUp) {
    struct Case {
        const char* name;
        uint32_t want;
    } cases[] = {
        {"COM5", 5},
        {"com12", 12},
        {"COM05", 5},
        {"COM256", 256},
        {"COM300", 300}, // beyond the dialogs' lists, still held
        {"COM", kNoComnum},
        {"COM0", kNoComnum}, // once counted as "COM0" held by the tool's list alone
        {"COM000", kNoComnum},
        {"COM4294967296", kNoComnum}, // wraps to 0
        {"COM4294967295", kNoComnum},
        {"COM5x", kNoComnum},
        {"LPT1", kNoComnum},
        {"", kNoComnum},
        {nullptr, kNoComnum},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeldComNumber(c.name), c.want) << (c.name ? c.name : "(null)");
}

// Ports named in the order given, each with its driver key unless noted.
std::vector<RegRow> Ports(const std::vector<std::pair<std::string, std::string>>& named) {
    std::vector<RegRow> rows;
    for (size_t i = 0; i < named.size(); ++i) {
        const std::string path = "Enum\\BIOS\\*PNP0501\\" + std::to_string(i);
        const auto& [name, driver] = named[i];
        rows = rows + Device(path, kClassPorts, driver);
        rows.push_back({path, kValPortName, Sz(name)});
    }
    return rows;
}

TEST_F(ComHoldersTest, InstalledPortsHoldTheirNumbersWhateverTheirSize) {
    BuildRegistry(Ports({{"COM5", "Ports\\0000"},
                         {"COM0", "Ports\\0001"},
                         {"COM", "Ports\\0002"},
                         {"com7", "Ports\\0003"},
                         {"COM300", "Ports\\0004"},
                         {"COM05", "Ports\\0005"},
                         {"LPT1", "Ports\\0006"},
                         {"COM9", ""}}) + // no driver key: not an installed port
                  Device("Enum\\Root\\Modem\\0000", "Modem", "Modem\\0000") +
                  std::vector<RegRow>{{"Enum\\Root\\Modem\\0000", kValPortName, Sz("COM3")}});
    const std::vector<uint32_t> held = CollectHeldComNumbers();
    EXPECT_EQ(held, (std::vector<uint32_t>{5, 7, 300}));

    // The dialogs' map stops at its limit and leaves the other entries as they were.
    std::vector<uint8_t> inUse(257, 0);
    inUse[1] = 2;
    MarkComNumbersInUse(held, inUse.data(), 256);
    std::vector<uint32_t> marked;
    for (uint32_t n = 0; n < inUse.size(); ++n)
        if (inUse[n])
            marked.push_back(n * 10 + inUse[n]);
    EXPECT_EQ(marked, (std::vector<uint32_t>{12, 51, 71}));

    // Another holder is any installed port but the one asking (compared without case).
    struct Case {
        const char* self;
        uint32_t comnum;
        int16_t want;
    } cases[] = {
        {"Enum\\BIOS\\*PNP0501\\0", 5, 1},   // COM05 holds it too
        {"Enum\\BIOS\\*PNP0501\\3", 7, 0},   // its own number only
        {"ENUM\\bios\\*pnp0501\\3", 7, 0},   // the same device
        {"Enum\\BIOS\\*PNP0501\\0", 300, 1}, // above COM256 as well
        {"Enum\\BIOS\\*PNP0501\\0", 0, 0},   // "COM0" and "COM" hold nothing
        {"Enum\\BIOS\\*PNP0501\\0", 9, 0},   // held only by a port without its driver key
        {"Enum\\BIOS\\*PNP0501\\0", 3, 0},   // a modem is no port
        {"Enum\\BIOS\\*PNP0501\\0", kNoComnum, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComNumberHeldByOtherPort(c.self, c.comnum), c.want)
            << c.self << " COM" << c.comnum;
}

// The numbers come back ascending and each once however they lie: a dense range (read
// back from a bitmap) as well as numbers far apart (sorted).
TEST_F(ComHoldersTest, HeldNumbersComeBackAscendingAndEachOnceDenseOrSpread) {
    struct Case {
        std::vector<std::string> names;
        std::vector<uint32_t> want;
    } cases[] = {
        {{"COM9", "COM5", "COM7", "COM5", "COM6", "COM64", "COM63", "COM65", "COM8", "COM1"},
         {1, 5, 6, 7, 8, 9, 63, 64, 65}},
        {{"COM128", "COM127", "COM129", "COM1", "COM128"}, {1, 127, 128, 129}},
        {{"COM4294967294", "COM5", "COM70000", "COM5", "COM6"}, {5, 6, 70000, 4294967294u}},
        {{"COM3"}, {3}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> named;
        for (size_t i = 0; i < c.names.size(); ++i)
            named.push_back({c.names[i], "Ports\\" + std::to_string(1000 + i)});
        linvhost::reg::Reset();
        BuildRegistry(Ports(named));
        EXPECT_EQ(CollectHeldComNumbers(), c.want) << testing::PrintToString(c.names);
    }
}

TEST(ComHolders, TheNextFreeNumberSkipsHoldersUpToTheCallersLimit) {
    const std::vector<uint32_t> held = {5, 6, 7, 256, 300, 301};
    struct Case {
        uint32_t from, lastChecked, want;
    } cases[] = {
        {5, 256, 8},           {1, 256, 1},       {256, 256, 257},
        {300, 256, 300}, // above the limit: handed out without looking
        {300, kNoComnum, 302}, {8, kNoComnum, 8}, {255, kNoComnum, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextFreeComNumber(held, c.from, c.lastChecked), c.want)
            << "from " << c.from << " checked to " << c.lastChecked;
    EXPECT_TRUE(IsComNumberHeld(held, 256));
    EXPECT_FALSE(IsComNumberHeld(held, 8));
    EXPECT_FALSE(IsComNumberHeld({}, 1));
}

} // namespace
