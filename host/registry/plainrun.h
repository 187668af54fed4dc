// Runs of plain bytes: the printable bytes (0x20 to 0x7E) other than "\" and the double
// quote, which the registry file carries inside quotes as they are. The reader and the
// writer of the file spend most of their time on such runs (names, text), so a run is
// measured eight bytes at a time, down to the byte that ends it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The bytes of `x` (in memory order) that are control bytes (below 0x20) or equal to `a` or
// `b`, as the high bit of each. Only the lowest set bit is exact (a borrow may mark bytes
// above it), which is all a run needs: std::countr_zero of the mask, divided by eight, is
// the first byte that ends it.
inline uint64_t ControlOrMask(uint64_t x, char a, char b) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    auto zeroBytes = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    auto spread = [](char c) { return kOnes * static_cast<unsigned char>(c); };
    return zeroBytes(x ^ spread(a)) | zeroBytes(x ^ spread(b)) | ((x - kOnes * 0x20) & ~x & kHigh);
}

// The bytes of `x` that are not plain, as ControlOrMask marks them.
inline uint64_t NonPlainMask(uint64_t x) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    uint64_t above = ((x + kOnes * (0x7F - 0x7E)) | x) & kHigh;
    return ControlOrMask(x, '\\', '"') | above;
}

// Eight bytes with the one at `p` lowest, whatever the processor's byte order: the masks
// above find the first byte marked by its lowest set bit.
inline uint64_t Load8(const char* p) {
    uint64_t x;
    std::memcpy(&x, p, sizeof x);
    if constexpr (std::endian::native == std::endian::big)
        x = __builtin_bswap64(x);
    return x;
}

#if defined(__SSE2__)
// Sixteen bytes at a time where the processor has the instructions for it: one bit per
// byte (bit i for the byte at p + i), exact for every byte.

inline __m128i Load16(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The bytes that are control bytes (below 0x20) or equal to `a` or `b`.
inline unsigned ControlOrBits(__m128i x, char a, char b) {
    __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(0x1F)), x);
    __m128i either =
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(a)), _mm_cmpeq_epi8(x, _mm_set1_epi8(b)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, either)));
}

#endif

// The end of the plain run that starts at `s`: the first byte before `end` that is not
// plain, or `end`. A run of eight bytes or more ends with one look at its last eight.
inline const char* PlainRunEnd(const char* s, const char* end) {
    const char* const start = s;
    for (; end - s >= 8; s += 8)
        if (uint64_t m = NonPlainMask(Load8(s)))
            return s + std::countr_zero(m) / 8;
    if (s == end)
        return s;
    if (end - start >= 8) { // the last eight bytes, the first of which are known plain
        uint64_t m = NonPlainMask(Load8(end - 8));
        return m ? end - 8 + std::countr_zero(m) / 8 : end;
    }
    while (s != end && IsPlain(*s))
        ++s;
    return s;
}

// Copies the plain run that starts at `s` to `p`, moving both past it. `p` needs room for
// all of [s, end): whole words are copied, and the bytes after the run overwritten later.
inline void CopyPlainRun(char*& p, const char*& s, const char* end) {
    const char* const start = s;
    for (; end - s >= 8; s += 8, p += 8) {
        std::memcpy(p, s, 8);
        if (uint64_t m = NonPlainMask(Load8(s))) {
            size_t run = static_cast<size_t>(std::countr_zero(m)) / 8;
            s += run;
            p += run;
            return;
        }
    }
    if (s == end)
        return;
    if (end - start >= 8) { // the last eight bytes, written again over their first ones
        size_t back = 8 - static_cast<size_t>(end - s);
        std::memcpy(p - back, end - 8, 8);
        uint64_t m = NonPlainMask(Load8(end - 8));
        size_t run = (m ? static_cast<size_t>(std::countr_zero(m)) / 8 : 8) - back;
        s += run;
        p += run;
        return;
    }
    while (s != end && IsPlain(*s))
        *p++ = *s++;
}

} // namespace linvhost::regfile
