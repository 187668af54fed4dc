// The REGEDIT4 text form of the registry store: export and import.
//
// Written form (the narrow form that Windows regedit, Wine's regedit and hivexregedit
// --merge all read):
//   REGEDIT4<CRLF>
//   <CRLF>
//   [HKEY_LOCAL_MACHINE\Key]<CRLF>           every key, parent first, empty keys too
//   "name"="text"<CRLF>                      type 1, printable text + NUL (+ 1 padding byte)
//   "lines"="a\rb"<CRLF>                     a carriage return in text, as the editors write it
//   @=hex:01,02<CRLF>                        type 3, any length ("@" is the default value)
//   "other"=hex(4):01,00,00,00<CRLF>         every other type, and type 1 that is not text
//   <CRLF>                                   one blank line after each key's values
// Printable means the bytes 0x20 to 0x7E; text may also hold carriage returns, written \r.
// A type-1 value holding any other byte before its terminator, no terminator, or more than
// one byte after it is written as hex(1). Long hex data is wrapped as the editors wrap it:
// after the comma that brings a line to 77 or more characters comes "\", the line end and
// two spaces. Names are written byte for byte (bytes 0x80-0xFF as they are: the 8-bit form
// is the platform's code page, Windows-1252, as the editors read it) with \\ and \"
// escaped; a name holding NUL, CR or LF cannot be written and fails the export. The root
// key appears as [HKEY_LOCAL_MACHINE] only when it holds values.
//
// Read form: the header "REGEDIT4" (8-bit bytes) or "Windows Registry Editor Version 5.00"
// (either header; a file starting with the UTF-16LE byte-order mark is decoded to
// Windows-1252 first, see codepage.h), lines ending in LF, CR LF or CR; blank lines; comment lines
// starting with
// ";"; leading blanks before any line; key lines [HKEY_LOCAL_MACHINE\...] (the root name in
// any case; at most 512 names deep) and [-HKEY_LOCAL_MACHINE\...] (delete the key and
// everything below it, not an error when absent); value lines "name"=... or @=... with blanks
// allowed around "=", whose data is "text" (type 1: the text and a NUL), dword:XXXXXXXX (type 4: 1
// to 8 hex figures, 4 bytes little-endian), hex:... (type 3), hex(n):... (type n, 1 to 8 hex
// figures), or "-" (delete the value). hex data is a comma-separated list of bytes of 1 or 2 hex
// figures, blanks allowed around each, a comma allowed after the last; a line ending in "\"
// continues on the next line that is neither blank nor a comment. A comment (";" to the
// end of the line) may follow any value's data and a continuing "\". In quoted names and
// text, \\ and \" stand for themselves, \n for a line feed and \r for a carriage return (as
// Wine's regedit writes them); a name holding a NUL, a line feed or a carriage return cannot
// be saved, so its line is bad.
// String data given in hex (types 1, 2 and 7) is held as the registry editors hold it: under
// the version 5.00 header it is UTF-16LE and becomes Windows-1252 (a character outside it or
// an odd number of bytes makes the line bad), and data that does not end in a NUL gets
// one (ImportOptions::exact keeps it as it is); empty data stays empty. The merge follows
// the file: a key line creates the key with its missing ancestors; a value line sets (or
// replaces, keeping its place) the value. With ImportOptions::skipBadLines a bad line is
// reported and skipped; after a refused key line, each of its value lines is reported as
// dropped with it.
#include "linvhost/regfile.h"
#include "codepage.h"
#include "commonline.h"
#include "linvhost/regstore.h"
#include "linvhost/testhooks/regfile.h"
#include "linvhost/types.h"
#include "nameindex.h"
#include "plainrun.h"
#include "regsyntax.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <span>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace linvhost::regfile {
namespace {

constexpr std::string_view kHeader4 = "REGEDIT4";
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHexBreak = "\\\r\n  ";
constexpr size_t kHexWrapColumn = 77;
constexpr char kHexDigits[] = "0123456789abcdef";
// Each byte's two figures and a comma, as the hex form writes it.
constexpr auto kHexWithComma = [] {
    std::array<std::array<char, 4>, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = {kHexDigits[b >> 4], kHexDigits[b & 15], ',', '\0'};
    return table;
}();

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.substr(i);
}
std::string_view TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return s.substr(0, n);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && reg::NamesEqual(s.substr(0, prefix.size()), prefix);
}

