// Finding a name in a long list in one probe: a hash index of names compared without
// regard to ASCII case, as the registry compares them. Keys use it for their values and
// for their subkeys once they hold many.
#pragma once

#include "linvhost/regstore.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace linvhost::reg {

inline char FoldCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// FoldCase on eight bytes at once: the ASCII lower-case letters among them upper-cased,
// every other byte (those from 0x80 up too) left as it is.
inline uint64_t FoldCase8(uint64_t x) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = kOnes * 0x80;
    const uint64_t low7 = x & ~kHigh; // each byte below 0x80: adding below carries nowhere
    const uint64_t fromA = low7 + kOnes * (0x80 - 'a');     // high bit: 'a' or above
    const uint64_t pastZ = low7 + kOnes * (0x80 - 'z' - 1); // high bit: above 'z'
    const uint64_t lower = fromA & ~pastZ & ~x & kHigh;
    return x - (lower >> 2); // 0x80 >> 2 is the 0x20 between the cases
}

// FNV-1a over the case-folded bytes: names that differ only in case hash alike.
inline uint32_t FoldedNameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(FoldCase(c))) * 16777619u;
    return h;
}

// An open-addressing table of positions in a list of named items, each stored plus one
// (0 is a free slot), keyed by the item's case-folded name. Its size is a power of two and
// at most half of it is used, so that a probe soon meets a free slot. Empty: no index.
using NameIndex = std::vector<uint32_t>;

// Adds the item at `position` to a table with room for it.
inline void AddToNameIndex(NameIndex& index, std::string_view name, size_t position) {
    const size_t mask = index.size() - 1;
    for (size_t slot = FoldedNameHash(name) & mask;; slot = (slot + 1) & mask)
        if (index[slot] == 0) {
            index[slot] = static_cast<uint32_t>(position + 1);
            return;
        }
}

// True when a table of `index`'s size has room for `count` items.
inline bool NameIndexHasRoom(const NameIndex& index, size_t count) {
    return 2 * count <= index.size();
}

// Rebuilds the table over `count` items; `nameAt(i)` is the name of the i-th.
template <class NameAt> void BuildNameIndex(NameIndex& index, size_t count, NameAt&& nameAt) {
    size_t size = 16;
    while (size < 2 * count)
        size *= 2;
    index.assign(size, 0);
    for (size_t i = 0; i < count; ++i)
        AddToNameIndex(index, nameAt(i), i);
}

// Position of the item named `name` (in any case), or npos.
template <class NameAt>
size_t FindInNameIndex(const NameIndex& index, std::string_view name, NameAt&& nameAt) {
    const size_t mask = index.size() - 1;
    for (size_t slot = FoldedNameHash(name) & mask;; slot = (slot + 1) & mask) {
        uint32_t entry = index[slot];
        if (entry == 0)
            return std::string_view::npos;
        if (NamesEqual(nameAt(entry - 1), name))
            return entry - 1;
    }
}

// Moves every position from `position` on one place up, for an item inserted there. The
// table's size is a multiple of 16: taken 16 entries at a time, the loop is vectorised.
inline void ShiftNameIndex(NameIndex& index, size_t position) {
    const auto stored = static_cast<uint32_t>(position + 1); // the inserted item's entry
    uint32_t* entries = index.data();
    for (const uint32_t* end = entries + index.size(); entries != end; entries += 16)
        for (int i = 0; i < 16; ++i)
            entries[i] += entries[i] >= stored ? 1 : 0;
}

} // namespace linvhost::reg
