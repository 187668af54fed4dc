/*
 * Tests the .reg text reader and writer against the in-memory registry store. Each test resets the
 * store and fills it either through reg::Create and reg::SetValue or by importing text. It then
 * compares an exact dump of the store, or the exported text, with what it expects. Dump walks the
 * tree from reg::Root and spells every key path, value name, type and byte, so two stores compare
 * equal only when they hold the same shape in the same order. Fixtures come from testdata under
 * LINV_SOURCE_DIR, and Utf16File builds UTF-16LE inputs. The store is global state, so every test
 * relies on the Reset done in SetUp and before each rebuild.
 */
#include "codepage.h"
#include "linvhost/regfile.h"
#include "linvhost/regstore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
namespace reg = linvhost::reg;
namespace regfile = linvhost::regfile;
using Bytes = std::vector<uint8_t>;

// Copies the characters of s into a byte vector. Callers pass "..."s literals so that embedded
// NULs count toward the length: B("a\0"s) gives {0x61, 0x00}, while B("a\0") would stop at the NUL
// and give only {0x61}.
Bytes B(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// Everything the store holds, spelled exactly: key paths, value order, names, types, bytes.
void DumpKey(const reg::Key& key, std::string& out) {
    // Paths come from reg::PathOf, so the root prints as "[]" and its children as "[A]" or
    // "[A\Sibling]", as the expected dumps in the tests show.
    out += "[" + reg::PathOf(key) + "]\n";
    for (const reg::Value& v : key.values) {
        // Names sit in single quotes so that empty names and names with leading or trailing blanks
        // stay visible; the type prints in decimal.
        out += "  '" + v.name + "' " + std::to_string(v.type) + ":";
        for (uint8_t b : v.data) {
            char buf[4];
            // Each byte prints as a blank and two lower-case hex figures. The 4-byte buffer holds
            // the blank, both figures and the terminator.
            std::snprintf(buf, sizeof buf, " %02x", b);
            out += buf;
        }
        out += "\n";
    }
    // Subkeys follow the key's own values, in the store's subkey order, so the dump is a
    // depth-first walk that also records order.
    for (const auto& sub : key.subkeys)
        DumpKey(*sub, out);
}
// An empty store dumps as just "[]\n". Strict-refusal tests compare against that to show that
// nothing was created.
std::string Dump() {
    std::string out;
    DumpKey(reg::Root(), out);
    return out;
}

// Reads a test data file as raw bytes; binary mode keeps CR LF pairs and UTF-16 bytes untouched.
// If the file cannot be opened, the result is an empty string.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(LINV_SOURCE_DIR) + "/host/registry/testdata/" + name,
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the FF FE byte order mark, then each code unit low byte first. For example, u"W" gives FF
// FE 57 00. A character beyond 16 bits passes through as its two surrogate units.
std::string Utf16File(const std::u16string& text) {
    std::string bytes = "\xff\xfe";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Returns null when either the key path or the value name is missing. It stores the type only when
// the value exists and a type pointer was given.
const reg::SmallBytes* ValueOf(std::string_view key, std::string_view name,
                               uint32_t* type = nullptr) {
    const reg::Key* k = reg::Find(key);
    const reg::Value* v = k ? reg::FindValue(*k, name) : nullptr;
    if (v && type)
        *type = v->type;
    return v ? &v->data : nullptr;
}

// Uses the file name "t.reg", so problem strings start with "t.reg:<line>:". skip turns on
// skipBadLines; without it the import is strict and stops at the first bad line.
regfile::ImportResult Import(std::string_view text, bool skip = false) {
    return regfile::ImportBytes(text, "t.reg", {.skipBadLines = skip});
}

// Clearing the global store before each test keeps tests independent of each other's keys.
class RegFileTest : public ::testing::Test {
  protected:
    void SetUp() override { reg::Reset(); }
};

// One row of the round-trip table. loaded, when set, is what an exact import of the exported text
// must store instead of data; it is given only for values whose bytes change on the way through.
struct StoredValue {
    std::string key;
    std::string name;
    uint32_t type;
    Bytes data;
    std::optional<Bytes> loaded = {}; // what a load gives back, when not `data`
};

TEST_F(RegFileTest, RoundTripIsExact) {
    // Bytes follow i * 7 modulo 256 (0, 7, 14, ...), so the 1000-byte value has varied figures and
    // needs many wrapped lines.
    Bytes big(1000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7);
    const std::string adapter = "Enum\\Root\\ZelkorLinvane\\0000";
    // Every row without loaded must come back byte for byte. The rows with loaded show the bytes
    // that change: for example, "h\0\xff" comes back as "h\0", and "COM5\0\0" as "COM5\0".
    const std::vector<StoredValue> values = {
        {adapter, "PortHdIdPrefix", 1, B("ZelkorWave16\0"s), {}},
        {adapter, "Screenname", 1, B("Lab \"rack\" 3\\a\0\0"s), B("Lab \"rack\" 3\\a\0"s)},
        {adapter, "Hostname", 1, B("h\0\xff"s), B("h\0"s)}, // padding of any value
        {adapter, "IpAddress", 3, {10, 0, 0, 7}},           // 4 bytes stay binary
        {adapter, "TcpPort", 4, {3, 3, 0, 0}},
        {adapter, "SendKeepAlive", 3, {1, 0}},
        {adapter, "Empty", 3, {}},
        {adapter, "", 1, B("default\0"s)},
        {adapter, "NoNul", 1, B("abc")},
        {adapter, "Latin1", 1, B("caf\xe9\0"s)},
        {adapter, "Tab", 1, B("a\tb\0"s)},
        {adapter, "CarriageReturn", 1, B("a\r\0\0"s), B("a\r\0"s)},
        {adapter, "CodePage \x80\x9f", 1, B("\x80\x81\x9f\0"s)},
        {adapter, "InnerNul", 1, B("a\0b\0"s)},
        {adapter, "TwoPadding", 1, B("ab\0\0\0"s)},
        {adapter, "OnlyNul", 1, B("\0"s)},
        {adapter, "ZeroLength", 1, {}},
        {adapter, "Multi", 7, B("a\0b\0\0"s)},
        {adapter, "Type0", 0, {0xde, 0xad}},
        {adapter, "HighType", 0xffff0001u, {1}},
        {adapter, "Big", 3, big},
        {adapter, std::string(200, 'n'), 3, {1, 2, 3}}, // wraps after its first byte
        {adapter, "Big text", 1, B(std::string(600, 'x') + "\0"s)},
        // Value order is the order of writing, not alphabetical; names keep their case.
        {"Order", "b", 3, {2}},
        {"Order", "A", 3, {1}},
        {"Order", "c", 3, {3}},
        {"Names", "quote\"back\\slash", 1, B("v\0"s)},
        {"Names", "\\\\server\\share", 1, B("\"\0"s)},
        {"Names", "=[x];@", 3, {}},
        {"Names", " spaced ", 1, B(" \0"s)},
        {"Names", "h\xe9llo", 1, B("x\0"s)},
        {"Names\\Key \"quoted\" ]x;", "k", 3, {}},
        {"Names\\ lead and trail ", "k", 3, {}},
        {"", "RootValue", 3, {9}},
        {"MixedCase\\SubKEY", "PortName", 1, B("COM5\0\0"s), B("COM5\0"s)},
        {"Enum\\MF\\CHILD0000\\Root&ZelkorLinvane&0000", "HardwareID", 1,
         B("ZelkorWave16Port00\0"s)},
    };
    // Builds the store from the table. With asLoaded, the store holds what an exact load should
    // produce, which gives the expected dump; without it, the store holds the raw data that is
    // exported. Reset at the start keeps the two builds from mixing.
    auto build = [&](bool asLoaded) {
        reg::Reset();
        for (const auto& v : values)
            reg::SetValue(*reg::Create(v.key), v.name, v.type,
                          asLoaded ? v.loaded.value_or(v.data) : v.data);
        // Keys without values, one of them three levels deep, must still get their own section and
        // survive the load.
        for (const char* empty : {"Empty", "Empty\\Deep\\Leaf", "zLast", "Order\\Sub"})
            reg::Create(empty);
    };
    // The expected dump must be taken before the second build, because that build resets and
    // replaces the store.
    build(true);
    const std::string expected = Dump();
    build(false);
    // An empty path exports the whole registry; an empty optional here would mean some name could
    // not be written.
    auto text = regfile::ExportText("");
    ASSERT_TRUE(text);
    reg::Reset();
    // Problems are read with at(0), so a failed import that reports no problem throws instead of
    // reading past the end.
    auto result = regfile::ImportBytes(*text, "t.reg", {.exact = true}); // as a load reads it
    ASSERT_TRUE(result.ok) << result.problems.at(0).ToString();
    EXPECT_EQ(Dump(), expected);
    // Exporting the reloaded store must reproduce the text, so export, load and export again give
    // the same text.
    EXPECT_EQ(regfile::ExportText(""), text); // a loaded file saves as it was
}

TEST_F(RegFileTest, WritesTheNarrowForm) {
    reg::Key& a = *reg::Create("A");
    reg::SetValue(a, "s", 1, B("x\\y \"q\"\0\0"s));
    reg::SetValue(a, "", 3, {1, 2});
    reg::SetValue(a, "d", 4, {1, 0, 0, 0});
    // A control byte cannot stand in quoted text, so the expected output writes this value as
    // hex(1), NUL included.
    reg::SetValue(a, "t", 1, B("\x01\0"s));
    // Carriage returns are written as \r inside quoted text. The line feed in "lf" and the byte
    // 0x80 in "cp" instead force hex(1).
    reg::SetValue(a, "cr", 1, B("a\rb\r\0"s));
    reg::SetValue(a, "lf", 1, B("a\nb\0"s));
    reg::SetValue(a, "cp", 1, B("\x80\0"s));
    reg::SetValue(a, "e", 3, {});
    reg::Create("A\\Empty");
    // 28 bytes do not fit on one line after the name. The expected text has 23 bytes on the first
    // line, then a backslash break, and the remaining 5 on a line indented by two blanks.
    reg::SetValue(*reg::Create("B"), "DCB", 3, Bytes(28, 0xab));
    // A value on the root key makes the bare [HKEY_LOCAL_MACHINE] section appear, ahead of [A].
    reg::SetValue(reg::Root(), "r", 2, {0});
    const std::string dcbLine1 = "\"DCB\"=hex:" + [] {
        std::string s;
        for (int i = 0; i < 23; ++i)
            s += "ab,";
        return s;
    }();
    // Lines end in CR LF, and every section ends with a blank line. The empty name is written as
    // @, and values appear in the order they were set, not sorted.
    EXPECT_EQ(regfile::ExportText(""), "REGEDIT4\r\n"
                                       "\r\n"
                                       "[HKEY_LOCAL_MACHINE]\r\n"
                                       "\"r\"=hex(2):00\r\n"
                                       "\r\n"
                                       "[HKEY_LOCAL_MACHINE\\A]\r\n"
                                       "\"s\"=\"x\\\\y \\\"q\\\"\"\r\n"
                                       "@=hex:01,02\r\n"
                                       "\"d\"=hex(4):01,00,00,00\r\n"
                                       "\"t\"=hex(1):01,00\r\n"
                                       "\"cr\"=\"a\\rb\\r\"\r\n"
                                       "\"lf\"=hex(1):61,0a,62,00\r\n"
                                       "\"cp\"=hex(1):80,00\r\n"
                                       "\"e\"=hex:\r\n"
                                       "\r\n"
                                       "[HKEY_LOCAL_MACHINE\\A\\Empty]\r\n"
                                       "\r\n"
                                       "[HKEY_LOCAL_MACHINE\\B]\r\n" +
                                           dcbLine1 + "\\\r\n  ab,ab,ab,ab,ab\r\n\r\n");

    // Long data: every line within 80 columns, continuation lines indented by two spaces.
    reg::SetValue(*reg::Create("B"), "Big", 3, Bytes(5000, 0x5a));
    // Only key B is exported now; it holds DCB and the 5000-byte Big value.
    std::istringstream lines(*regfile::ExportText("B"));
    std::string line;
    size_t continuations = 0;
    bool continued = false;
    // Every line, blank ones included, must keep the CR that getline leaves before the stripped
    // LF. A line must start with two blanks exactly when the line before it ended in a backslash.
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        EXPECT_LE(line.size(), 80u) << line;
        EXPECT_EQ(continued, line.rfind("  ", 0) == 0) << line;
        // A trailing backslash marks a break, so counting them gives the number of continuations.
        continued = !line.empty() && line.back() == '\\';
        // Big's first line holds 23 bytes, like DCB's. Each continuation starts at column 2 and
        // holds 25 bytes, since 2 + 25 * 3 = 77. So 5000 bytes give 1 + (5000 - 23) / 25 = 1 + 199
        // = 200 breaks with integer division, plus one for DCB.
        continuations += continued;
    }
    // "DCB": one break. "Big": 23 bytes on the first line, then 25 on each further line.
    EXPECT_EQ(continuations, 1u + 1u + (5000u - 23u) / 25u);
}

TEST_F(RegFileTest, ExportOfOneKeyStartsWithItsAncestors) {
    reg::SetValue(*reg::Create("A\\B"), "v", 3, {1});
    reg::SetValue(*reg::Create("A"), "skipped", 3, {1});
    reg::Create("A\\B\\C");
    reg::Create("A\\Other");
    // The key is named in lower case and still found. Its ancestors get bare section lines without
    // their values, and the key's whole subtree follows, while the sibling A\Other is left out.
    EXPECT_EQ(regfile::ExportText("a\\b"), "REGEDIT4\r\n\r\n"
                                           "[HKEY_LOCAL_MACHINE\\A]\r\n\r\n"
                                           "[HKEY_LOCAL_MACHINE\\A\\B]\r\n\"v\"=hex:01\r\n\r\n"
                                           "[HKEY_LOCAL_MACHINE\\A\\B\\C]\r\n\r\n");
    // A path that names no key gives no text at all.
    EXPECT_FALSE(regfile::ExportText("A\\Missing"));
    EXPECT_EQ(regfile::ExportText(""), "REGEDIT4\r\n\r\n"
                                       "[HKEY_LOCAL_MACHINE\\A]\r\n\"skipped\"=hex:01\r\n\r\n"
                                       "[HKEY_LOCAL_MACHINE\\A\\B]\r\n\"v\"=hex:01\r\n\r\n"
                                       "[HKEY_LOCAL_MACHINE\\A\\B\\C]\r\n\r\n"
                                       "[HKEY_LOCAL_MACHINE\\A\\Other]\r\n\r\n");
}

// Puts a line feed in a key name, a carriage return in a value name, or a NUL in a value name.
// None of these can be spelled on a .reg line.
TEST_F(RegFileTest, NamesWithLineBreaksCannotBeWritten) {
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"K\nL", "v"}, {"K", "a\rb"}, {"K", "a\0b"s}}) {
        reg::Reset();
        reg::SetValue(*reg::Create(key), value, 3, {});
        std::string out, bad;
        // ExportTo names the offending item through its third argument, and ExportText then
        // returns no text.
        EXPECT_EQ(regfile::ExportTo("", out, &bad), regfile::ExportStatus::unwritableName);
        EXPECT_FALSE(bad.empty());
        EXPECT_FALSE(regfile::ExportText(""));
    }
}