// 1 to 8 hex figures, the whole of `s`.
bool ParseHex32(std::string_view s, uint32_t& value) {
    if (s.empty() || s.size() > 8)
        return false;
    value = 0;
    for (char c : s) {
        int h = HexValue(c);
        if (h < 0)
            return false;
        value = value << 4 | static_cast<uint32_t>(h);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Export

bool NameWritable(std::string_view name) {
    for (char c : name)
        if (c == '\0' || c == '\r' || c == '\n')
            return false;
    return true;
}

// The text being made: a string with room beyond what is written, so that a line is
// written through a pointer after a single check of the room.
class Output {
  public:
    explicit Output(std::string& text) : text_(text) { text_.clear(); }
    ~Output() { text_.resize(used_); } // the string holds exactly the text, on every path
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Where to write `n` more bytes; Commit then says where the writing ended.
    char* Room(size_t n) {
        if (n > text_.size() - used_)
            text_.resize(std::max(used_ + n, 2 * text_.size() + 4096));
        return text_.data() + used_;
    }
    void Commit(const char* end) { used_ = static_cast<size_t>(end - text_.data()); }
    void Append(std::string_view s) { Commit(Put(Room(s.size()), s)); }

    size_t size() const { return used_; }
    std::string_view Text() const { return {text_.data(), used_}; }
    void Clear() { used_ = 0; }

    static char* Put(char* p, std::string_view s) {
        std::memcpy(p, s.data(), s.size());
        return p + s.size();
    }

  private:
    std::string& text_;
    size_t used_ = 0;
};

// What may stand between the quotes of a written line: a name (any byte but NUL, CR and
// LF) or text (printable bytes and CR).
enum class Quoted { name, text };

// Writes the bytes of [s, end) as they stand between quotes: \ and " escaped, a carriage
// return (text only) as \r; at most twice their length. Stops at the first byte that
// `what` cannot hold and returns the output's end; `s` is then where it stopped (`end`
// when every byte was written).
char* PutQuoted(char* p, const char*& s, const char* end, Quoted what) {
    for (;;) {
        CopyPlainRun(p, s, end);
        if (s == end)
            return p;
        char c = *s;
        if (c == '\\' || c == '"' || (c == '\r' && what == Quoted::text)) {
            *p++ = '\\';
            *p++ = c == '\r' ? 'r' : c;
        } else if (what == Quoted::text || c == '\0' || c == '\r' || c == '\n') {
            return p;
        } else {
            *p++ = c; // a name's tab or 8-bit byte, as it is
        }
        ++s;
    }
}

// Writes the hex form of a value (its prefix, the bytes, the line end). `lineLen` is the
// length of what stands before it on the line.
void PutHex(Output& out, uint32_t type, std::span<const uint8_t> data, size_t lineLen) {
    size_t n = data.size();
    // Room for the prefix, every byte, every line break (a long name breaks after the
    // first byte, then every 25 bytes at least) and the line end.
    char* p = out.Room(16 + 3 * n + kHexBreak.size() * (n / 24 + 2) + kEol.size());
    char* const lineStart = p;
    if (type == REG_BINARY) {
        p = Output::Put(p, "hex:");
    } else {
        p = Output::Put(p, "hex(");
        char figures[8];
        size_t count = 0;
        do {
            figures[count++] = kHexDigits[type & 15];
            type >>= 4;
        } while (type);
        while (count)
            *p++ = figures[--count];
        p = Output::Put(p, "):");
    }
    lineLen += static_cast<size_t>(p - lineStart);
    const uint8_t* bytes = data.data();
    // Every byte but the last as "hh," (the fourth byte of each entry is written over by
    // the next), the line broken after the comma that reaches the wrap column.
    for (size_t i = 0; n != 0;) {
        size_t beforeBreak = lineLen >= kHexWrapColumn ? 1 : (kHexWrapColumn - lineLen + 2) / 3;
        size_t stop = std::min(n - 1, i + beforeBreak);
        bool breaks = stop == i + beforeBreak;
        for (; i < stop; ++i, p += 3)
            std::memcpy(p, kHexWithComma[bytes[i]].data(), 4);
        if (breaks) {
            p = Output::Put(p, kHexBreak);
            lineLen = 2;
            continue;
        }
        p = Output::Put(p, {kHexWithComma[bytes[n - 1]].data(), 2});
        break;
    }
    out.Commit(Output::Put(p, kEol));
}

// Writes a type-1 value's data, `data` and then `zeros` NUL bytes, as "text" and the line
// end, and commits the line, when it is text: printable bytes and carriage returns, a NUL,
// then at most one more byte. False, with nothing committed, when it must be written in hex.
bool PutText(Output& out, char* p, std::span<const uint8_t> data, size_t zeros) {
    const char* s = reinterpret_cast<const char*>(data.data());
    const char* end = s + data.size();
    *p++ = '"';
    p = PutQuoted(p, s, end, Quoted::text);
    size_t after = static_cast<size_t>(end - s) + zeros; // the bytes after the text
    if (after == 0 || after > 2 || (s != end && *s != '\0'))
        return false;
    *p++ = '"';
    out.Commit(Output::Put(p, kEol));
    return true;
}

// The line of a key, given its path below the root ("" for the root itself).
void PutKeyLine(Output& out, std::string_view path) {
    char* p = out.Room(kRootName.size() + path.size() + 5);
    *p++ = '[';
    p = Output::Put(p, kRootName);
    if (!path.empty()) {
        *p++ = '\\';
        p = Output::Put(p, path);
    }
    *p++ = ']';
    out.Commit(Output::Put(p, kEol));
}

// The line (or lines, for wrapped hex data) of a value whose data is `data` and then
// `zeros` NUL bytes; false, with nothing committed, when its name cannot be written.
bool PutValueLine(Output& out, std::string_view name, uint32_t type, std::span<const uint8_t> data,
                  size_t zeros = 0) {
    // The name, "=", and the text if any, each escaped at most to twice its length.
    char* p = out.Room(2 * name.size() + 2 * data.size() + 8);
    char* const lineStart = p;
    if (name.empty()) {
        p = Output::Put(p, "@=");
    } else {
        const char* s = name.data();
        const char* nameEnd = s + name.size();
        *p++ = '"';
        p = PutQuoted(p, s, nameEnd, Quoted::name);
        if (s != nameEnd)
            return false;
        p = Output::Put(p, "\"=");
    }
    if (type == REG_SZ && PutText(out, p, data, zeros))
        return true;
    out.Commit(p);
    if (zeros == 0) {
        PutHex(out, type, data, static_cast<size_t>(p - lineStart));
    } else {
        std::vector<uint8_t> whole(data.begin(), data.end());
        whole.resize(whole.size() + zeros);
        PutHex(out, type, whole, static_cast<size_t>(p - lineStart));
    }
    return true;
}

class Exporter {
  public:
    // With a sink, the text is handed to it in pieces as it is made; `out` then holds at
    // most about one piece at a time.
    Exporter(std::string& out, std::string* badPath, const ExportSink* sink = nullptr)
        : out_(out), badPath_(badPath), sink_(sink) {}

    ExportStatus Run(const reg::Key& top) {
        out_.Append(kHeader4);
        out_.Append(kEol);
        out_.Append(kEol);
        path_.assign(kRootName);
        // The top key's ancestors, as empty sections.
        std::vector<const reg::Key*> chain;
        for (const reg::Key* k = top.parent; k && k->parent; k = k->parent)
            chain.push_back(k);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (!AddName(**it))
                return ExportStatus::unwritableName;
            WriteHeader();
            out_.Append(kEol);
        }
        if (top.parent) {
            if (!AddName(top))
                return ExportStatus::unwritableName;
        }
        if (!WriteKey(top))
            return ExportStatus::unwritableName;
        // Depth first, parent before children, without recursion (no depth limit).
        struct Frame {
            const reg::Key* key;
            size_t next;
            size_t pathLen;
        };
        std::vector<Frame> stack;
        stack.push_back({&top, 0, path_.size()});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.key->subkeys.size()) {
                stack.pop_back();
                continue;
            }
            const reg::Key* child = frame.key->subkeys[frame.next++].get();
            path_.resize(frame.pathLen);
            if (!AddName(*child) || !WriteKey(*child))
                return ExportStatus::unwritableName;
            stack.push_back({child, 0, path_.size()}); // `frame` is not used past this
            if (sink_ && out_.size() >= kExportPiece && !Flush())
                return ExportStatus::writeFailed;
        }
        if (sink_ && !Flush())
            return ExportStatus::writeFailed;
        return ExportStatus::ok;
    }

  private:
    static constexpr size_t kExportPiece = 1 << 20;

    bool Flush() {
        bool ok = (*sink_)(out_.Text());
        out_.Clear();
        return ok;
    }

    bool Fail(std::string_view valueName, bool isValue) {
        if (badPath_) {
            *badPath_ = path_;
            if (isValue) {
                *badPath_ += " value \"";
                badPath_->append(valueName);
                *badPath_ += '"';
            }
        }
        return false;
    }

    bool AddName(const reg::Key& key) {
        path_ += '\\';
        path_ += key.name;
        if (!NameWritable(key.name))
            return Fail({}, false);
        return true;
    }

    // The line of the key whose path path_ holds.
    void WriteHeader() {
        std::string_view below = std::string_view(path_).substr(kRootName.size());
        PutKeyLine(out_, below.empty() ? below : below.substr(1));
    }

    bool WriteKey(const reg::Key& key) {
        if (!key.parent && key.values.empty())
            return true; // the bare root: no section
        WriteHeader();
        for (const reg::Value& v : key.values)
            if (!PutValueLine(out_, v.name, v.type, v.data))
                return Fail(v.name, true);
        out_.Append(kEol);
        return true;
    }

    Output out_;
    std::string* badPath_;
    const ExportSink* sink_;
    std::string path_;
};

