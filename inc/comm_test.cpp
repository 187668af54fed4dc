/*
 * Unit tests for the registry helpers declared in comm.h, run against the in-memory registry of
 * linvhost, which BuildRegistry fills from rows and Reset empties between table cases.
 * Identification is checked against a local copy of the model table. Path and name builders write
 * into marker-filled buffers, so a missing terminator or an overrun changes what the test reads.
 * Key opening and the device walk are checked through handle counts and a recording callback that
 * captures paths, values read through the passed handles, lParam and the handles themselves, so
 * the test can check afterwards that each was closed.
 */
#include "comm.h"
#include "reglayout.h"
#include "regtable_test.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

// The shared code refers to the library's instance handle; this program is its library.
HINSTANCE gHInstance = nullptr;

namespace {

using linvtest::BuildRegistry;
using linvtest::Device;
using linvtest::RegRow;
using linvtest::Sz;

using CommTest = linvtest::RegistryTest;

// A 256-byte output buffer filled with a marker, so a missing terminator or a write past
// what the routine claims to write shows.
using Buf = std::array<char, kMaxPath>;
// Every byte is '#' and none is 0, so reading the buffer as a C string stops inside it only when
// the routine under test wrote a terminator there.
Buf Marked() {
    Buf buf;
    buf.fill('#');
    return buf;
}

// ---- Model table and identification ----

struct ModelCase {
    // Expected values for one row of kZelkorAdapterTable, in the same position as that row.
    const char* prefix;
    int16_t type;
    uint32_t ports;
    const char* desc;
};

// The order matters: a longer prefix such as "ZelkorSoloMLV" must come before "ZelkorSoloM", which
// begins it. Otherwise the shorter row would match first and hide the longer one.
const ModelCase kModels[] = {
    {"ZelkorSoloK", ZelkorSoloKAdapter, 1, "Zelkor Solo K"},
    {"ZelkorSoloMLV", ZelkorSoloMLVAdapter, 1, "Zelkor Solo M Linvane"},
    {"ZelkorSoloM", ZelkorSoloMAdapter, 1, "Zelkor Solo M"},
    {"ZelkorSoloLV", ZelkorSoloLVAdapter, 1, "Zelkor Solo Linvane"},
    {"ZelkorSoloQ", ZelkorSoloQAdapter, 1, "Zelkor Solo Q"},
    {"ZelkorSoloW", ZelkorSoloWAdapter, 1, "Zelkor Solo W"},
    {"ZelkorBend", ZelkorBendAdapter, 1, "Zelkor Bend"},
    {"ZelkorHubZ16Shelf", ZelkorHubZ16ShelfAdapter, 16, "Zelkor Hub Z 16 Shelf"},
    {"ZelkorHubZ16", ZelkorHubZ16Adapter, 16, "Zelkor Hub Z 16"},
    {"ZelkorHubZ8", ZelkorHubZ8Adapter, 8, "Zelkor Hub Z 8"},
    {"ZelkorHubZ4", ZelkorHubZ4Adapter, 4, "Zelkor Hub Z 4"},
    {"ZelkorHubZ2", ZelkorHubZ2Adapter, 2, "Zelkor Hub Z 2"},
    {"ZelkorHubDuoShelf", ZelkorHubDuoShelfAdapter, 16, "Zelkor Hub Duo Shelf"},
    {"ZelkorHubDuo", ZelkorHubDuoAdapter, 16, "Zelkor Hub Duo"},
    {"ZelkorHub", ZelkorHubAdapter, 16, "Zelkor Hub"},
    {"ZelkorWave162", ZelkorWave162Adapter, 16, "Zelkor Wave 162"},
    {"ZelkorWave160", ZelkorWave160Adapter, 16, "Zelkor Wave 160"},
    {"ZelkorWave80", ZelkorWave80Adapter, 8, "Zelkor Wave 80"},
    {"ZelkorWave32", ZelkorWave32Adapter, 32, "Zelkor Wave 32"},
    {"ZelkorWave16", ZelkorWave16Adapter, 16, "Zelkor Wave 16"},
    {"ZelkorWave8", ZelkorWave8Adapter, 8, "Zelkor Wave 8"},
    {"ZelkorWave2", ZelkorWave2Adapter, 2, "Zelkor Wave 2"},
};
// Keeps this list as long as the library's table, so a row added to only one of them stops the
// build.
static_assert(std::size(kModels) == kZelkorAdapterCount);

TEST(AdapterTable, RowsHoldTheModelsInIdentificationOrder) {
    for (unsigned i = 0; i < kZelkorAdapterCount; ++i) {
        const _AdapterTableRow& row = kZelkorAdapterTable[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(row.adaptDevType, kModels[i].type);
        EXPECT_STREQ(row.portHdIdPrefix, kModels[i].prefix);
        EXPECT_STREQ(row.deviceDesc, kModels[i].desc);
        EXPECT_EQ(row.numPorts, kModels[i].ports);
        // Every row has the same maximum baud, device id and null subsystem id; only type, prefix,
        // description and port count differ.
        EXPECT_EQ(row.maxbaud, 921600u);
        EXPECT_STREQ(row.deviceId, "ZelkorLinvane");
        EXPECT_EQ(row.subsysId, nullptr);
        // A later row whose prefix begins with this one's could never match.
        size_t len = std::strlen(row.portHdIdPrefix);
        for (unsigned j = i + 1; j < kZelkorAdapterCount; ++j) {
            const char* later = kZelkorAdapterTable[j].portHdIdPrefix;
            // The length guard is needed because my_strncmpi ends with its first string: a later
            // prefix shorter than this one that begins it, such as "ZelkorHubZ16" against
            // "ZelkorHubZ16Shelf", would compare equal. That order is allowed, because the longer
            // row comes first.
            EXPECT_FALSE(std::strlen(later) >= len &&
                         my_strncmpi(later, row.portHdIdPrefix, static_cast<uint32_t>(len)) == 0)
                << later;
        }
    }
}

// All outputs of GetAdapterInfo plus its result, so a case can check them together.
struct Identified {
    int16_t ret;
    int16_t type;
    uint32_t ports;
    uint32_t maxBaud;
    const char* desc;
};

Identified Identify(const std::string& subkey) {
    // Every output is preset to a value GetAdapterInfo never returns, so an output it leaves
    // unwritten fails the checks.
    Identified out{-7, -7, 7, 7, "stale"};
    out.ret = GetAdapterInfo(subkey.c_str(), &out.type, &out.ports, &out.maxBaud, &out.desc);
    return out;
}

// Each model is identified twice. Once through an adapter key under Enum\Root whose PortHdIdPrefix
// is the bare prefix. Once through its port key under Enum\MF, whose HardwareID is the prefix
// followed by "Port03". Both must give the same row.
TEST_F(CommTest, EveryModelIsIdentifiedByItsAdapterPrefixAndItsPortIds) {
    for (unsigned i = 0; i < kZelkorAdapterCount; ++i) {
        const ModelCase& model = kModels[i];
        SCOPED_TRACE(model.prefix);
        // The instance name 1000 + i gives each model its own pair of keys.
        std::string adapter = "Enum\\Root\\ZelkorLinvane\\" + std::to_string(1000 + i);
        std::string port = "Enum\\MF\\CHILD0003\\Root&ZelkorLinvane&" + std::to_string(1000 + i);
        BuildRegistry({{adapter, kValPortHdIdPrefix, Sz(model.prefix)},
                       {port, kValHardwareID, Sz(std::string(model.prefix) + "Port03")}});
        for (const std::string& key : {adapter, port}) {
            Identified got = Identify(key);
            EXPECT_EQ(got.ret, 1);
            EXPECT_EQ(got.type, model.type);
            EXPECT_EQ(got.ports, model.ports);
            EXPECT_EQ(got.maxBaud, 921600u);
            EXPECT_EQ(got.desc, kZelkorAdapterTable[i].deviceDesc); // the row's own text
        }
    }
}

TEST_F(CommTest, IdentificationEdgeCases) {
    // Stored without Sz, so the value has no terminating byte.
    const std::string kWave2NoTerminator = "ZelkorWave2";
    // 11 + 245 = 256 bytes, exactly a path buffer, with no terminator. The "257 bytes" case adds
    // the one Sz appends.
    const std::string kLongNoTerminator = "ZelkorWave2" + std::string(kMaxPath - 11, 'x');
    // The cases show that HardwareID counts only under Enum\MF and PortHdIdPrefix only under
    // Enum\Root. The path prefix is matched case-sensitively, while the value is matched
    // case-insensitively. An identifier that only begins a prefix matches nothing. A value that
    // cannot be read terminated within 256 bytes is treated as absent.
    struct Case {
        const char* what;
        std::string subkey;
        std::vector<RegRow> rows;
        int16_t type; // NonZelkorDevice: not identified
    } cases[] = {
        {"adapter prefix in other case",
         "Enum\\Root\\A\\0000",
         {{"Enum\\Root\\A\\0000", kValPortHdIdPrefix, Sz("zelkorhubz16shelf")}},
         ZelkorHubZ16ShelfAdapter},
        {"hub port",
         "Enum\\MF\\CHILD0000\\Root&A&0000",
         {{"Enum\\MF\\CHILD0000\\Root&A&0000", kValHardwareID, Sz("ZelkorHubPort00")}},
         ZelkorHubAdapter},
        {"hub duo port",
         "Enum\\MF\\CHILD0001\\Root&A&0000",
         {{"Enum\\MF\\CHILD0001\\Root&A&0000", kValHardwareID, Sz("ZelkorHubDuoPort01")}},
         ZelkorHubDuoAdapter},
        {"longest prefix wins",
         "Enum\\MF\\CHILD0003\\Root&A&0000",
         {{"Enum\\MF\\CHILD0003\\Root&A&0000", kValHardwareID, Sz("ZelkorWave16Port03")}},
         ZelkorWave16Adapter},
        {"path prefix in lower case",
         "enum\\root\\A\\0000",
         {{"Enum\\Root\\A\\0000", kValPortHdIdPrefix, Sz("ZelkorWave2")}},
         NonZelkorDevice},
        {"identifier only begins prefixes",
         "Enum\\Root\\A\\0000",
         {{"Enum\\Root\\A\\0000", kValPortHdIdPrefix, Sz("ZelkorWav")}},
         NonZelkorDevice},
        {"key without the value",
         "Enum\\Root\\A\\0000",
         {{"Enum\\Root\\A\\0000"}},
         NonZelkorDevice},
        {"no such key", "Enum\\Root\\A\\0001", {{"Enum\\Root\\A\\0000"}}, NonZelkorDevice},
        {"adapter key read for HardwareID",
         "Enum\\Root\\A\\0000",
         {{"Enum\\Root\\A\\0000", kValHardwareID, Sz("ZelkorWave2Port00")}},
         NonZelkorDevice},
        {"port key read for PortHdIdPrefix",
         "Enum\\MF\\CHILD0000\\Root&A&0000",
         {{"Enum\\MF\\CHILD0000\\Root&A&0000", kValPortHdIdPrefix, Sz("ZelkorWave2")}},
         NonZelkorDevice},
        {"key outside Root and MF",
         "Enum\\PCI\\A\\0000",
         {{"Enum\\PCI\\A\\0000", kValPortHdIdPrefix, Sz("ZelkorWave2")},
          {"Enum\\PCI\\A\\0000", kValHardwareID, Sz("ZelkorWave2")}},
         NonZelkorDevice},
        {"empty identifier",
         "Enum\\Root\\A\\0000",
         {{"Enum\\Root\\A\\0000", kValPortHdIdPrefix, Sz("")}},
         NonZelkorDevice},
        {"value stored without terminator",
         "Enum\\Root\\A\\0000",
         {{"Enum\\Root\\A\\0000", kValPortHdIdPrefix, kWave2NoTerminator}},
         ZelkorWave2Adapter},
        {"256 bytes without terminator",
         "Enum\\Root\\A\\0000",
         {{"Enum\\Root\\A\\0000", kValPortHdIdPrefix, kLongNoTerminator}},
         NonZelkorDevice},
        {"257 bytes",
         "Enum\\Root\\A\\0000",
         {{"Enum\\Root\\A\\0000", kValPortHdIdPrefix, Sz(kLongNoTerminator)}},
         NonZelkorDevice},
    };
    // The registry is emptied per case, so no row of an earlier case can answer for a later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        linvhost::reg::Reset();
        BuildRegistry(c.rows);
        Identified got = Identify(c.subkey);
        EXPECT_EQ(got.type, c.type);
        // On failure the outputs must be exactly the zero and null values the header promises. On
        // success the table checks already cover the values, so only the result is checked here.
        if (c.type == NonZelkorDevice) {
            EXPECT_EQ(got.ret, 0);
            EXPECT_EQ(got.ports, 0u);
            EXPECT_EQ(got.maxBaud, 0u);
            EXPECT_EQ(got.desc, nullptr);
        } else {
            EXPECT_EQ(got.ret, 1);
        }
    }
}

TEST(StrNCmpI, ComparesAsSignedBytesAndEndsWithTheFirstString) {
    // The results show that comparison stops at len characters or at the end of s1. A missing s2
    // character counts as 0. Bytes are compared as signed chars, so 0x80 and 0xE9 sort below
    // ASCII. Only the letters a to z fold, and the result is always -1, 0 or 1.
    struct Case {
        const char* s1;
        const char* s2;
        uint32_t len;
        int16_t want;
    } cases[] = {
        {"abc", "ABCD", 10, 0}, // a shorter s1 that begins s2 is equal
        {"ABCD", "abc", 10, 1}, // the end of s2 counts as 0
        {"", "x", 5, 0},        {"b", "a", 0, 0},     {"A", "b", 1, -1},    {"abX", "ABY", 2, 0},
        {"abX", "ABY", 3, -1},  {"abZ", "ABY", 3, 1}, {"\x80", "A", 1, -1}, // 0x80 is negative
        {"a", "\xE9", 1, 1},    // so is 0xE9, and it is not folded
        {"\xE9", "\xC9", 1, 1}, // only "a" to "z" fold
        {"[", "{", 1, -1},      {"\xC0", "", 3, -1},
    };
    // Failures print both strings and len, since several cases share operands.
    for (const Case& c : cases)
        EXPECT_EQ(my_strncmpi(c.s1, c.s2, c.len), c.want)
            << '"' << c.s1 << "\" \"" << c.s2 << "\" " << c.len;
}

// ---- Paths and port naming ----

TEST(PortNaming, DWORDToStringPadsToTheWidthAndNeverPassesTheBuffer) {
    // Each case gives a number, a minimum width and the exact text expected.
    struct Case {
        uint32_t num;
        uint16_t minlen;
        std::string want;
    } cases[] = {
        {0, 0, "0"},
        {5, 2, "05"},
        {123, 2, "123"},
        {0, 3, "000"},
        {4294967295u, 0, "4294967295"},
        {7, 255, std::string(254, '0') + "7"},
        {7, 65535, std::string(254, '0') + "7"}, // width limited to the buffer
    };
    // For minlen 65535 the padding stops at 254 zeros plus the digit: 255 characters and a
    // terminator fill the 256 bytes.
    for (const Case& c : cases) {
        Buf buf = Marked();
        // The returned length must equal the text's length, so callers can append after it.
        EXPECT_EQ(DWORDToString(c.num, buf.data(), c.minlen), c.want.size());
        EXPECT_EQ(std::string(buf.data()), c.want) << c.num << " " << c.minlen;
    }
}

TEST(PortNaming, ParsersReadChildAndComNumbers) {
    // The value both parsers return when their text does not have the expected form.
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    struct Case {
        const char* text;
        uint32_t want;
    };
    // "CHILD" is found anywhere and in any case. The digits right after it are read up to the
    // first non-digit; none read gives 0. Overflow wraps: 4294967297 = 2^32 + 1 gives 1.
    const Case childCases[] = {
        {"Enum\\MF\\CHILD0002\\Root&ZelkorLinvane&0000", 2},
        {"Enum\\MF\\child0012\\X", 12},
        {"Enum\\MF\\CHILD\\X", 0},
        {"Enum\\MF\\CHILD", 0},
        {"CHILD12AB", 12},
        {"CHILD1\\CHILD2", 1},
        {"xChIlD7", 7},
        {"CHILD4294967297", 1}, // modulo 2^32
        {"Enum\\Root\\X\\0000", kNone},
        {"Enum\\MF\\CH", kNone},
        {"CHIL", kNone},
        {"", kNone},
    };
    for (const Case& c : childCases)
        EXPECT_EQ(ParseChildNumber(c.text), c.want) << c.text;
    // A null path is handled like a path without "CHILD".
    EXPECT_EQ(ParseChildNumber(nullptr), kNone);

    // Here the whole name must be "COM" from its first character followed only by figures. Leading
    // zeros are accepted, and 4294967296 wraps to 0, the same value as "COM" alone.
    const Case portCases[] = {
        {"COM5", 5},     {"com12", 12},        {"cOm7", 7},      {"COM", 0},
        {"COM05", 5},    {"COM4294967296", 0}, {"COM5x", kNone}, {"COM 5", kNone},
        {"LPT1", kNone}, {"CO", kNone},        {"", kNone},      {"XCOM5", kNone},
    };
    for (const Case& c : portCases)
        EXPECT_EQ(ParsePortName(c.text), c.want) << c.text;
    // A null name gives the no-match value rather than a crash.
    EXPECT_EQ(ParsePortName(nullptr), kNone);
}

TEST(PortNaming, AssemblePortKeysBuildsNameDescriptionAndFriendlyName) {
    // Each case gives a model type, port and COM numbers, and the three texts expected.
    struct Case {
        int16_t type;
        uint32_t portnum;
        uint32_t comnum;
        const char* name;
        const char* desc;
        const char* friendly;
    } cases[] = {
        {ZelkorHubZ8Adapter, 3, 7, "COM7", "Zelkor Hub Z 8 Port 3", "Zelkor Hub Z 8 Port 3 (COM7)"},
        {NonZelkorDevice, 3, 7, "COM7", " Port 3", " Port 3 (COM7)"},
        {99, 1, 256, "COM256", " Port 1", " Port 1 (COM256)"},
        {ZelkorWave16Adapter, 1, 5, "COM5", "Zelkor Wave 16 Port 1",
         "Zelkor Wave 16 Port 1 (COM5)"},
        {ZelkorSoloMLVAdapter, 4294967295u, 4294967295u, "COM4294967295",
         "Zelkor Solo M Linvane Port 4294967295",
         "Zelkor Solo M Linvane Port 4294967295 (COM4294967295)"},
    };
    for (const Case& c : cases) {
        // Three separate marked buffers, so a write into the wrong buffer or past its terminator
        // shows.
        Buf name = Marked(), desc = Marked(), friendly = Marked();
        AssemblePortKeys(name.data(), desc.data(), friendly.data(), c.type, c.portnum, c.comnum);
        EXPECT_STREQ(name.data(), c.name);
        EXPECT_STREQ(desc.data(), c.desc);
        EXPECT_STREQ(friendly.data(), c.friendly);
    }
}

TEST(PortNaming, AdapterAndPortPathsConvert) {
    // An adapter path whose postfix would just fit a key name, and one a character longer.
    const std::string fits = "Enum\\Root\\" + std::string(kMaxPath - 1 - 5, 'a');
    const std::string tooLong = fits + "b";
    struct Case {
        std::string in;
        std::string want;
    };
    // Only "Root\" exactly as written is accepted, with or without a leading "Enum\". "ROOT", a
    // missing backslash or any other enumerator gives an empty result.
    const Case postfixCases[] = {
        {"Enum\\Root\\ZelkorLinvane\\0000", "Root&ZelkorLinvane&0000"},
        {"Root\\X\\0000", "Root&X&0000"},
        {"Root\\", "Root&"},
        {"Enum\\MF\\CHILD0000\\Root&X&0000", ""},
        {"Enum\\ROOT\\X\\0000", ""},
        {"Enum\\Root", ""},
        {"", ""},
        {fits, "Root&" + std::string(kMaxPath - 1 - 5, 'a')},
        {tooLong, ""},
    };
    for (const Case& c : postfixCases) {
        Buf out = Marked();
        AssmMultiFcnDevPostfix(out.data(), c.in.c_str());
        EXPECT_EQ(std::string(out.data()), c.want) << c.in;
    }

    // "Enum\Root\" + rest + "\Parameters\15" is 24 characters beside the rest.
    const std::string rest231(231, 'r');
    // After "Enum\MF\" the key name is not compared with "CHILD". It only needs five characters,
    // and the figures after them give the parameter number ("ABCDE7" gives 7). The part after the
    // next backslash must begin "Root&" and carry more, and each "&" becomes "\".
    const Case childCases[] = {
        {"Enum\\MF\\CHILD0002\\Root&ZelkorLinvane&0000",
         "Enum\\Root\\ZelkorLinvane\\0000\\Parameters\\2"},
        {"Enum\\MF\\CHILD0015\\Root&X&0000", "Enum\\Root\\X\\0000\\Parameters\\15"},
        {"Enum\\MF\\CHILD12AB\\Root&X", "Enum\\Root\\X\\Parameters\\12"},
        {"Enum\\MF\\CHILD\\Root&X", "Enum\\Root\\X\\Parameters\\0"},
        {"Enum\\MF\\ABCDE7\\Root&X&Y", "Enum\\Root\\X\\Y\\Parameters\\7"}, // name not compared
        {"Enum\\MF\\CHILD0015\\Root&" + rest231, "Enum\\Root\\" + rest231 + "\\Parameters\\15"},
        {"Enum\\MF\\CHILD0015\\Root&" + rest231 + "r", ""}, // result over 255 characters
        {"Enum\\MF\\CHILD0015\\Root&" + std::string(600, 'r'), ""},
        {"Enum\\Root\\X\\0000", ""},
        {"Enum\\mf\\CHILD0001\\Root&X", ""},
        {"Enum\\MF\\CHILD0001", ""},        // no "\" after the child key name
        {"Enum\\MF\\CHIL\\Root&X", ""},     // child key name shorter than "CHILD"
        {"Enum\\MF\\CHILD0001\\Root", ""},  // fewer than five characters after "\"
        {"Enum\\MF\\CHILD0001\\Root&", ""}, // nothing after "Root&"
        {"", ""},
    };
    for (const Case& c : childCases) {
        Buf out = Marked();
        AssmAdapterChildRegPath(out.data(), c.in.c_str());
        EXPECT_EQ(std::string(out.data()), c.want) << c.in;
    }
}

TEST(PortNaming, PortKeyPathIsTheChildKeyOfTheAdapterUnderEnumMF) {
    // "Enum\MF\CHILD0003\Root&" is 23 characters beside the rest of the adapter path.
    const std::string rest232(232, 'a');
    struct Case {
        std::string adapter;
        uint32_t child;
        std::string want; // "" when the key would not fit
    };
    // The child is written with at least four figures and more when needed, so 12345 and
    // 4294967295 appear in full.
    const Case cases[] = {
        {"Enum\\Root\\ZelkorLinvane\\0000", 2, "Enum\\MF\\CHILD0002\\Root&ZelkorLinvane&0000"},
        {"Enum\\Root\\ZelkorLinvane\\0017", 31, "Enum\\MF\\CHILD0031\\Root&ZelkorLinvane&0017"},
        {"Root\\X\\0000", 0, "Enum\\MF\\CHILD0000\\Root&X&0000"},
        {"Enum\\Root\\X\\0000", 12345, "Enum\\MF\\CHILD12345\\Root&X&0000"},
        {"Enum\\Root\\" + rest232, 3, "Enum\\MF\\CHILD0003\\Root&" + rest232},
        {"Enum\\Root\\" + rest232 + "a", 3, ""},
        {"Enum\\Root\\X\\0000", 4294967295u, "Enum\\MF\\CHILD4294967295\\Root&X&0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter + " child " + std::to_string(c.child));
        Buf out = Marked();
        // The result is 1 exactly when a key was written, and the buffer must be empty otherwise.
        EXPECT_EQ(AssmPortKeyPath(out.data(), c.adapter.c_str(), c.child), c.want.empty() ? 0 : 1);
        EXPECT_EQ(std::string(out.data()), c.want);
        if (c.want.empty())
            continue;
        // The key leads back to the child number and to the adapter's parameter key.
        EXPECT_EQ(ParseChildNumber(out.data()), c.child);
        Buf param = Marked();
        AssmAdapterChildRegPath(param.data(), out.data());
        const std::string adapter =
            c.adapter.rfind("Enum\\", 0) == 0 ? c.adapter : "Enum\\" + c.adapter;
        EXPECT_EQ(std::string(param.data()), adapter + "\\Parameters\\" + std::to_string(c.child));
    }
}

TEST_F(CommTest, OpenRegKeysFromDevSubkeyOpensDeviceAndDriverKeys) {
    const std::string dev = "Enum\\MF\\CHILD0000\\Root&X&0000";
    // The driver key's full path is kRegDriverPrefix followed by the "Driver" value, and it must
    // fit in 255 characters.
    const std::string longest(kMaxPath - 1 - kRegDriverPrefixLen, 'd'); // 215 characters
    struct Case {
        const char* what;
        std::vector<RegRow> rows;
        int16_t ret;
        bool devOpen;
    } cases[] = {
        {"device and driver key", Device(dev, "Ports", "Ports\\0000"), 1, true},
        {"no device key", {}, 0, false},
        {"no Driver value", Device(dev, "Ports", ""), 0, true},
        {"driver key missing",
         {{dev, kValDriver, Sz("Ports\\0009")}, {std::string(kRegDriverPrefix) + "Ports\\0000"}},
         0,
         true},
        {"Driver value of 215 characters", Device(dev, "Ports", longest), 1, true},
        {"Driver value of 216 characters", Device(dev, "Ports", longest + "d"), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        linvhost::reg::Reset();
        BuildRegistry(c.rows);
        // Both handles start at a value no key gets, so the test can see whether the routine wrote
        // zero into an output it did not open.
        HKEY hDev = 99, hDrv = 99;
        EXPECT_EQ(OpenRegKeysFromDevSubkey(dev.c_str(), &hDev, &hDrv), c.ret);
        EXPECT_EQ(hDev != 0, c.devOpen);
        EXPECT_EQ(hDrv != 0, c.ret == 1);
        // The open-handle count must equal the keys reported open. On failure after the device key
        // opened, that key is the only one left, and the caller must close it.
        EXPECT_EQ(linvhost::reg::OpenHandleCount(), size_t{c.devOpen} + size_t{c.ret == 1});
        if (c.ret == 1) {
            // The driver key opened is the one the "Driver" value names.
            uint32_t size = 0;
            HKEY hCheck = 0;
            // Opening an empty subkey through hDrv succeeds only when hDrv is a usable open key.
            ASSERT_EQ(RegOpenKey(hDrv, "", &hCheck), ERROR_SUCCESS);
            RegCloseKey(hCheck);
            EXPECT_EQ(RegQueryValueEx(hDev, kValDriver, nullptr, nullptr, nullptr, &size),
                      ERROR_SUCCESS);
        }
        // Closes whatever the routine left open, so the next case starts with no handles.
        RegCloseKey(hDrv);
        RegCloseKey(hDev);
    }
}

// ---- Device enumeration ----

struct Visit {
    // One callback's arguments, and values read through its handles while they were still open.
    std::string devicePath;
    std::string driverPath;
    std::string deviceValue; // "Class" read through the device handle
    std::string driverValue; // "Tag" read through the driver handle
    LPARAM lParam;
};

// Passed to the walk through lParam. It decides when the callback stops the walk and keeps every
// handle it received.
struct Recorder {
    std::vector<Visit> visits;
    size_t stopAt = 0; // answer 0 at this visit (1-based); 0: never
    // Device and driver handles of each visit, in pairs, so closing them afterwards can show the
    // walk already closed them.
    std::vector<HKEY> handles;
};

std::string ReadString(HKEY hkey, const char* name) {
    char buf[kMaxPath];
    return QueryStringValue(hkey, name, buf, sizeof buf) ? buf : "<none>";
}

int16_t RecordDevice(HKEY hkeyDevice, const char* szRegDevicePath, HKEY hkeyDriver,
                     const char* szRegDriverPath, LPARAM lParam) {
    // lParam is the Recorder's address, cast back.
    auto* rec = reinterpret_cast<Recorder*>(lParam);
    rec->visits.push_back({szRegDevicePath, szRegDriverPath, ReadString(hkeyDevice, kValClass),
                           ReadString(hkeyDriver, "Tag"), lParam});
    rec->handles.push_back(hkeyDevice);
    rec->handles.push_back(hkeyDriver);
    // The size is at least 1 after push_back, so stopAt 0 never stops the walk.
    return rec->visits.size() == rec->stopAt ? 0 : 1;
}

std::vector<std::string> DevicePaths(const Recorder& rec) {
    std::vector<std::string> paths;
    for (const Visit& v : rec.visits)
        paths.push_back(v.devicePath);
    return paths;
}

TEST_F(CommTest, EnumerationCallsBackForEveryPortInstanceWithOpenKeys) {
    // Expected: Class matches case-insensitively but only as a whole word ("PortsX" and "Port" are
    // skipped). Only instances exactly three levels below Enum count. An instance without a Driver
    // value, or whose driver key is absent, is skipped. Two instances may share one driver key.
    const std::string drv = kRegDriverPrefix;
    BuildRegistry(
        Device("Enum\\MF\\CHILD0000\\Root&X&0000", "Ports", "Ports\\0000") +
        Device("Enum\\MF\\CHILD0000\\Root&X&0001", "PORTS", "Ports\\0001") +
        Device("Enum\\MF\\CHILD0001\\Root&X&0000", "ports", "Ports\\0002") +
        Device("Enum\\Root\\ZelkorLinvane\\0000", "ZelkorLinvane", "ZelkorLinvane\\0000") +
        Device("Enum\\Root\\X\\0001", "PortsX", "Ports\\0003") +
        Device("Enum\\Root\\X\\0002", "Port", "Ports\\0004") +
        Device("Enum\\Root\\X\\0003", "Ports", "") +             // no Driver value
        Device("Enum\\Root\\X\\0004", "Ports", "Ports\\0000") +  // shares a driver key
        Device("Enum\\MF\\Y", "Ports", "Ports\\0000") +          // two levels down
        Device("Enum\\MF\\Y\\Z\\0000", "Ports", "Ports\\0000") + // four levels down
        std::vector<RegRow>{{"Enum\\Root\\X\\0005", kValDriver, Sz("Ports\\0000")},
                            {"Enum\\Root\\X\\0006", kValClass, Sz("Ports")},
                            {"Enum\\Root\\X\\0006", kValDriver, Sz("Ports\\0009")},
                            {drv + "Ports\\0000", "Tag", Sz("t0")},
                            {drv + "Ports\\0002", "Tag", Sz("t2")}});
    Recorder rec;
    // The walk must return 1 because the callback was called.
    EXPECT_EQ(RegEnumerateDevices("Ports", RecordDevice, reinterpret_cast<LPARAM>(&rec)), 1);
    EXPECT_EQ(DevicePaths(rec), (std::vector<std::string>{"Enum\\MF\\CHILD0000\\Root&X&0000",
                                                          "Enum\\MF\\CHILD0000\\Root&X&0001",
                                                          "Enum\\MF\\CHILD0001\\Root&X&0000",
                                                          "Enum\\Root\\X\\0004"}));
    ASSERT_EQ(rec.visits.size(), 4u);
    // Driver paths are reported as the prefix plus the instance's own "Driver" text.
    const char* wantDriver[] = {"Ports\\0000", "Ports\\0001", "Ports\\0002", "Ports\\0000"};
    const char* wantClass[] = {"Ports", "PORTS", "ports", "Ports"};
    // Ports\0001 has no Tag value, so its read gives the marker.
    const char* wantTag[] = {"t0", "<none>", "t2", "t0"};
    for (size_t i = 0; i < rec.visits.size(); ++i) {
        EXPECT_EQ(rec.visits[i].driverPath, drv + wantDriver[i]);
        EXPECT_EQ(rec.visits[i].deviceValue, wantClass[i]);
        EXPECT_EQ(rec.visits[i].driverValue, wantTag[i]);
        EXPECT_EQ(rec.visits[i].lParam, reinterpret_cast<LPARAM>(&rec));
    }
    // The walk closed both keys it handed to each callback.
    for (HKEY h : rec.handles)
        EXPECT_NE(RegCloseKey(h), ERROR_SUCCESS) << h;
}

// The walk keeps the class key of the last driver key it opened: each instance still gets
// the driver key its whole "Driver" value names, whatever the values before it named and
// whatever a callback changed.
int16_t RecordAndRemakeClass(HKEY hkeyDevice, const char* szRegDevicePath, HKEY hkeyDriver,
                             const char* szRegDriverPath, LPARAM lParam) {
    // Records first, so the instance that deletes the class key still sees its own values.
    int16_t go = RecordDevice(hkeyDevice, szRegDevicePath, hkeyDriver, szRegDriverPath, lParam);
    // After this instance the whole Ports class key is deleted and Ports\0003 is made again with a
    // new Tag. The next instance must read "remade", so the walk cannot be using a class handle
    // opened before the delete.
    if (std::string(szRegDevicePath) == "Enum\\Root\\X\\0002") { // the class key made anew
        const std::string ports = std::string(kRegDriverPrefix) + "Ports";
        EXPECT_TRUE(linvhost::reg::DeleteTree(ports));
        linvhost::reg::WriteString(ports + "\\0003", "Tag", "remade");
    }
    return go;
}

TEST_F(CommTest, EnumerationOpensEachDriverKeyByItsWholeName) {
    const std::string drv = kRegDriverPrefix;
    // Instances with a "Driver" value only: the driver keys are made below.
    auto instance = [](const std::string& path, const std::string& driver) {
        return std::vector<RegRow>{{path, kValClass, Sz("Ports")}, {path, kValDriver, Sz(driver)}};
    };
    BuildRegistry(instance("Enum\\Root\\X\\0000", "Ports\\0000") +
                  instance("Enum\\Root\\X\\0001", "Other\\0001") +
                  instance("Enum\\Root\\X\\0002", "PORTS\\0002") +
                  instance("Enum\\Root\\X\\0003", "Ports\\0003") +   // after the remake
                  instance("Enum\\Root\\X\\0004", "Ports\\0099") +   // no such key
                  instance("Enum\\Root\\X\\0005", "Gone\\0000") +    // no such class
                  instance("Enum\\Root\\X\\0006", "Ports\\\\0003") + // empty name
                  instance("Enum\\Root\\X\\0007", "\\Ports\\0003") +
                  instance("Enum\\Root\\X\\0008", "Other\\0001\\Deep") +
                  instance("Enum\\Root\\X\\0009", "Other") + // a class key itself
                  std::vector<RegRow>{{drv + "Ports\\0000", "Tag", Sz("p0")},
                                      {drv + "Ports\\0002", "Tag", Sz("p2")},
                                      {drv + "Ports\\0003", "Tag", Sz("p3")},
                                      {drv + "Other\\0001", "Tag", Sz("o1")},
                                      {drv + "Other\\0001\\Deep", "Tag", Sz("deep")},
                                      {drv + "Other", "Tag", Sz("other")}});
    Recorder rec;
    EXPECT_EQ(RegEnumerateDevices("Ports", RecordAndRemakeClass, reinterpret_cast<LPARAM>(&rec)),
              1);
    // Each visit is condensed to instance name, driver name and Tag.
    std::vector<std::string> seen;
    for (const Visit& v : rec.visits)
        seen.push_back(v.devicePath.substr(sizeof "Enum\\Root\\X" - 1) + " " +
                       v.driverPath.substr(drv.size()) + " " + v.driverValue);
    // X\0006 and X\0007 name Ports\0003, which exists after the remake, yet are skipped: an empty
    // name or a leading backslash is refused by its form. "PORTS\0002" opens Ports\0002 but is
    // reported as written. A deeper path and a class key itself are both accepted.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"\\0000 Ports\\0000 p0", "\\0001 Other\\0001 o1",
                                        "\\0002 PORTS\\0002 p2", "\\0003 Ports\\0003 remade",
                                        "\\0008 Other\\0001\\Deep deep", "\\0009 Other other"}));
    // Nothing stays open after the walk, including the skipped and failed instances.
    EXPECT_EQ(linvhost::reg::OpenHandleCount(), 0u);
}