TEST_F(RegFileTest, ImportsWhatARegistryEditorWrote) {
    const std::string crlf = Fixture("editor_crlf.reg");
    ASSERT_NE(crlf.find("\r\n"), std::string::npos);
    std::string lf, cr;
    // Makes two more line-ending styles from the CR LF fixture: LF only by dropping each CR, and
    // CR only by also turning each LF into a CR.
    for (char c : crlf) {
        if (c == '\r')
            continue;
        lf += c;
        cr += c == '\n' ? '\r' : c;
    }
    std::string expected;
    // All three texts must import to the same dump. The first import's dump, taken while expected
    // is still empty, becomes the reference; a real dump is never empty, since it always holds
    // "[]\n".
    for (const std::string* text : std::vector<const std::string*>{&crlf, &lf, &cr}) {
        reg::Reset();
        auto result = Import(*text);
        ASSERT_TRUE(result.ok) << result.problems.at(0).ToString();
        if (expected.empty()) {
            expected = Dump();
            continue;
        }
        EXPECT_EQ(Dump(), expected);
    }
    const std::string ports = "System\\CurrentControlSet\\Services\\Class\\Ports\\0000";
    const std::string adapter = "Enum\\Root\\ZelkorLinvane\\0000";
    uint32_t type = 0;
    // Checks some of the fixture's values by type and bytes; the byte list below is compared as
    // given.
    ASSERT_TRUE(ValueOf(ports, "DCB", &type));
    EXPECT_EQ(type, 3u);
    EXPECT_EQ(*ValueOf(ports, "DCB"),
              (Bytes{0x1c, 0, 0,    0, 0x80, 0x25, 0, 0,    0x11, 0x33, 0, 0, 0, 0,
                     0x0a, 0, 0x0a, 0, 8,    0,    0, 0x11, 0x13, 0,    0, 0, 0, 0}));
    EXPECT_EQ(*ValueOf(ports, "Mask", &type), (Bytes{0xcd, 0xab, 0, 0}));
    EXPECT_EQ(type, 4u);
    EXPECT_EQ(*ValueOf(ports, ""), B("Ports\0"s));
    EXPECT_EQ(*ValueOf(adapter, "Path"), B("C:\\Program Files\\Zelkor \"Linvane\"\0"s));
    EXPECT_EQ(*ValueOf(adapter, "Multi", &type), B("a\0b\0\0\0"s));
    EXPECT_EQ(type, 7u);
    EXPECT_EQ(*ValueOf(adapter, "Expand", &type), B("%SYSTEMROOT%\0"s));
    EXPECT_EQ(type, 2u);
    EXPECT_EQ(*ValueOf(adapter, "Empty", &type), Bytes{});
    EXPECT_EQ(type, 3u);
    EXPECT_EQ(*ValueOf("Hardware\\DeviceMap\\SerialComm", "COM5"), B("COM5\0"s));
    // The order of the file is kept.
    const reg::Key* key = reg::Find(adapter);
    std::vector<std::string> names;
    for (const auto& v : key->values)
        names.push_back(v.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"PortHdIdPrefix", "Path", "Multi", "Expand", "Empty"}));
}

