/*
 * Tests the device installer on a registry store that is reset before each test: the built-in
 * driver database and its parser, the numbered driver keys an install creates, the remembered
 * first free number across changes to the class key, a device with no matching driver, and
 * removing an adapter along with its child devices and driver keys. Install makes the calls a
 * class installer makes, in the same order.
 */
#include "linvhost/devices.h"
#include "linvhost/devinst.h"
#include "linvhost/registry.h"
#include "linvhost/regstore.h"
#include "testsupport/registry_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace reg = linvhost::reg;
namespace devinst = linvhost::devinst;

// Installs the device at `path` the way the class installer has a port installed.
uint16_t Install(const std::string& path, const char* className) {
    _DEVICE_INFO* lpdi = nullptr;
    CreateDeviceRecord(&lpdi, nullptr, 0, HKEY_LOCAL_MACHINE, path.c_str(), className, nullptr);
    EXPECT_NE(lpdi, nullptr);
    BuildCompatibleDrivers(lpdi);
    // Selecting the list's head stands for the caller's choice; DefaultInstallDevice would fall
    // back to the same head without it. The result is kept before DestroyDeviceRecord frees the
    // record and its list.
    lpdi->lpSelectedDriver = lpdi->lpCompatDrvList;
    uint16_t result = DefaultInstallDevice(lpdi);
    DestroyDeviceRecord(lpdi);
    return result;
}

// TearDown fails any test that leaves a registry handle open, for example an OpenDeviceKey without
// its RegCloseKey.
class DevinstTest : public ::testing::Test {
  protected:
    void SetUp() override { reg::Reset(); }
    void TearDown() override { EXPECT_EQ(reg::OpenHandleCount(), 0u); }
};

TEST_F(DevinstTest, DatabaseListsEveryModelAndItsPorts) {
    const auto& db = devinst::DriverDatabase();
    auto find = [&](const std::string& id) -> const devinst::DriverEntry* {
        for (const auto& e : db)
            if (e.hardwareId == id)
                return &e;
        return nullptr;
    };
    ASSERT_NE(find("ZelkorWave2"), nullptr);
    EXPECT_EQ(find("ZelkorWave2")->className, "ZelkorLinvane");
    ASSERT_NE(find("ZelkorWave32Port31"), nullptr);
    EXPECT_EQ(find("ZelkorWave32Port31")->className, "Ports");
    EXPECT_EQ(find("ZelkorWave32Port31")->description, "Zelkor Wave 32 Port");
    // The Wave 32's ports end at Port31 and a Solo K has only Port00, so a port range must not run
    // one past its end.
    EXPECT_EQ(find("ZelkorWave32Port32"), nullptr);
    EXPECT_NE(find("ZelkorSoloKPort00"), nullptr);
    EXPECT_EQ(find("ZelkorSoloKPort01"), nullptr);
    EXPECT_EQ(db.size(), 22u + 199u); // 22 adapters and the sum of their port counts

    std::vector<std::string> errors;
    auto parsed = devinst::ParseDriverDatabase(
        "X = \"before any class\"\n[Ports]\nA{03-01} = \"bad range\"\nB = unquoted\n"
        "C{01-02} = \"ok\"\n",
        errors);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "line 1: expected ID = \"description\" under a [Class] heading",
                          "line 3: bad hardware identifier",
                          "line 4: expected ID = \"description\" under a [Class] heading"}));
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[1].hardwareId, "C02");
}

