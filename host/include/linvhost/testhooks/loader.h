// Test hooks of the library loader's local heap: they let tests drive the system's
// out-of-memory paths and check that every block is given back.
#pragma once

#include <cstddef>

namespace linvhost {

// The next `count` allocations succeed, every later one fails, until reset with a
// negative count.
void LocalAllocFailAfter(long count);
// Blocks handed out by LocalAlloc and not yet freed.
size_t LocalAllocLiveBlocks();

} // namespace linvhost