// Wine's regedit read a file of ours and wrote it back in its own (version 5) form: we read
// that, and our writer wraps hex data exactly as Wine does.
TEST_F(RegFileTest, ReadsWinesExportAndWrapsAsWineDoes) {
    // This fixture is UTF-16LE, as the narrowing loop below assumes.
    const std::string file = Fixture("wine_regedit_v5.reg");
    auto result = regfile::ImportBytes(file, "wine.reg", {});
    ASSERT_TRUE(result.ok) << result.problems.at(0).ToString();
    const std::string key = "ZTest\\Kinds";
    uint32_t type = 0;
    EXPECT_EQ(*ValueOf(key, "Text"), B("Lab \"rack\" 3\\a\0"s));
    EXPECT_EQ(*ValueOf(key, "quote\"back\\slash"), B("v\0"s));
    EXPECT_EQ(*ValueOf(key, "Dword", &type), (Bytes{3, 3, 0, 0}));
    EXPECT_EQ(type, 4u);
    EXPECT_EQ(*ValueOf(key, "Qword", &type), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(type, 11u);
    // Expects 300 bytes that follow the same i * 7 pattern as the round-trip test.
    const reg::SmallBytes* big = ValueOf(key, "Big", &type);
    ASSERT_TRUE(big);
    EXPECT_EQ(type, 3u);
    ASSERT_EQ(big->size(), 300u);
    for (size_t i = 0; i < big->size(); ++i)
        EXPECT_EQ((*big)[i], static_cast<uint8_t>(i * 7));

    std::string wine; // the file in 8 bits (it is all ASCII)
    // Starting at 2 skips the byte order mark. Taking every even offset keeps the low byte of each
    // UTF-16 unit, which is the whole character for ASCII.
    for (size_t i = 2; i < file.size(); i += 2)
        wine += file[i];
    const std::string ours = *regfile::ExportText(key);
    // For the long hex value and for the value with a 100-character name, the block of the other
    // editor's file must appear verbatim in our export, line breaks and indents included.
    for (const std::string& start : {"\"Big\"=hex:"s, "\"" + std::string(100, 'n') + "\"=hex:"}) {
        size_t at = wine.find(start);
        ASSERT_NE(at, std::string::npos) << start;
        // The block runs from the value's name to just after the CR LF that precedes the next
        // quoted name, so it covers every wrapped line of that one value.
        const std::string block = wine.substr(at, wine.find("\r\n\"", at) + 2 - at);
        EXPECT_NE(ours.find(block), std::string::npos) << block;
    }
}

// A file as the registry editor writes it after reading one of ours: version 5.00 in
// UTF-16LE, "\u20ac" and "\u0178" in names and text, a carriage return as \r. Its text is the
// store's Windows-1252, and our export of it carries the same characters back.
TEST_F(RegFileTest, ImportsAnEditorsUtf16FileAndExportsItBack) {
    // Text of a version 5.00 file is stored one byte per character in Windows-1252. The key path
    // "Signs \x80" shows that this holds for key names too.
    auto result = regfile::ImportBytes(Fixture("editor_v5_cp1252.reg"), "euro.reg", {});
    ASSERT_TRUE(result.ok) << result.problems.at(0).ToString();
    const std::string key = "ZTest\\Signs \x80";
    // Each value's bytes read back through the code page as the editor's characters.
    auto wide = [](const reg::SmallBytes& bytes) {
        std::u32string text;
        for (uint8_t b : bytes)
            text += linvhost::codepage::CharOfByte(b);
        return text;
    };
    struct Expected {
        std::string name;
        uint32_t type;
        std::u32string text;
    };
    // Each text ends with its NUL, and the multi-string ends with two, as the stored bytes must.
    const std::vector<Expected> expected = {
        {"Expand", 2, U"%\u20ac%\0"s}, {"Lines", 1, U"first\rsecond\0"s},
        {"Multi", 7, U"\u0178\0\0"s},  {"Price", 1, U"5 \u20ac\0"s},
        {"\x9f", 1, U"\u0178es\0"s},
    };
    for (const Expected& e : expected) {
        uint32_t type = 0;
        const reg::SmallBytes* data = ValueOf(key, e.name, &type);
        ASSERT_TRUE(data) << e.name;
        EXPECT_EQ(type, e.type) << e.name;
        EXPECT_TRUE(wide(*data) == e.text) << e.name;
    }
    EXPECT_EQ(*ValueOf(key, "Dword"), (Bytes{0x80, 0, 0, 0})); // not text: no conversion
    // The key and value names are written with their raw 8-bit bytes. Only "Lines", holding a
    // carriage return, stays quoted text; the other text values, which hold 0x80 or 0x9f, go out
    // as hex(1), hex(2) or hex(7).
    const std::string exported = "REGEDIT4\r\n\r\n"
                                 "[HKEY_LOCAL_MACHINE\\ZTest]\r\n\r\n"
                                 "[HKEY_LOCAL_MACHINE\\ZTest\\Signs \x80]\r\n"
                                 "\"Dword\"=hex(4):80,00,00,00\r\n"
                                 "\"Expand\"=hex(2):25,80,25,00\r\n"
                                 "\"Lines\"=\"first\\rsecond\"\r\n"
                                 "\"Multi\"=hex(7):9f,00,00\r\n"
                                 "\"Price\"=hex(1):35,20,80,00\r\n"
                                 "\"\x9f\"=hex(1):9f,65,73,00\r\n"
                                 "\r\n";
    EXPECT_EQ(regfile::ExportText(key), exported);
    // Reimporting the REGEDIT4 export into an empty store must rebuild the same dump, so no
    // character is lost in the round trip.
    const std::string before = Dump();
    reg::Reset();
    ASSERT_TRUE(regfile::ImportBytes(exported, "back.reg", {}).ok);
    EXPECT_EQ(Dump(), before);
}

TEST_F(RegFileTest, ReadsLeniencesOfHandWrittenFiles) {
    // Hand-written forms that must be accepted: leading and trailing blanks and tabs, a lower-case
    // root name, blanks around =, single-figure bytes, blanks around commas, and DWORD: in
    // capitals.
    auto result = Import("REGEDIT4\n"
                         "  [hkey_local_machine\\K]  \n"
                         "\t\"a\" = \"b\"  \n"
                         "  @ =hex:1,02 , 3\n"
                         "\"d\"=DWORD:ff\n");
    ASSERT_TRUE(result.ok) << result.problems.at(0).ToString();
    EXPECT_EQ(*ValueOf("K", "a"), B("b\0"s));
    EXPECT_EQ(*ValueOf("K", ""), (Bytes{1, 2, 3}));
    // A dword is stored as four little-endian bytes, so ff gives ff 00 00 00.
    EXPECT_EQ(*ValueOf("K", "d"), (Bytes{0xff, 0, 0, 0}));
}

TEST_F(RegFileTest, ImportsUtf16Version5AndRefusesWhatTheCodePageCannotHold) {
    // A version 5.00 file in UTF-16LE; its text must be narrowed to Windows-1252 bytes such as
    // \xe9 and \xfc.
    auto result = regfile::ImportBytes(Fixture("editor_v5_utf16.reg"), "v5.reg", {});
    ASSERT_TRUE(result.ok) << result.problems.at(0).ToString();
    const std::string adapter = "Enum\\Root\\ZelkorLinvane\\0001";
    EXPECT_EQ(*ValueOf(adapter, "DeviceDesc"), B("Caf\xe9 M\xfcnster\0"s));
    EXPECT_EQ(*ValueOf(adapter, "IpAddress"), (Bytes{0xc0, 0xa8, 1, 10}));
    EXPECT_EQ(*ValueOf(adapter, "TcpPort"), (Bytes{3, 3, 0, 0}));
    uint32_t type = 0; // UTF-16 text in hex, held in 8 bits
    EXPECT_EQ(*ValueOf(adapter, "Screenname", &type), B("C:\0"s));
    EXPECT_EQ(type, 2u);

    const std::u16string omega = u"Windows Registry Editor Version 5.00\r\n\r\n"
                                 u"[HKEY_LOCAL_MACHINE\\K]\r\n"
                                 u"\"ok\"=\"fine\"\r\n"
                                 u"\"bad\"=\"\u03a9 is no Windows-1252\"\r\n"
                                 u"\"pair\"=\"\U0001F600\"\r\n";
    reg::Reset();
    const std::string before = Dump();
    result = regfile::ImportBytes(Utf16File(omega), "omega.reg", {});
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0].ToString(),
              "omega.reg:5: character U+03A9 cannot be held in Windows-1252");
    EXPECT_EQ(Dump(), before);

    // With skipping, both bad lines are reported and the import still counts as ok. The good value
    // is stored and the bad one is not.
    result = regfile::ImportBytes(Utf16File(omega), "omega.reg", {.skipBadLines = true});
    EXPECT_TRUE(result.ok);
    ASSERT_EQ(result.problems.size(), 2u);
    EXPECT_EQ(result.problems[1].ToString(),
              "omega.reg:6: character U+1F600 cannot be held in Windows-1252");
    EXPECT_EQ(*ValueOf("K", "ok"), B("fine\0"s));
    EXPECT_FALSE(ValueOf("K", "bad"));

    // A byte order mark followed by one lone byte must be refused.
    EXPECT_FALSE(regfile::ImportBytes("\xff\xfeW", "odd.reg", {}).ok);
}

