// The open handles of the registry store: the key each handle value stands for.
#pragma once

#include "linvhost/regstore.h"
#include "linvhost/types.h"

#include <memory>
#include <vector>

namespace linvhost::reg {

// Handle values count up from 1 and are not given again until the count wraps below the
// predefined keys (0x80000000), so a handle that was closed, or whose key was removed, is
// refused instead of being taken for another key. A handle lives in the slot that its low
// bits name (the table's size is a power of two, at most half of it used): a value whose
// slot is taken is passed over when handing out handles. Finding a handle is one index and
// one comparison, and once the table has grown to the most handles open at a time,
// opening and closing allocate nothing.
class HandleTable {
  public:
    // `first` is the value handed out first (tests start near the wrap).
    explicit HandleTable(HKEY first = 1) : next_(first) {}

    // A new handle standing for `key`. Takes the owner by value: the caller's may lie in
    // this table, which can grow.
    HKEY Add(std::shared_ptr<Key> key);
    // The owner of the handle's key; null for a value that is not an open handle.
    const std::shared_ptr<Key>* Find(HKEY handle) const;
    // Closes a handle; false when the value is not an open handle.
    bool Remove(HKEY handle);
    size_t Count() const { return count_; }

  private:
    struct Slot {
        HKEY handle = 0; // 0: free
        std::shared_ptr<Key> key;
    };
    void Grow();
    const Slot& SlotOf(HKEY handle) const { return slots_[handle & (slots_.size() - 1)]; }

    std::vector<Slot> slots_ = std::vector<Slot>(16);
    size_t count_ = 0;
    HKEY next_;
};

} // namespace linvhost::reg
