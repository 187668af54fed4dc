// Registry contents as a table of rows, for tests: set up a registry from a few rows, and
// compare what a key holds with the rows a test expects.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace testutil {

// One value: the key's path below the local-machine root, the value's name ("" for the
// default value) and its data as a registry file writes it: "\"text\"", "dword:00000303",
// "hex:01,02" or "hex(7):...".
struct RegRow {
    std::string key;
    std::string name;
    std::string data;
    bool operator==(const RegRow&) const = default;
};
void PrintTo(const RegRow& row, std::ostream* out);

// Merges the rows into the registry (keys made as needed); a row whose data does not
// parse fails the test and changes nothing.
void LoadRegistry(const std::vector<RegRow>& rows);

// Every value of the key and the keys below it, keys parent first and in name order,
// values in the order they were written. Empty when there is no such key.
std::vector<RegRow> RegistryRows(std::string_view keyPath);

} // namespace testutil
