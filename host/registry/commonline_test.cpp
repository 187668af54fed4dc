/*
 * Checks ReadCommonLine in three ways: one line on its own, key paths with more text after them,
 * and whole files imported with this reader switched on and off. The single-line and key-path
 * tests call ReadCommonLine directly. A line it takes must give the expected kind, fields and next
 * position; a line it leaves must give null. The file tests go through Outcome, which resets the
 * store, imports the file and turns the whole result into one string, so both readers can be
 * compared with a single equality. Outcome turns the common reader back on after each import, so
 * tests that follow always start from the default.
 */
#include "commonline.h"
#include "linvhost/regfile.h"
#include "linvhost/regstore.h"
#include "linvhost/testhooks/regfile.h"
#include "testsupport/leak_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
namespace reg = linvhost::reg;
namespace regfile = linvhost::regfile;

// ---- One line at a time

struct LineCase {
    const char* name;
    std::string text;
    // Whether ReadCommonLine returns non-null; when false, none of the fields below are checked.
    bool taken;
    regfile::CommonLine::Kind kind = regfile::CommonLine::blank;
    std::string field = {}; // key: the path; value: the name
    // Types as the reader sets them: 1 for quoted text, 3 for hex:, and the figures of hex(n),
    // e.g. hex(7) gives 7.
    uint32_t type = 0;
    std::string data = {};
    bool terminated = false;
    // Physical lines read. Only the continued case differs: its value runs over three lines, so it
    // expects 3.
    size_t lines = 1;
};