// Reads a registry file's text and says whether it is exactly what the Exporter writes
// for the tree the text describes, without building that tree: the header, then key
// lines parent first with siblings in the store's order (CompareNames, strictly rising:
// no key twice), each followed by its values, no name twice, and one blank line. Every
// line is read by the quicker reader and written again by the writer's own routines
// (PutKeyLine, PutValueLine); the two must be the same bytes. The tree the loader builds
// from such a text holds exactly its lines, in its order, so the Exporter would write
// the text again, byte for byte.
class WrittenFormCheck {
  public:
    explicit WrittenFormCheck(std::string_view text) : text_(text), out_(scratch_) {}

    // True when the text is in the written form; `keyPath` (below the root, "" for the
    // root) then names the key whose section and subtree [keyStart, keyEnd) hold, and
    // `keyLine` its path as the text spells it. keyEnd is 0 when the text lacks the key.
    bool Run(std::string_view keyPath) {
        out_.Append(kHeader4);
        out_.Append(kEol);
        out_.Append(kEol);
        if (!Take(out_.size()))
            return false;
        const char* const end = text_.data() + text_.size();
        bool first = true;
        while (p_ != end) {
            const char* next = ReadCommonLine(p_, end, line_, name_, bytes_);
            if (!next || line_.kind != CommonLine::key || !KeyInOrder(first))
                return false;
            const size_t start = Offset(p_);
            out_.Clear();
            PutKeyLine(out_, line_.text);
            if (!Take(out_.size()))
                return false;
            // The path as a view into the text (the reader may have copied it).
            std::string_view path = text_.substr(start + 2 + kRootName.size(), line_.text.size());
            if (keyEnd_ == 0 && keyStart_ != 0 && !Below(path, keyLine_))
                keyEnd_ = start;
            if (keyStart_ == 0 && path.size() == keyPath.size() && reg::NamesEqual(path, keyPath)) {
                keyStart_ = start;
                keyLine_ = path;
            }
            previous_ = path;
            size_t values = 0;
            if (!Values(values) || (path.empty() && values == 0))
                return false; // the bare root has no section
            first = false;
        }
        if (keyStart_ == 0 && keyPath.empty())
            keyStart_ = Offset(text_.data() + kHeader4.size() + 2 * kEol.size());
        if (keyStart_ != 0 && keyEnd_ == 0)
            keyEnd_ = text_.size();
        return true;
    }

    size_t keyStart() const { return keyStart_; }
    size_t keyEnd() const { return keyEnd_; }
    std::string_view keyLine() const { return keyLine_; }

  private:
    size_t Offset(const char* p) const { return static_cast<size_t>(p - text_.data()); }

    // Whether the text goes on with the `n` bytes just written; they are passed over.
    bool Take(size_t n) {
        if (static_cast<size_t>(text_.data() + text_.size() - p_) < n ||
            std::memcmp(p_, out_.Text().data(), n) != 0)
            return false;
        p_ += n;
        return true;
    }

    // Whether `path` lies below `top` (a path as the text spells it).
    static bool Below(std::string_view path, std::string_view top) {
        if (top.empty())
            return true;
        return path.size() > top.size() && path.starts_with(top) && path[top.size()] == '\\';
    }

    // Whether the key line just read may follow the previous one: its parent is the
    // previous key or one of its ancestors, spelled alike, and its name comes after the
    // previous sibling's.
    bool KeyInOrder(bool first) const {
        std::string_view path = line_.text;
        if (path.empty())
            return first; // the root's section comes first when it is there
        size_t slash = path.rfind('\\');
        std::string_view parent = slash == std::string_view::npos ? "" : path.substr(0, slash);
        std::string_view name = path.substr(parent.empty() ? 0 : slash + 1);
        if (!parent.empty() && !(previous_ == parent || Below(previous_, parent)))
            return false;
        if (previous_.size() == parent.size())
            return true; // the first child
        std::string_view sibling = previous_.substr(parent.empty() ? 0 : parent.size() + 1);
        sibling = sibling.substr(0, sibling.find('\\'));
        return reg::CompareNames(sibling, name) < 0;
    }