TEST_F(CommTest, EnumerationResultAndStop) {
    // The result is 0 whenever the callback was never called. A callback answer of 0 ends the
    // whole walk, across enumerators and devices, and the result is still 1 because a call was
    // made.
    struct Case {
        const char* what;
        std::vector<RegRow> rows;
        size_t stopAt;
        int16_t ret;
        size_t visits;
    } cases[] = {
        {"no Enum key", {{"System"}}, 0, 0, 0},
        {"empty Enum key", {{"Enum"}}, 0, 0, 0},
        {"only match has no Driver", Device("Enum\\Root\\X\\0000", "Ports", ""), 0, 0, 0},
        // Driver values that name no key below the driver keys' parent: not that parent
        // itself, not a path of an empty name.
        {"Driver value empty",
         {{"Enum\\Root\\X\\0000", kValClass, Sz("Ports")},
          {"Enum\\Root\\X\\0000", kValDriver, Sz("")},
          {std::string(kRegDriverPrefix) + "Ports\\0000"}},
         0,
         0,
         0},
        {"Driver value ends in a backslash",
         {{"Enum\\Root\\X\\0000", kValClass, Sz("Ports")},
          {"Enum\\Root\\X\\0000", kValDriver, Sz("Ports\\")},
          {std::string(kRegDriverPrefix) + "Ports\\0000"}},
         0,
         0,
         0},
        {"no driver keys at all",
         {{"Enum\\Root\\X\\0000", kValClass, Sz("Ports")},
          {"Enum\\Root\\X\\0000", kValDriver, Sz("Ports\\0000")}},
         0,
         0,
         0},
        {"callback answers 0 at once",
         Device("Enum\\Root\\X\\0000", "Ports", "P\\0") +
             Device("Enum\\Root\\X\\0001", "Ports", "P\\1") +
             Device("Enum\\Root\\Y\\0000", "Ports", "P\\1") +
             Device("Enum\\MF\\X\\0000", "Ports", "P\\1"),
         1, 1, 1},
        {"callback answers 0 later",
         Device("Enum\\Root\\X\\0000", "Ports", "P\\0") +
             Device("Enum\\Root\\Y\\0000", "Ports", "P\\1") +
             Device("Enum\\Root\\Y\\0001", "Ports", "P\\1"),
         2, 1, 2},
        {"no instance matches", Device("Enum\\Root\\X\\0000", "Modem", "P\\0"), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied per case, so the rows of earlier cases are gone.
        linvhost::reg::Reset();
        BuildRegistry(c.rows);
        Recorder rec;
        rec.stopAt = c.stopAt;
        EXPECT_EQ(RegEnumerateDevices("Ports", RecordDevice, reinterpret_cast<LPARAM>(&rec)),
                  c.ret);
        EXPECT_EQ(rec.visits.size(), c.visits);
        // Ending early must still close the keys of the instance that stopped the walk.
        EXPECT_EQ(linvhost::reg::OpenHandleCount(), 0u);
    }
    Recorder rec;
    // A null class, or a null callback even with matching devices absent, gives 0.
    EXPECT_EQ(RegEnumerateDevices(nullptr, RecordDevice, reinterpret_cast<LPARAM>(&rec)), 0);
    EXPECT_EQ(RegEnumerateDevices("Ports", nullptr, 0), 0);
}

// Paths longer than the 256-byte buffers are skipped whole, never cut, and the walk goes
// on with the keys after them.
TEST_F(CommTest, EnumerationSkipsPathsThatDoNotFitItsBuffers) {
    // "Enum\" + 3 + "\" + 1 + "\" + instance: an instance name of 244 characters fills the
    // 255-character path exactly.
    const std::string fits(244, 'i');
    // One character over: this instance is skipped and the walk must go on to the next device.
    const std::string tooLong = fits + "i";
    // A driver path of exactly 255 characters; one more "d" makes it 256.
    const std::string driverFits(kMaxPath - 1 - kRegDriverPrefixLen, 'd');
    const std::string driverTooLong = driverFits + "d";
    // A device key name of 250 characters gives "Enum\ABC\" + 250 + "\0" = 261 characters, so all
    // its instances are skipped. F\0000 after it must still be visited.
    BuildRegistry(Device("Enum\\ABC\\D\\" + fits, "Ports", "P\\0") +
                  Device("Enum\\ABC\\D\\" + tooLong, "Ports", "P\\1") +
                  Device("Enum\\ABC\\E\\0000", "Ports", driverTooLong) +
                  Device("Enum\\ABC\\E\\0001", "Ports", driverFits) +
                  Device("Enum\\ABC\\" + std::string(250, 'k') + "\\0", "Ports", "P\\2") +
                  Device("Enum\\ABC\\F\\0000", "Ports", "P\\3"));
    Recorder rec;
    EXPECT_EQ(RegEnumerateDevices("Ports", RecordDevice, reinterpret_cast<LPARAM>(&rec)), 1);
    EXPECT_EQ(DevicePaths(rec),
              (std::vector<std::string>{"Enum\\ABC\\D\\" + fits, "Enum\\ABC\\E\\0001",
                                        "Enum\\ABC\\F\\0000"}));
    ASSERT_EQ(rec.visits.size(), 3u);
    // The driver path of exactly 255 characters is passed whole.
    EXPECT_EQ(rec.visits[1].driverPath, kRegDriverPrefix + driverFits);
}

} // namespace

