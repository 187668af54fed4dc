// The REGEDIT4 text form of the registry store, as written: export.
//
// The written form (the narrow form that Windows regedit, Wine's regedit and hivexregedit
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
// A file already in the written form is its own export (ExportFromWrittenText): the
// WrittenFormCheck below proves it line by line with the writer's own routines.
#include "commonline.h"
#include "linvhost/regfile.h"
#include "linvhost/regstore.h"
#include "linvhost/types.h"
#include "nameindex.h"
#include "plainrun.h"
#include "regsyntax.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>

namespace linvhost::regfile {
namespace {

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

} // namespace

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
