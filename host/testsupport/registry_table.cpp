/*
 * Moves registry contents between the host's store and comparable rows of key path, value name and
 * data text. LoadRegistry writes rows as a REGEDIT4 file under HKEY_LOCAL_MACHINE and imports it,
 * and RegistryRows walks a key tree back into rows in the same data notation. PrintTo lets gtest
 * show a row in a failing comparison.
 */
#include "registry_table.h"

#include "linvhost/regfile.h"
#include "linvhost/regstore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <span>

namespace testutil {
namespace {

// Puts a backslash before each backslash and quote, as names and strings are quoted in a registry
// file.
std::string Escaped(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

// Needs a final NUL and only printable ASCII (0x20 to 0x7E) before it; empty data is not
// printable, so it is written as hex.
bool Printable(std::span<const uint8_t> data) {
    if (data.empty() || data.back() != 0)
        return false;
    for (size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] < 0x20 || data[i] > 0x7E)
            return false;
    return true;
}

// The data as a registry file writes it (without line wrapping).
std::string DataText(const linvhost::reg::Value& v) {
    char buf[16];
    // Type 1 (REG_SZ) is written as a quoted string without its final NUL, but only when Printable
    // holds.
    if (v.type == 1 && Printable(v.data))
        return "\"" + Escaped(std::string(v.data.begin(), v.data.end() - 1)) + "\"";
    if (v.type == 4 && v.data.size() == 4) {
        // The four bytes are read little-endian; the top byte is widened before the shift so it
        // never lands in an int's sign bit. Bytes 01 00 00 00 give "dword:00000001".
        uint32_t n = v.data[0] | v.data[1] << 8 | v.data[2] << 16 | uint32_t(v.data[3]) << 24;
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        return buf;
    }
    // Type 3 (REG_BINARY) is "hex:" and any other type "hex(<type>):", as is a string or dword
    // that fails the tests above, e.g. type 2 gives "hex(2):41,00".
    std::string out = v.type == 3 ? "hex:" : "hex(" + std::to_string(v.type) + "):";
    for (size_t i = 0; i < v.data.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s%02x", i ? "," : "", v.data[i]);
        out += buf;
    }
    return out;
}

// A key's values come before its subkeys, depth first, and a subkey marked deleted is skipped with
// its whole subtree.
void Collect(const linvhost::reg::Key& key, std::vector<RegRow>& rows) {
    std::string path = linvhost::reg::PathOf(key);
    for (const auto& v : key.values)
        rows.push_back({path, v.name, DataText(v)});
    for (const auto& sub : key.subkeys)
        if (!sub->deleted)
            Collect(*sub, rows);
}

} // namespace

void PrintTo(const RegRow& row, std::ostream* out) {
    *out << "[" << row.key << "] \"" << row.name << "\"=" << row.data;
}

void LoadRegistry(const std::vector<RegRow>& rows) {
    std::string text = "REGEDIT4\r\n";
    for (const RegRow& r : rows) {
        // Each row gets a section of its own under HKEY_LOCAL_MACHINE, and an empty name becomes
        // "@", the key's default value.
        text += "\r\n[HKEY_LOCAL_MACHINE\\" + r.key + "]\r\n";
        text += (r.name.empty() ? std::string("@") : "\"" + Escaped(r.name) + "\"") + "=" + r.data +
                "\r\n";
    }
    // An import that is not ok fails the test, showing its first problem or "refused" when it
    // lists none.
    auto result = linvhost::regfile::ImportBytes(text, "rows", {});
    ASSERT_TRUE(result.ok) << (result.problems.empty() ? std::string("refused")
                                                       : result.problems[0].ToString());
}

std::vector<RegRow> RegistryRows(std::string_view keyPath) {
    std::vector<RegRow> rows;
    // A key that is not found gives no rows rather than a failure.
    if (const auto* key = linvhost::reg::Find(keyPath))
        Collect(*key, rows);
    return rows;
}

} // namespace testutil
