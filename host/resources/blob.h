// The binary form of a library's resources, as the resource compiler writes it into the
// library's ".linvres" section and the host reads it back. Layout (all numbers
// little-endian; docs/resources.md has the full description):
//
//   header   magic "LVRS", u16 format version (1), u16 record count, u32 total size
//   record   u16 type, u16 id, u32 payload size, payload
//
// Record types: 1 string (the text, no terminator), 2 dialog template, 3 bitmap (the
// device-independent bitmap from its 40-byte header on), 4 version.
#pragma once

#include "linvhost/resourceset.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace linvhost::res {

inline constexpr char kBlobMagic[4] = {'L', 'V', 'R', 'S'};
inline constexpr uint16_t kBlobVersion = 1;
inline constexpr size_t kBlobHeaderSize = 12;
// Name of the ELF section that carries a library's blob.
inline constexpr const char* kResourceSection = ".linvres";

enum class RecordType : uint16_t { String = 1, Dialog = 2, Bitmap = 3, Version = 4 };

// Serialises a resource set. Texts longer than 65535 bytes cannot be stored: the
// compiler refuses them before it gets here, and Encode returns nothing for them.
std::optional<std::vector<uint8_t>> EncodeBlob(const ResourceSet& set);

// Parses a blob; on a malformed blob returns nothing and says why in *error.
std::optional<ResourceSet> DecodeBlob(const uint8_t* data, size_t size, std::string* error);

} // namespace linvhost::res
