/*
 * Runs ReadElfSection against a sample library from the build and checks that it finds the
 * resource blob and reports each status. The damage test copies the sample's bytes and patches
 * ELF64 header fields at fixed offsets with the local Le/Put helpers. It writes each variant to a
 * temporary file named with the process id, checks the returned status, and removes the file.
 */
#include "elfsection.h"

#include "blob.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

namespace linvhost::res {
namespace {

// The sample library is looked up in the build's binary directory, given by LINV_BIN_DIR.
const std::string kSample = LINV_BIN_DIR "/liblinvres_sample.so";

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process id in the name keeps concurrent test runs from sharing a file. The caller removes
// the file afterwards.
std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("linvhost_elf_" + std::to_string(::getpid()) + "_" + name))
                           .string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    return path;
}

// Reads an n-byte little-endian value at `at`, with the same byte order as the reader's own Le.
uint64_t Le(const std::vector<uint8_t>& b, size_t at, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | b[at + i];
    return v;
}
// Writes the low n bytes of v at `at`, least significant first, overwriting bytes in place without
// growing the vector.
void Put(std::vector<uint8_t>& b, size_t at, int n, uint64_t v) {
    for (int i = 0; i < n; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(ElfSection, FindsTheResourceBlobOfALibrary) {
    ElfSection s = ReadElfSection(kSample, kResourceSection);
    ASSERT_EQ(s.status, ElfStatus::Ok);
    ASSERT_GE(s.bytes.size(), kBlobHeaderSize);
    // The blob must start with the "LVRS" signature and must also decode as a whole.
    EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.begin() + 4), "LVRS");
    EXPECT_TRUE(DecodeBlob(s.bytes.data(), s.bytes.size(), nullptr));
}

// ".linvres2" and ".linvre" check that neither an extension nor a prefix of a name matches. A
// plain-text file must give NotElf, not Malformed.
TEST(ElfSection, TellsMissingFilesSectionsAndOtherFilesApart) {
    std::string text = WriteTemp("text", {'h', 'e', 'l', 'l', 'o'});
    struct Case {
        std::string path, section;
        ElfStatus status;
    } cases[] = {
        {kSample, ".text", ElfStatus::Ok},
        {kSample, ".linvres2", ElfStatus::NoSection},
        {kSample, ".linvre", ElfStatus::NoSection},
        {LINV_BIN_DIR "/no-such-library.so", ".text", ElfStatus::NoFile},
        {text, ".text", ElfStatus::NotElf},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadElfSection(c.path, c.section).status, c.status) << c.path << " " << c.section;
    std::remove(text.c_str());
}

TEST(ElfSection, RefusesDamagedSectionTables) {
    const std::vector<uint8_t> good = ReadAll(kSample);
    ASSERT_GT(good.size(), 64u);
    // All offsets below are for the ELF64 layout: e_shoff at 40, e_shnum at 60, e_shstrndx at 62,
    // and 64-byte entries.
    ASSERT_EQ(good[4], 2) << "the tests expect a 64-bit build";
    const uint64_t shoff = Le(good, 40, 8);
    const uint64_t shnum = Le(good, 60, 2);
    const uint64_t shstrndx = Le(good, 62, 2);
    // This is the file offset of the string table's own section header. Its sh_offset field lies
    // 24 bytes into it.
    const size_t strtabHeader = static_cast<size_t>(shoff + shstrndx * 64);
    // Each case damages one field. Cutting the file at shoff + 128 keeps only two entries. Setting
    // e_shoff to the file size puts even entry 0 past the end. An entry size of 16 is below the
    // 64-byte minimum. Setting e_shnum as the string index puts it out of range.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        ElfStatus status;
    } cases[] = {
        {"big-endian", [](auto& b) { b[5] = 2; }, ElfStatus::NotElf},
        {"cut after the header", [](auto& b) { b.resize(64); }, ElfStatus::Malformed},
        {"cut inside the section table", [&](auto& b) { b.resize(shoff + 64 * 2); },
         ElfStatus::Malformed},
        {"table past the end", [&](auto& b) { Put(b, 40, 8, b.size()); }, ElfStatus::Malformed},
        {"entries too small", [](auto& b) { Put(b, 58, 2, 16); }, ElfStatus::Malformed},
        {"string table index out of range", [&](auto& b) { Put(b, 62, 2, shnum); },
         ElfStatus::Malformed},
        {"string table past the end", [&](auto& b) { Put(b, strtabHeader + 24, 8, b.size() + 10); },
         ElfStatus::Malformed},
        {"no section table", [](auto& b) { Put(b, 40, 8, 0); }, ElfStatus::NoSection},
        {"name offsets past the string table",
         [&](auto& b) {
             for (uint64_t i = 0; i < shnum; ++i)
                 Put(b, shoff + i * 64, 4, 0xFFFFFF);
         },
         ElfStatus::NoSection},
    };
    for (const Case& c : cases) {
        // Each case starts from an undamaged copy, so each damage is tested alone.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        std::string path = WriteTemp("damaged", bytes);
        EXPECT_EQ(ReadElfSection(path, kResourceSection).status, c.status) << c.what;
        std::remove(path.c_str());
    }
}

} // namespace
} // namespace linvhost::res