TEST_F(DevinstTest, InstallGivesEachDeviceANumberedDriverKey) {
    using testutil::RegRow;
    const std::string a = "Enum\\MF\\CHILD0000\\Root&ZelkorLinvane&0000";
    const std::string b = "Enum\\MF\\CHILD0001\\Root&ZelkorLinvane&0000";
    // The second HardwareID is all lowercase, yet it still matches a database entry.
    testutil::LoadRegistry(
        {{a, "HardwareID", "\"ZelkorHubZ4Port00\""}, {b, "HardwareID", "\"zelkorhubz4port01\""}});
    ASSERT_EQ(Install(a, "Ports"), 0);
    ASSERT_EQ(Install(b, "Ports"), 0);
    // The devices take Ports\0000 and Ports\0001 in install order. The doubled backslash is the
    // row's escaped spelling of one backslash.
    EXPECT_EQ(testutil::RegistryRows("Enum\\MF"), (std::vector<RegRow>{
                                                      {a, "HardwareID", "\"ZelkorHubZ4Port00\""},
                                                      {a, "Class", "\"Ports\""},
                                                      {a, "Driver", "\"Ports\\\\0000\""},
                                                      {a, "DeviceDesc", "\"Zelkor Hub Z 4 Port\""},
                                                      {b, "HardwareID", "\"zelkorhubz4port01\""},
                                                      {b, "Class", "\"Ports\""},
                                                      {b, "Driver", "\"Ports\\\\0001\""},
                                                      {b, "DeviceDesc", "\"Zelkor Hub Z 4 Port\""},
                                                  }));
    // The driver key names the database's driver, in the database's spelling.
    EXPECT_EQ(testutil::RegistryRows("System\\CurrentControlSet\\Services\\Class\\Ports\\0001"),
              (std::vector<RegRow>{
                  {"System\\CurrentControlSet\\Services\\Class\\Ports\\0001", "DriverDesc",
                   "\"Zelkor Hub Z 4 Port\""},
                  {"System\\CurrentControlSet\\Services\\Class\\Ports\\0001", "MatchingDeviceId",
                   "\"ZelkorHubZ4Port01\""},
              }));

    // Installing again keeps the driver key and a description written since.
    reg::WriteString(a, "DeviceDesc", "Zelkor Hub Z 4 Port 1 (COM5)");
    // The Driver value names a key under the same class that still exists, so the install reuses
    // 0000. DeviceDesc is written only when absent, so the COM5 description stays.
    ASSERT_EQ(Install(a, "Ports"), 0);
    EXPECT_EQ(reg::ReadString(a, "Driver"), "Ports\\0000");
    EXPECT_EQ(reg::ReadString(a, "DeviceDesc"), "Zelkor Hub Z 4 Port 1 (COM5)");
    // Still two driver keys: the reinstall created none.
    EXPECT_EQ(reg::Find("System\\CurrentControlSet\\Services\\Class\\Ports")->subkeys.size(), 2u);
}

// A class key full of four-figure numbers goes on with five; only names spelled as the
// installer spells them take a number.
TEST_F(DevinstTest, DriverKeyNumbersGoOnPastFourFigures) {
    const std::string classKey = "System\\CurrentControlSet\\Services\\Class\\Ports\\";
    struct Case {
        const char* what;
        unsigned fourFigureKeys; // "0000" up to this count taken
        std::vector<std::string> others;
        std::string want;
    };
    // In "a gap", 0000-0002 and 0004 exist, so 0003 is free. "2" is too short, "00002" has five
    // figures with a leading zero, and "0002x" and "ABCD" hold non-figures; ScanFirstFreeNumber
    // skips all four, so 0002 is still free. Ten thousand four-figure keys fill 0000-9999, so
    // numbering goes on at 10000.
    const Case cases[] = {
        {"empty class", 0, {}, "Ports\\0000"},
        {"a gap", 3, {"0004"}, "Ports\\0003"},
        {"other spellings take nothing", 2, {"2", "00002", "0002x", "ABCD"}, "Ports\\0002"},
        {"every four-figure number", 10000, {}, "Ports\\10000"},
        {"five figures taken too", 10000, {"10000", "10002"}, "Ports\\10001"},
    };
    for (const Case& c : cases) {
        reg::Reset();
        for (unsigned n = 0; n < c.fourFigureKeys; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "%04u", n);
            reg::Create(classKey + name);
        }
        for (const std::string& name : c.others)
            reg::Create(classKey + name);
        const std::string port = "Enum\\MF\\CHILD0000\\Root&ZelkorLinvane&0000";
        reg::WriteString(port, "HardwareID", "ZelkorHubZ4Port00");
        ASSERT_EQ(Install(port, "Ports"), 0) << c.what;
        EXPECT_EQ(reg::ReadString(port, "Driver"), c.want) << c.what;
        // want.substr(6) drops "Ports\", so "Ports\10001" names the key "10001" under the class
        // key, whose path ends in a backslash.
        EXPECT_EQ(reg::ReadString(classKey + c.want.substr(6), "MatchingDeviceId"),
                  "ZelkorHubZ4Port00")
            << c.what;
    }
}