// Each case sits alone in its own std::string, so a read that overruns its end shows up. Blank
// cases add an "x" after the break so that the returned position can be checked.
TEST(CommonLineTest, ReadsTheWritersShapesAndLeavesTheRest) {
    using L = regfile::CommonLine;
    // Texts holding a NUL use the s suffix: a plain literal would stop at the NUL, and the case
    // would then test a different line.
    const LineCase cases[] = {
        {"blank CR LF", "\r\nx", true, L::blank, "", 0, "", false},
        {"blank LF", "\nx", true, L::blank, "", 0, "", false},
        {"key", "[HKEY_LOCAL_MACHINE\\A\\b c]\r\n", true, L::key, "A\\b c"},
        {"root key", "[HKEY_LOCAL_MACHINE]\r\n", true, L::key, ""},
        {"key at the end of the text", "[HKEY_LOCAL_MACHINE\\A]", true, L::key, "A"},
        {"key name with 8-bit bytes", "[HKEY_LOCAL_MACHINE\\\xe9t\xe9]\n", true, L::key,
         "\xe9t\xe9"},
        {"text", "\"Name\"=\"a b\"\r\n", true, L::value, "Name", 1, "a b", true},
        // Runs read a word at a time: the byte that ends one lies at each place of a word,
        // 8-bit bytes and DEL stand for themselves.
        {"long key names with 8-bit bytes and DEL",
         "[HKEY_LOCAL_MACHINE\\Zelkor \xe9t\xe9\x7f Port\\Root&ZelkorLinvane&0000]\r\n", true,
         L::key, "Zelkor \xe9t\xe9\x7f Port\\Root&ZelkorLinvane&0000"},
        {"long text with 8-bit bytes",
         "\"FRIENDLYNAME \xa9\"=\"Zelkor \xe9 Wave 16 Port 1 (COM5)\"\r\n", true, L::value,
         "FRIENDLYNAME \xa9", 1, "Zelkor \xe9 Wave 16 Port 1 (COM5)", true},
        {"escapes after long runs", "\"Name of seven\\\\x\"=\"Ports\\\\0000 and\\\"more\"\r\n",
         true, L::value, "Name of seven\\x", 1, "Ports\\0000 and\"more", true},
        {"escapes", "\"a\\\\b\\\"\"=\"x\\\\y\\r\\n\"\r\n", true, L::value, "a\\b\"", 1, "x\\y\r\n",
         true},
        {"default value", "@=\"\"\r\n", true, L::value, "", 1, "", true},
        {"binary", "\"b\"=hex:01,ff,0A\r\n", true, L::value, "b", 3, "\x01\xff\x0a", false},
        {"empty binary", "\"b\"=hex:\r\n", true, L::value, "b", 3, "", false},
        {"typed", "@=hex(7):61,00,00\r\n", true, L::value, "", 7, "a\0\0"s, false},
        {"type of eight figures", "@=hex(FFFFFFFF):00\n", true, L::value, "", 0xFFFFFFFF, "\0"s,
         false},
        {"continued", "\"b\"=hex:01,\\\r\n  02,\\\n\t03\r\n", true, L::value, "b", 3,
         "\x01\x02\x03", false, 3},
        // Left to the general parser.
        {"comment", ";x\r\n", false},
        {"leading blank", " [HKEY_LOCAL_MACHINE\\A]\r\n", false},
        {"trailing blank", "[HKEY_LOCAL_MACHINE\\A] \r\n", false},
        {"lone CR", "[HKEY_LOCAL_MACHINE\\A]\r[x]\r\n", false},
        {"lone CR in text", "\"a\"=\"x\ry\"\r\n", false},
        {"root in other case", "[hkey_local_machine\\A]\r\n", false},
        {"other root", "[HKEY_CURRENT_USER\\A]\r\n", false},
        {"deletion of a key", "[-HKEY_LOCAL_MACHINE\\A]\r\n", false},
        {"empty key name", "[HKEY_LOCAL_MACHINE\\A\\\\B]\r\n", false},
        {"key name too long", "[HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "]\r\n", false},
        {"bracket inside a key name", "[HKEY_LOCAL_MACHINE\\a]b]\r\n", false},
        {"NUL in a key name", "[HKEY_LOCAL_MACHINE\\a\0b]\r\n"s, false},
        {"tab in a name", "\"a\tb\"=\"x\"\r\n", false},
        {"tab in a long text", "\"a\"=\"Zelkor Wave\t16 Port 1\"\r\n", false},
        {"NUL in a long key name", "[HKEY_LOCAL_MACHINE\\Root&Zelkor\0Linvane]\r\n"s, false},
        {"NUL in text", "\"a\"=\"x\0y\"\r\n"s, false},
        {"\\r in a name", "\"a\\rb\"=\"x\"\r\n", false},
        {"unknown escape", "\"a\"=\"x\\ty\"\r\n", false},
        {"blank before =", "\"a\" =\"x\"\r\n", false},
        {"deletion of a value", "\"a\"=-\r\n", false},
        {"dword", "\"a\"=dword:00000001\r\n", false},
        {"upper-case HEX", "\"a\"=HEX:01\r\n", false},
        {"one-figure byte", "\"a\"=hex:1,02\r\n", false},
        {"trailing comma", "\"a\"=hex:01,\r\n", false},
        {"comment after data", "\"a\"=hex:01 ;x\r\n", false},
        {"continued onto a blank line", "\"a\"=hex:01,\\\r\n\r\n  02\r\n", false},
        {"continued without a blank", "\"a\"=hex:01,\\\r\n02\r\n", false},
        {"continued past the end", "\"a\"=hex:01,\\\r\n", false},
        {"type of nine figures", "\"a\"=hex(100000000):01\r\n", false},
        {"unterminated text", "\"a\"=\"x\r\n", false},
        {"text then more", "\"a\"=\"x\"y\r\n", false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const char* begin = c.text.data();
        const char* end = begin + c.text.size();
        regfile::CommonLine line;
        // Fresh per case: line's views may point into name and bytes, which must outlive the
        // checks below.
        std::string name, bytes;
        const char* next = regfile::ReadCommonLine(begin, end, line, name, bytes);
        // ASSERT rather than EXPECT: once the taken flag is wrong, checking the fields would only
        // add noise.
        ASSERT_EQ(next != nullptr, c.taken);
        if (!c.taken)
            continue;
        EXPECT_EQ(line.kind, c.kind);
        EXPECT_EQ(line.lines, c.lines);
        // For a blank line, next must land just past the CR LF or LF, at the "x". Every other case
        // is one line filling the whole text, so next must equal end.
        if (c.kind == regfile::CommonLine::blank)
            EXPECT_EQ(std::string(next, end), "x");
        else
            EXPECT_EQ(next, end);
        if (c.kind == regfile::CommonLine::blank)
            continue;
        // For a key this is the path below the root; for a value it is the unescaped name, "" for
        // @.
        EXPECT_EQ(std::string(line.text), c.field);
        if (c.kind != regfile::CommonLine::value)
            continue;
        EXPECT_EQ(line.type, c.type);
        // Compared as std::string so that NULs in decoded hex, as in "a\0\0", count.
        EXPECT_EQ(std::string(line.data), c.data);
        EXPECT_EQ(line.terminated, c.terminated);
    }
}

// Key lines followed by more lines, as in a file, so that their paths are measured sixteen
// bytes at a time: an empty name anywhere, a "\" on either side of a sixteen-byte boundary,
// the end on either side of one, and paths too long for that measure (read name by name).
TEST(CommonLineTest, ReadsKeyPathsFollowedByMoreLines) {
    // The paths are built so the checks land on the sixteen-byte block edges of PathEnd. They
    // count bytes from the first name: "Enum\MF\CHILD000" puts the "]" at byte 16, which starts
    // the second block.
    const struct {
        const char* name;
        std::string path; // between "[HKEY_LOCAL_MACHINE\" and "]"
        bool taken;
    } cases[] = {
        {"short path", "Enum", true},
        {"names of a port", "Enum\\MF\\CHILD0000\\Root&ZelkorLinvane&0000", true},
        {"end at byte 15", "Enum\\MF\\CHILD00", true},
        {"end at byte 16", "Enum\\MF\\CHILD000", true},
        {"end at byte 17", "Enum\\MF\\CHILD0000", true},
        {"name starting at byte 16", "Enum\\MF\\CHILD00\\x", true},
        {"name starting at byte 17", "Enum\\MF\\CHILD000\\x", true},
        {"path of three long names",
         std::string(100, 'a') + "\\" + std::string(100, 'b') + "\\" + std::string(100, 'c'), true},
        {"name of 255 bytes", "x\\" + std::string(255, 'k'), true},
        {"name of 256 bytes", "x\\" + std::string(256, 'k'), false},
        {"path of 255 bytes", std::string(127, 'a') + "\\" + std::string(127, 'b'), true},
        {"empty first name", "\\Enum\\MF\\CHILD0000", false},
        {"empty name at bytes 15 and 16", "Enum\\MF\\CHILD00\\\\0000", false},
        {"empty name at bytes 16 and 17", "Enum\\MF\\CHILD000\\\\0000", false},
        {"empty last name at byte 15", "Enum\\MF\\CHILD00\\", false},
        {"empty last name at byte 16", "Enum\\MF\\CHILD000\\", false},
        {"empty last name at byte 17", "Enum\\MF\\CHILD0000\\", false},
        {"tab at byte 16", "Enum\\MF\\CHILD000\t", false},
        {"NUL at byte 20", "Enum\\MF\\CHILD0000\\ab\0c"s, false},
    };
    // A whole value line follows each key, so at least sixteen bytes remain past the path. The
    // sixteen-byte measure then runs instead of falling back to reading name by name.
    const std::string following = "\"FRIENDLYNAME\"=\"Zelkor Wave 16 Port 1 (COM5)\"\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "[HKEY_LOCAL_MACHINE\\" + c.path + "]\r\n" + following;
        regfile::CommonLine line;
        std::string name, bytes;
        const char* next =
            regfile::ReadCommonLine(text.data(), text.data() + text.size(), line, name, bytes);
        ASSERT_EQ(next != nullptr, c.taken);
        if (!c.taken)
            continue;
        EXPECT_EQ(line.kind, regfile::CommonLine::key);
        // Both the fast measure and the name-by-name reading must return the same path, whichever
        // one ran.
        EXPECT_EQ(std::string(line.text), c.path);
        // The text holds no NUL after the key, so comparing as a C string checks that next is
        // exactly at the following line.
        EXPECT_EQ(std::string(next), following);
    }
}

