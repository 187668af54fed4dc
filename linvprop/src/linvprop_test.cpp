/*
 * Tests of the comm-configuration calls and the port lookup, run against a registry that
 * CommConfigTest::SetUp fills with three ports of one adapter and a modem. Each test adds its own
 * rows with BuildRegistry, calls the lookup or the get and set calls, and checks the results, the
 * sizes returned and the bytes of the record. Records start filled with a marker byte, so any byte
 * a call writes can be told from one it leaves. The last test loads the built library and reaches
 * the same calls through their exported names.
 */
#include "linvprop.h"
#include "reglayout.h"
#include "regtable_test.h"

#include "linvhost/loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using linvtest::BuildRegistry;
using linvtest::Device;
using linvtest::RegRow;
using linvtest::StoredBytes;
using linvtest::Sz;

// Fill byte of test records: a field still holding it after a call was not written by that call,
// e.g. an untouched dwSize reads 0xA5A5A5A5.
constexpr uint8_t kUntouched = 0xA5;

// The default DCB as it is stored, byte by byte.
const uint8_t kDefaultDcbBytes[28] = {
    28,   0,    0,  0,    // DCBLength
    0x80, 0x25, 0,  0,    // BaudRate 9600
    0x11, 0,    0,  0,    // fBinary, fDtrControl = 1
    0,    0,              // wReserved
    10,   0,    10, 0,    // XonLim, XoffLim
    8,    0,    0,        // ByteSize, Parity, StopBits
    0x11, 0x13, 0,  0, 0, // XonChar, XoffChar, ErrorChar, EofChar, EvtChar
    0,    0,              // padding
};

// Raw bytes as a string, so EXPECT_EQ compares whole records, zero bytes included, and prints
// where they differ.
std::string Bytes(const void* p, size_t n) {
    return std::string(static_cast<const char*>(p), n);
}

// Besides the baud, RTS control and parity are changed, so a stored DCB made here never equals the
// default one.
_WIN32DCB DcbWithBaud(uint32_t baud) {
    _WIN32DCB dcb;
    SetDefaultDCB(&dcb);
    dcb.BaudRate = baud;
    dcb.fRtsControl = 2;
    dcb.Parity = 2;
    return dcb;
}

// A record whose every byte, header, padding and provider data included, is kUntouched.
_COMM_CONFIG Marked() {
    _COMM_CONFIG cc;
    std::memset(&cc, kUntouched, sizeof cc);
    return cc;
}

// Device keys under "Enum\MF" and the driver keys that the Device rows in SetUp pair with them:
// kDev5 with kDrv5, and so on.
const std::string kDrv = kRegDriverPrefix;
const std::string kDev5 = "Enum\\MF\\CHILD0000\\Root&ZelkorLinvane&0000";
const std::string kDev6 = "Enum\\MF\\CHILD0001\\Root&ZelkorLinvane&0000";
const std::string kDev7 = "Enum\\MF\\CHILD0002\\Root&ZelkorLinvane&0000";
const std::string kDrv5 = kDrv + "Ports\\0000";
const std::string kDrv6 = kDrv + "Ports\\0001";
const std::string kDrv7 = kDrv + "Ports\\0002";

// Three ports of one adapter: COM5 with no stored DCB, COM6 with a friendly name longer
// than its port name and a stored DCB, COM7 with a friendly name shorter than its port
// name; and a modem that also calls itself COM9.
class CommConfigTest : public linvtest::RegistryTest {
  protected:
    // Only COM6's driver key gets a stored DCB (115200), so COM5 falls back to the default. The
    // modem's device is of class "Modem", so its name COM9 is never found.
    void SetUp() override {
        RegistryTest::SetUp();
        _WIN32DCB dcb = DcbWithBaud(115200);
        BuildRegistry(Device(kDev5, "Ports", "Ports\\0000") +
                      Device(kDev6, "Ports", "Ports\\0001") +
                      Device(kDev7, "Ports", "Ports\\0002") +
                      Device("Enum\\Root\\Modem\\0000", "Modem", "Modem\\0000") +
                      std::vector<RegRow>{
                          {kDev5, kValPortName, Sz("COM5")},
                          {kDev5, kValFriendlyName, Sz("Zelkor Wave 16 Port 1 (COM5)")},
                          {kDev6, kValPortName, Sz("COM6")},
                          {kDev6, kValFriendlyName, Sz("Zelkor Wave 16 Port 2 (COM6)")},
                          {kDrv6, kValDCB, Bytes(&dcb, sizeof dcb), REG_BINARY},
                          {kDev7, kValPortName, Sz("COM7-with-a-long-port-name")},
                          {kDev7, kValFriendlyName, Sz("P7")},
                          {"Enum\\Root\\Modem\\0000", kValPortName, Sz("COM9")},
                      });
    }
};