// The installer remembers how far the numbers of a class key are taken (an adapter's
// ports are installed one after the other); whatever changes the key between two
// installs, each device still gets the first number free then.
TEST_F(DevinstTest, EachInstallGetsTheFirstFreeNumberWhateverChangedBetween) {
    const std::string classKey = "System\\CurrentControlSet\\Services\\Class\\Ports";
    enum class Do { install, createKeys, removeKey, removeClass, reset, swapTrees };
    struct Step {
        Do what;
        std::string name; // install: the driver key wanted; createKeys: the first of `count`
        unsigned count = 1;
    };
    // After 0000-0002, removing 0001 makes it free again even though the installer remembered
    // everything below 0003 as taken. Creating 0001-9999 after 0000 leads to 10000. Freeing 0042
    // makes 0042 the next number. The swapped-in tree gets 0001, and that count must not carry
    // back to the restored tree, whose next number is 10002.
    const Step steps[] = {
        {Do::install, "0000"},       {Do::install, "0001"},
        {Do::install, "0002"},       {Do::removeKey, "0001"},
        {Do::install, "0001"},       {Do::install, "0003"},
        {Do::createKeys, "0004"},    {Do::install, "0005"},
        {Do::removeKey, "0000"},     {Do::removeKey, "0002"},
        {Do::install, "0000"},       {Do::install, "0002"},
        {Do::install, "0006"},       {Do::removeClass, ""},
        {Do::install, "0000"},       {Do::createKeys, "0001", 9999},
        {Do::install, "10000"},      {Do::removeKey, "0042"},
        {Do::install, "0042"},       {Do::install, "10001"},
        {Do::swapTrees, ""}, // another tree, then this one back
        {Do::install, "10002"},      {Do::reset, ""},
        {Do::createKeys, "0000", 2}, {Do::install, "0002"},
        {Do::removeKey, "0000"},     {Do::install, "0000"},
    };
    unsigned devices = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        switch (step.what) {
        case Do::install: {
            char port[64];
            // Each install uses a new CHILD number, so no device has an earlier Driver value to
            // reuse, and every install asks for a fresh number.
            std::snprintf(port, sizeof port, "Enum\\MF\\CHILD%04u\\Root&ZelkorLinvane&0000",
                          devices++);
            reg::WriteString(port, "HardwareID", "ZelkorHubZ4Port00");
            ASSERT_EQ(Install(port, "Ports"), 0);
            EXPECT_EQ(reg::ReadString(port, "Driver"), "Ports\\" + step.name);
            break;
        }
        case Do::createKeys:
            // std::stoul reads the step's name as the first number: "0001" with count 9999 creates
            // 0001 through 9999.
            for (unsigned n = std::stoul(step.name); n < std::stoul(step.name) + step.count; ++n) {
                char name[16];
                std::snprintf(name, sizeof name, "%04u", n);
                ASSERT_TRUE(reg::Create(classKey + "\\" + name));
            }
            break;
        case Do::removeKey:
            ASSERT_TRUE(reg::DeleteTree(classKey + "\\" + step.name));
            break;
        case Do::removeClass:
            ASSERT_TRUE(reg::DeleteTree(classKey));
            break;
        case Do::reset:
            reg::Reset();
            break;
        case Do::swapTrees: {
            // DetachTree sets the keys aside, so the install in the new tree sees only 0000 and
            // gets 0001. RestoreTree then brings the earlier keys back for the next install.
            reg::DetachedTree kept = reg::DetachTree();
            reg::Create(classKey + "\\0000");
            const std::string other = "Enum\\MF\\CHILD9999\\Root&ZelkorLinvane&0000";
            reg::WriteString(other, "HardwareID", "ZelkorHubZ4Port00");
            ASSERT_EQ(Install(other, "Ports"), 0);
            EXPECT_EQ(reg::ReadString(other, "Driver"), "Ports\\0001");
            reg::RestoreTree(std::move(kept));
            break;
        }
        }
    }
}

