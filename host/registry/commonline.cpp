#include "commonline.h"
#include "linvhost/types.h"
#include "plainrun.h"
#include "regsyntax.h"

#include <bit>
#include <cstring>

namespace linvhost::regfile {
namespace {

// The end of a run of bytes that stand for themselves: the first control byte, `a` or `b`
// from `p` on (bytes 0x7F and above stand for themselves), or `end`. Between quotes the run
// ends at "\\" or the double quote; in a key line at "\\" or "]". (The general parser takes
// control bytes too; this reader leaves them to it.)
template <char a, char b> inline const char* RunEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16)
        if (unsigned m = ControlOrBits(Load16(p), a, b))
            return p + std::countr_zero(m);
#endif
    for (; end - p >= 8; p += 8)
        if (uint64_t m = ControlOrMask(Load8(p), a, b))
            return p + std::countr_zero(m) / 8;
    while (p != end && static_cast<unsigned char>(*p) >= 0x20 && *p != a && *p != b)
        ++p;
    return p;
}

inline const char* QuotedRunEnd(const char* p, const char* end) {
    return RunEnd<'\\', '"'>(p, end);
}

// After the end of a line: where the next one starts, or null when the line does not end
// at `p` (a lone CR ends a line for the general parser: it reads that one).
const char* LineEnd(const char* p, const char* end) {
    if (p == end)
        return p;
    if (*p == '\n')
        return p + 1;
    if (*p == '\r' && end - p >= 2 && p[1] == '\n')
        return p + 2;
    return nullptr;
}

// A quoted string that holds an escape (or is not closed): [start, p) is its plain
// beginning, `p` the byte that ended it. Unescaped into `out`, as Quoted says; kept apart
// so that the usual string, without escapes, is read inline.
[[gnu::noinline]] const char* QuotedEscaped(const char* start, const char* p, const char* end,
                                            bool text, std::string_view& result, std::string& out) {
    out.assign(start, p);
    for (;;) {
        if (p == end)
            return nullptr;
        char c = *p;
        if (c == '"') {
            result = out;
            return p + 1;
        }
        if (c != '\\' || end - p < 2)
            return nullptr;
        char e = p[1];
        if (e == '\\' || e == '"')
            out.push_back(e);
        else if (text && (e == 'r' || e == 'n'))
            out.push_back(e == 'r' ? '\r' : '\n');
        else
            return nullptr;
        p += 2;
        start = p;
        p = QuotedRunEnd(p, end);
        out.append(start, p);
    }
}

// A quoted string from `p` (just after its opening quote) to its closing quote, unescaped:
// a view into the text when it has no escape, else into `out`. Returns the position after
// the closing quote, or null. `text` allows \r and \n, which a name cannot hold.
inline const char* Quoted(const char* p, const char* end, bool text, std::string_view& result,
                          std::string& out) {
    const char* start = p;
    p = QuotedRunEnd(p, end);
    if (p != end && *p == '"') {
        result = std::string_view(start, static_cast<size_t>(p - start));
        return p + 1;
    }
    return QuotedEscaped(start, p, end, text, result, out);
}

// The end of a key path of at most kMaxKeyName bytes in which no name is empty, from
// `names` (just after the root's "\"), sixteen bytes at a time: its first control byte or
// "]". Null when the path must be read name by name: the processor lacks the instructions,
// the text ends within sixteen bytes, the path is longer, or a name is empty (which that
// reading then refuses).
const char* PathEnd(const char* names, const char* end) {
#if defined(__SSE2__)
    const auto longest = static_cast<std::ptrdiff_t>(kMaxKeyName);
    unsigned before = 1; // whether the byte before these sixteen is a "\"
    for (const char* q = names; end - q >= 16 && q - names <= longest; q += 16) {
        __m128i x = Load16(q);
        unsigned stop = ControlOrBits(x, ']', ']');
        auto slashes =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('\\'))));
        if (stop)
            slashes &= (stop & (0u - stop)) - 1; // those before the end only
        // An empty name: a "\" right after another, or right before the end.
        if (slashes & (slashes << 1 | before))
            return nullptr;
        if (stop) {
            auto at = static_cast<unsigned>(std::countr_zero(stop));
            bool lastEmpty = at == 0 ? before != 0 : (slashes >> (at - 1) & 1) != 0;
            if (lastEmpty || q + at - names > longest)
                return nullptr;
            return q + at; // 255 bytes hold far fewer names than kMaxKeyDepth
        }
        before = slashes >> 15;
    }
#else
    (void)names;
    (void)end;
#endif
    return nullptr;
}