struct BadLine {
    std::string lines; // after a good key and value
    size_t line;       // of the refusing line
    std::string reason;
};

TEST_F(RegFileTest, StrictImportRefusesABadFileAndChangesNothing) {
    // The good key and value before the bad line must not survive a refusal either.
    const std::string head = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Good]\r\n\"v\"=\"1\"\r\n\r\n";
    // Several reasons state limits the reader keeps: key names of at most 255 characters and paths
    // of at most 512 levels, which 256 and 513 each pass by one. A value after a delete line has
    // no key to go into.
    const std::vector<BadLine> cases = {
        {"[HKEY_CURRENT_USER\\Software]\r\n", 6,
         "unknown root key \"HKEY_CURRENT_USER\" (only HKEY_LOCAL_MACHINE exists)"},
        {"[HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "]\r\n", 6,
         "key name longer than 255 characters"},
        {"[HKEY_LOCAL_MACHINE\\A\\\\B]\r\n", 6, "empty key name in the path"},
        {"[HKEY_LOCAL_MACHINE" +
             [] {
                 // Builds 513 path components below the root, one more than allowed.
                 std::string deep;
                 for (int i = 0; i < 513; ++i)
                     deep += "\\k";
                 return deep;
             }() +
             "]\r\n",
         6, "key path deeper than 512 levels"},
        {"[HKEY_LOCAL_MACHINE\\A\\]\r\n", 6, "empty key name in the path"},
        {"[HKEY_LOCAL_MACHINE\\A\r\n", 6, "key line does not end with \"]\""},
        {"[-HKEY_LOCAL_MACHINE]\r\n", 6, "the root key cannot be deleted"},
        {"[-HKEY_LOCAL_MACHINE\\X]\r\n\"after\"=\"delete\"\r\n", 7,
         "value outside a key (no key line before it)"},
        {"[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=\"abc\r\n", 7, "unterminated string"},
        {"[HKEY_LOCAL_MACHINE\\K]\r\n\"a\\\"=\"abc\"\r\n", 7,
         "\"=\" expected after the value name"},
        {"[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=\"a\\tb\"\r\n", 7, "unknown escape \"\\t\""},
        {"[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=hex:01,zz\r\n", 7,
         "bad hex data: a byte is not 1 or 2 hex figures"},
        {"[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=hex:012\r\n", 7,
         "bad hex data: a byte is not 1 or 2 hex figures"},
        {"[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=hex:01 02\r\n", 7,
         "bad hex data: bytes must be separated by commas"},
        {"[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=hex:01,,02\r\n", 7,
         "bad hex data: a byte is not 1 or 2 hex figures"},
        {"[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=hex:01,\\\r\n  02,\\\r\n  0x\r\n", 7,
         "bad hex data: a byte is not 1 or 2 hex figures"},
        {"[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=hex(g):01\r\n", 7,
         "bad value type in hex(n): (1 to 8 hex figures expected)"},
        {"[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=dword:123456789\r\n", 7,
         "bad dword (1 to 8 hex figures expected)"},
        {"[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=\"b\" tail\r\n", 7, "unexpected text after the string"},
        {"[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=qword:1\r\n", 7,
         "unknown value data (expected \"text\", dword:, hex:, hex(n): or -)"},
        {"stray text\r\n", 6, "unrecognized line"},
    };
    // Each case starts from a store holding one Sentinel value and imports with replace = true,
    // which would clear the store on success. Both the dump and ChangeCount must stay unchanged,
    // so neither the replace nor any line before the bad one was applied.
    for (const auto& c : cases) {
        reg::Reset();
        reg::SetValue(*reg::Create("Sentinel"), "s", 3, {1});
        const std::string before = Dump();
        const uint64_t changes = reg::ChangeCount();
        // The Later key after the bad line must not be created either.
        auto result = regfile::ImportBytes(head + c.lines + "[HKEY_LOCAL_MACHINE\\Later]\r\n",
                                           "bad.reg", {.replace = true});
        EXPECT_FALSE(result.ok) << c.lines;
        ASSERT_EQ(result.problems.size(), 1u) << c.lines;
        EXPECT_EQ(result.problems[0].ToString(),
                  "bad.reg:" + std::to_string(c.line) + ": " + c.reason);
        EXPECT_EQ(Dump(), before) << c.lines;
        EXPECT_EQ(reg::ChangeCount(), changes) << c.lines;
    }
    // A value before any key (a blank line does not end a key: values after it still belong
    // to the key above, as in the registry editors).
    auto result = Import("REGEDIT4\r\n\r\n\"early\"=\"value\"\r\n[HKEY_LOCAL_MACHINE\\K]\r\n");
    // Only the value line is reported, and the strict import also keeps key K from being created.
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0].ToString(),
              "t.reg:3: value outside a key (no key line before it)");
    EXPECT_FALSE(reg::Find("K"));
    result = Import("REGEDIT5\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n", true);
    EXPECT_FALSE(result.ok); // no header: refused even when skipping bad lines
    EXPECT_EQ(result.problems.at(0).line, 1u);
    // An empty text has no header and is refused too.
    EXPECT_FALSE(Import("").ok);
    EXPECT_FALSE(reg::Find("K"));
}

