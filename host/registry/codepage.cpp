// Windows-1252 in both directions.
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

} // namespace linvhost::codepage
