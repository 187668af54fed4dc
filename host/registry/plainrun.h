// Runs of plain bytes: the printable bytes (0x20 to 0x7E) other than "\" and the double
// quote, which the registry file carries inside quotes as they are. The reader and the
// writer of the file spend most of their time on such runs (names, text), so a run is
// measured eight bytes at a time; only the byte that ends it is looked at on its own.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace linvhost::regfile {

// Whether each byte is plain, for the bytes looked at one at a time.
inline constexpr auto kPlainBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c <= 0x7E; ++c)
        table[c] = c != '\\' && c != '"';
    return table;
}();

inline bool IsPlain(char c) {
    return kPlainBytes[static_cast<unsigned char>(c)];
}

// True when any of the eight bytes of `x` is not plain. Each test is exact for "some
// byte": below 0x20, above 0x7E, equal to "\" or to the double quote.
inline bool HasNonPlain(uint64_t x) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    auto hasZero = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    uint64_t below = (x - kOnes * 0x20) & ~x & kHigh;
    uint64_t above = ((x + kOnes * (0x7F - 0x7E)) | x) & kHigh;
    return (below | above | hasZero(x ^ (kOnes * '\\')) | hasZero(x ^ (kOnes * '"'))) != 0;
}

inline uint64_t Load8(const char* p) {
    uint64_t x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

// The end of the plain run that starts at `s`: the first byte before `end` that is not
// plain, or `end`.
inline const char* PlainRunEnd(const char* s, const char* end) {
    while (end - s >= 8 && !HasNonPlain(Load8(s)))
        s += 8;
    while (s != end && IsPlain(*s))
        ++s;
    return s;
}

// Copies the plain run that starts at `s` to `p`, moving both past it. `p` needs room for
// the whole run.
inline void CopyPlainRun(char*& p, const char*& s, const char* end) {
    while (end - s >= 8) {
        uint64_t x = Load8(s);
        if (HasNonPlain(x))
            break;
        std::memcpy(p, &x, sizeof x);
        p += 8;
        s += 8;
    }
    while (s != end && IsPlain(*s))
        *p++ = *s++;
}

} // namespace linvhost::regfile
