// In-memory registry tree and the seven registry operations over it.
#include "handletable.h"
#include "linvhost/registry.h"
#include "linvhost/regstore.h"
#include "nameindex.h"
#include "plainrun.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace linvhost::reg {
namespace {

constexpr size_t kMaxKeyName = 255;

struct State {
    std::shared_ptr<Key> root = std::make_shared<Key>();
    HandleTable handles;
    uint64_t removals = 0;
    uint64_t changes = 0;
    // The subkey that RegEnumKey gave last: callers walking a tree open the name they were
    // just given, which then needs no search. Only a hint: it is checked by name before use.
    const Key* enumParent = nullptr;
    size_t enumIndex = 0;
};

State& S() {
    // Never destroyed: a process that ends need not free its registry key by key.
    static State& state = *new State;
    return state;
}

// Forgets a key's subkey index (built again after as many searches); its value index stays.
void DropSubkeyIndex(Key& key) {
    if (key.indexes) {
        key.indexes->subkeys = {};
        key.indexes->subkeyBisections = 0;
    }
}

// Marks a removed key and everything below it deleted (handles to them stop working) and
// releases them, without recursion: a path may be thousands of keys deep. Keys that a
// handle still holds stay allocated, empty, until it is closed.
void ReleaseTree(std::shared_ptr<Key> top) {
    ++S().removals;
    std::vector<std::shared_ptr<Key>> pending;
    pending.push_back(std::move(top));
    while (!pending.empty()) {
        std::shared_ptr<Key> key = std::move(pending.back());
        pending.pop_back();
        key->deleted = true;
        for (auto& sub : key->subkeys)
            pending.push_back(std::move(sub));
        key->subkeys.clear();
        DropSubkeyIndex(*key);
    }
}

// True when no name of the path is empty ("" is the path of no names).
bool PathWellFormed(std::string_view path) {
    return path.empty() || (path.front() != '\\' && path.back() != '\\' &&
                            path.find("\\\\") == std::string_view::npos);
}

// Calls `visit` with each name of a well-formed path in order, until it returns false;
// false when it did. Nothing is allocated: opening keys is the most frequent call there is.
template <class Visit> bool ForEachName(std::string_view path, Visit&& visit) {
    while (!path.empty()) {
        size_t end = path.find('\\');
        if (!visit(path.substr(0, end)))
            return false;
        path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
    }
    return true;
}

// ---- The search indexes of a key (see Key::indexes).

KeyIndexes& IndexesOf(const Key& key) {
    if (!key.indexes)
        key.indexes = std::make_unique<KeyIndexes>();
    return *key.indexes;
}

const std::vector<uint32_t>* ValueTable(const Key& key) {
    return key.indexes && !key.indexes->values.empty() ? &key.indexes->values : nullptr;
}

// Keys with at most this many values are searched linearly; a table pays off above it.
constexpr size_t kLinearValues = 8;

// Rebuilds the table for the key's values, or none for a small key.
void RebuildIndex(Key& key) {
    if (key.values.size() > kLinearValues)
        BuildNameIndex(IndexesOf(key).values, key.values.size(),
                       [&](size_t i) -> std::string_view { return key.values[i].name; });
    else if (key.indexes)
        key.indexes->values.clear();
}

// Position of the named value in key.values, or npos.
size_t ValuePosition(const Key& key, std::string_view name) {
    const std::vector<uint32_t>* table = ValueTable(key);
    if (!table) {
        for (size_t i = 0; i < key.values.size(); ++i) // the lengths first: most differ
            if (key.values[i].name.size() == name.size() && NamesEqual(key.values[i].name, name))
                return i;
        return std::string_view::npos;
    }
    return FindInNameIndex(*table, name,
                           [&](size_t i) -> std::string_view { return key.values[i].name; });
}

// ---- Subkeys

// Keys with at most this many subkeys are always searched by bisection; above it through
// the index (see KeyIndexes) once the key has been searched one time for every
// kSubkeysPerSearch subkeys: building the table costs about as much as that many
// bisections, and a key searched once or twice is not worth it.
constexpr size_t kBisectedSubkeys = 16;
constexpr size_t kSubkeysPerSearch = 16;

std::string_view SubkeyName(const Key& key, size_t i) {
    return key.subkeys[i]->name;
}

auto LowerBound(const Key& key, std::string_view name) {
    // Keys are mostly created in order (a saved file lists them sorted): try the end first.
    if (key.subkeys.empty() || CompareNames(key.subkeys.back()->name, name) < 0)
        return key.subkeys.end();
    return std::lower_bound(key.subkeys.begin(), key.subkeys.end(), name,
                            [](const std::shared_ptr<Key>& k, std::string_view n) {
                                return CompareNames(k->name, n) < 0;
                            });
}

// The shared owner of a key that a handle walk reached: the root, a handle's entry or the
// entry in its parent's list of subkeys. Handing it on saves a second search for the key.
using Owner = const std::shared_ptr<Key>*;

Owner OwnerOfHandle(HKEY h) {
    if (h == HKEY_LOCAL_MACHINE)
        return &S().root;
    Owner owner = S().handles.Find(h);
    return owner && !(*owner)->deleted ? owner : nullptr;
}

Key* KeyOfHandle(HKEY h) {
    Owner owner = OwnerOfHandle(h);
    return owner ? owner->get() : nullptr;
}

Owner FindEntry(const Key& key, std::string_view name) {
    const State& s = S();
    if (&key == s.enumParent && s.enumIndex < key.subkeys.size() &&
        NamesEqual(key.subkeys[s.enumIndex]->name, name))
        return &key.subkeys[s.enumIndex]; // names are unique among siblings
    if (key.subkeys.size() > kBisectedSubkeys) {
        KeyIndexes& index = IndexesOf(key);
        if (index.subkeys.empty() &&
            ++index.subkeyBisections > key.subkeys.size() / kSubkeysPerSearch)
            BuildNameIndex(index.subkeys, key.subkeys.size(),
                           [&](size_t i) { return SubkeyName(key, i); });
        if (!index.subkeys.empty()) {
            size_t at =
                FindInNameIndex(index.subkeys, name, [&](size_t i) { return SubkeyName(key, i); });
            return at == std::string_view::npos ? nullptr : &key.subkeys[at];
        }
    }
    auto it = LowerBound(key, name);
    if (it != key.subkeys.end() && NamesEqual((*it)->name, name))
        return &*it;
    return nullptr;
}

// Keeps the subkey index up to date with a subkey just inserted at `position`; a table
// without room is dropped, to be built larger after as many searches again.
void IndexInsertedSubkey(Key& key, size_t position) {
    if (!key.indexes || key.indexes->subkeys.empty())
        return;
    std::vector<uint32_t>& table = key.indexes->subkeys;
    if (!NameIndexHasRoom(table, key.subkeys.size())) {
        DropSubkeyIndex(key);
        return;
    }
    if (position + 1 < key.subkeys.size())
        ShiftNameIndex(table, position);
    AddToNameIndex(table, SubkeyName(key, position), position);
}

// The subkey's entry, created when missing; null for a name a key cannot have.
Owner CreateEntry(Key& key, std::string_view name) {
    if (name.empty() || name.size() > kMaxKeyName || name.find('\\') != std::string_view::npos)
        return nullptr;
    auto it = LowerBound(key, name);
    if (it != key.subkeys.end() && NamesEqual((*it)->name, name))
        return &*it;
    auto child = std::make_shared<Key>();
    child->name = std::string(name);
    child->parent = &key;
    it = key.subkeys.insert(it, std::move(child));
    IndexInsertedSubkey(key, static_cast<size_t>(it - key.subkeys.begin()));
    ++S().changes;
    return &*it;
}

HKEY NewHandle(Owner entry) {
    return S().handles.Add(*entry); // a copy: the entry may lie in the table, which can grow
}

} // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // Compared a word at a time and folded only where the words differ (most names share
    // their case). The last word of a name overlaps the one before it rather than being
    // read past the end; a name shorter than a word is read as two overlapping halves, or
    // its first, middle and last byte: bytes compared twice change nothing.
    const size_t n = a.size();
    const char* p = a.data();
    const char* q = b.data();
    auto same = [](uint64_t x, uint64_t y) { return x == y || FoldCase8(x) == FoldCase8(y); };
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (!same(regfile::Load8(p + i), regfile::Load8(q + i)))
                return false;
        return same(regfile::Load8(p + n - 8), regfile::Load8(q + n - 8));
    }
    auto load4 = [](const char* s) {
        uint32_t v;
        std::memcpy(&v, s, sizeof v);
        return uint64_t(v);
    };
    if (n >= 4)
        return same(load4(p) | load4(p + n - 4) << 32, load4(q) | load4(q + n - 4) << 32);
    if (n == 0)
        return true;
    auto load3 = [n](const char* s) {
        return uint64_t(uint8_t(s[0])) | uint64_t(uint8_t(s[n / 2])) << 8 |
               uint64_t(uint8_t(s[n - 1])) << 16;
    };
    return same(load3(p), load3(q));
}

