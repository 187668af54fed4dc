// The REGEDIT4 text form of the registry store, as read: import.
//
// The read form: the header "REGEDIT4" (8-bit bytes) or "Windows Registry Editor Version 5.00"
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
#include "codepage.h"
#include "commonline.h"
#include "linvhost/regfile.h"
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

constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";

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

} // namespace linvhost::regfile