    // The value lines of a key and the blank line after them; `count` is how many values.
    bool Values(size_t& count) {
        const char* const end = text_.data() + text_.size();
        names_.clear();
        for (;;) {
            const char* next = ReadCommonLine(p_, end, line_, name_, bytes_);
            if (!next)
                return false;
            if (line_.kind == CommonLine::blank) {
                out_.Clear();
                out_.Append(kEol);
                return Take(out_.size()) && NamesOnce();
            }
            if (line_.kind != CommonLine::value)
                return false;
            out_.Clear();
            std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(line_.data.data()),
                                          line_.data.size());
            if (!PutValueLine(out_, line_.text, line_.type, data, line_.terminated ? 1 : 0))
                return false;
            names_.push_back(SpelledName());
            if (!Take(out_.size()))
                return false;
            ++count;
        }
    }

    // The name of the value line at p_ as the text spells it, escapes and all: escaping
    // keeps names that differ only in case so, and no others. The reader's view is that
    // spelling unless it had escapes to undo.
    std::string_view SpelledName() const {
        std::string_view name = line_.text;
        if (name.data() >= text_.data() && name.data() < text_.data() + text_.size())
            return name;
        size_t escapes = 0;
        for (char c : name)
            escapes += c == '\\' || c == '"';
        return std::string_view(p_ + 1, name.size() + escapes);
    }

    // Whether no two values of the key have the same name: compared pair by pair in a key
    // of a few values, looked up in a table of folded names in a larger one.
    bool NamesOnce() {
        const size_t count = names_.size();
        if (count <= kFewValues) {
            for (size_t i = 1; i < count; ++i)
                for (size_t j = 0; j < i; ++j)
                    if (reg::NamesEqual(names_[i], names_[j]))
                        return false;
            return true;
        }
        size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        index_.assign(size, 0);
        auto nameAt = [this](size_t i) { return names_[i]; };
        for (size_t i = 0; i < count; ++i) {
            if (reg::FindInNameIndex(index_, names_[i], nameAt) != std::string_view::npos)
                return false;
            reg::AddToNameIndex(index_, names_[i], i);
        }
        return true;
    }

    static constexpr size_t kFewValues = 8;
    std::string_view text_;
    const char* p_ = text_.data();
    std::string scratch_;
    Output out_;
    CommonLine line_;
    std::string name_, bytes_;
    std::vector<std::string_view> names_;
    reg::NameIndex index_;
    std::string_view previous_;
    size_t keyStart_ = 0, keyEnd_ = 0;
    std::string_view keyLine_;
};

// ---------------------------------------------------------------------------------------
// Import

// Whether the parser takes the lines of the common shape through the quicker reader
// (the test hook turns it off, so that tests can compare both readers).
bool gCommonLineReader = true;

// Told, during a single-pass parse, that the text before an offset is no longer needed.
using TextReleaser = std::function<void(size_t offset)>;

struct Op {
    enum Kind : uint8_t { kKey, kDeleteKey, kValue, kDeleteValue };
    Kind kind = kKey;
    uint32_t type = 0;
    std::string_view text; // kKey, kDeleteKey: the path below the root; else the value name
    std::vector<uint8_t> data;
};

// A character of a UTF-16 file that the 8-bit code page cannot hold, at its offset in the
// decoded text.
struct BadChar {
    size_t offset;
    uint32_t codePoint;
};

std::string CannotHold(uint32_t codePoint) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "character U+%04X cannot be held in Windows-1252",
                  static_cast<unsigned>(codePoint));
    return buf;
}

// Decodes UTF-16LE (after its byte-order mark) to Windows-1252; characters it cannot hold
// become '?' and are listed in `bad`. False when the byte count is odd.
bool DecodeUtf16(std::string_view bytes, std::string& out, std::vector<BadChar>& bad) {
    if (bytes.size() % 2 != 0)
        return false;
    size_t units = bytes.size() / 2;
    out.resize(units);
    char* p = out.data();
    auto src = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t i = 0; i < units; ++i) {
        uint32_t u = src[2 * i] | static_cast<uint32_t>(src[2 * i + 1]) << 8;
        uint8_t byte = 0;
        if (u < 0x80 || codepage::ByteOfChar(u, byte)) {
            *p++ = static_cast<char>(u < 0x80 ? u : byte);
            continue;
        }
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            uint32_t low = src[2 * i + 2] | static_cast<uint32_t>(src[2 * i + 3]) << 8;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        bad.push_back({static_cast<size_t>(p - out.data()), u});
        *p++ = '?';
    }
    out.resize(static_cast<size_t>(p - out.data()));
    return true;
}

// Applies parsed ops to the store in the order of the file. Keys come parent first, so
// consecutive key lines share most of their path: the keys of the previous path are kept and
// only the differing tail is looked up (or created). The values of a key are gathered until
// the next line that is not a value, then set together, so that the key's list of values is
// allocated once.
class Applier {
  public:
    void Apply(Op& op) {
        if (op.kind == Op::kValue) {
            AddValue(op.text, op.type, op.data);
            return;
        }
        switch (op.kind) {
        case Op::kKey:
            EnterKey(op.text);
            break;
        case Op::kDeleteKey:
            Finish();
            reg::DeleteTree(op.text);
            chain_.clear(); // may have held deleted keys
            current_ = nullptr;
            break;
        case Op::kValue:
            break;
        case Op::kDeleteValue:
            Finish();
            if (current_)
                reg::DeleteValue(*current_, op.text);
            break;
        }
    }

    // A key line: the key becomes the current one, created with its missing ancestors.
    void EnterKey(std::string_view path) {
        Finish();
        current_ = CreateKey(path);
    }

    // A value of the current key (none after a key that could not be created).
    // `zeros` NUL bytes follow the data (a quoted text's terminator).
    void AddValue(std::string_view name, uint32_t type, std::span<const uint8_t> data,
                  size_t zeros = 0) {
        if (!current_)
            return;
        reg::Value& v = pending_.emplace_back(); // built in place: no copy of the data
        v.name.assign(name);
        v.type = type;
        v.data.Assign(data, zeros);
    }

    // Sets the values gathered for the current key; called at the end of the file.
    void Finish() {
        if (!pending_.empty())
            reg::SetValues(*current_, pending_);
    }