// Port04 matches no database entry. BuildCompatibleDrivers leaves the list empty and fails,
// DefaultInstallDevice then finds no driver, and neither a Class value nor any driver class key is
// written.
TEST_F(DevinstTest, DeviceWithoutDriverIsNotInstalled) {
    const std::string p = "Enum\\MF\\CHILD0004\\Root&ZelkorLinvane&0000";
    reg::WriteString(p, "HardwareID", "ZelkorHubZ4Port04"); // a Hub Z 4 has four ports
    _DEVICE_INFO* lpdi = nullptr;
    CreateDeviceRecord(&lpdi, nullptr, 0, HKEY_LOCAL_MACHINE, p.c_str(), "Ports", nullptr);
    EXPECT_NE(BuildCompatibleDrivers(lpdi), 0);
    EXPECT_EQ(lpdi->lpCompatDrvList, nullptr);
    EXPECT_NE(DefaultInstallDevice(lpdi), 0);
    DestroyDeviceRecord(lpdi);
    EXPECT_EQ(reg::ReadString(p, "Class"), std::nullopt);
    EXPECT_EQ(reg::Find("System\\CurrentControlSet\\Services\\Class"), nullptr);

    // OpenDeviceKey opens szRegSubkey under HKEY_LOCAL_MACHINE. The handle is closed so TearDown's
    // count stays zero, and a path with no key fails.
    HKEY key = 0;
    _DEVICE_INFO info{};
    std::snprintf(info.szRegSubkey, sizeof info.szRegSubkey, "%s", p.c_str());
    ASSERT_EQ(OpenDeviceKey(&info, &key, DIREG_DEV), 0);
    RegCloseKey(key);
    std::snprintf(info.szRegSubkey, sizeof info.szRegSubkey, "Enum\\Nowhere");
    EXPECT_NE(OpenDeviceKey(&info, &key, DIREG_DEV), 0);
}

// An adapter's children are the Enum\MF instances named by its path after "Enum\", with '\' turned
// to '&'. So Root\ZelkorLinvane\0000 owns each CHILD's Root&ZelkorLinvane&0000, and the other
// adapter owns the &0001 instances.
TEST_F(DevinstTest, RemovingAnAdapterRemovesItsChildrenAndDriverKeys) {
    const std::string adapter = "Enum\\Root\\ZelkorLinvane\\0000";
    const std::string other = "Enum\\Root\\ZelkorLinvane\\0001";
    reg::WriteString(adapter, "HardwareID", "ZelkorWave2");
    reg::WriteString(adapter + "\\Parameters\\0", "SerialComm", "COM5");
    reg::WriteString(other, "HardwareID", "ZelkorWave2");
    ASSERT_EQ(Install(adapter, "ZelkorLinvane"), 0);
    ASSERT_EQ(Install(other, "ZelkorLinvane"), 0);
    for (const char* child : {"CHILD0000", "CHILD0001"}) {
        for (const char* inst : {"Root&ZelkorLinvane&0000", "Root&ZelkorLinvane&0001"}) {
            std::string path = std::string("Enum\\MF\\") + child + "\\" + inst;
            // child[8] is the last figure of CHILD0000 or CHILD0001, giving Port00 or Port01.
            reg::WriteString(path, "HardwareID", std::string("ZelkorWave2Port0") + child[8]);
            ASSERT_EQ(Install(path, "Ports"), 0);
        }
    }
    EXPECT_EQ(devinst::ChildDevices(adapter),
              (std::vector<std::string>{"Enum\\MF\\CHILD0000\\Root&ZelkorLinvane&0000",
                                        "Enum\\MF\\CHILD0001\\Root&ZelkorLinvane&0000"}));

    // Removing the adapter takes its two ports and their Ports driver keys first, then its own
    // driver key. The other adapter keeps one ZelkorLinvane key and its two Ports keys.
    ASSERT_TRUE(devinst::RemoveDevice(adapter));
    EXPECT_EQ(reg::Find(adapter), nullptr);
    EXPECT_NE(reg::Find(other), nullptr);
    EXPECT_EQ(devinst::ChildDevices(adapter), std::vector<std::string>{});
    EXPECT_EQ(devinst::ChildDevices(other).size(), 2u);
    // Each removed device took its own driver key with it.
    const reg::Key* ports = reg::Find("System\\CurrentControlSet\\Services\\Class\\Ports");
    EXPECT_EQ(ports->subkeys.size(), 2u);
    EXPECT_EQ(
        reg::Find("System\\CurrentControlSet\\Services\\Class\\ZelkorLinvane")->subkeys.size(), 1u);

    ASSERT_TRUE(devinst::RemoveDevice(other));
    EXPECT_EQ(reg::Find("Enum\\MF\\CHILD0000"), nullptr); // emptied device keys go too
    // The key is gone now, so RemoveDevice returns false.
    EXPECT_FALSE(devinst::RemoveDevice(other));
}

} // namespace
