// ELF section lookup: file header -> section header table -> section name string table.
#include "elfsection.h"

#include <fstream>
#include <limits>

namespace linvhost::res {

namespace {

// A section of this type has an offset but no bytes in the file. A string table of this type is
// refused, and a matching section of this type reads as empty.
constexpr uint32_t kShtNobits = 8;      // section occupies no file space
// When the header's string-table index holds this value, the real index is taken from sh_link of
// section 0.
constexpr uint16_t kShnXindex = 0xFFFF; // real string-table index is in section 0
// Caps the section-name string table at 1,048,576 bytes, so a damaged size cannot force a huge
// allocation.
constexpr size_t kMaxSectionNames = 1u << 20;

// Assembles an unsigned little-endian integer from `bytes` bytes at p, working from the last byte
// down. For example, {0x34, 0x12} with bytes = 2 gives 0x1234. The caller must make sure `bytes`
// bytes are readable at p.
uint64_t Le(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Every read is checked against the size measured at open. This way, offsets taken from the file's
// own headers cannot reach past its end.
class ElfFile {
  public:
    explicit ElfFile(const std::string& path) : in_(path, std::ios::binary) {
        if (!in_)
            return;
        // The size is measured by seeking to the end. A failed tellg (negative) leaves open_
        // false, so the caller reports NoFile.
        in_.seekg(0, std::ios::end);
        auto end = in_.tellg();
        if (end < 0)
            return;
        size_ = static_cast<uint64_t>(end);
        open_ = true;
    }
    bool Open() const { return open_; }
    uint64_t Size() const { return size_; }

    // Reads `n` bytes at `offset`; false when they are not all inside the file.
    bool Read(uint64_t offset, uint64_t n, std::vector<uint8_t>& out) {
        // This is written as n > size_ - offset rather than offset + n > size_, so huge values
        // from a damaged header cannot wrap. For example, offset 10 with n = 2^64 - 5 would wrap
        // to 5 in the sum.
        if (offset > size_ || n > size_ - offset)
            return false;
        out.resize(static_cast<size_t>(n));
        // A failed or end-of-file read earlier leaves the fail bits set, which would make the seek
        // and read below do nothing.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        // A zero-length read succeeds without touching the stream.
        return n == 0 || static_cast<bool>(in_.read(reinterpret_cast<char*>(out.data()),
                                                    static_cast<std::streamsize>(n)));
    }

  private:
    std::ifstream in_;
    uint64_t size_ = 0;
    bool open_ = false;
};

// Keeps only the fields the lookup needs: the name offset into the string table, type, file
// offset, size and link.
struct SectionHeader {
    uint32_t name = 0;
    uint32_t type = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t link = 0;
};

// Field offsets follow the ELF32 and ELF64 section header layouts. In 64-bit entries the flags and
// address are 8 bytes each, which pushes sh_offset to 24. The caller must supply at least 40 or 64
// bytes.
SectionHeader ParseSectionHeader(const uint8_t* p, bool is64) {
    SectionHeader s;
    s.name = static_cast<uint32_t>(Le(p, 4));
    s.type = static_cast<uint32_t>(Le(p + 4, 4));
    if (is64) {
        s.offset = Le(p + 24, 8);
        s.size = Le(p + 32, 8);
        s.link = static_cast<uint32_t>(Le(p + 40, 4));
    } else {
        s.offset = Le(p + 16, 4);
        s.size = Le(p + 20, 4);
        s.link = static_cast<uint32_t>(Le(p + 24, 4));
    }
    return s;
}

} // namespace

ElfSection ReadElfSection(const std::string& path, const std::string& name) {
    ElfSection result;
    ElfFile file(path);
    if (!file.Open())
        return result;

    std::vector<uint8_t> ident;
    // Checks the magic, the class (1 = 32-bit, 2 = 64-bit) and the data encoding (1 =
    // little-endian). A file shorter than 16 bytes also lands here as NotElf.
    if (!file.Read(0, 16, ident) || ident[0] != 0x7F || ident[1] != 'E' || ident[2] != 'L' ||
        ident[3] != 'F' || (ident[4] != 1 && ident[4] != 2) || ident[5] != 1) {
        result.status = ElfStatus::NotElf;
        return result;
    }
    result.status = ElfStatus::Malformed;
    const bool is64 = ident[4] == 2;
    std::vector<uint8_t> eh;
    if (!file.Read(0, is64 ? 64 : 52, eh))
        return result;
    // These are e_shoff, e_shentsize, e_shnum and e_shstrndx, at their ELF64 or ELF32 header
    // offsets.
    const uint64_t shoff = is64 ? Le(&eh[40], 8) : Le(&eh[32], 4);
    const uint64_t shentsize = Le(&eh[is64 ? 58 : 46], 2);
    uint64_t shnum = Le(&eh[is64 ? 60 : 48], 2);
    uint64_t shstrndx = Le(&eh[is64 ? 62 : 50], 2);
    const uint64_t minEntry = is64 ? 64 : 40;
    if (shoff == 0) {
        result.status = ElfStatus::NoSection; // no section table at all
        return result;
    }
    // Entries smaller than the parsed layout would mix fields from the next entry. Larger entries
    // are accepted: the stride is shentsize, but only minEntry bytes are read.
    if (shentsize < minEntry)
        return result;

    std::vector<uint8_t> raw;
    auto header = [&](uint64_t index, SectionHeader& out) {
        if (!file.Read(shoff + index * shentsize, minEntry, raw))
            return false;
        out = ParseSectionHeader(raw.data(), is64);
        return true;
    };
    // Many sections: the real count and string-table index live in section 0.
    if (shnum == 0 || shstrndx == kShnXindex) {
        SectionHeader first;
        if (!header(0, first))
            return result;
        if (shnum == 0)
            shnum = first.size;
        if (shstrndx == kShnXindex)
            shstrndx = first.link;
    }
    // Rejects a table with more entries than the whole file could hold, which also bounds the
    // loop. For example, a 1000-byte file with 64-byte entries allows at most 15.
    if (shnum > file.Size() / shentsize || shstrndx >= shnum)
        return result;

    SectionHeader strtab;
    if (!header(shstrndx, strtab) || strtab.type == kShtNobits || strtab.size > kMaxSectionNames)
        return result;
    std::vector<uint8_t> names;
    if (!file.Read(strtab.offset, strtab.size, names))
        return result;

    for (uint64_t i = 0; i < shnum; ++i) {
        SectionHeader s;
        if (!header(i, s))
            return result;
        if (s.name >= names.size())
            continue;
        size_t end = s.name;
        while (end < names.size() && names[end] != 0)
            ++end;
        if (end == names.size())
            continue; // name not terminated inside the table
        // The whole requested name must equal the whole stored name. For example, ".linvre" does
        // not match a stored ".linvres", because the lengths differ.
        if (name.compare(0, std::string::npos, reinterpret_cast<const char*>(&names[s.name]),
                         end - s.name) != 0)
            continue;
        if (s.type == kShtNobits)
            s.size = 0;
        // Refuses sizes that do not fit size_t, which matters where size_t is narrower than 64
        // bits.
        if (s.size > std::numeric_limits<size_t>::max() ||
            !file.Read(s.offset, s.size, result.bytes))
            return result;
        result.status = ElfStatus::Ok;
        return result;
    }
    result.status = ElfStatus::NoSection;
    return result;
}

} // namespace linvhost::res
