// The open handles of the registry store (see handletable.h).
#include "handletable.h"

#include <utility>

namespace linvhost::reg {
namespace {

// Handle values stay below the predefined keys.
constexpr HKEY kLastHandle = 0x7FFFFFFFu;

} // namespace

HKEY HandleTable::Add(std::shared_ptr<Key> key) {
    if (2 * (count_ + 1) > slots_.size())
        Grow();
    HKEY handle;
    do { // ends soon: at most half of the slots are taken
        handle = next_;
        next_ = next_ == kLastHandle ? 1 : next_ + 1;
    } while (SlotOf(handle).handle != 0);
    Slot& slot = slots_[handle & (slots_.size() - 1)];
    slot.handle = handle;
    slot.key = std::move(key);
    ++count_;
    return handle;
}

const std::shared_ptr<Key>* HandleTable::Find(HKEY handle) const {
    const Slot& slot = SlotOf(handle);
    return handle != 0 && slot.handle == handle ? &slot.key : nullptr;
}

bool HandleTable::Remove(HKEY handle) {
    Slot& slot = slots_[handle & (slots_.size() - 1)];
    if (handle == 0 || slot.handle != handle)
        return false;
    slot.handle = 0;
    slot.key.reset();
    --count_;
    return true;
}

// Doubles the table. Handles in different slots differ in their low bits, so they differ
// in the wider mask too: every handle finds its slot free in the new table.
void HandleTable::Grow() {
    std::vector<Slot> wider(2 * slots_.size());
    for (Slot& slot : slots_)
        if (slot.handle != 0)
            wider[slot.handle & (wider.size() - 1)] = std::move(slot);
    slots_ = std::move(wider);
}

} // namespace linvhost::reg
