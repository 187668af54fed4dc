/*
 * Tests the Windows-1252 conversions: chosen byte and character pairs in both directions; that all
 * 256 bytes map to distinct characters and back; and that characters outside the code page have no
 * byte. It also checks UTF-8 output for texts and for single characters at the length boundaries,
 * and UTF-8 input along with the exact error messages.
 */
#include "codepage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

namespace codepage = linvhost::codepage;

TEST(CodePageTest, BytesAndCharactersOfWindows1252) {
    struct Row {
        uint8_t byte;
        char32_t ch;
    };
    // The rows cover both ends of each range, bytes from the table, and the five unassigned bytes,
    // which map to their own numbers.
    const Row rows[] = {
        {0x00, U'\0'},     {0x41, U'A'},      {0x7F, U'\x7f'},   {0x80, U'\u20AC'}, // €
        {0x81, U'\u0081'}, {0x82, U'\u201A'}, {0x8A, U'\u0160'}, {0x8D, U'\u008D'},
        {0x8F, U'\u008F'}, {0x90, U'\u0090'}, {0x91, U'\u2018'}, {0x99, U'\u2122'}, // ™
        {0x9D, U'\u009D'}, {0x9E, U'\u017E'}, {0x9F, U'\u0178'},                    // Ÿ
        {0xA0, U'\u00A0'}, {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.byte));
        EXPECT_EQ(codepage::CharOfByte(row.byte), row.ch);
        uint8_t byte = 0;
        ASSERT_TRUE(codepage::ByteOfChar(row.ch, byte));
        EXPECT_EQ(byte, row.byte);
    }
}

TEST(CodePageTest, EveryByteComesBackFromItsCharacter) {
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
        char32_t ch = codepage::CharOfByte(static_cast<uint8_t>(b));
        // insert reports false as its second value when the character was already seen, which
        // would mean two bytes share it.
        EXPECT_TRUE(seen.insert(ch).second) << b; // no two bytes share a character
        uint8_t back = 0;
        ASSERT_TRUE(codepage::ByteOfChar(ch, back)) << b;
        EXPECT_EQ(back, b);
    }
}

TEST(CodePageTest, CharactersOutsideTheCodePageHaveNoByte) {
    // The C1 controls that 1252 replaced by letters, and characters it never held.
    for (char32_t ch : {U'\u0080', U'\u0082', U'\u008A', U'\u009F', U'\u0100', U'\u03A9', U'\u20AD',
                        U'\uFFFF', U'\U0001F600', char32_t{0x110000}}) {
        // byte starts as a sentinel; only the return value is checked.
        uint8_t byte = 0x55;
        EXPECT_FALSE(codepage::ByteOfChar(ch, byte)) << static_cast<uint32_t>(ch);
    }
}

TEST(CodePageTest, TextsAndCharactersAsUtf8) {
    struct Row {
        std::string bytes;
        std::string utf8;
    };
    const Row rows[] = {
        {"", ""},
        {"COM5 Properties", "COM5 Properties"},
        {"Caf\xe9", "Caf\xc3\xa9"},                         // é: two bytes
        {"\x80 5", "\xe2\x82\xac 5"},                       // €: three
        {"Zelkor\x99 \xff", "Zelkor\xe2\x84\xa2 \xc3\xbf"}, // ™ and ÿ
        {"\x81\x9d", "\xc2\x81\xc2\x9d"},                   // unassigned: their own numbers
        {std::string(1, '\0') + "a", std::string(1, '\0') + "a"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(codepage::Utf8OfText(row.bytes), row.utf8) << row.bytes;
    // These cover the last two-byte character, the first three-byte character, and a four-byte
    // character.
    EXPECT_EQ(codepage::Utf8OfChar(U'\u07FF'), "\xdf\xbf");
    EXPECT_EQ(codepage::Utf8OfChar(U'\u0800'), "\xe0\xa0\x80");
    EXPECT_EQ(codepage::Utf8OfChar(U'\U0001F600'), "\xf0\x9f\x98\x80");
}

TEST(CodePageTest, Utf8TextsAsBytesAndWhyNot) {
    struct Row {
        const char* name;
        std::string utf8;
        bool ok;
        std::string bytes; // ok: the text; else the reason
    };
    // An error names the lead byte of the failing sequence, so the cut sequence E2 82 reports
    // 0xE2.
    const Row rows[] = {
        {"ascii", "COM5", true, "COM5"},
        {"empty", "", true, ""},
        {"e acute", "Caf\xc3\xa9", true, "Caf\xe9"},
        {"euro", "\xe2\x82\xac 5", true, "\x80 5"},
        {"unassigned byte's own number", "\xc2\x81", true, "\x81"},
        {"o double acute", "\xc5\x91", false, "character U+0151 cannot be held in Windows-1252"},
        {"emoji", "a\xf0\x9f\x98\x80", false, "character U+1F600 cannot be held in Windows-1252"},
        {"a C1 control 1252 replaced", "\xc2\x80", false,
         "character U+0080 cannot be held in Windows-1252"},
        {"a Windows-1252 byte", "Caf\xe9", false, "byte 0xE9 is not UTF-8"},
        {"stray continuation", "\x80", false, "byte 0x80 is not UTF-8"},
        {"cut sequence", "\xe2\x82", false, "byte 0xE2 is not UTF-8"},
        {"overlong", "\xc0\xaf", false, "byte 0xC0 is not UTF-8"},
        {"overlong of three", "\xe0\x80\xaf", false, "byte 0xE0 is not UTF-8"},
        {"surrogate", "\xed\xa0\x80", false, "byte 0xED is not UTF-8"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false, "byte 0xF4 is not UTF-8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // bytes starts as a marker, so the test can prove that a failure leaves it untouched.
        std::string bytes = "unchanged", why;
        EXPECT_EQ(codepage::TextOfUtf8(row.utf8, bytes, why), row.ok);
        EXPECT_EQ(row.ok ? bytes : why, row.bytes);
        // On success, converting the bytes back to UTF-8 must reproduce the input exactly.
        if (!row.ok)
            EXPECT_EQ(bytes, "unchanged");
        else
            EXPECT_EQ(codepage::Utf8OfText(bytes), row.utf8); // and back
    }
}

} // namespace
