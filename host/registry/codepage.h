// The platform's 8-bit character set, Windows-1252: the store's names and text are bytes of
// it, and a UTF-16 registry file is converted to it (and an 8-bit file reads as it) the way
// the platform and its registry editors convert. Bytes 0x00-0x7F and 0xA0-0xFF are the
// characters of the same number; 0x80-0x9F are the letters and signs of the code page
// ("€" is 0x80, "Ÿ" is 0x9F), and its five unassigned bytes 0x81, 0x8D, 0x8F, 0x90 and
// 0x9D stand for U+0081, U+008D, U+008F, U+0090 and U+009D, as on the platform, so that
// every byte has a character and comes back from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace linvhost::codepage {

// The character (Unicode code point) of an 8-bit byte.
char32_t CharOfByte(uint8_t byte);

// The byte of a character; false when the code page has none (U+0080, "Ω", "😀", ...).
bool ByteOfChar(char32_t ch, uint8_t& byte);

// A character as UTF-8 (one to four bytes).
std::string Utf8OfChar(char32_t ch);
// A text of 8-bit bytes as UTF-8, for what speaks it (the desktop's window titles, the
// terminal, UI script files).
std::string Utf8OfText(std::string_view bytes);

// The character of UTF-8 that starts at `at`, and `at` moved past it; false (with `at`
// past the bytes that cannot start or continue a character) when the bytes there are no
// UTF-8: a stray continuation byte, a cut or overlong sequence, a surrogate, a code point
// above U+10FFFF.
bool NextUtf8Char(std::string_view utf8, size_t& at, char32_t& ch);
// A UTF-8 text as 8-bit bytes. False when it is no UTF-8 or holds a character the code
// page has none for; `why` then says which ("character U+0151 cannot be held in
// Windows-1252", "byte 0xE9 is not UTF-8").
bool TextOfUtf8(std::string_view utf8, std::string& bytes, std::string& why);

} // namespace linvhost::codepage