// Starting from 0xFF shows every byte the default leaves unset, padding included; the result must
// match kDefaultDcbBytes exactly.
TEST(DefaultDcb, IsLaidOutByteForByte) {
    _WIN32DCB dcb;
    std::memset(&dcb, 0xFF, sizeof dcb);
    SetDefaultDCB(&dcb);
    EXPECT_EQ(Bytes(&dcb, sizeof dcb), Bytes(kDefaultDcbBytes, sizeof kDefaultDcbBytes));
    EXPECT_EQ(dcb.fDtrControl, 1u);
    EXPECT_EQ(dcb.fRtsControl, 0u);
}

// Each name is looked up for its driver subkey and for its device subkey; on a miss the result is
// 0 and the test expects an empty path.
TEST_F(CommConfigTest, NameLookupFindsPortsByFriendlyOrPortName) {
    // 255 characters still match; the case of 256 characters after it must fail.
    const std::string name255(255, 'n');
    const std::string dev8 = "Enum\\MF\\CHILD0003\\Root&ZelkorLinvane&0000";
    // A device whose friendly name is its own driver path: the path that replaces the
    // name in the lookup's buffer equals the name.
    const std::string selfNamed = kDrv + "Ports\\0003";
    // A fourth port with a 255-character friendly name, whose port name is its own driver path.
    BuildRegistry(Device(dev8, "Ports", "Ports\\0003") +
                  std::vector<RegRow>{{dev8, kValFriendlyName, Sz(name255)},
                                      {dev8, kValPortName, Sz(selfNamed)}});
    struct Case {
        std::string name;
        std::string driverPath; // "" when nothing matches
        std::string devicePath;
    } cases[] = {
        {"COM5", kDrv5, kDev5},
        {"Zelkor Wave 16 Port 1 (COM5)", kDrv5, kDev5},
        {"COM6", kDrv6, kDev6},                       // friendly name longer than the port name
        {"COM7-with-a-long-port-name", kDrv7, kDev7}, // and shorter
        {"P7", kDrv7, kDev7},
        {name255, kDrv + "Ports\\0003", dev8},
        {selfNamed, selfNamed, dev8},
        {"com5", "", ""}, // compared exactly
        {"COM5 ", "", ""},
        {"COM", "", ""},
        {"COM9", "", ""},        // not a "Ports" device
        {name255 + "n", "", ""}, // 256 characters
        {std::string(1000, 'n'), "", ""},
    };
    for (const Case& c : cases) {
        // Only the first 40 characters are traced, so the 1000-character name does not flood the
        // output.
        SCOPED_TRACE(c.name.substr(0, 40));
        char path[kMaxPath];
        EXPECT_EQ(FindPortSubkey(c.name.c_str(), EnumNameForDriverSubkey, path),
                  c.driverPath.empty() ? 0 : 1);
        EXPECT_EQ(std::string(path), c.driverPath);
        EXPECT_EQ(FindPortSubkey(c.name.c_str(), EnumNameForDeviceSubkey, path),
                  c.devicePath.empty() ? 0 : 1);
        EXPECT_EQ(std::string(path), c.devicePath);
    }
}