  private:
    struct Level {
        size_t end; // end of this level's name in previous_
        reg::Key* key;
    };

    reg::Key* CreateKey(std::string_view path) {
        // The leading names that the path spells exactly as the previous one did.
        size_t same = CommonPrefix(path, previous_);
        size_t keep = 0;
        while (keep < chain_.size() && chain_[keep].end <= same &&
               (chain_[keep].end == path.size() || path[chain_[keep].end] == '\\'))
            ++keep;
        chain_.resize(keep);
        reg::Key* key = keep ? chain_.back().key : &reg::Root();
        size_t pos = keep ? chain_.back().end + 1 : 0;
        while (pos < path.size()) {
            size_t end = path.find('\\', pos);
            if (end == std::string_view::npos)
                end = path.size();
            key = reg::CreateChild(*key, path.substr(pos, end - pos));
            if (!key) {
                chain_.clear();
                return nullptr;
            }
            chain_.push_back({end, key});
            pos = end + 1;
        }
        previous_.assign(path); // a copy: the text it came from may be released
        return key;
    }

    // Length of the longest common prefix of `a` and `b`, eight bytes at a time.
    static size_t CommonPrefix(std::string_view a, std::string_view b) {
        size_t n = std::min(a.size(), b.size());
        size_t i = 0;
        while (n - i >= 8 && Load8(a.data() + i) == Load8(b.data() + i))
            i += 8;
        while (i < n && a[i] == b[i])
            ++i;
        return i;
    }

    std::vector<Level> chain_;
    std::string previous_;
    reg::Key* current_ = nullptr;
    std::vector<reg::Value> pending_; // values for current_, not yet set
};

// Reads a file line by line. When it builds a tree from an 8-bit file, the lines of the
// shapes the registry's own writer produces go through the quicker reader of
// commonline.h, and every other line through the general code below, which reports it
// (with its line number) exactly as if it had read every line.
class Parser {
  public:
    // With `applier` null the parser only checks the file; otherwise each accepted line's
    // op goes to the applier as soon as it is parsed, so that no list of ops is held in
    // memory. A refused file changes nothing: a merge parses twice, checking first; a
    // replacing load builds a new tree and keeps the old one until the end.
    Parser(std::string_view text, const std::string& file, const ImportOptions& options,
           const std::vector<BadChar>& badChars, std::vector<Problem>& problems, Applier* applier,
           const TextReleaser* release = nullptr)
        : text_(text), file_(file), skip_(options.skipBadLines), exact_(options.exact),
          badChars_(badChars), problems_(problems), applier_(applier), release_(release) {
        nextLf_ = Find('\n');
        nextCr_ = Find('\r');
    }

    // Parses the whole text; false when the file is refused as a whole.
    bool Run() {
        std::string_view line;
        if (!NextLine(line) || (TrimRight(line) != kHeader4 && TrimRight(line) != kHeader5)) {
            Report(1, "not a registry file: the first line is not \"REGEDIT4\" or \"" +
                          std::string(kHeader5) + "\"");
            return false;
        }
        unicode_ = TrimRight(line) == kHeader5;
        state_ = kNoKey;
        const bool common = applier_ && !unicode_ && gCommonLineReader;
        for (;;) {
            if (common)
                ReadCommonLines();
            if (!NextLine(line))
                break;
            // Nothing before the current line is looked at again (the applier keeps copies).
            if (release_ && lineStart_ >= released_ + kReleaseStep) {
                (*release_)(lineStart_);
                released_ = lineStart_;
            }
            std::string_view s = TrimLeft(line);
            if (TrimRight(s).empty() || s[0] == ';')
                continue;
            size_t lineNo = lineNo_;
            size_t start = lineStart_;
            std::string reason;
            bool good;
            bool keyLine = s[0] == '[';
            bool valueLine = s[0] == '"' || s[0] == '@';
            Op op;
            unescapedUsed_ = 0;
            if (keyLine) {
                good = ParseKeyLine(s, op, reason);
            } else if (valueLine) {
                good = ParseValueLine(s, op, reason);
                if (good && state_ == kNoKey) {
                    good = false;
                    reason = "value outside a key (no key line before it)";
                }
            } else {
                good = false;
                reason = "unrecognized line";
            }
            if (const BadChar* bad = FindBadChar(start, pos_)) {
                good = false;
                reason = CannotHold(bad->codePoint);
            }
            if (valueLine && state_ == kRefusedKey) {
                // Skipped with its key, and said so: a value is never lost unreported.
                good = false;
                reason = "value dropped with the refused key line " +
                         std::to_string(refusedKeyLine_) + " above it";
            }
            if (keyLine) {
                state_ = !good ? kRefusedKey : op.kind == Op::kKey ? kInKey : kNoKey;
                refusedKeyLine_ = lineNo;
            }
            if (!good) {
                Report(lineNo, std::move(reason));
                if (!skip_)
                    return false;
                continue;
            }
            if (applier_)
                applier_->Apply(op);
        }
        if (applier_)
            applier_->Finish();
        return true;
    }

  private:
    enum State { kNoKey, kInKey, kRefusedKey };

