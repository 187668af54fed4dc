// The lines of a registry file as the registry's own writer produces them, read quickly.
//
// A saved registry is almost all of one shape: key lines "[HKEY_LOCAL_MACHINE\a\b]",
// value lines "name"="text", @=..., "name"=hex:.. and "name"=hex(n):.. whose long data
// continues after "\" on lines starting with blanks, and blank lines, each ending in CR LF
// (or LF). ReadCommonLine reads one such line without the general parser's care for every
// form the editors accept. It takes nothing it is unsure of: a comment, leading or
// trailing blanks, a lone CR, a control byte, an escape other than \\ \" (and \r \n in
// text), a deletion, dword: data, a name too long or a path too deep, a hex byte of one
// figure, a continuation that is not followed by a byte. The general parser then reads
// that line, with its error and line number when it is bad.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace linvhost::regfile {

struct CommonLine {
    enum Kind : uint8_t { blank, key, value };
    Kind kind = blank;
    size_t lines = 0;        // physical lines read, continuations included
    std::string_view text;   // key: the path below the root ("" for the root); value: its name
    uint32_t type = 0;       // value: its type
    std::string_view data;   // value: its bytes, without the NUL that `terminated` adds
    bool terminated = false; // value: quoted text, whose data ends in a NUL after `data`
};

// Reads the line at `p` (before `end`) into `line` and returns where the next line starts;
// null when the line is not of the common shape. `line`'s views point into the text or
// into `name` and `bytes`, which hold unescaped names and text and decoded hex bytes until
// the next call.
const char* ReadCommonLine(const char* p, const char* end, CommonLine& line, std::string& name,
                           std::string& bytes);

} // namespace linvhost::regfile