// What the registry editors (Windows regedit, Wine's regedit) make of the value lines that
// hand-written and editor-written files hold. Each row is imported strictly into key K: a
// row with a reason must be refused with it at line 4; any other row must give the value
// "v" with `type` and `data`.
struct EditorCase {
    const char* mirrors; // the editors' behaviour the row checks
    int version;         // 4: REGEDIT4; 5: version 5.00 in 8 bits; 16: version 5.00 in UTF-16LE
    std::string lines;   // the value line(s), after the key line
    // The type and bytes expected for value v, or for the default value when the row starts with
    // @. Refused rows leave them at their defaults.
    uint32_t type = 0;
    Bytes data = {};
    std::string reason = {};
};

TEST_F(RegFileTest, ImportMatchesTheRegistryEditors) {
    // Rows cover comments after data, blanks, trailing commas, continuations, terminators added to
    // text types, and narrowing of version 5.00 hex text. For example,
    // hex(1):ac,20,20,00,78,01,00,00 reads as the units 20AC, 0020, 0178 and 0000 and is stored as
    // 80 20 9f 00.
    const std::vector<EditorCase> cases = {
        {"a comment may follow a string", 4, "\"v\"=\"b\" ; note\r\n", 1, B("b\0"s)},
        {"a comment may follow a string at once", 4, "\"v\"=\"b\";note\r\n", 1, B("b\0"s)},
        {"other text after a string is refused",
         4,
         "\"v\"=\"b\" x\r\n",
         0,
         {},
         "unexpected text after the string"},
        {"a comment may follow a dword", 4, "\"v\"=dword:0000000a ; ten\r\n", 4, {10, 0, 0, 0}},
        {"blanks may stand before a dword's figures", 4, "\"v\"=dword: 1f\r\n", 4, {31, 0, 0, 0}},
        {"a dword of no figures is refused",
         4,
         "\"v\"=dword:\r\n",
         0,
         {},
         "bad dword (1 to 8 hex figures expected)"},
        {"a dword followed by other text is refused",
         4,
         "\"v\"=dword:1 2\r\n",
         0,
         {},
         "bad dword (1 to 8 hex figures expected)"},
        {"a comment may follow hex data", 4, "\"v\"=hex:01,02 ; note\r\n", 3, {1, 2}},
        {"a comment may follow a byte at once", 4, "\"v\"=hex:01,02;note\r\n", 3, {1, 2}},
        {"a comma may follow the last byte", 4, "\"v\"=hex:01,02,\r\n", 3, {1, 2}},
        {"a comma may stand before a comment", 4, "\"v\"=hex:01, ; note\r\n", 3, {1}},
        {"blanks may stand around bytes and commas", 4, "\"v\"=hex: 01 ,\t2 \r\n", 3, {1, 2}},
        {"two commas in a row are refused",
         4,
         "\"v\"=hex:01,,02\r\n",
         0,
         {},
         "bad hex data: a byte is not 1 or 2 hex figures"},
        {"empty hex data is a value of no bytes", 4, "\"v\"=hex:\r\n", 3, {}},
        {"blanks may stand around =", 4, "\"v\" \t= \"b\"\r\n", 1, B("b\0"s)},
        {"blanks may stand around = of the default value", 4, "@ = \"b\"\r\n", 1, B("b\0"s)},
        {"\\\\ and \\\" in a string", 4, "\"v\"=\"a\\\\b\\\"c\"\r\n", 1, B("a\\b\"c\0"s)},
        {"\\n in a string is a line feed (Wine's regedit writes it)", 4, "\"v\"=\"a\\nb\"\r\n", 1,
         B("a\nb\0"s)},
        {"a name that cannot be saved is refused",
         4,
         "\"v\\n\"=\"b\"\r\n",
         0,
         {},
         "a value name cannot hold a NUL or a line break"},
        {"a continued hex list", 4, "\"v\"=hex:01,\\\r\n  02\r\n", 3, {1, 2}},
        {"a comment may follow the continuing backslash",
         4,
         "\"v\"=hex:01,\\ ; more\r\n  02\r\n",
         3,
         {1, 2}},
        {"comment and blank lines inside a continued list are skipped",
         4,
         "\"v\"=hex:01,\\\r\n; note\r\n\r\n  02\r\n",
         3,
         {1, 2}},
        {"other text after the continuing backslash is refused",
         4,
         "\"v\"=hex:01,\\ x\r\n  02\r\n",
         0,
         {},
         "bad hex data: text after \"\\\""},
        {"a list continued past the end of the file is refused",
         4,
         "\"v\"=hex:01,\\\r\n",
         0,
         {},
         "bad hex data: continued past the end"},
        {"hex(1) lacking a terminator gets one", 4, "\"v\"=hex(1):41,42\r\n", 1, B("AB\0"s)},
        {"hex(2) lacking a terminator gets one", 4, "\"v\"=hex(2):25,50,25\r\n", 2, B("%P%\0"s)},
        {"hex(7) lacking a terminator gets one", 4, "\"v\"=hex(7):61,00,62\r\n", 7, B("a\0b\0"s)},
        {"hex(2) with its terminator is kept", 4, "\"v\"=hex(2):41,00\r\n", 2, B("A\0"s)},
        {"empty hex(1) stays empty", 4, "\"v\"=hex(1):\r\n", 1, {}},
        {"other types are kept byte for byte", 4, "\"v\"=hex(0):41\r\n", 0, {0x41}},
        {"version 5.00: hex(2) is UTF-16LE text", 5, "\"v\"=hex(2):41,00,42,00,00,00\r\n", 2,
         B("AB\0"s)},
        {"version 5.00: hex(7) lacking a terminator gets one", 5,
         "\"v\"=hex(7):61,00,00,00,62,00\r\n", 7, B("a\0b\0"s)},
        {"version 5.00 in UTF-16LE: hex(1) is UTF-16LE text", 16, "\"v\"=hex(1):e9,00\r\n", 1,
         B("\xe9\0"s)},
        {"version 5.00: binary data is not text", 5, "\"v\"=hex:41,00\r\n", 3, {0x41, 0}},
        {"version 5.00: an odd number of bytes of text is refused",
         5,
         "\"v\"=hex(1):41,00,42\r\n",
         0,
         {},
         "string data of a version 5.00 file must be whole UTF-16 characters"},
        {"version 5.00: text beyond Windows-1252 is refused",
         5,
         "\"v\"=hex(2):00,01\r\n",
         0,
         {},
         "character U+0100 cannot be held in Windows-1252"},
        {"version 5.00: hex text is Windows-1252, \u20ac and \u0178 included", 5,
         "\"v\"=hex(1):ac,20,20,00,78,01,00,00\r\n", 1, B("\x80 \x9f\0"s)},
        {"version 5.00: the code page's five unassigned bytes are their own characters", 5,
         "\"v\"=hex(1):81,00,8d,00,8f,00,90,00,9d,00\r\n", 1, B("\x81\x8d\x8f\x90\x9d\0"s)},
        {"version 5.00: a control character that the code page replaced is refused",
         5,
         "\"v\"=hex(2):80,00\r\n",
         0,
         {},
         "character U+0080 cannot be held in Windows-1252"},
        {"\\r in a string is a carriage return (the editors write it)", 4, "\"v\"=\"a\\rb\\r\"\r\n",
         1, B("a\rb\r\0"s)},
        {"a name holding a carriage return cannot be saved",
         4,
         "\"v\\r\"=\"b\"\r\n",
         0,
         {},
         "a value name cannot hold a NUL or a line break"},
    };
    for (const EditorCase& c : cases) {
        SCOPED_TRACE(c.mirrors);
        reg::Reset();
        std::string text =
            (c.version == 4 ? "REGEDIT4"s : "Windows Registry Editor Version 5.00"s) +
            "\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n" + c.lines;
        // For version 16, each byte of the narrow text becomes one UTF-16 unit, which encodes
        // these ASCII rows exactly.
        if (c.version == 16)
            text = Utf16File(std::u16string(text.begin(), text.end()));
        auto result = Import(text);
        if (!c.reason.empty()) {
            EXPECT_FALSE(result.ok);
            ASSERT_EQ(result.problems.size(), 1u);
            EXPECT_EQ(result.problems[0].ToString(), "t.reg:4: " + c.reason);
            EXPECT_EQ(Dump(), "[]\n");
            continue;
        }
        ASSERT_TRUE(result.ok) << result.problems.at(0).ToString();
        // Rows that start with @ set the default value, whose name is empty.
        const std::string name = c.lines[0] == '@' ? "" : "v";
        // Starts at a type that no row expects, so a value found with a wrong type cannot pass by
        // chance.
        uint32_t type = 99;
        const reg::SmallBytes* data = ValueOf("K", name, &type);
        ASSERT_TRUE(data);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(*data, c.data);
    }
}

