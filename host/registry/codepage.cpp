// Windows-1252 in both directions, and as UTF-8.
#include "codepage.h"

#include <array>
#include <cstddef>

namespace linvhost::codepage {
namespace {

// The characters of bytes 0x80-0x9F.
constexpr std::array<char16_t, 32> kHighRow = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

bool InHighRow(uint32_t n) {
    return n >= 0x80 && n <= 0x9F;
}

} // namespace

char32_t CharOfByte(uint8_t byte) {
    return InHighRow(byte) ? kHighRow[byte - 0x80] : char32_t{byte};
}

bool ByteOfChar(char32_t ch, uint8_t& byte) {
    if (ch <= 0xFF && !InHighRow(ch)) {
        byte = static_cast<uint8_t>(ch);
        return true;
    }
    for (size_t i = 0; i < kHighRow.size(); ++i) {
        if (kHighRow[i] == ch) {
            byte = static_cast<uint8_t>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::string Utf8OfChar(char32_t ch) {
    std::string s;
    if (ch < 0x80) {
        s += char(ch);
    } else if (ch < 0x800) {
        s += char(0xC0 | (ch >> 6));
        s += char(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        s += char(0xE0 | (ch >> 12));
        s += char(0x80 | ((ch >> 6) & 0x3F));
        s += char(0x80 | (ch & 0x3F));
    } else {
        s += char(0xF0 | (ch >> 18));
        s += char(0x80 | ((ch >> 12) & 0x3F));
        s += char(0x80 | ((ch >> 6) & 0x3F));
        s += char(0x80 | (ch & 0x3F));
    }
    return s;
}

std::string Utf8OfText(std::string_view bytes) {
    std::string s;
    s.reserve(bytes.size());
    for (char b : bytes)
        s += Utf8OfChar(CharOfByte(static_cast<uint8_t>(b)));
    return s;
}

} // namespace linvhost::codepage