    // Applies the lines of the common shape from pos_ on (see commonline.h), up to the
    // first one that is not, which the general parser then reads.
    void ReadCommonLines() {
        const char* const begin = text_.data();
        const char* const end = begin + text_.size();
        const char* p = begin + pos_;
        CommonLine line;
        while (const char* next = ReadCommonLine(p, end, line, commonName_, commonBytes_)) {
            size_t start = static_cast<size_t>(p - begin);
            if (line.kind == CommonLine::value) {
                if (state_ != kInKey)
                    break; // an error, said by the general parser
                std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(line.data.data()),
                                               line.data.size());
                if (line.terminated) { // quoted text: its NUL follows
                    applier_->AddValue(line.text, line.type, bytes, 1);
                } else { // hex, which string types may change: in a buffer kept line to line
                    commonData_.assign(bytes.begin(), bytes.end());
                    FinishStringData(line.type, commonData_);
                    applier_->AddValue(line.text, line.type, commonData_);
                }
            } else if (line.kind == CommonLine::key) {
                applier_->EnterKey(line.text);
                state_ = kInKey;
            }
            lineNo_ += line.lines;
            p = next;
            if (release_ && start >= released_ + kReleaseStep) {
                (*release_)(start);
                released_ = start;
            }
        }
        pos_ = static_cast<size_t>(p - begin);
    }

    void Report(size_t line, std::string reason) {
        problems_.push_back(Problem{file_, line, std::move(reason)});
    }

    // The next physical line, without its end (LF, CR LF or CR).
    bool NextLine(std::string_view& line) {
        size_t size = text_.size();
        if (pos_ >= size)
            return false;
        // The next LF and the next CR are each searched for only once the line reaches
        // past them, so a file that uses one kind of line end looks for the other once.
        if (nextLf_ < pos_)
            nextLf_ = Find('\n');
        if (nextCr_ < pos_)
            nextCr_ = Find('\r');
        size_t stop = std::min(nextLf_, nextCr_);
        line = text_.substr(pos_, stop - pos_);
        lineStart_ = pos_;
        if (stop != size) // CR LF is one line end (nextLf_ is `size` when there is no LF)
            stop += (stop == nextCr_ && stop + 1 == nextLf_ && nextLf_ != size) ? 2 : 1;
        pos_ = stop;
        ++lineNo_;
        return true;
    }

    // Offset of the first `c` at or after pos_, or the text's size.
    size_t Find(char c) const {
        const void* at = std::memchr(text_.data() + pos_, c, text_.size() - pos_);
        return at ? static_cast<size_t>(static_cast<const char*>(at) - text_.data()) : text_.size();
    }

    const BadChar* FindBadChar(size_t start, size_t end) {
        while (badIndex_ < badChars_.size() && badChars_[badIndex_].offset < start)
            ++badIndex_;
        if (badIndex_ < badChars_.size() && badChars_[badIndex_].offset < end)
            return &badChars_[badIndex_];
        return nullptr;
    }

    bool ParseKeyLine(std::string_view s, Op& op, std::string& reason) {
        s = TrimRight(s);
        if (s.size() < 2 || s.back() != ']') {
            reason = "key line does not end with \"]\"";
            return false;
        }
        std::string_view inner = s.substr(1, s.size() - 2);
        bool remove = !inner.empty() && inner[0] == '-';
        if (remove)
            inner.remove_prefix(1);
        size_t slash = inner.find('\\');
        std::string_view root = inner.substr(0, slash);
        if (!reg::NamesEqual(root, kRootName)) {
            reason =
                "unknown root key \"" + std::string(root) + "\" (only HKEY_LOCAL_MACHINE exists)";
            return false;
        }
        std::string_view path;
        if (slash != std::string_view::npos) {
            // One pass over the names: none empty, none too long, not too many, no NUL.
            path = inner.substr(slash + 1);
            size_t depth = 1;
            size_t nameStart = 0;
            for (size_t i = 0;; ++i) {
                if (i == path.size() || path[i] == '\\') {
                    size_t len = i - nameStart;
                    if (len == 0) {
                        reason = "empty key name in the path";
                        return false;
                    }
                    if (len > kMaxKeyName) {
                        reason = "key name longer than 255 characters";
                        return false;
                    }
                    if (i == path.size())
                        break;
                    if (++depth > kMaxKeyDepth) {
                        reason = "key path deeper than 512 levels";
                        return false;
                    }
                    nameStart = i + 1;
                } else if (path[i] == '\0') {
                    reason = "a key name cannot hold a NUL";
                    return false;
                }
            }
        }
        if (remove && path.empty()) {
            reason = "the root key cannot be deleted";
            return false;
        }
        op.kind = remove ? Op::kDeleteKey : Op::kKey;
        op.text = path;
        return true;
    }

    // A quoted string at the start of `s`; `rest` is what follows the closing quote. The
    // result is a view into the text, or into storage kept by the parser when it had
    // escapes.
    bool ParseQuoted(std::string_view s, std::string_view& result, std::string_view& rest,
                     std::string& reason) {
        size_t n = s.size();
        size_t i = 1;
        while (i < n && s[i] != '"' && s[i] != '\\')
            ++i;
        if (i < n && s[i] == '"') {
            result = s.substr(1, i - 1);
            rest = s.substr(i + 1);
            return true;
        }
        std::string& out = unescaped_[unescapedUsed_++ % 2];
        out.assign(s.data() + 1, i - 1);
        while (i < n) {
            char c = s[i];
            if (c == '"') {
                result = out;
                rest = s.substr(i + 1);
                return true;
            }
            if (c == '\\') {
                if (i + 1 == n)
                    break;
                char e = s[i + 1];
                if (e != '\\' && e != '"' && e != 'n' && e != 'r') {
                    reason = std::string("unknown escape \"\\") + e + "\"";
                    return false;
                }
                out.push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : e);
                i += 2;
                continue;
            }
            size_t run = i;
            while (i < n && s[i] != '"' && s[i] != '\\')
                ++i;
            out.append(s.data() + run, i - run);
        }
        reason = "unterminated string";
        return false;
    }

    bool ParseValueLine(std::string_view s, Op& op, std::string& reason) {
        std::string_view rest;
        if (s[0] == '@') {
            op.text = {};
            rest = s.substr(1);
        } else if (!ParseQuoted(s, op.text, rest, reason)) {
            return false;
        } else if (!NameWritable(op.text)) {
            reason = "a value name cannot hold a NUL or a line break";
            return false;
        }
        rest = TrimLeft(rest);
        if (rest.empty() || rest[0] != '=') {
            reason = "\"=\" expected after the value name";
            return false;
        }
        rest = TrimLeft(rest.substr(1));
        if (!rest.empty() && rest[0] == '-' && EndsLine(rest.substr(1))) {
            op.kind = Op::kDeleteValue;
            return true;
        }
        op.kind = Op::kValue;
        if (!rest.empty() && rest[0] == '"') {
            std::string_view text, after;
            if (!ParseQuoted(rest, text, after, reason))
                return false;
            if (!EndsLine(after)) {
                reason = "unexpected text after the string";
                return false;
            }
            op.type = REG_SZ;
            op.data.reserve(text.size() + 1);
            op.data.assign(text.begin(), text.end());
            op.data.push_back(0);
            return true;
        }
        if (StartsWithNoCase(rest, "dword:")) {
            std::string_view figures = TrimLeft(rest.substr(6));
            size_t n = 0;
            while (n < figures.size() && HexValue(figures[n]) >= 0)
                ++n;
            uint32_t v;
            if (!ParseHex32(figures.substr(0, n), v) || !EndsLine(figures.substr(n))) {
                reason = "bad dword (1 to 8 hex figures expected)";
                return false;
            }
            op.type = REG_DWORD;
            op.data = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                       static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
            return true;
        }
        if (StartsWithNoCase(rest, "hex:")) {
            op.type = REG_BINARY;
            return ParseHexList(rest.substr(4), op.data, reason);
        }
        if (StartsWithNoCase(rest, "hex(")) {
            size_t close = rest.find(')');
            if (close == std::string_view::npos || close + 1 >= rest.size() ||
                rest[close + 1] != ':' || !ParseHex32(rest.substr(4, close - 4), op.type)) {
                reason = "bad value type in hex(n): (1 to 8 hex figures expected)";
                SkipContinuation(rest);
                return false;
            }
            return ParseHexList(rest.substr(close + 2), op.data, reason) &&
                   FinishStringData(op.type, op.data, reason);
        }
        reason = "unknown value data (expected \"text\", dword:, hex:, hex(n): or -)";
        return false;
    }

    // String data written as hex (types 1, 2 and 7) is held as the editors hold it: text
    // in a version 5.00 file is UTF-16LE and becomes the store's Windows-1252, and data
    // that does not end in a NUL gets one. Other types are kept byte for byte.
    bool FinishStringData(uint32_t type, std::vector<uint8_t>& data, std::string& reason) {
        if (type != REG_SZ && type != kRegExpandSz && type != kRegMultiSz)
            return true;
        if (unicode_) {
            if (data.size() % 2 != 0) {
                reason = "string data of a version 5.00 file must be whole UTF-16 characters";
                return false;
            }
            for (size_t i = 0; i < data.size(); i += 2) {
                char32_t ch = data[i] | data[i + 1] << 8;
                if (!codepage::ByteOfChar(ch, data[i / 2])) {
                    reason = CannotHold(ch);
                    return false;
                }
            }
            data.resize(data.size() / 2);
        }
        if (!exact_ && !data.empty() && data.back() != 0)
            data.push_back(0);
        return true;
    }
    // The same for a file whose string data in hex is 8-bit, which cannot be refused.
    void FinishStringData(uint32_t type, std::vector<uint8_t>& data) {
        std::string unused;
        FinishStringData(type, data, unused);
    }

    // What may follow a value's data on its line: blanks, then nothing or a comment.
    static bool EndsLine(std::string_view rest) {
        rest = TrimLeft(rest);
        return rest.empty() || rest[0] == ';';
    }

    // After a bad hex line: the continuation lines that belong to it.
    void SkipContinuation(std::string_view line) {
        std::string_view next;
        while (!TrimRight(line).empty() && TrimRight(line).back() == '\\' && NextLine(next))
            line = next;
    }

    bool BadHex(std::string_view line, std::string& reason, const char* why) {
        reason = std::string("bad hex data: ") + why;
        SkipContinuation(line);
        return false;
    }

    // Comma-separated bytes of 1 or 2 hex figures, blanks allowed around them. A comment
    // (";") ends the list, and so may a comma. A "\" (then blanks or a comment) at the
    // end of a line continues the list on the next line that is not blank or a comment.
    bool ParseHexList(std::string_view line, std::vector<uint8_t>& data, std::string& reason) {
        data.reserve(line.size() / 3 + 1);
        const char* p = line.data();
        const char* end = p + line.size();
        bool afterComma = false;
        for (;;) {
            while (p != end && IsBlank(*p))
                ++p;
            if (p == end || *p == ';')
                return true;
            if (*p == '\\') {
                if (!EndsLine(std::string_view(p + 1, static_cast<size_t>(end - p - 1))))
                    return BadHex(line, reason, "text after \"\\\"");
                do {
                    if (!NextLine(line))
                        return BadHex(line, reason, "continued past the end");
                } while (EndsLine(line));
                p = line.data();
                end = p + line.size();
                continue;
            }
            if (!data.empty() && !afterComma)
                return BadHex(line, reason, "bytes must be separated by commas");
            int hi = HexValue(*p);
            if (hi < 0)
                return BadHex(line, reason, "a byte is not 1 or 2 hex figures");
            ++p;
            int lo = p != end ? HexValue(*p) : -1;
            if (lo >= 0) {
                ++p;
                data.push_back(static_cast<uint8_t>(hi << 4 | lo));
            } else {
                data.push_back(static_cast<uint8_t>(hi));
            }
            if (p != end && !IsBlank(*p) && *p != ',' && *p != '\\' && *p != ';')
                return BadHex(line, reason, "a byte is not 1 or 2 hex figures");
            afterComma = false;
            while (p != end && IsBlank(*p))
                ++p;
            if (p != end && *p == ',') {
                afterComma = true;
                ++p;
            }
        }
    }

    std::string_view text_;
    const std::string& file_;
    bool skip_;
    bool exact_;
    const std::vector<BadChar>& badChars_;
    std::vector<Problem>& problems_;
    Applier* applier_;
    bool unicode_ = false; // a version 5.00 file: string data in hex is UTF-16LE
    // Unescaped strings of the current line: a value line has two at most (name, text).
    std::string unescaped_[2];
    unsigned unescapedUsed_ = 0;
    std::string commonName_; // the common-line reader's unescaped name and data
    std::string commonBytes_;
    std::vector<uint8_t> commonData_; // a common line's value data, reused line after line
    size_t pos_ = 0;
    size_t lineStart_ = 0;
    size_t nextLf_ = 0; // the first LF, CR at or after the last line's start (the text's
    size_t nextCr_ = 0; // size: none)

    const TextReleaser* release_;
    size_t released_ = 0;
    static constexpr size_t kReleaseStep = 1 << 20;
    size_t lineNo_ = 0;
    size_t badIndex_ = 0;
    State state_ = kNoKey;
    size_t refusedKeyLine_ = 0; // the last key line, when state_ is kRefusedKey
};

} // namespace