TEST_F(RegFileTest, SkipModeImportsTheRestAndReportsEachBadLine) {
    // Each bad line is reported and skipped, and the rest still imports. Values under a refused
    // key line are dropped and reported against that line. A bad continued value is reported at
    // its first line, and its continuation lines go with it.
    auto result = Import("REGEDIT4\n"
                         "\n"
                         "\"early\"=\"x\"\n"              // 3: bad
                         "[HKEY_LOCAL_MACHINE\\A]\n"      // 4
                         "\"a\"=\"1\"\n"                  // 5
                         "\"b\"=hex:0g\n"                 // 6: bad
                         "\"c\"=hex:01,\\\n"              // 7
                         "  02\n"                         // 8
                         "\n"                             // 9
                         "[HKEY_USERS\\X]\n"              // 10: bad
                         "\"dropped\"=\"with its key\"\n" // 11: dropped
                         "\"dropped2\"=hex:zz\n"          // 12: dropped
                         "\n"                             // 13
                         "[HKEY_LOCAL_MACHINE\\B]\n"      // 14
                         "\"d\"=hex:01,\\\n"              // 15: bad
                         "  zz,\\\n"                      // 16 (same value)
                         "  03\n"                         // 17 (same value)
                         "junk\n"                         // 18: bad
                         "\"e\"=dword:00000002\n",        // 19
                         true);
    // Skip mode counts as ok even though problems were reported.
    EXPECT_TRUE(result.ok);
    std::vector<std::string> problems;
    for (const auto& p : result.problems)
        problems.push_back(p.ToString());
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "t.reg:3: value outside a key (no key line before it)",
                            "t.reg:6: bad hex data: a byte is not 1 or 2 hex figures",
                            "t.reg:10: unknown root key \"HKEY_USERS\" (only HKEY_LOCAL_MACHINE "
                            "exists)",
                            "t.reg:11: value dropped with the refused key line 10 above it",
                            "t.reg:12: value dropped with the refused key line 10 above it",
                            "t.reg:15: bad hex data: a byte is not 1 or 2 hex figures",
                            "t.reg:18: unrecognized line",
                        }));
    // A keeps a and c, with c's continued bytes joined into 01 02. B keeps only e, since d was
    // refused and junk skipped, and no key appears for the refused HKEY_USERS line.
    EXPECT_EQ(Dump(), "[]\n"
                      "[A]\n"
                      "  'a' 1: 31 00\n"
                      "  'c' 3: 01 02\n"
                      "[B]\n"
                      "  'e' 4: 02 00 00 00\n");
}

TEST_F(RegFileTest, DeletesKeysAndValues) {
    reg::SetValue(*reg::Create("A\\B\\C"), "v", 3, {1});
    reg::SetValue(*reg::Create("A"), "keep", 3, {1});
    reg::SetValue(*reg::Create("A"), "gone", 3, {1});
    reg::SetValue(*reg::Create("A"), "", 3, {1});
    reg::Create("A\\Sibling");
    // A leading minus deletes a key and its subtree, found regardless of case, and deleting a
    // missing key is no error. "name"=- and @=- delete values, matched regardless of case;
    // deleting an absent value is accepted.
    auto result = Import("REGEDIT4\n\n"
                         "[-HKEY_LOCAL_MACHINE\\a\\b]\n"
                         "[-HKEY_LOCAL_MACHINE\\Missing\\Key]\n"
                         "[HKEY_LOCAL_MACHINE\\A]\n"
                         "\"GONE\"=-\n"
                         "@=-\n"
                         "\"absent\"=-\n"
                         "\"new\"=\"n\"\n");
    ASSERT_TRUE(result.ok) << result.problems.at(0).ToString();
    // A\B goes together with its child C, while A, its remaining values and A\Sibling stay. The
    // new value is added after the kept one.
    EXPECT_EQ(Dump(), "[]\n"
                      "[A]\n"
                      "  'keep' 3: 01\n"
                      "  'new' 1: 6e 00\n"
                      "[A\\Sibling]\n");
}