// ---- Whole files: the quicker reader and the general parser build the same tree

// What an import leaves: whether it was accepted, the problems and the store's content
// (its export is exact: every value's type and bytes).
std::string Outcome(const std::string& text, const regfile::ImportOptions& options,
                    bool commonReader) {
    // "Old" lets the export show whether a refused file left the store as it was, or whether a
    // replacing import cleared it.
    reg::Reset();
    reg::WriteString("Old", "v", "kept when a file is refused");
    // Selects whether the import tries ReadCommonLine first; false makes every line go to the
    // general parser.
    regfile::UseCommonLineReader(commonReader);
    // The bytes alone in a buffer of their size, so that a sanitizer build sees any read
    // past them.
    std::vector<char> bytes(text.begin(), text.end());
    // The view covers the vector alone, without the std::string's trailing NUL, so a read one byte
    // past the end is outside the buffer.
    regfile::ImportResult result =
        regfile::ImportBytes(std::string_view(bytes.data(), bytes.size()), "t.reg", options);
    regfile::UseCommonLineReader(true);
    // Acceptance, each problem with its file name and line, then the export. Any difference
    // between the readers changes this one string.
    std::string out = result.ok ? "accepted\n" : "refused\n";
    for (const regfile::Problem& p : result.problems)
        out += p.ToString() + "\n";
    out += regfile::ExportText("").value_or("(a name that cannot be written)");
    // Leaves an empty store for the next call or test.
    reg::Reset();
    return out;
}

