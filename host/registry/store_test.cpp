#include "linvhost/registry.h"
#include "linvhost/regstore.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override { linvhost::reg::Reset(); }
    void TearDown() override { EXPECT_EQ(linvhost::reg::OpenHandleCount(), 0u); }
};

std::vector<std::string> Subkeys(HKEY key) {
    std::vector<std::string> names;
    char name[256];
    for (uint32_t i = 0; RegEnumKey(key, i, name, sizeof name) == ERROR_SUCCESS; ++i)
        names.emplace_back(name);
    return names;
}

TEST_F(StoreTest, OpenNeverCreatesAndCreateMakesEveryLevel) {
    HKEY h = 1234;
    EXPECT_NE(RegOpenKey(HKEY_LOCAL_MACHINE, "A\\B", &h), ERROR_SUCCESS);
    EXPECT_EQ(h, 0u);
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "A\\B\\C", &h), ERROR_SUCCESS);
    EXPECT_NE(h, 0u);
    RegCloseKey(h);
    ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "a\\b", &h), ERROR_SUCCESS);
    HKEY c = 0;
    ASSERT_EQ(RegOpenKey(h, "C", &c), ERROR_SUCCESS);
    EXPECT_NE(c, h);
    RegCloseKey(c);
    RegCloseKey(h);
}

TEST_F(StoreTest, BadPathsAndHandlesFail) {
    HKEY h = 0;
    for (const char* path : {"\\A", "A\\\\B", "A\\"})
        EXPECT_NE(RegCreateKey(HKEY_LOCAL_MACHINE, path, &h), ERROR_SUCCESS) << path;
    EXPECT_NE(RegCreateKey(HKEY_LOCAL_MACHINE, std::string(256, 'k').c_str(), &h), ERROR_SUCCESS);
    EXPECT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, std::string(255, 'k').c_str(), &h), ERROR_SUCCESS);
    RegCloseKey(h);
    EXPECT_EQ(RegOpenKey(0, "A", &h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(0), ERROR_INVALID_HANDLE); // harmless
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

// Names are compared a word at a time and folded where words differ: a difference of case
// or of letter anywhere, in a whole block of eight or in the bytes after the last one,
// must show.
TEST(NamesTest, EqualWithoutRegardToCaseWherever) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"", "", true},
        {"Ports", "PORTS", true},
        {"Root&ZelkorLinvane&0000", "Root&ZelkorLinvane&0000", true},
        {"Root&ZelkorLinvane&0000", "ROOT&zelkorlinvane&0000", true}, // first block differs
        {"Root&ZelkorLinvane&0000", "Root&ZelkorLinVANE&0000", true}, // second block
        {"Root&ZelkorLinvane&000a", "Root&ZelkorLinvane&000A", true}, // after the blocks
        {"Root&ZelkorLinvane&0000", "Root&ZelkorLinvane&0001", false},
        {"Root&ZelkorLinvane&0000", "Root&ZelkorLinvanf&0000", false},
        {"Xoot&ZelkorLinvane&0000", "Root&ZelkorLinvane&0000", false},
        {"ABCDEFGH", "abcdefgh", true},
        {"ABCDEFGH", "abcdefgi", false},
        {"ABCDEFGH", "ABCDEFG", false},
        {"[", "{", false}, // neighbours of the letters are no letters
        {"@", "`", false},
        {"Zz", "zZ", true},
        {"PortName\xe9", "PORTNAME\xc9", false}, // only ASCII letters fold
        {"\xe9", "\xc9", false},
        {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
        {"a\x7f", "A\x7f", true},
        {"\x7f", "_", false},
        {"port\x80name", "PORT\xa0NAME", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(linvhost::reg::NamesEqual(c.a, c.b), c.equal);
        EXPECT_EQ(linvhost::reg::NamesEqual(c.b, c.a), c.equal);
        EXPECT_EQ(linvhost::reg::CompareNames(c.a, c.b) == 0, c.equal);
    }
    EXPECT_TRUE(linvhost::reg::NamesEqual(std::string_view(), ""));

    // Every pair of bytes, alone and at each place of names as long as the comparison reads
    // them in different ways (three bytes, two halves, words with an overlapping last one):
    // equal exactly when they are the same letter in either case, or the same byte.
    auto fold = [](int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    int wrong = 0;
    for (size_t length : {1, 3, 6, 8, 13}) {
        for (size_t at = 0; at < length; ++at) {
            std::string a(length, 'q'), b(length, 'Q');
            for (int c = 0; c < 256; ++c) {
                for (int d = 0; d < 256; ++d) {
                    a[at] = static_cast<char>(c);
                    b[at] = static_cast<char>(d);
                    wrong += linvhost::reg::NamesEqual(a, b) != (fold(c) == fold(d));
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(StoreTest, NamesIgnoreCaseAndKeepFirstSpelling) {
    HKEY h = 0;
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "Enum\\Root", &h), ERROR_SUCCESS);
    RegSetValueEx(h, "PortName", 0, REG_SZ, "COM5", 0);
    RegSetValueEx(h, "PORTNAME", 0, REG_SZ, "COM6", 0);
    RegCloseKey(h);
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "ENUM\\ROOT", &h), ERROR_SUCCESS);
    RegCloseKey(h);
    const auto* key = linvhost::reg::Find("enum\\root");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(linvhost::reg::PathOf(*key), "Enum\\Root");
    ASSERT_EQ(key->values.size(), 1u);
    EXPECT_EQ(key->values[0].name, "PortName");
    EXPECT_EQ(std::string(key->values[0].data.begin(), key->values[0].data.end()),
              std::string("COM6\0", 5));
}

TEST_F(StoreTest, SubkeysEnumerateInCaseInsensitiveOrder) {
    for (const char* name : {"beta", "Alpha", "CHILD0010", "child0002", "_x", "Gamma"}) {
        HKEY h = 0;
        RegCreateKey(HKEY_LOCAL_MACHINE, (std::string("K\\") + name).c_str(), &h);
        RegCloseKey(h);
    }
    HKEY k = 0;
    ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "K", &k), ERROR_SUCCESS);
    EXPECT_EQ(Subkeys(k),
              (std::vector<std::string>{"Alpha", "beta", "child0002", "CHILD0010", "Gamma", "_x"}));
    char small[4];
    EXPECT_EQ(RegEnumKey(k, 0, small, sizeof small), ERROR_MORE_DATA);
    EXPECT_EQ(RegEnumKey(k, 6, small, sizeof small), ERROR_NO_MORE_ITEMS);
    RegCloseKey(k);
}

