// Windows-1252 in both directions, and as UTF-8.
#include "codepage.h"

#include <array>
#include <cstddef>
#include <cstdio>

namespace linvhost::codepage {
namespace {

// The characters of bytes 0x80-0x9F.
constexpr std::array<char16_t, 32> kHighRow = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

// The bytes and code points that take their meaning from the table rather than standing for their
// own number.
bool InHighRow(uint32_t n) {
    return n >= 0x80 && n <= 0x9F;
}

} // namespace

// Any byte outside 0x80-0x9F is its own code point; for example, 0xE9 gives U+00E9.
char32_t CharOfByte(uint8_t byte) {
    return InHighRow(byte) ? kHighRow[byte - 0x80] : char32_t{byte};
}

// Code points up to 0xFF map directly unless they fall in 0x80-0x9F. Those, and everything above
// 0xFF, map only through the 32-entry table, whose index i gives byte 0x80 + i. A code point found
// in neither way has no byte.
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

// Packs the code point by range. For example, U+20AC falls below 0x10000 and so becomes the three
// bytes E2 82 AC.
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
    // Reserves one output byte per input byte, which is the least each byte can produce.
    s.reserve(bytes.size());
    for (char b : bytes)
        s += Utf8OfChar(CharOfByte(static_cast<uint8_t>(b)));
    return s;
}

bool NextUtf8Char(std::string_view utf8, size_t& at, char32_t& ch) {
    // at must be below utf8.size() on entry. The lead byte is consumed even when decoding fails.
    const auto lead = static_cast<uint8_t>(utf8[at++]);
    // The continuation bytes a lead byte announces, and the least code point of that length
    // (a shorter sequence could have said it: overlong).
    int more = lead < 0x80                   ? 0
               : lead >= 0xC2 && lead < 0xE0 ? 1
               : lead >= 0xE0 && lead < 0xF0 ? 2
               : lead >= 0xF0 && lead < 0xF5 ? 3
                                             : -1;
    if (more < 0)
        return false;
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // Keeps the lead's payload bits: 0x3F >> 1 = 0x1F for two-byte leads, 0x0F for three-byte and
    // 0x07 for four-byte.
    char32_t c = more == 0 ? lead : lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        // A missing or non-continuation byte ends decoding early; that byte is not consumed, so at
        // is left pointing at it.
        if (at >= utf8.size() || (static_cast<uint8_t>(utf8[at]) & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (static_cast<uint8_t>(utf8[at++]) & 0x3F);
    }
    // For example, E0 80 AF decodes to 0x2F, which is below 0x800 and so overlong, and ED A0 80
    // decodes to U+D800, a surrogate; both are rejected.
    if (c < kLeast[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    ch = c;
    return true;
}

// Converts into a local buffer and assigns bytes only on full success, so failure leaves bytes
// untouched. why names the first bad character, or the lead byte of the sequence that failed
// rather than the byte where decoding broke.
bool TextOfUtf8(std::string_view utf8, std::string& bytes, std::string& why) {
    std::string out;
    out.reserve(utf8.size());
    char buf[64];
    for (size_t at = 0; at < utf8.size();) {
        const size_t start = at;
        char32_t ch = 0;
        uint8_t byte = 0;
        if (!NextUtf8Char(utf8, at, ch)) {
            std::snprintf(buf, sizeof buf, "byte 0x%02X is not UTF-8",
                          static_cast<unsigned>(static_cast<uint8_t>(utf8[start])));
            why = buf;
            return false;
        }
        if (!ByteOfChar(ch, byte)) {
            std::snprintf(buf, sizeof buf, "character U+%04X cannot be held in Windows-1252",
                          static_cast<unsigned>(ch));
            why = buf;
            return false;
        }
        out += static_cast<char>(byte);
    }
    bytes = std::move(out);
    return true;
}

} // namespace linvhost::codepage