TEST_F(RegFileTest, ImportMergesAndReplaceStartsAfresh) {
    reg::SetValue(*reg::Create("Old"), "v", 3, {1});
    reg::SetValue(*reg::Create("K"), "x", 3, {1});
    reg::SetValue(*reg::Create("K"), "y", 3, {2});
    // The file spells the key k and the value X, the opposite case from the store's K and x.
    const std::string text = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\k]\n\"X\"=hex:05\n";
    ASSERT_TRUE(Import(text).ok);
    // A merge writes into the existing K and x and keeps their stored spelling, along with y and
    // the unrelated key Old.
    EXPECT_EQ(Dump(), "[]\n[K]\n  'x' 3: 05\n  'y' 3: 02\n[Old]\n  'v' 3: 01\n");
    ASSERT_TRUE(regfile::ImportBytes(text, "t.reg", {.replace = true}).ok);
    // With replace the store is cleared first, so the file's spelling is stored and Old is gone.
    EXPECT_EQ(Dump(), "[]\n[k]\n  'X' 3: 05\n");
}

TEST_F(RegFileTest, ImportFileReportsAnUnreadableFile) {
    auto result = regfile::ImportFile("/nonexistent/folder/system.reg", {});
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0].line, 0u);
    EXPECT_EQ(result.problems[0].ToString().rfind("/nonexistent/folder/system.reg:0: ", 0), 0u);
}

// Deep, wide and long-named shapes load and export like any other; an export in pieces
// is the same text as an export at once.
TEST_F(RegFileTest, LargeShapesRoundTripAndExportInPieces) {
    // 16000 values go under one key, then 10000 subkeys in scrambled order. 7919 shares no factor
    // with 10000, so (i * 7919) % 10000 visits each number from 0 to 9999 exactly once.
    std::string text = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Wide]\r\n";
    for (int i = 0; i < 16000; ++i)
        text += "\"COM" + std::to_string(i) + "\"=\"COM" + std::to_string(i) + "\"\r\n";
    text += "\r\n";
    for (int i = 0; i < 10000; ++i) // out of order: the store sorts them
        text += "[HKEY_LOCAL_MACHINE\\Many\\" + std::to_string((i * 7919) % 10000) + "]\r\n\r\n";
    // Builds 512 levels, the most the reader accepts, alternating names of 1 and 255 characters,
    // the longest allowed.
    std::string deep = "[HKEY_LOCAL_MACHINE";
    for (int i = 0; i < 512; ++i)
        deep += "\\" + std::string(i % 2 ? 255 : 1, 'd');
    text += deep + "]\r\n\r\n";
    ASSERT_TRUE(Import(text).ok);
    EXPECT_EQ(reg::Find("Wide")->values.size(), 16000u);
    // Value names are looked up regardless of case, so com15999 finds COM15999.
    EXPECT_EQ(*ValueOf("Wide", "com15999"), B("COM15999\0"s));
    ASSERT_EQ(reg::Find("Many")->subkeys.size(), 10000u);
    // The subkeys no longer follow the file's order: 0 comes first and 9999 last.
    EXPECT_EQ(reg::Find("Many")->subkeys.front()->name, "0");
    EXPECT_EQ(reg::Find("Many")->subkeys.back()->name, "9999");

    const std::string whole = *regfile::ExportText("");
    std::string joined;
    size_t pieces = 0;
    // ExportInPieces hands the text out through a callback. The joined pieces must equal the
    // single-string export, and more than two pieces show that this large export really splits.
    ASSERT_EQ(regfile::ExportInPieces("",
                                      [&](std::string_view piece) {
                                          joined += piece;
                                          ++pieces;
                                          return true;
                                      }),
              regfile::ExportStatus::ok);
    EXPECT_EQ(joined, whole);
    EXPECT_GT(pieces, 2u);
    // A callback that returns false stops the export with writeFailed.
    EXPECT_EQ(regfile::ExportInPieces("", [](std::string_view) { return false; }),
              regfile::ExportStatus::writeFailed);
    reg::Reset();
    // An exact load of the large export must export back unchanged.
    ASSERT_TRUE(regfile::ImportBytes(whole, "again.reg", {.exact = true}).ok);
    EXPECT_EQ(*regfile::ExportText(""), whole);
}

} // namespace

namespace {

// The hex form of `data` after `name`, wrapped by the rule itself: a break ("\", the line
// end, two blanks) after a comma that brings the line to column 77 or past, where another
// byte follows.
std::string HexLine(const std::string& name, const std::vector<uint8_t>& data) {
    std::string line = "\"" + name + "\"=hex:";
    // column counts the characters on the current line, starting with the quotes, the name, = and
    // hex:.
    size_t column = line.size();
    char figures[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(figures, sizeof figures, "%02x", data[i]);
        line += figures;
        // No comma follows the last byte, so no break can follow it; a break needs another byte
        // after its comma.
        if (i + 1 == data.size())
            break;
        line += ',';
        column += 3;
        // With a 1-character name, the prefix takes 8 columns, so the column reaches 8 + 23 * 3 =
        // 77 after 23 bytes and the break comes there. A continuation line starts at 2 and breaks
        // after 25 bytes, again at 77.
        if (column >= 77) {
            line += "\\\r\n  ";
            column = 2;
        }
    }
    // Each value line ends in CR LF, even with no data, when the line is just the name and hex:.
    return line + "\r\n";
}

// Every length of name from none to past the wrap column, with data of every length up to
// three wrapped lines: the line breaks fall where the rule puts them.
TEST_F(RegFileTest, HexDataBreaksAtTheWrapColumnForEveryNameAndLength) {
    // Name lengths of 1, 4, ... up to 79, each with data of 0 to 80 bytes. The longest names are
    // already past the wrap column before their first byte, so they break after one byte.
    for (size_t nameLength = 1; nameLength <= 80; nameLength += 3) {
        for (size_t size = 0; size <= 80; ++size) {
            SCOPED_TRACE(testing::Message()
                         << "name of " << nameLength << ", " << size << " bytes");
            reg::Reset();
            const std::string name(nameLength, 'n');
            std::vector<uint8_t> data(size);
            // 37 is odd, so i * 37 + 5 modulo 256 gives a different byte at each of the 80
            // positions.
            for (size_t i = 0; i < size; ++i)
                data[i] = static_cast<uint8_t>(i * 37 + 5);
            reg::SetValue(*reg::Create("K"), name, 3, data);
            std::optional<std::string> text = regfile::ExportText("K");
            ASSERT_TRUE(text);
            // Including the section line makes the match start at the beginning of the value line.
            const std::string expected = "[HKEY_LOCAL_MACHINE\\K]\r\n" + HexLine(name, data);
            ASSERT_NE(text->find(expected), std::string::npos) << *text;
        }
    }
}

} // namespace

// The export taken from a file's own text must be the export of the tree that the file
// loads into, byte for byte, whenever it is taken; and it must be taken for the files the
// writer writes.
struct WrittenTextCase {
    const char* name;
    std::string text;
    std::string key; // below the root; "" for the whole registry
    // Whether ExportFromWrittenText must accept this text for this key.
    bool taken;
};

// Loads the text into a fresh store with replace and exact, and exports the key from that tree. It
// then asks ExportFromWrittenText for the same export, cut from the text. When that export is
// taken, head plus body must equal the tree's export. A failed load or export leaves the marker
// "(no export)", which no real export equals.
void CheckWrittenText(const WrittenTextCase& c) {
    SCOPED_TRACE(c.name);
    reg::Reset();
    auto loaded = regfile::ImportBytes(c.text, "t.reg", {.replace = true, .exact = true});
    std::string fromTree = "(no export)";
    // A failed export resets the marker, so partial output is never compared.
    if (loaded.ok && regfile::ExportTo(c.key, fromTree) != regfile::ExportStatus::ok)
        fromTree = "(no export)";
    std::string head;
    std::string_view body;
    bool taken = regfile::ExportFromWrittenText(c.text, c.key, head, body);
    EXPECT_EQ(taken, c.taken);
    if (taken) {
        EXPECT_TRUE(loaded.ok);
        EXPECT_EQ(head + std::string(body), fromTree);
        if (c.key.empty()) {
            EXPECT_EQ(body.data(), c.text.data()); // the text itself, not a copy
        }
    }
}