TEST_F(StoreTest, QueryReportsSizeAndRefusesTooSmallRoom) {
    HKEY h = 0;
    RegCreateKey(HKEY_LOCAL_MACHINE, "K", &h);
    const uint8_t dcb[30] = {30};
    ASSERT_EQ(RegSetValueEx(h, "DCB", 0, REG_BINARY, dcb, sizeof dcb), ERROR_SUCCESS);
    uint32_t size = 0, type = 0;
    ASSERT_EQ(RegQueryValueEx(h, "DCB", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 30u);
    EXPECT_EQ(type, REG_BINARY);
    uint8_t buf[28];
    std::memset(buf, 0xAA, sizeof buf);
    size = sizeof buf;
    EXPECT_NE(RegQueryValueEx(h, "DCB", nullptr, nullptr, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(buf[0], 0xAA); // unread
    size = sizeof buf;
    EXPECT_EQ(RegQueryValueEx(h, "Missing", nullptr, nullptr, buf, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(h);
}

TEST_F(StoreTest, StringOfSizeZeroStoresTerminatorAndOtherSizesAreKept) {
    HKEY h = 0;
    RegCreateKey(HKEY_LOCAL_MACHINE, "K", &h);
    char name[256] = "COM12";
    RegSetValueEx(h, "A", 0, REG_SZ, name, 0);
    RegSetValueEx(h, "B", 0, REG_SZ, name, static_cast<uint32_t>(std::strlen(name) + 2));
    uint32_t size = 0;
    RegQueryValueEx(h, "A", nullptr, nullptr, nullptr, &size);
    EXPECT_EQ(size, 6u);
    RegQueryValueEx(h, "B", nullptr, nullptr, nullptr, &size);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(RegDeleteValue(h, "A"), ERROR_SUCCESS);
    EXPECT_NE(RegDeleteValue(h, "A"), ERROR_SUCCESS); // absent: harmless
    EXPECT_NE(RegQueryValueEx(h, "A", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(h);
}

// Opening by name finds the named key whatever was enumerated before it and whatever
// changed in between (opening the name just enumerated takes a shortcut).
TEST_F(StoreTest, OpenAfterEnumerationFindsTheNamedKey) {
    struct Case {
        const char* what;
        uint32_t enumerated;     // index given by RegEnumKey of K just before the open
        const char* createdThen; // a sibling created between enumeration and open, or null
        const char* opened;
    };
    const Case cases[] = {
        {"the name just enumerated", 1, nullptr, "c"},
        {"in another case", 1, nullptr, "C"},
        {"another name", 1, nullptr, "e"},
        {"a sibling inserted before it moved it", 1, "A", "c"},
        {"the new sibling now at the enumerated index", 0, "A", "a"},
        {"a missing name", 0, nullptr, "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        linvhost::reg::Reset();
        for (const char* name : {"b", "c", "e"}) {
            std::string path = std::string("K\\") + name;
            linvhost::reg::WriteString(path, "Name", name);
        }
        HKEY k = 0;
        ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "K", &k), ERROR_SUCCESS);
        char name[256];
        ASSERT_EQ(RegEnumKey(k, c.enumerated, name, sizeof name), ERROR_SUCCESS);
        if (c.createdThen)
            linvhost::reg::WriteString(std::string("K\\") + c.createdThen, "Name", c.createdThen);
        HKEY h = 0;
        uint32_t result = RegOpenKey(k, c.opened, &h);
        auto expected = linvhost::reg::ReadString(std::string("K\\") + c.opened, "Name");
        if (!expected) {
            EXPECT_EQ(result, ERROR_FILE_NOT_FOUND);
        } else {
            ASSERT_EQ(result, ERROR_SUCCESS);
            char text[16] = {};
            uint32_t size = sizeof text;
            ASSERT_EQ(RegQueryValueEx(h, "Name", nullptr, nullptr, text, &size), ERROR_SUCCESS);
            EXPECT_EQ(text, *expected);
            EXPECT_TRUE(linvhost::reg::NamesEqual(text, c.opened));
            RegCloseKey(h);
        }
        RegCloseKey(k);
    }
}

TEST_F(StoreTest, HandleToDeletedKeyStopsWorking) {
    HKEY h = 0;
    RegCreateKey(HKEY_LOCAL_MACHINE, "A\\B", &h);
    EXPECT_TRUE(linvhost::reg::DeleteTree("A"));
    uint32_t size = 0;
    EXPECT_EQ(RegSetValueEx(h, "V", 0, REG_BINARY, &size, 4), ERROR_INVALID_HANDLE);
    EXPECT_EQ(linvhost::reg::Find("A"), nullptr);
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    EXPECT_FALSE(linvhost::reg::DeleteTree(""));
}

} // namespace

namespace {

namespace reg = linvhost::reg;

// A key of many values (as the serial device map of a large site) is searched through its
// index: every value is found in any case, and the writing order survives replacing and
// deleting values in the middle.
TEST_F(StoreTest, ManyValuesKeepTheirOrderAndAreFoundByName) {
    reg::Key& map = *reg::Create("Hardware\\DeviceMap\\SerialComm");
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        std::string name = "COM" + std::to_string(5 + i);
        reg::WriteString(map, name, name);
        expected.push_back(name);
    }
    for (int i = 0; i < 3000; i += 7) // replaced in place: the order stays
        reg::WriteString(map, "com" + std::to_string(5 + i), "again");
    for (int i = 0; i < 3000; i += 3) { // deleted: the rest move up
        ASSERT_TRUE(reg::DeleteValue(map, "Com" + std::to_string(5 + i)));
        expected[i].clear();
    }
    std::erase(expected, "");
    std::vector<std::string> names;
    for (const reg::Value& v : map.values)
        names.push_back(v.name);
    EXPECT_EQ(names, expected);
    for (int i = 0; i < 3000; ++i) {
        SCOPED_TRACE(i);
        const std::string name = "cOM" + std::to_string(5 + i);
        auto text = reg::ReadString(map, name);
        if (i % 3 == 0)
            EXPECT_FALSE(text);
        else
            EXPECT_EQ(text, i % 7 == 0 ? "again" : "COM" + std::to_string(5 + i));
    }
    EXPECT_FALSE(reg::DeleteValue(map, "COM5"));
}

// A path of a hundred thousand levels is created, found and removed without running out of
// stack; a handle into it stops working when it is removed.
TEST_F(StoreTest, VeryDeepPathsAreReleasedWithoutRecursion) {
    std::string path = "Deep";
    for (int i = 0; i < 100000; ++i)
        path += "\\k";
    ASSERT_TRUE(reg::Create(path));
    HKEY h = 0;
    ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, path.c_str(), &h), ERROR_SUCCESS);
    EXPECT_TRUE(reg::DeleteTree("Deep\\k"));
    uint32_t size = 0;
    EXPECT_EQ(RegQueryValueEx(h, "v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    ASSERT_TRUE(reg::Create(path));
    reg::Reset();
    EXPECT_FALSE(reg::Find("Deep"));
}

} // namespace

namespace {

namespace reg = linvhost::reg;

// The name of subkey i, spelt in mixed case.
std::string SubkeyName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, i % 2 ? "Dev%04d" : "dEV%04d", i);
    return name;
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A key of many subkeys (as the driver keys of a class) is searched through its index:
// after every creation and removal, each subkey is found by its name in any case, each
// removed or never made one is not, and the subkeys still enumerate in order.
TEST_F(StoreTest, ManySubkeysAreFoundByNameInAnyCaseAfterChanges) {
    struct Step {
        bool create; // else remove
        int number;
    };
    auto steps = [](std::initializer_list<std::pair<bool, std::vector<int>>> runs) {
        std::vector<Step> all;
        for (const auto& [create, numbers] : runs)
            for (int n : numbers)
                all.push_back({create, n});
        return all;
    };
    auto range = [](int from, int to, int by = 1) { // from, from + by, ... while before `to`
        std::vector<int> numbers;
        for (int n = from; by > 0 ? n < to : n > to; n += by)
            numbers.push_back(n);
        return numbers;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"created in order", steps({{true, range(0, 120)}})},
        {"created in reverse", steps({{true, range(119, -1, -1)}})},
        {"evens, then odds between them",
         steps({{true, range(0, 120, 2)}, {true, range(1, 120, 2)}})},
        {"every third removed, some made again",
         steps({{true, range(0, 120)}, {false, range(0, 120, 3)}, {true, range(0, 60, 6)}})},
        {"emptied down to a few and grown again",
         steps({{true, range(0, 60)}, {false, range(5, 60)}, {true, range(100, 40, -1)}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reg::Reset();
        reg::Key& parent = *reg::Create("Class\\Ports");
        std::set<int> present;
        for (size_t step = 0; step < c.steps.size(); ++step) {
            const Step& s = c.steps[step];
            const std::string path = "Class\\Ports\\" + SubkeyName(s.number);
            if (s.create) {
                ASSERT_TRUE(reg::Create(path));
                present.insert(s.number);
            } else {
                ASSERT_TRUE(reg::DeleteTree(path));
                present.erase(s.number);
            }
            SCOPED_TRACE("after step " + std::to_string(step));
            for (int n = 0; n <= 120; ++n) {
                const std::string name = SubkeyName(n);
                for (const std::string& asked : {name, Upper(name), Lower(name)}) {
                    const reg::Key* found = reg::FindChild(parent, asked);
                    if (present.count(n)) {
                        ASSERT_NE(found, nullptr) << asked;
                        ASSERT_EQ(found->name, name);
                    } else {
                        ASSERT_EQ(found, nullptr) << asked;
                    }
                }
            }
        }
        std::vector<std::string> expected, names;
        for (int n : present)
            expected.push_back(SubkeyName(n));
        for (const auto& sub : parent.subkeys)
            names.push_back(sub->name);
        EXPECT_EQ(names, expected);
        HKEY h = 0; // and through a handle, as the libraries open them
        ASSERT_EQ(
            RegOpenKey(HKEY_LOCAL_MACHINE, Lower("Class\\Ports\\" + expected.back()).c_str(), &h),
            ERROR_SUCCESS);
        EXPECT_EQ(reg::PathOf(*reg::Find("class\\ports\\" + expected.back())),
                  "Class\\Ports\\" + expected.back());
        RegCloseKey(h);
    }
}

// A closed handle is refused by every operation, even after many handles were opened and
// closed since (their values are not given again).
TEST_F(StoreTest, ClosedHandleIsRefused) {
    reg::WriteString("K\\Sub", "V", "text");
    HKEY closed = 0;
    ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "K", &closed), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    for (int i = 0; i < 1000; ++i) {
        HKEY h = 0;
        ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "K\\Sub", &h), ERROR_SUCCESS);
        ASSERT_NE(h, closed);
        RegCloseKey(h);
    }
    HKEY h = 0;
    char name[16];
    uint32_t size = sizeof name;
    EXPECT_EQ(RegOpenKey(closed, "Sub", &h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCreateKey(closed, "Other", &h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueEx(closed, "V", nullptr, nullptr, name, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueEx(closed, "V", 0, REG_SZ, "x", 0), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteValue(closed, "V"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegEnumKey(closed, 0, name, sizeof name), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(reg::Find("K\\Other"));
}

// A value named `name` holding the text `text` (no terminator: the bytes are what count).
reg::Value V(const std::string& name, const std::string& text) {
    return reg::Value{name, 1, reg::SmallBytes(std::vector<uint8_t>(text.begin(), text.end()))};
}

std::string Listed(const reg::Key& key) {
    std::string out;
    for (const reg::Value& v : key.values)
        out += v.name + "=" + std::string(v.data.begin(), v.data.end()) + ";";
    return out;
}

// A batch set on a key with or without values, with or without names that repeat (in any
// case), small and past the size where the key indexes its values: the same values in the
// same order as setting them one by one, each found by name, the change count raised once
// per value, and the batch left empty with its room.
TEST_F(StoreTest, SetValuesSetsABatchAsOneByOneWould) {
    std::vector<reg::Value> many;
    for (int i = 0; i < 20; ++i)
        many.push_back(V("v" + std::to_string(i), std::to_string(i)));
    const struct {
        const char* name;
        std::vector<reg::Value> before, batch;
    } cases[] = {
        {"empty key, distinct names", {}, {V("a", "1"), V("B", "2"), V("c", "3")}},
        {"empty key, a name repeated", {}, {V("a", "1"), V("b", "2"), V("A", "3")}},
        {"key with values", {V("b", "0"), V("z", "9")}, {V("a", "1"), V("B", "2")}},
        {"empty key, many values", {}, many},
        {"one value", {}, {V("", "default")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reg::Reset();
        reg::Key& expected = *reg::Create("Expected");
        reg::Key& key = *reg::Create("Batch");
        for (const reg::Value& v : c.before) {
            reg::SetValue(expected, v.name, v.type, {v.data.begin(), v.data.end()});
            reg::SetValue(key, v.name, v.type, {v.data.begin(), v.data.end()});
        }
        for (const reg::Value& v : c.batch)
            reg::SetValue(expected, v.name, v.type, {v.data.begin(), v.data.end()});
        std::vector<reg::Value> batch = c.batch;
        uint64_t changes = reg::ChangeCount();
        reg::SetValues(key, batch);
        EXPECT_EQ(reg::ChangeCount() - changes, c.batch.size());
        EXPECT_EQ(Listed(key), Listed(expected));
        for (const reg::Value& v : expected.values) {
            const reg::Value* found = reg::FindValue(key, v.name);
            ASSERT_TRUE(found) << v.name;
            EXPECT_EQ(found->data, v.data);
        }
        EXPECT_TRUE(batch.empty());
        EXPECT_GE(batch.capacity(), c.batch.size());
    }
}

} // namespace