int CompareNames(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue; // names mostly share their case: fold only where the bytes differ
        auto ca = static_cast<unsigned char>(FoldCase(a[i]));
        auto cb = static_cast<unsigned char>(FoldCase(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

Key& Root() {
    return *S().root;
}

void Reset() {
    State& s = S();
    ReleaseTree(std::exchange(s.root, std::make_shared<Key>()));
    ++s.changes;
}

DetachedTree DetachTree() {
    State& s = S();
    ++s.removals; // the keys taken out may be freed without the store's knowing
    return DetachedTree{std::exchange(s.root, std::make_shared<Key>()), s.changes};
}

void RestoreTree(DetachedTree&& tree) {
    State& s = S();
    ReleaseTree(std::exchange(s.root, std::move(tree.root)));
    s.changes = tree.changes;
}

void DropTree(DetachedTree&& tree) {
    ReleaseTree(std::move(tree.root));
    ++S().changes;
}

Key* FindChild(const Key& key, std::string_view name) {
    Owner entry = FindEntry(key, name);
    return entry ? entry->get() : nullptr;
}

Key* CreateChild(Key& key, std::string_view name) {
    Owner entry = CreateEntry(key, name);
    return entry ? entry->get() : nullptr;
}

Key* Find(std::string_view path) {
    if (!PathWellFormed(path))
        return nullptr;
    Key* key = &Root();
    ForEachName(path, [&](std::string_view name) { return (key = FindChild(*key, name)); });
    return key;
}

Key* Create(std::string_view path) {
    if (!PathWellFormed(path))
        return nullptr;
    Key* key = &Root();
    ForEachName(path, [&](std::string_view name) { return (key = CreateChild(*key, name)); });
    return key;
}

bool DeleteTree(std::string_view path) {
    Key* key = Find(path);
    if (!key || !key->parent)
        return false;
    Key* parent = key->parent;
    auto it = LowerBound(*parent, key->name);
    std::shared_ptr<Key> removed = std::move(*it);
    parent->subkeys.erase(it);
    DropSubkeyIndex(*parent); // positions moved: built again after as many searches
    ReleaseTree(std::move(removed));
    ++S().changes;
    return true;
}

std::string PathOf(const Key& key) {
    std::vector<const Key*> chain;
    for (const Key* k = &key; k->parent; k = k->parent)
        chain.push_back(k);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty())
            path += '\\';
        path += (*it)->name;
    }
    return path;
}

const Value* FindValue(const Key& key, std::string_view name) {
    size_t at = ValuePosition(key, name);
    return at == std::string_view::npos ? nullptr : &key.values[at];
}

std::optional<std::string> ReadString(const Key& key, std::string_view name) {
    const Value* v = FindValue(key, name);
    if (!v || v->type != REG_SZ)
        return std::nullopt;
    std::string text(v->data.begin(), v->data.end());
    return text.substr(0, text.find('\0'));
}

std::optional<std::string> ReadString(std::string_view path, std::string_view name) {
    const Key* key = Find(path);
    return key ? ReadString(*key, name) : std::nullopt;
}

void WriteString(Key& key, std::string_view name, std::string_view text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    SetValue(key, name, REG_SZ, std::move(data));
}

void WriteString(std::string_view path, std::string_view name, std::string_view text) {
    if (Key* key = Create(path))
        WriteString(*key, name, text);
}

namespace {

// Sets a value the caller has built, replacing (in its place) one of the same name.
void PutValue(Key& key, Value&& value) {
    ++S().changes;
    size_t at = ValuePosition(key, value.name);
    if (at != std::string_view::npos) {
        key.values[at].type = value.type;
        key.values[at].data = std::move(value.data);
        return;
    }
    key.values.push_back(std::move(value));
    if (key.values.size() > kLinearValues && key.indexes &&
        NameIndexHasRoom(key.indexes->values, key.values.size()))
        AddToNameIndex(key.indexes->values, key.values.back().name, key.values.size() - 1);
    else if (key.values.size() > kLinearValues)
        RebuildIndex(key); // doubles the table: amortised constant time per value
}

} // namespace

void SetValue(Key& key, std::string_view name, uint32_t type, std::vector<uint8_t> data) {
    PutValue(key, Value{std::string(name), type, std::move(data)});
}

namespace {

// Whether two of `values` have the same name.
bool NamesRepeat(const std::vector<Value>& values) {
    for (size_t i = 1; i < values.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (NamesEqual(values[i].name, values[j].name))
                return true;
    return false;
}

} // namespace

void SetValues(Key& key, std::vector<Value>& values) {
    size_t count = values.size();
    if (key.values.empty() && count != 0 && count <= kLinearValues && !NamesRepeat(values)) {
        // A key without values takes the list as it is (a loader's usual case), with no
        // value moved; the caller's list gets room for as many for its next key.
        S().changes += count;
        key.values.swap(values);
        if (key.values.capacity() > count)
            key.values.shrink_to_fit();
        values.clear();
        values.reserve(count);
        return;
    }
    // Room for a quarter more, and at least doubling: a key set in many small batches, or
    // loaded with many values and then given a few more (the serial device map gains one
    // per port installed), is not moved whole for each. Room not used is never touched.
    size_t needed = key.values.size() + values.size();
    if (needed > key.values.capacity())
        key.values.reserve(std::max(needed + needed / 4, 2 * key.values.capacity()));
    for (Value& v : values)
        PutValue(key, std::move(v));
    values.clear();
}

bool DeleteValue(Key& key, std::string_view name) {
    size_t at = ValuePosition(key, name);
    if (at == std::string_view::npos)
        return false;
    key.values.erase(key.values.begin() + static_cast<std::ptrdiff_t>(at));
    // The positions after it moved: rebuild the table (linear, as the erase itself is).
    if (ValueTable(key))
        RebuildIndex(key);
    ++S().changes;
    return true;
}

size_t OpenHandleCount() {
    return S().handles.Count();
}
uint64_t ChangeCount() {
    return S().changes;
}
uint64_t RemovalCount() {
    return S().removals;
}

} // namespace linvhost::reg

using namespace linvhost::reg;

namespace {
std::string_view NameOf(const char* name) {
    return name ? std::string_view(name) : std::string_view();
}
} // namespace

extern "C" {

uint32_t RegOpenKey(HKEY parent, const char* path, HKEY* out) {
    if (!out)
        return ERROR_INVALID_PARAMETER;
    *out = 0;
    Owner entry = OwnerOfHandle(parent);
    if (!entry)
        return ERROR_INVALID_HANDLE;
    const std::string_view whole = NameOf(path);
    if (!whole.empty() && whole.find('\\') == std::string_view::npos) {
        // One name, the usual call of a walk: looked up without taking the path apart.
        if (!(entry = FindEntry(**entry, whole)))
            return ERROR_FILE_NOT_FOUND;
    } else {
        if (!PathWellFormed(whole))
            return ERROR_BAD_PATHNAME;
        if (!ForEachName(whole,
                         [&](std::string_view name) { return (entry = FindEntry(**entry, name)); }))
            return ERROR_FILE_NOT_FOUND;
    }
    *out = NewHandle(entry);
    return ERROR_SUCCESS;
}

uint32_t RegCreateKey(HKEY parent, const char* path, HKEY* out) {
    if (!out)
        return ERROR_INVALID_PARAMETER;
    *out = 0;
    Owner entry = OwnerOfHandle(parent);
    if (!entry)
        return ERROR_INVALID_HANDLE;
    if (!PathWellFormed(NameOf(path)))
        return ERROR_BAD_PATHNAME;
    if (!ForEachName(NameOf(path),
                     [](std::string_view name) { return name.size() <= kMaxKeyName; }))
        return ERROR_INVALID_PARAMETER;
    ForEachName(NameOf(path),
                [&](std::string_view name) { return (entry = CreateEntry(**entry, name)); });
    *out = NewHandle(entry);
    return ERROR_SUCCESS;
}

uint32_t RegQueryValueEx(HKEY hkey, const char* name, uint32_t* /*reserved*/, uint32_t* type,
                         void* data, uint32_t* size) {
    Key* key = KeyOfHandle(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!size)
        return ERROR_INVALID_PARAMETER;
    const Value* v = FindValue(*key, NameOf(name));
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    auto stored = static_cast<uint32_t>(v->data.size());
    if (type)
        *type = v->type;
    if (!data) {
        *size = stored;
        return ERROR_SUCCESS;
    }
    if (stored > *size) {
        *size = stored;
        return ERROR_MORE_DATA;
    }
    if (stored)
        std::memcpy(data, v->data.data(), stored);
    *size = stored;
    return ERROR_SUCCESS;
}

uint32_t RegSetValueEx(HKEY hkey, const char* name, uint32_t /*reserved*/, uint32_t type,
                       const void* data, uint32_t size) {
    Key* key = KeyOfHandle(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (type == REG_SZ && size == 0 && data)
        size = static_cast<uint32_t>(std::strlen(static_cast<const char*>(data)) + 1);
    if (size && !data)
        return ERROR_INVALID_PARAMETER;
    auto bytes = static_cast<const uint8_t*>(data);
    SetValue(*key, NameOf(name), type, std::vector<uint8_t>(bytes, bytes + size));
    return ERROR_SUCCESS;
}

uint32_t RegDeleteValue(HKEY hkey, const char* name) {
    Key* key = KeyOfHandle(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    return DeleteValue(*key, NameOf(name)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

uint32_t RegEnumKey(HKEY hkey, uint32_t index, char* name, uint32_t room) {
    Key* key = KeyOfHandle(hkey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!name)
        return ERROR_INVALID_PARAMETER;
    if (index >= key->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    const std::string& sub = key->subkeys[index]->name;
    if (sub.size() + 1 > room)
        return ERROR_MORE_DATA;
    S().enumParent = key;
    S().enumIndex = index;
    std::memcpy(name, sub.c_str(), sub.size() + 1);
    // Callers enumerate in order and mostly open each subkey and read its values: ask for
    // the memory of the next ones ahead, the record two further and the values of the one
    // after (its record was asked for at the call before). Only a hint to the processor.
    if (index + 2 < key->subkeys.size())
        __builtin_prefetch(key->subkeys[index + 2].get());
    if (index + 1 < key->subkeys.size()) {
        const Key& next = *key->subkeys[index + 1];
        const auto* from = reinterpret_cast<const char*>(next.values.data());
        const size_t bytes = std::min<size_t>(next.values.size() * sizeof(Value), 1024);
        for (size_t at = 0; at < bytes; at += 64)
            __builtin_prefetch(from + at);
    }
    return ERROR_SUCCESS;
}

uint32_t RegCloseKey(HKEY hkey) {
    if (hkey == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    return S().handles.Remove(hkey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // extern "C"