TEST_F(RegFileTest, ExportFromTheTextOfAWrittenFileIsTheTreesExport) {
    const std::string header = "REGEDIT4\r\n\r\n";
    const std::string root = "[HKEY_LOCAL_MACHINE]\r\n\"top\"=\"x\"\r\n\r\n";
    // Key A's text escapes a backslash, a quote and a carriage return, has a default value in hex,
    // and holds a hex(1) value without a terminator.
    const std::string a = "[HKEY_LOCAL_MACHINE\\A]\r\n\"v\"=\"a\\\\\\\"b\\rc\"\r\n@=hex:01,02\r\n"
                          "\"odd\"=hex(1):61,62\r\n\r\n";
    const std::string ab = "[HKEY_LOCAL_MACHINE\\A\\b]\r\n\r\n";
    const std::string abc = "[HKEY_LOCAL_MACHINE\\A\\b\\c]\r\n\"n\"=hex(7):61,00,00\r\n\r\n";
    const std::string aC = "[HKEY_LOCAL_MACHINE\\A\\C]\r\n\r\n";
    const std::string z = "[HKEY_LOCAL_MACHINE\\Z_]\r\n\r\n";
    // base lists sections as the writer orders them: parents before children, and siblings
    // compared regardless of case, so A\b comes before A\C.
    const std::string base = header + root + a + ab + abc + aC + z;
    std::string lf = base;
    // Same lines with LF endings only: this loads the same tree but must be declined.
    std::erase(lf, '\r');
    // Builds one section: the key line, its value lines and the blank line that ends it.
    auto key = [](std::string path, std::string lines = "") {
        return "[HKEY_LOCAL_MACHINE\\" + path + "]\r\n" + lines + "\r\n";
    };
    // Writes 40 zero bytes on one line, well past the wrap column, where the writer would have
    // broken.
    const std::string hex40 = [] {
        std::string s = "\"long\"=hex:";
        for (int i = 0; i < 40; ++i)
            s += i ? ",00" : "00";
        return s + "\r\n";
    }();
    // Accepted cases are texts whose export can be cut straight from the file. Declined cases
    // cover anything the writer would have spelled differently, even when the text loads to the
    // same tree: other orders, duplicates, dword or capital hex forms, line feeds, missing or
    // extra blank lines, and other headers.
    const WrittenTextCase cases[] = {
        {"the whole registry", base, "", true},
        {"a key below the root, named in another case", base, "a\\B", true},
        {"a key three deep", base, "A\\b\\c", true},
        {"the last key", base, "z_", true},
        {"a key that sorts after a sibling with a name it extends", base, "A\\C", true},
        {"an empty registry", header, "", true},
        {"no root section", header + a + ab, "", true},
        {"a key the file lacks", base, "Nope", false},
        {"a key the file lacks, below one it has", base, "A\\b\\nope", false},
        {"siblings out of order", header + a + aC + ab, "", false},
        {"a sibling before another in the folded order", header + key("b") + key("A"), "", false},
        {"an underscore sorts after the letters folded", header + key("_") + key("a"), "", false},
        {"a key twice", header + a + a, "", false},
        {"a key twice in another case", header + a + key("a"), "", false},
        {"a value twice", header + key("A", "\"v\"=hex:01\r\n\"V\"=hex:02\r\n"), "", false},
        {"a missing parent key line", header + abc, "", false},
        {"a parent spelled in another case", header + a + key("a\\b"), "", false},
        {"a root section after a key", header + a + root, "", false},
        {"a root section without values", header + "[HKEY_LOCAL_MACHINE]\r\n\r\n" + a, "", false},
        {"the root name in lower case", header + "[hkey_local_machine\\A]\r\n\r\n", "", false},
        {"a line feed escaped in text", header + key("A", "\"v\"=\"a\\nb\"\r\n"), "", false},
        {"text written as hex(1)", header + key("A", "\"v\"=hex(1):61,00\r\n"), "", false},
        {"an unknown escape", header + key("A", "\"v\"=\"a\\qb\"\r\n"), "", false},
        {"a dword", header + key("A", "\"v\"=dword:00000001\r\n"), "", false},
        {"capital hex figures", header + key("A", "\"v\"=hex:0A\r\n"), "", false},
        {"one hex figure", header + key("A", "\"v\"=hex:a\r\n"), "", false},
        {"blanks around =", header + key("A", "\"v\" = hex:01\r\n"), "", false},
        {"an empty name in quotes", header + key("A", "\"\"=hex:01\r\n"), "", false},
        {"a comment line", header + ";c\r\n" + a, "", false},
        {"a tab in a name (as the writer writes it)", header + key("A", "\"a\tb\"=hex:01\r\n"), "",
         false},
        {"long hex data not wrapped", header + key("A", hex40), "", false},
        {"long hex data wrapped early", header + key("A", "\"v\"=hex:00,\\\r\n  01\r\n"), "",
         false},
        {"line feeds", lf, "", false},
        {"line feeds, one key", lf, "A", false},
        {"a lone line feed", header + key("A") + "\n", "", false},
        {"trailing blank lines", base + "\r\n", "", false},
        {"no blank line after the last key", base.substr(0, base.size() - 2), "", false},
        {"two blank lines after a key", header + a + "\r\n" + aC, "", false},
        {"no blank line after the header", "REGEDIT4\r\n" + a, "", false},
        {"the header in lower case", "regedit4\r\n\r\n" + a, "", false},
        {"a blank after the header", "REGEDIT4 \r\n\r\n" + a, "", false},
        {"the version 5.00 header", "Windows Registry Editor Version 5.00\r\n\r\n" + a, "", false},
        {"no header", a, "", false},
        {"an empty file", "", "", false},
    };
    for (const auto& c : cases)
        CheckWrittenText(c);
}

TEST_F(RegFileTest, ExportFromTheTextIsTakenForEveryTreeTheWriterWrote) {
    // Names and data of the shapes the writer knows: escapes and 8-bit bytes in names,
    // text with carriage returns and padding, hex wrapped after long names. (A tab in a
    // name, which the quick reader leaves to the general parser, is declined: see above.)
    reg::SetValue(reg::Root(), "at the root", 4, {1, 0, 0, 0});
    // The key path holds an ampersand, and the value names below carry a quote, a backslash and
    // the byte 0xe9.
    reg::Key& k = *reg::Create("Enum\\Root&Dev\\0000");
    reg::SetValue(k, "", 1, B("default\0"s));
    // Text with a carriage return and a byte after its NUL.
    reg::SetValue(k, "quote\" back\\ \xe9", 1, B("a\rb\0x"s));
    reg::SetValue(k, "not text", 1, B("a\nb\0"s));
    reg::SetValue(k, std::string(200, 'n'), 3, Bytes(300, 0xab));
    reg::SetValue(k, "empty", 3, {});
    reg::SetValue(k, "multi", 7, B("a\0b\0\0"s));
    // Sibling names that differ only in case, such as root&dev2 beside Root&Dev, exercise the
    // case-folded section order the text reader checks.
    reg::Create("Enum\\root&dev2");
    reg::Create("Enum\\Root&Dev\\0000\\Deeper");
    reg::Create("system\\CurrentControlSet");
    reg::Create("System\\ControlSet001");
    std::string text;
    // The writer's own export of this tree must be taken for the whole registry and for each
    // listed key, including one path given in capitals.
    ASSERT_EQ(regfile::ExportTo("", text), regfile::ExportStatus::ok);
    for (const char* path : {"", "Enum", "ENUM\\ROOT&DEV", "Enum\\Root&Dev\\0000\\Deeper",
                             "Enum\\root&dev2", "system"})
        CheckWrittenText({path, text, path, true});
}
