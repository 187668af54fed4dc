/*
 * Checks that the blob round-trips a sample resource set unchanged, and that its header bytes sit
 * where the format puts them. The decoder must reject every truncation and a set of targeted byte
 * damages, each with its exact error text. It must also refuse a second version record, and the
 * encoder must refuse an over-long text. The damage cases depend on the sample's encoded offsets,
 * so changing Sample means redoing those offsets.
 */
#include "blob.h"

#include <gtest/gtest.h>

#include <functional>

namespace linvhost::res {
namespace {

// Covers ids out of order, a negative coordinate, an empty text, a dialog with no controls, and a
// version part at the 16-bit maximum.
ResourceSet Sample() {
    ResourceSet set;
    set.strings = {{400, "Cannot Continue"}, {7, "line\nfeed"}};
    DialogTemplate d;
    d.id = 121;
    d.caption = "Add";
    d.style = 0x80C800C0u;
    d.x = -3;
    d.y = 4;
    d.cx = 264;
    d.cy = 119;
    d.font = "MS Sans Serif";
    d.pointSize = 8;
    d.controls = {{-1, "STATIC", 0x50000000u, "text", 7, 7, 179, 33},
                  {1105, "EDIT", 0x50812001u, "", 63, 67, 21, 14}};
    DialogTemplate tiny;
    tiny.id = 5;
    tiny.cx = tiny.cy = 1;
    set.dialogs = {d, tiny};
    set.bitmaps = {{171, {1, 2, 3, 4, 5}}};
    set.version = {{1, 0, 10, 0}, {1, 0, 10, 65535}, "LINVPROP", "Provider"};
    return set;
}

std::vector<uint8_t> Encoded() {
    return *EncodeBlob(Sample());
}

TEST(Blob, RoundTripKeepsEverything) {
    std::vector<uint8_t> bytes = Encoded();
    std::string error;
    auto back = DecodeBlob(bytes.data(), bytes.size(), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, Sample());
}

TEST(Blob, HeaderIsLittleEndianWithMagicAndVersion) {
    std::vector<uint8_t> bytes = Encoded();
    ASSERT_GE(bytes.size(), kBlobHeaderSize);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "LVRS");
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 1);
    EXPECT_EQ(bytes[6] | bytes[7] << 8, 6); // 2 strings, 2 dialogs, 1 bitmap, the version
    EXPECT_EQ(static_cast<size_t>(bytes[8] | bytes[9] << 8 | bytes[10] << 16 | bytes[11] << 24),
              bytes.size());
    // The first record is string 400: type 1, id 400, size 15, then the text.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 20),
              (std::vector<uint8_t>{1, 0, 0x90, 0x01, 15, 0, 0, 0}));
}

TEST(Blob, RefusesEveryCutShortBlob) {
    std::vector<uint8_t> bytes = Encoded();
    // Lengths below 12 fail on the header; from 12 on, the size field is rewritten so that failure
    // must come from a short record.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        // Keep the size field honest so that the records themselves are found short.
        if (n >= kBlobHeaderSize)
            for (int i = 0; i < 4; ++i)
                cut[8 + i] = static_cast<uint8_t>(n >> (8 * i));
        std::string error;
        EXPECT_FALSE(DecodeBlob(cut.data(), cut.size(), &error)) << "length " << n;
        EXPECT_FALSE(error.empty());
    }
}

void SetU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void SetU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    SetU16(b, at, static_cast<uint16_t>(v));
    SetU16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

TEST(Blob, RefusesDamagedBlobs) {
    // Offsets into the encoded sample: the first record (string 400) starts at 12, its
    // payload at 20 and the second record at 35.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* error;
    };
    // The second record is string 7, so giving it id 400 repeats string 400. Count 7 runs out of
    // bytes at record 6, and count 5 leaves the version record unread.
    const Case cases[] = {
        {"magic", [](auto& b) { b[0] = 'X'; }, "bad magic"},
        {"version", [](auto& b) { SetU16(b, 4, 2); }, "format version 2"},
        {"total size", [](auto& b) { SetU32(b, 8, 5000); }, "total size does not match the blob"},
        {"record count too high", [](auto& b) { SetU16(b, 6, 7); }, "record 6 is cut short"},
        {"record count too low", [](auto& b) { SetU16(b, 6, 5); }, "bytes after the last record"},
        {"unknown type", [](auto& b) { SetU16(b, 12, 9); }, "record 0 has unknown type 9"},
        {"duplicate id", [](auto& b) { SetU16(b, 37, 400); }, "record 1 repeats an id of its type"},
        {"record overrun", [](auto& b) { SetU32(b, 16, 100000); }, "record 0 overruns the blob"},
        {"NUL in a string", [](auto& b) { b[20] = 0; }, "string 400 holds a NUL"},
        {"string turned dialog", [](auto& b) { SetU16(b, 12, 2); },
         "record 0 does not match its size"},
        {"string turned version", [](auto& b) { SetU16(b, 12, 4); },
         "record 0 does not match its size"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Encoded();
        c.damage(bytes);
        std::string error;
        EXPECT_FALSE(DecodeBlob(bytes.data(), bytes.size(), &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(Blob, RefusesTwoVersionRecords) {
    // A blob of one version record, then the same record again.
    std::vector<uint8_t> one = *EncodeBlob(ResourceSet{});
    std::vector<uint8_t> two = one;
    two.insert(two.end(), one.begin() + kBlobHeaderSize, one.end());
    SetU16(two, 6, 2);
    SetU32(two, 8, static_cast<uint32_t>(two.size()));
    // The second record starts after the first copy's records; +2 is its id field. Changing the id
    // gets past the duplicate check, so the version check is what fires.
    SetU16(two, two.size() - (one.size() - kBlobHeaderSize) + 2, 1); // other id, same type
    std::string error;
    EXPECT_FALSE(DecodeBlob(two.data(), two.size(), &error));
    EXPECT_EQ(error, "two version records");
}

TEST(Blob, EncodeRefusesTextsTooLongForTheirCount) {
    ResourceSet set;
    // 70000 bytes exceeds the 65535 a u16 length can count.
    set.version.description.assign(70000, 'x');
    EXPECT_FALSE(EncodeBlob(set));
}

} // namespace
} // namespace linvhost::res