namespace {

// Every case here rewrites the same value V of one key that this test creates itself.
TEST(StringValueTest, ReadsTerminatedOrLeavesTheBufferAlone) {
    linvhost::reg::Reset();
    HKEY h = 0;
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "K", &h), ERROR_SUCCESS);
    struct Case {
        const char* what;
        std::string stored;
        uint32_t room;
        int16_t result;
        std::string read; // buffer content afterwards, up to its terminator
    } cases[] = {
        {"terminated", std::string("COM5\0", 5), 8, 1, "COM5"},
        {"with the padding byte", std::string("COM5\0\0", 6), 8, 1, "COM5"},
        {"unterminated, room to spare", "COM5", 8, 1, "COM5"},
        {"unterminated, exactly the room", "COM5", 4, 0, "keep"},
        {"larger than the room", std::string("COM12345\0", 9), 8, 0, "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegSetValueEx(h, "V", 0, REG_SZ, c.stored.data(), static_cast<uint32_t>(c.stored.size()));
        // Preset text shows that a 0 result leaves the buffer untouched.
        char buf[16] = "keep";
        EXPECT_EQ(QueryStringValue(h, "V", buf, c.room), c.result);
        EXPECT_EQ(std::string(buf), c.read);
    }
    // The same with more room than a path's, read through a buffer of another kind.
    const std::string longText(kMaxPath + 20, 'x');
    for (uint32_t room : {kMaxPath + 21, kMaxPath + 20}) {
        SCOPED_TRACE(room);
        RegSetValueEx(h, "V", 0, REG_SZ, longText.data(), static_cast<uint32_t>(longText.size()));
        // 295 'k' bytes and a 0 at the end, so the buffer reads as a string of known length when
        // the routine does not write.
        std::vector<char> buf(kMaxPath + 40, 'k');
        buf.back() = '\0';
        const bool fits = room > longText.size(); // room for the terminator too
        EXPECT_EQ(QueryStringValue(h, "V", buf.data(), room), fits ? 1 : 0);
        EXPECT_EQ(std::string(buf.data()), fits ? longText : std::string(kMaxPath + 39, 'k'));
    }

    // Written with length + 2, at most the 256 bytes of the writer's buffer.
    char text[kMaxPath] = "COM5";
    RegSetLayoutString(h, "A", text);
    // 255 'x' bytes and a terminator: 255 + 2 = 257, held to the 256 bytes of the buffer.
    std::memset(text, 'x', sizeof text - 1);
    text[kMaxPath - 1] = '\0';
    RegSetLayoutString(h, "B", text);
    uint32_t size = 0;
    RegQueryValueEx(h, "A", nullptr, nullptr, nullptr, &size);
    EXPECT_EQ(size, 6u);
    RegQueryValueEx(h, "B", nullptr, nullptr, nullptr, &size);
    EXPECT_EQ(size, 256u);
    RegCloseKey(h);
}

} // namespace
