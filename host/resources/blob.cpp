// Encoding and decoding of the resource blob.
#include "blob.h"

#include <cstring>
#include <limits>
#include <set>
#include <utility>

namespace linvhost::res {

namespace {

// Builds a blob by appending; every number is little-endian, a U32 being its low U16 and then its
// high U16.
class Writer {
  public:
    void U16(uint16_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    // Signed values are stored as their two's-complement bit patterns.
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Raw(const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
    }
    // A counted text: u16 length, then the bytes.
    bool Text(const std::string& s) {
        // Refused before anything is written; the callers then give up on the whole blob.
        if (s.size() > std::numeric_limits<uint16_t>::max())
            return false;
        U16(static_cast<uint16_t>(s.size()));
        Raw(s.data(), s.size());
        return true;
    }
    // Overwrites four bytes already written; at + 4 must not exceed Size().
    void PatchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
};

// Reads within [data, data + size); every read past the end sets the failure flag and
// yields zero, so callers check once at the end of a structure.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint16_t U16() {
        if (!Need(2))
            return 0;
        // Both bytes are promoted to int before the shift and OR, then narrowed back to 16 bits.
        uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t U32() {
        uint32_t lo = U16();
        uint32_t hi = U16();
        return lo | (hi << 16);
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    std::string Text() {
        uint16_t n = U16();
        // If the length read failed, n is 0 but Need still fails because the flag is already set.
        if (!Need(n))
            return {};
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }
    bool Failed() const { return failed_; }
    // Lets the caller reject a payload that has bytes left over after its fields.
    bool AtEnd() const { return pos_ == size_; }

  private:
    bool Need(size_t n) {
        // Comparing against the remaining size instead of pos_ + n cannot overflow, and pos_ never
        // passes size_. Once set, the flag stays set.
        if (failed_ || size_ - pos_ < n) {
            failed_ = true;
            return false;
        }
        return true;
    }
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};

// The field order here must match DecodeDialog exactly, because neither side stores field names or
// sizes.
bool EncodeDialog(Writer& w, const DialogTemplate& d) {
    if (d.controls.size() > std::numeric_limits<uint16_t>::max())
        return false;
    w.U32(d.style);
    w.I16(d.x);
    w.I16(d.y);
    w.I16(d.cx);
    w.I16(d.cy);
    w.U16(d.pointSize);
    // The control count comes before the texts, so the decoder knows how many controls to read
    // once the caption and font are done.
    w.U16(static_cast<uint16_t>(d.controls.size()));
    if (!w.Text(d.caption) || !w.Text(d.font))
        return false;
    for (const ControlTemplate& c : d.controls) {
        w.I32(c.id);
        w.U32(c.style);
        w.I16(c.x);
        w.I16(c.y);
        w.I16(c.cx);
        w.I16(c.cy);
        if (!w.Text(c.cls) || !w.Text(c.text))
            return false;
    }
    return true;
}

// No field is checked as it is read; a short payload yields zeros and the caller rejects the
// record through Failed and AtEnd.
DialogTemplate DecodeDialog(Reader& r, uint16_t id) {
    DialogTemplate d;
    d.id = id;
    d.style = r.U32();
    d.x = r.I16();
    d.y = r.I16();
    d.cx = r.I16();
    d.cy = r.I16();
    d.pointSize = r.U16();
    uint16_t count = r.U16();
    d.caption = r.Text();
    d.font = r.Text();
    // Stopping once the reader fails keeps a large count in a short payload from adding thousands
    // of empty controls.
    for (uint16_t i = 0; i < count && !r.Failed(); ++i) {
        ControlTemplate c;
        c.id = r.I32();
        c.style = r.U32();
        c.x = r.I16();
        c.y = r.I16();
        c.cx = r.I16();
        c.cy = r.I16();
        c.cls = r.Text();
        c.text = r.Text();
        d.controls.push_back(std::move(c));
    }
    return d;
}

// Starts a record; returns the offset of its size field, patched by EndRecord.
size_t BeginRecord(Writer& w, RecordType type, uint16_t id) {
    w.U16(static_cast<uint16_t>(type));
    w.U16(id);
    size_t at = w.Size();
    w.U32(0);
    return at;
}

void EndRecord(Writer& w, size_t sizeField) {
    // The size counts only the bytes after the size field. For string 400 the field is at 16 and
    // the writer ends at 35, so 35 - 16 - 4 = 15.
    w.PatchU32(sizeField, static_cast<uint32_t>(w.Size() - sizeField - 4));
}

bool Fail(std::string* error, std::string why) {
    if (error)
        *error = std::move(why);
    return false;
}

} // namespace

std::optional<std::vector<uint8_t>> EncodeBlob(const ResourceSet& set) {
    // The extra record is the version record, which is always written.
    size_t records = set.strings.size() + set.dialogs.size() + set.bitmaps.size() + 1;
    if (records > std::numeric_limits<uint16_t>::max())
        return std::nullopt;
    Writer w;
    w.Raw(kBlobMagic, sizeof kBlobMagic);
    w.U16(kBlobVersion);
    w.U16(static_cast<uint16_t>(records));
    // Offset 8: after the 4-byte magic, the version and the record count.
    w.U32(0); // total size, patched below

    for (const StringEntry& s : set.strings) {
        size_t at = BeginRecord(w, RecordType::String, s.id);
        // Strings carry no length or terminator; the record size gives their length.
        w.Raw(s.text.data(), s.text.size());
        EndRecord(w, at);
    }
    for (const DialogTemplate& d : set.dialogs) {
        size_t at = BeginRecord(w, RecordType::Dialog, d.id);
        if (!EncodeDialog(w, d))
            return std::nullopt;
        EndRecord(w, at);
    }
    for (const Bitmap& b : set.bitmaps) {
        size_t at = BeginRecord(w, RecordType::Bitmap, b.id);
        w.Raw(b.dib.data(), b.dib.size());
        EndRecord(w, at);
    }
    // The version arrays are written element by element; the decoder reads back as many elements
    // as a fresh set holds, so their length cannot vary.
    size_t at = BeginRecord(w, RecordType::Version, 0);
    for (uint16_t v : set.version.fileVersion)
        w.U16(v);
    for (uint16_t v : set.version.productVersion)
        w.U16(v);
    if (!w.Text(set.version.moduleName) || !w.Text(set.version.description))
        return std::nullopt;
    EndRecord(w, at);

    // The total size must fit its 32-bit field.
    if (w.Size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    w.PatchU32(8, static_cast<uint32_t>(w.Size()));
    return w.Take();
}

std::optional<ResourceSet> DecodeBlob(const uint8_t* data, size_t size, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<ResourceSet> {
        Fail(error, std::move(why));
        return std::nullopt;
    };
    if (!data || size < kBlobHeaderSize)
        return fail("shorter than the blob header");
    if (std::memcmp(data, kBlobMagic, sizeof kBlobMagic) != 0)
        return fail("bad magic");
    // Covers header bytes 4 to 11; it cannot fail because size has already been checked against
    // the header size.
    Reader header(data + 4, kBlobHeaderSize - 4);
    uint16_t version = header.U16();
    uint16_t records = header.U16();
    uint32_t total = header.U32();
    if (version != kBlobVersion)
        return fail("format version " + std::to_string(version));
    // Requiring an exact match also makes every truncated blob fail here or in the records.
    if (total != size)
        return fail("total size does not match the blob");

    ResourceSet set;
    std::set<std::pair<uint16_t, uint16_t>> seen; // (type, id)
    bool haveVersion = false;
    size_t pos = kBlobHeaderSize;
    for (uint16_t i = 0; i < records; ++i) {
        // The record header gets its own reader over what is left, so fewer than 8 remaining bytes
        // is caught.
        Reader head(data + pos, size - pos);
        uint16_t type = head.U16();
        uint16_t id = head.U16();
        uint32_t length = head.U32();
        if (head.Failed())
            return fail("record " + std::to_string(i) + " is cut short");
        pos += 8;
        // Compared with the remaining size, since pos + length could overflow.
        if (length > size - pos)
            return fail("record " + std::to_string(i) + " overruns the blob");
        const uint8_t* payload = data + pos;
        pos += length;
        // Checked before the type is known; the same id under different types is allowed. Two
        // version records with id 0 are caught here, not by the version check.
        if (!seen.insert({type, id}).second)
            return fail("record " + std::to_string(i) + " repeats an id of its type");

        Reader r(payload, length);
        switch (static_cast<RecordType>(type)) {
        case RecordType::String: {
            std::string text(reinterpret_cast<const char*>(payload), length);
            if (text.find('\0') != std::string::npos)
                return fail("string " + std::to_string(id) + " holds a NUL");
            set.strings.push_back({id, std::move(text)});
            // Strings and bitmaps take the whole payload, so the size check below does not apply
            // to them.
            continue;
        }
        case RecordType::Bitmap:
            set.bitmaps.push_back({id, std::vector<uint8_t>(payload, payload + length)});
            continue;
        case RecordType::Dialog:
            set.dialogs.push_back(DecodeDialog(r, id));
            break;
        case RecordType::Version:
            if (haveVersion)
                return fail("two version records");
            haveVersion = true;
            for (uint16_t& v : set.version.fileVersion)
                v = r.U16();
            for (uint16_t& v : set.version.productVersion)
                v = r.U16();
            set.version.moduleName = r.Text();
            set.version.description = r.Text();
            break;
        default:
            return fail("record " + std::to_string(i) + " has unknown type " +
                        std::to_string(type));
        }
        // Dialogs and versions must use up their payload exactly: no short read and no leftover
        // bytes.
        if (r.Failed() || !r.AtEnd())
            return fail("record " + std::to_string(i) + " does not match its size");
    }
    // A record count lower than the records present leaves bytes unread.
    if (pos != size)
        return fail("bytes after the last record");
    return set;
}

} // namespace linvhost::res