TEST_F(CommConfigTest, FirstDeviceInEnumerationOrderWins) {
    // A second "Ports" device also named COM6, with driver key Ports\0100; the lookup must still
    // return COM6's first match.
    BuildRegistry(Device("Enum\\Root\\Other\\0000", "Ports", "Ports\\0100") +
                  std::vector<RegRow>{{"Enum\\Root\\Other\\0000", kValPortName, Sz("COM6")}});
    char path[kMaxPath];
    ASSERT_EQ(FindPortSubkey("COM6", EnumNameForDriverSubkey, path), 1);
    EXPECT_EQ(std::string(path), kDrv6); // "Enum\MF" comes before "Enum\Root"
}

// sizeOut is 52 in every case: either the header was written or the room was too small. A dcb of
// "" means the whole record must be untouched; kHeaderOnly means the header is written but the DCB
// bytes keep the marker.
TEST_F(CommConfigTest, GetDefaultCommConfigResults) {
    _WIN32DCB stored = DcbWithBaud(115200);
    _WIN32DCB badLength = DcbWithBaud(57600);
    badLength.DCBLength = 20;
    // A marker compared by value, never a byte pattern of a DCB.
    const std::string kHeaderOnly = "<header only>";
    struct Case {
        const char* what;
        const char* name;
        std::vector<RegRow> rows;
        uint32_t sizeIn;
        uint32_t ret;
        uint32_t sizeOut;
        std::string dcb; // the bytes in the record's dcb; "" when the record is untouched
    } cases[] = {
        {"no stored DCB", "COM5", {}, 52, 0, 52, Bytes(kDefaultDcbBytes, 28)},
        {"stored DCB", "Zelkor Wave 16 Port 2 (COM6)", {}, 52, 0, 52, Bytes(&stored, 28)},
        {"larger room", "COM6", {}, 4096, 0, 52, Bytes(&stored, 28)},
        {"size 51", "COM5", {}, 51, 122, 52, ""},
        {"size 0, unknown name", "COM99", {}, 0, 122, 52, ""},
        {"unknown name", "COM99", {}, 52, 1010, 52, ""},
        {"name in other case", "com5", {}, 52, 1010, 52, ""},
        {"name of 256 characters", nullptr, {}, 52, 1010, 52, ""},
        {"DCB of 30 bytes",
         "COM5",
         {{kDrv5, kValDCB, std::string(30, '\0'), REG_BINARY}},
         52,
         1009,
         52,
         kHeaderOnly},
        {"DCB of 27 bytes",
         "COM5",
         {{kDrv5, kValDCB, Bytes(&stored, 27), REG_BINARY}},
         52,
         1009,
         52,
         kHeaderOnly},
        {"DCB of 4 bytes saying 28",
         "COM5",
         {{kDrv5, kValDCB, Bytes(&stored, 4), REG_BINARY}},
         52,
         1009,
         52,
         kHeaderOnly},
        {"empty DCB", "COM5", {{kDrv5, kValDCB, "", REG_BINARY}}, 52, 1009, 52, kHeaderOnly},
        {"DCBLength 20",
         "COM5",
         {{kDrv5, kValDCB, Bytes(&badLength, 28), REG_BINARY}},
         52,
         1009,
         52,
         Bytes(&badLength, 28)},
    };
    // Used where a case's name is nullptr: 256 characters, one more than any name the lookup
    // matches.
    const std::string longName(256, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildRegistry(c.rows);
        _COMM_CONFIG cc = Marked();
        // With a room of 52 in *lpdwSize, get succeeds even though the record claims a size of 0.
        cc.dwSize = 0; // not examined by get
        const _COMM_CONFIG before = cc;
        uint32_t size = c.sizeIn;
        EXPECT_EQ(drvGetDefaultCommConfig(c.name ? c.name : longName.c_str(), &cc, &size), c.ret);
        EXPECT_EQ(size, c.sizeOut);
        if (c.dcb.empty()) {
            EXPECT_EQ(Bytes(&cc, sizeof cc), Bytes(&before, sizeof before));
            continue;
        }
        EXPECT_EQ(cc.dwSize, 52u);
        EXPECT_EQ(cc.wVersion, 0x0100u);
        EXPECT_EQ(cc.dwProviderSubType, 1u);
        EXPECT_EQ(cc.dwProviderOffset, 0u);
        EXPECT_EQ(cc.dwProviderSize, 0u);
        // For kHeaderOnly the DCB must still hold the marker bytes; otherwise it must equal the
        // case's expected bytes.
        EXPECT_EQ(Bytes(&cc.dcb, 28), c.dcb == kHeaderOnly ? Bytes(&before.dcb, 28) : c.dcb);
        // Padding and provider data are never written.
        EXPECT_EQ(Bytes(cc.padding1_, 2), Bytes(before.padding1_, 2));
        EXPECT_EQ(Bytes(cc.wcProviderData, 4), Bytes(before.wcProviderData, 4));
        // COM5's driver key is recreated empty, so a DCB stored by one case does not reach the
        // next. Cases that leave the record untouched skip this step, and they add no rows.
        linvhost::reg::DeleteTree(kDrv5);
        BuildRegistry({{kDrv5}});
    }

    // A null argument gives 87 before anything is written: size stays 52 and the record keeps its
    // marker.
    _COMM_CONFIG cc = Marked();
    uint32_t size = 52;
    EXPECT_EQ(drvGetDefaultCommConfig(nullptr, &cc, &size), 87u);
    EXPECT_EQ(drvGetDefaultCommConfig("COM5", nullptr, &size), 87u);
    EXPECT_EQ(drvGetDefaultCommConfig("COM5", &cc, nullptr), 87u);
    EXPECT_EQ(size, 52u);
    EXPECT_EQ(cc.dwSize, 0xA5A5A5A5u);
}

