// Reads one named section out of an ELF file (32- or 64-bit, little-endian), by its
// section headers: how the host finds a library's resources in the library's file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace linvhost::res {

enum class ElfStatus {
    Ok,
    NoFile,    // the file cannot be opened or read
    NotElf,    // not a little-endian ELF file
    Malformed, // the header or section table points outside the file
    NoSection, // a sound ELF file without that section
};

struct ElfSection {
    ElfStatus status = ElfStatus::NoFile;
    std::vector<uint8_t> bytes; // the section's contents when status is Ok
};

ElfSection ReadElfSection(const std::string& path, const std::string& name);

} // namespace linvhost::res