class CommonLineFileTest : public testutil::LeakCheckedTest {};

// Every file runs under every mode with both readers. Equality covers the problems, the line
// numbers they cite and the resulting tree.
TEST_F(CommonLineFileTest, BothReadersBuildTheSameTreeAndReportTheSameLines) {
    const std::string head = "REGEDIT4\r\n\r\n";
    // Most files mix common lines with lines only the general parser takes, so control passes back
    // and forth mid-file. The line numbers must stay right across those handovers, including
    // lone-CR endings and a missing header.
    const std::pair<const char*, std::string> files[] = {
        {"as the writer writes", head +
                                     "[HKEY_LOCAL_MACHINE]\r\n@=\"root\"\r\n\r\n"
                                     "[HKEY_LOCAL_MACHINE\\A]\r\n\r\n"
                                     "[HKEY_LOCAL_MACHINE\\A\\B]\r\n\"t\"=\"x\\\\y\\\"z\\r\"\r\n"
                                     "\"bin\"=hex:00,01,\\\r\n  02\r\n@=hex(1):61,62\r\n"
                                     "\"e\"=hex(2):\r\n\r\n"
                                     "[HKEY_LOCAL_MACHINE\\A\\C]\r\n\"n\"=hex(4):01,00,00,00\r\n"},
        {"keys out of order, repeated values", head + "[HKEY_LOCAL_MACHINE\\b\\c]\n"
                                                      "\"v\"=\"1\"\n\"V\"=\"2\"\n"
                                                      "[HKEY_LOCAL_MACHINE\\A]\n\"w\"=\"3\"\n"
                                                      "[HKEY_LOCAL_MACHINE\\B\\C]\n\"v\"=\"4\"\n"},
        {"unusual lines midway", head + "[HKEY_LOCAL_MACHINE\\A]\r\n\"a\"=\"1\"\r\n"
                                        "; a comment\r\n  \"b\"=dword:00000002\r\n"
                                        "\"c\"=hex:01,\\\r\n\r\n  02\r\n\"d\"=\"4\"\r\n"
                                        "[-HKEY_LOCAL_MACHINE\\A]\r\n"
                                        "[HKEY_LOCAL_MACHINE\\B]\r\n\"x\"=-\r\n\"y\"=\"5\"\r\n"},
        {"value before any key", head + "\"a\"=\"1\"\r\n[HKEY_LOCAL_MACHINE\\A]\r\n"},
        {"bad hex after continuations", head + "[HKEY_LOCAL_MACHINE\\A]\r\n\"a\"=\"1\"\r\n"
                                               "\"b\"=hex:01,\\\r\n  02,\\\r\n  zz\r\n"
                                               "\"c\"=\"3\"\r\n"},
        {"values of a refused key", head + "[HKEY_LOCAL_MACHINE\\A]\r\n\"a\"=\"1\"\r\n"
                                           "[HKEY_LOCAL_MACHINE\\B\\\\C]\r\n\"b\"=\"2\"\r\n"
                                           "[HKEY_LOCAL_MACHINE\\D]\r\n\"d\"=\"4\"\r\n"},
        {"a name that cannot be saved", head + "[HKEY_LOCAL_MACHINE\\A]\r\n\"a\"=\"1\"\r\n"
                                               "\"x\\ny\"=\"2\"\r\n\"c\"=\"3\"\r\n"},
        {"lone CR line ends", head + "[HKEY_LOCAL_MACHINE\\A]\r\"a\"=\"1\"\r\n\"b\"=\"2\"\r"},
        {"no header", "[HKEY_LOCAL_MACHINE\\A]\r\n"},
    };
    // Between them, the modes set each of skipBadLines, replace and exact both ways.
    const regfile::ImportOptions modes[] = {
        {.skipBadLines = false, .replace = true, .exact = true}, // the registry's own load
        {.skipBadLines = false, .replace = false, .exact = false},
        {.skipBadLines = true, .replace = true, .exact = false},
        {.skipBadLines = true, .replace = false, .exact = true},
    };
    for (const auto& [name, text] : files) {
        for (const regfile::ImportOptions& options : modes) {
            SCOPED_TRACE(std::string(name) + (options.skipBadLines ? ", skip" : ", strict") +
                         (options.replace ? ", replace" : ", merge") +
                         (options.exact ? ", exact" : ""));
            EXPECT_EQ(Outcome(text, options, true), Outcome(text, options, false));
        }
    }
}