// With the driver key missing, the size and header are already written when the key fails to open,
// so 1010 comes with a filled header and a DCB still holding the marker.
TEST_F(CommConfigTest, GetWithoutDriverKeyWritesTheHeaderAndFails) {
    _COMM_CONFIG cc = Marked();
    uint32_t size = 0;
    EXPECT_EQ(DoGetDefaultCommConfig((kDrv + "Ports\\0099").c_str(), &cc, &size), 1010u);
    EXPECT_EQ(size, 52u);
    EXPECT_EQ(cc.dwSize, 52u);
    EXPECT_EQ(cc.wVersion, 0x0100u);
    EXPECT_EQ(cc.dwProviderSubType, 1u);
    EXPECT_EQ(cc.dcb.DCBLength, 0xA5A5A5A5u);
}

TEST_F(CommConfigTest, SetDefaultCommConfigResults) {
    // Taken before any call, so each failing set can be shown to leave COM6's stored DCB as it
    // was.
    const std::string kStored6 = StoredBytes(kDrv6, kValDCB);
    _WIN32DCB wanted = DcbWithBaud(38400);
    struct Case {
        const char* what;
        const char* name;
        uint32_t ccSize;
        uint32_t dwSize;
        _WIN32DCB dcb;
        uint32_t ret;
    } cases[] = {
        {"record size 51", "COM6", 51, 52, wanted, 122},
        {"call size 51", "COM6", 52, 51, wanted, 122},
        {"unknown name", "COM66", 52, 52, wanted, 1010},
        {"name in other case", "com6", 52, 52, wanted, 1010},
        {"modem's name", "COM9", 52, 52, wanted, 1010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _COMM_CONFIG cc = Marked();
        cc.dwSize = c.ccSize;
        cc.dcb = c.dcb;
        EXPECT_EQ(drvSetDefaultCommConfig(c.name, &cc, c.dwSize), c.ret);
        EXPECT_EQ(StoredBytes(kDrv6, kValDCB), kStored6);
    }
    _COMM_CONFIG cc = Marked();
    EXPECT_EQ(drvSetDefaultCommConfig(nullptr, &cc, 52), 87u);
    EXPECT_EQ(drvSetDefaultCommConfig("COM6", nullptr, 52), 87u);
    cc.dcb = wanted;
    // A set on a missing driver key returns 1010 and does not create the key.
    EXPECT_EQ(DoSetDefaultCommConfig((kDrv + "Ports\\0099").c_str(), &cc), 1010u);
    EXPECT_EQ(linvhost::reg::Find(kDrv + "Ports\\0099"), nullptr);
}

// A round trip for a port name, a long friendly name and a short one. Baud is the name's length
// times 1200: "COM5" gives 4800, "P7" 2400, and the 28-character COM6 name 33600. A size of 60 is
// more room than needed and is accepted.
TEST_F(CommConfigTest, SetThenGetReturnsTheStoredDcb) {
    for (const char* name : {"COM5", "Zelkor Wave 16 Port 2 (COM6)", "P7"}) {
        SCOPED_TRACE(name);
        _COMM_CONFIG cc = Marked(); // header and provider data are not stored
        cc.dwSize = 60;
        cc.dcb = DcbWithBaud(static_cast<uint32_t>(std::strlen(name)) * 1200);
        ASSERT_EQ(drvSetDefaultCommConfig(name, &cc, 60), 0u);

        _COMM_CONFIG got = Marked();
        uint32_t size = 52;
        ASSERT_EQ(drvGetDefaultCommConfig(name, &got, &size), 0u);
        EXPECT_EQ(Bytes(&got.dcb, 28), Bytes(&cc.dcb, 28));
    }
    // A record whose DCBLength is not 28 is stored as given; every later get reports it.
    _COMM_CONFIG bad = Marked();
    bad.dwSize = 52;
    bad.dcb = DcbWithBaud(2400);
    bad.dcb.DCBLength = 20;
    ASSERT_EQ(drvSetDefaultCommConfig("COM5", &bad, 52), 0u);
    _COMM_CONFIG got = Marked();
    uint32_t size = 52;
    EXPECT_EQ(drvGetDefaultCommConfig("COM5", &got, &size), 1009u);
    EXPECT_EQ(Bytes(&got.dcb, 28), Bytes(&bad.dcb, 28));
    // Only the 28 bytes, as a binary value.
    const linvhost::reg::Value* value =
        linvhost::reg::FindValue(*linvhost::reg::Find(kDrv5), kValDCB);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, REG_BINARY);
    EXPECT_EQ(value->data.size(), 28u);
}