void UseCommonLineReader(bool on) {
    gCommonLineReader = on;
}

std::string Problem::ToString() const {
    return file + ":" + std::to_string(line) + ": " + reason;
}

namespace {

ImportResult ImportText(std::string_view bytes, const std::string& fileName,
                        const ImportOptions& options, const TextReleaser* release) {
    ImportResult result;
    std::string decoded;
    std::vector<BadChar> badChars;
    std::string_view text = bytes;
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
        static_cast<uint8_t>(bytes[1]) == 0xFE) {
        if (!DecodeUtf16(bytes.substr(2), decoded, badChars)) {
            result.problems.push_back(
                Problem{fileName, 0, "a UTF-16 file must have an even number of bytes"});
            return result;
        }
        text = decoded;
        release = nullptr; // the decoded copy is parsed, not `bytes`
    }
    if (options.replace) {
        // One pass into an empty store; a refused file puts the old tree back.
        reg::DetachedTree old = reg::DetachTree();
        Applier applier;
        if (!Parser(text, fileName, options, badChars, result.problems, &applier, release).Run()) {
            reg::RestoreTree(std::move(old));
            return result;
        }
        reg::DropTree(std::move(old));
        result.ok = true;
        return result;
    }
    // A merge checks the whole file first, then applies it.
    if (!Parser(text, fileName, options, badChars, result.problems, nullptr).Run())
        return result;
    Applier applier;
    std::vector<Problem> again; // the skipped lines once more, already reported
    Parser(text, fileName, options, badChars, again, &applier).Run();
    result.ok = true;
    return result;
}

} // namespace