TEST_F(CommonLineFileTest, AnUnusualBadLineMidwayIsReportedAtItsLine) {
    const std::string text = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"a\"=\"1\"\r\n"
                             "\"b\"=hex:01,\\\r\n  02\r\n\r\n[HKEY_LOCAL_MACHINE\\B]\r\n"
                             "\"c\"=dword:1x\r\n\"d\"=\"4\"\r\n";
    // Strict refuses the file and skip accepts it, but both report the same line.
    const std::pair<bool, const char*> runs[] = {
        {false, "refused\nt.reg:9: bad dword (1 to 8 hex figures expected)\n"},
        {true, "accepted\nt.reg:9: bad dword (1 to 8 hex figures expected)\n"},
    };
    for (const auto& [skip, problems] : runs) {
        SCOPED_TRACE(skip ? "skip" : "strict");
        std::string outcome =
            Outcome(text, {.skipBadLines = skip, .replace = true, .exact = true}, true);
        // The exported text begins with its REGEDIT4 header, so everything before it is the status
        // and the problems.
        EXPECT_EQ(outcome.substr(0, outcome.find("REGEDIT4")), problems);
        // Skipped, the lines after it are read; refused, the store is as it was.
        EXPECT_NE(outcome.find(skip ? "\"d\"=\"4\"" : "[HKEY_LOCAL_MACHINE\\Old]"),
                  std::string::npos)
            << outcome;
        // Skipping with replace drops Old. Refusing adds nothing from the file, so value a must be
        // absent.
        EXPECT_EQ(outcome.find(skip ? "Old]" : "\"a\"="), std::string::npos) << outcome;
    }
}

} // namespace