// The library exports the comm API's calls under their upper-case names, and they reach
// the registry the host shares with this program.
TEST_F(CommConfigTest, LibraryExportsTheCommCalls) {
    // The library is loaded from the build directory that LINV_BIN_DIR names.
    HINSTANCE hinst = LoadLibrary(LINV_BIN_DIR "/liblinvprop.so");
    ASSERT_NE(hinst, nullptr);
    using GetProc = uint32_t (*)(const char*, _COMM_CONFIG*, uint32_t*);
    using SetProc = uint32_t (*)(const char*, const _COMM_CONFIG*, uint32_t);
    auto get = reinterpret_cast<GetProc>(GetProcAddress(hinst, "DRVGETDEFAULTCOMMCONFIG"));
    auto set = reinterpret_cast<SetProc>(GetProcAddress(hinst, "DRVSETDEFAULTCOMMCONFIG"));
    // Only the upper-case names are exported; the C++ names must not resolve.
    EXPECT_EQ(GetProcAddress(hinst, "drvGetDefaultCommConfig"), nullptr);
    ASSERT_NE(get, nullptr);
    ASSERT_NE(set, nullptr);

    _COMM_CONFIG cc = Marked();
    uint32_t size = 52;
    // Get through the export returns the default DCB for COM5, and the later set is checked
    // against the bytes stored under COM5's driver key.
    EXPECT_EQ(get("COM5", &cc, &size), 0u);
    EXPECT_EQ(Bytes(&cc.dcb, 28), Bytes(kDefaultDcbBytes, 28));
    cc.dcb = DcbWithBaud(19200);
    EXPECT_EQ(set("COM5", &cc, 52), 0u);
    EXPECT_EQ(StoredBytes(kDrv5, kValDCB), Bytes(&cc.dcb, 28));
    FreeLibrary(hinst);
}

} // namespace
