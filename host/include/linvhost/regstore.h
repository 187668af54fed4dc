// The host's view of the registry: the in-memory tree behind the registry operations.
// Used by the host layer itself (persistence, device installer, the linvane tool) and by
// tests; the libraries only use registry.h.
#pragma once

#include "linvhost/smallbytes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace linvhost::reg {

struct Value {
    std::string name; // "" is the key's default value
    uint32_t type = 0;
    SmallBytes data; // inline while short
};

// The search indexes of a key with many values or many subkeys (see Key::indexes).
struct KeyIndexes {
    // Finds a value by name in constant time once a key holds many values (the serial
    // device map holds one per port): an open-addressing table of positions in `values`
    // plus one, keyed by the case-folded name; empty while a linear search is quicker.
    std::vector<uint32_t> values;
    // Finds a subkey by name in constant time once a key holding many subkeys is searched
    // often (the driver keys of a class): the table is built after as many searches by
    // bisection as the key has subkeys / 16, kept up to date as subkeys are created,
    // dropped when one is removed.
    uint32_t subkeyBisections = 0; // searches made before the table was built
    std::vector<uint32_t> subkeys; // as `values`, of positions in Key::subkeys; or empty
};

// A key. Read `values` and `subkeys` freely; change them only through the functions
// below (SetValue, DeleteValue, CreateChild, Create, DeleteTree), which keep the order and
// the name indexes.
struct Key {
    std::string name;          // spelling as first written
    Key* parent = nullptr;     // null for the root
    bool deleted = false;      // set when the key was removed while a handle held it
    std::vector<Value> values; // in the order they were first written
    std::vector<std::shared_ptr<Key>> subkeys; // case-insensitive alphabetical order
    // The key's search indexes, held apart so that the many keys without one (most keys
    // hold a few values and subkeys) take a pointer only.
    mutable std::unique_ptr<KeyIndexes> indexes;
};

// ASCII case-insensitive comparison of names, as the registry compares them.
bool NamesEqual(std::string_view a, std::string_view b);
int CompareNames(std::string_view a, std::string_view b);

// The local-machine root of the process-wide store.
Key& Root();
// Removes every key and value and invalidates every open handle.
void Reset();

// A tree taken out of the store, so that a load can build a new one and still put the old
// one back when the file is refused.
struct DetachedTree {
    std::shared_ptr<Key> root;
    uint64_t changes = 0; // ChangeCount() when it was taken
};
// Takes the whole tree out, leaving the store empty; open handles are left alone (they
// must not be used until the tree is restored or dropped).
DetachedTree DetachTree();
// Puts a detached tree back in place of the store's content, with ChangeCount() as it was
// then: as if nothing had happened.
void RestoreTree(DetachedTree&& tree);
// Discards a detached tree as Reset does: its open handles are invalidated.
void DropTree(DetachedTree&& tree);

// Path helpers; paths are relative to the root, "\"-separated, "" is the root itself.
Key* Find(std::string_view path);
Key* Create(std::string_view path); // null when a name is empty or longer than 255 characters
Key* FindChild(const Key& key, std::string_view name);
Key* CreateChild(Key& key, std::string_view name);
// Removes a key with everything below it; false when the path names no key or the root.
bool DeleteTree(std::string_view path);
// Full path of a key below the root ("" for the root).
std::string PathOf(const Key& key);

const Value* FindValue(const Key& key, std::string_view name);
// A string value as its readers see it (the bytes up to the first NUL); nullopt when the
// key or the value is absent, or the value is not a string.
std::optional<std::string> ReadString(const Key& key, std::string_view name);
std::optional<std::string> ReadString(std::string_view path, std::string_view name);
// Sets a string value with its terminator; the path form creates the key when needed.
void WriteString(Key& key, std::string_view name, std::string_view text);
void WriteString(std::string_view path, std::string_view name, std::string_view text);
void SetValue(Key& key, std::string_view name, uint32_t type, std::vector<uint8_t> data);
// Sets each of `values` in order, as SetValue would, growing the key's list once; leaves
// `values` empty with room for as many as it held, so that a loader can reuse it key after
// key. A key without values takes the list itself when its names differ.
void SetValues(Key& key, std::vector<Value>& values);
bool DeleteValue(Key& key, std::string_view name);

// Number of handles currently open (the predefined root not counted). Lets tests check
// that callers close every handle they open.
size_t OpenHandleCount();
// Incremented by every change to the tree; lets a command tell whether it changed anything.
uint64_t ChangeCount();
// Incremented whenever keys are removed or the tree is taken out (DeleteTree, Reset,
// DetachTree, RestoreTree, DropTree). While it stays the same, every key seen is still in
// the tree with every subkey it had then (a caller may keep what it learnt of them).
uint64_t RemovalCount();

} // namespace linvhost::reg