// "[HKEY_LOCAL_MACHINE" then "]" or "\names]", from `p` at the "[".
const char* KeyLine(const char* p, const char* end, CommonLine& line) {
    ++p;
    if (static_cast<size_t>(end - p) < kRootName.size() + 1 ||
        std::memcmp(p, kRootName.data(), kRootName.size()) != 0)
        return nullptr;
    p += kRootName.size();
    const char* path = p + 1;
    if (*p == '\\') {
        if (const char* pathEnd = PathEnd(path, end)) {
            p = pathEnd;
        } else { // name by name
            size_t depth = 0;
            do {
                const char* name = ++p;
                p = RunEnd<'\\', ']'>(p, end);
                size_t length = static_cast<size_t>(p - name);
                if (length == 0 || length > kMaxKeyName || ++depth > kMaxKeyDepth || p == end)
                    return nullptr;
            } while (*p == '\\');
        }
    }
    if (*p != ']')
        return nullptr;
    line.kind = CommonLine::key;
    line.text = path <= p ? std::string_view(path, static_cast<size_t>(p - path)) : "";
    return LineEnd(p + 1, end);
}

// Comma-separated bytes of two hex figures to the end of the line, continued after
// ",\" on a line that starts with blanks. Each physical line's bytes are written into room
// made for as many as it can hold.
const char* HexList(const char* p, const char* end, CommonLine& line, std::string& bytes) {
    bytes.clear();
    if (const char* next = LineEnd(p, end))
        return next; // no bytes
    for (;;) {
        const void* found = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char* lineEnd = found ? static_cast<const char*>(found) : end;
        size_t used = bytes.size();
        bytes.resize(used + static_cast<size_t>(lineEnd - p) / 3 + 1);
        char* out = bytes.data() + used;
        for (;;) {
            if (end - p < 2)
                return nullptr;
            int hi = HexValue(p[0]);
            int lo = HexValue(p[1]);
            if (hi < 0 || lo < 0)
                return nullptr;
            *out++ = static_cast<char>(hi << 4 | lo);
            p += 2;
            if (p == end || *p != ',') {
                bytes.resize(static_cast<size_t>(out - bytes.data()));
                return LineEnd(p, end);
            }
            ++p;
            if (p != end && *p == '\\')
                break;
        }
        bytes.resize(static_cast<size_t>(out - bytes.data()));
        p = LineEnd(p + 1, end);
        if (!p || p == end || (*p != ' ' && *p != '\t'))
            return nullptr;
        while (p != end && (*p == ' ' || *p == '\t'))
            ++p;
        ++line.lines;
    }
}

// The data of a value line, from `p` just after its "=".
const char* ValueData(const char* p, const char* end, CommonLine& line, std::string& bytes) {
    if (p == end)
        return nullptr;
    if (*p == '"') {
        p = Quoted(p + 1, end, true, line.data, bytes);
        if (!p)
            return nullptr;
        line.type = REG_SZ;
        line.terminated = true;
        return LineEnd(p, end);
    }
    constexpr std::string_view kHex = "hex";
    if (static_cast<size_t>(end - p) < kHex.size() + 1 ||
        std::memcmp(p, kHex.data(), kHex.size()) != 0)
        return nullptr;
    p += kHex.size();
    if (*p == ':') {
        line.type = REG_BINARY;
    } else if (*p == '(') {
        uint32_t type = 0;
        size_t figures = 0;
        for (++p; p != end && HexValue(*p) >= 0; ++p, ++figures)
            type = type << 4 | static_cast<uint32_t>(HexValue(*p));
        if (figures == 0 || figures > 8 || end - p < 2 || p[0] != ')' || p[1] != ':')
            return nullptr;
        ++p;
        line.type = type;
    } else {
        return nullptr;
    }
    line.terminated = false;
    p = HexList(p + 1, end, line, bytes);
    line.data = bytes;
    return p;
}

} // namespace

const char* ReadCommonLine(const char* p, const char* end, CommonLine& line, std::string& name,
                           std::string& bytes) {
    line.lines = 1;
    if (p == end)
        return nullptr;
    switch (*p) {
    case '\r':
    case '\n':
        line.kind = CommonLine::blank;
        return LineEnd(p, end);
    case '[':
        return KeyLine(p, end, line);
    case '@':
        line.text = {};
        ++p;
        break;
    case '"':
        p = Quoted(p + 1, end, false, line.text, name);
        if (!p)
            return nullptr;
        break;
    default:
        return nullptr;
    }
    if (p == end || *p != '=')
        return nullptr;
    line.kind = CommonLine::value;
    return ValueData(p + 1, end, line, bytes);
}

} // namespace linvhost::regfile
