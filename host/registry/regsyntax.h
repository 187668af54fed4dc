// What the reader and the writer of the registry file both know of its syntax: the root
// key's name, the header, the limits of key paths, the line end, the hex figures and
// which names can be written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace linvhost::regfile {

inline constexpr std::string_view kHeader4 = "REGEDIT4";
inline constexpr std::string_view kRootName = "HKEY_LOCAL_MACHINE";
inline constexpr std::string_view kEol = "\r\n";
inline constexpr size_t kMaxKeyName = 255;
// As on the platform; it also bounds the text of a key's ancestors, each of which is
// written with its full path.
inline constexpr size_t kMaxKeyDepth = 512;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegMultiSz = 7;

// Value of each byte as a hex figure, -1 for the others.
inline constexpr auto kHexValues = [] {
    std::array<int8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = c >= '0' && c <= '9'   ? static_cast<int8_t>(c - '0')
                   : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
                   : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                                          : int8_t{-1};
    return table;
}();

inline int HexValue(char c) {
    return kHexValues[static_cast<unsigned char>(c)];
}

// Whether a name can be written: one holding NUL, CR or LF cannot, for a line would end or
// the text be cut there.
inline bool NameWritable(std::string_view name) {
    for (char c : name)
        if (c == '\0' || c == '\r' || c == '\n')
            return false;
    return true;
}

} // namespace linvhost::regfile