ImportResult ImportBytes(std::string_view bytes, const std::string& fileName,
                         const ImportOptions& options) {
    return ImportText(bytes, fileName, options, nullptr);
}

namespace {

// A file's bytes in memory of their own (not cleared first: they are about to be
// overwritten), whose pages a single-pass load gives back as it goes, so that a load does
// not hold the whole text and the whole tree at once.
class FileBuffer {
  public:
    explicit FileBuffer(size_t room) { Allocate(room); }
    ~FileBuffer() {
        if (data_)
            ::munmap(data_, room_);
    }
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    bool ok() const { return data_ != nullptr; }
    char* data() { return data_; }
    size_t room() const { return room_; }
    bool Grow() {
        char* old = data_;
        size_t oldRoom = room_;
        if (!Allocate(oldRoom * 2)) {
            data_ = old;
            room_ = oldRoom;
            return false;
        }
        std::memcpy(data_, old, oldRoom);
        ::munmap(old, oldRoom);
        return true;
    }
    // Gives back the whole pages before `offset`.
    void ReleaseBefore(size_t offset) {
        size_t pages = offset / kPage * kPage;
        if (pages > 0)
            ::madvise(data_, pages, MADV_DONTNEED);
    }

  private:
    static constexpr size_t kPage = 4096;
    bool Allocate(size_t room) {
        void* p = ::mmap(nullptr, room, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED)
            return false;
        data_ = static_cast<char*>(p);
        room_ = room;
        return true;
    }
    char* data_ = nullptr;
    size_t room_ = 0;
};

} // namespace

ImportResult ImportFile(const std::string& path, const ImportOptions& options) {
    ImportResult result;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int err = fd < 0 ? errno : 0;
    // Read whole, with one spare byte so that a file that grew is noticed.
    struct stat st {};
    size_t room = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0
                      ? static_cast<size_t>(st.st_size) + 1
                      : 65536;
    FileBuffer buffer(room);
    if (!buffer.ok() && err == 0)
        err = ENOMEM;
    size_t used = 0;
    while (fd >= 0 && err == 0) {
        if (used == buffer.room() && !buffer.Grow()) {
            err = ENOMEM;
            break;
        }
        ssize_t n = ::read(fd, buffer.data() + used, buffer.room() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            err = errno;
        if (n <= 0)
            break;
        used += static_cast<size_t>(n);
    }
    if (fd >= 0)
        ::close(fd);
    if (err != 0) {
        result.problems.push_back(
            Problem{path, 0, std::string("cannot read the file: ") + std::strerror(err)});
        return result;
    }
    const TextReleaser release = [&buffer](size_t offset) { buffer.ReleaseBefore(offset); };
    return ImportText(std::string_view(buffer.data(), used), path, options, &release);
}

ExportStatus ExportTo(std::string_view keyPath, std::string& out, std::string* badPath) {
    const reg::Key* top = reg::Find(keyPath);
    if (!top)
        return ExportStatus::noSuchKey;
    return Exporter(out, badPath).Run(*top);
}

ExportStatus ExportInPieces(std::string_view keyPath, const ExportSink& sink,
                            std::string* badPath) {
    const reg::Key* top = reg::Find(keyPath);
    if (!top)
        return ExportStatus::noSuchKey;
    std::string piece;
    return Exporter(piece, badPath, &sink).Run(*top);
}

bool ExportFromWrittenText(std::string_view text, std::string_view keyPath, std::string& head,
                           std::string_view& body) {
    WrittenFormCheck check(text);
    if (!check.Run(keyPath) || check.keyEnd() == 0)
        return false;
    head.clear();
    if (keyPath.empty()) {
        body = text;
        return true;
    }
    // The header and the key's ancestors as empty sections, as the Exporter writes them.
    Output out(head);
    out.Append(kHeader4);
    out.Append(kEol);
    out.Append(kEol);
    std::string_view path = check.keyLine();
    for (size_t slash = path.find('\\'); slash != std::string_view::npos;
         slash = path.find('\\', slash + 1)) {
        PutKeyLine(out, path.substr(0, slash));
        out.Append(kEol);
    }
    body = text.substr(check.keyStart(), check.keyEnd() - check.keyStart());
    return true;
}

std::optional<std::string> ExportText(std::string_view keyPath) {
    std::string out;
    if (ExportTo(keyPath, out) != ExportStatus::ok)
        return std::nullopt;
    return out;
}

} // namespace linvhost::regfile
