// The library loader: loads a system library, hands it its instance handle through its
// load entry, resolves exported entry points by name, and provides the local heap that
// the libraries allocate their records from.
#pragma once

#include "linvhost/types.h"

extern "C" {

// Zero-fill flag of LocalAlloc.
inline constexpr uint32_t LMEM_ZEROINIT = 0x40;

// Loads the shared object at `path`, calls its load entry "LibMain" with the new instance
// handle, and returns the handle; null when the file does not load, has no load entry, or
// the entry refuses.
HINSTANCE LoadLibrary(const char* path);
// Address of the exported entry point `name` (upper case, as in the export table), or null.
void* GetProcAddress(HINSTANCE hinst, const char* name);
// Calls the library's "WEP" exit entry and unloads it.
void FreeLibrary(HINSTANCE hinst);

// Allocates `bytes` from the local heap (zero-filled with LMEM_ZEROINIT); null when out
// of memory. LocalFree releases a block and returns null.
void* LocalAlloc(uint32_t flags, size_t bytes);
void* LocalFree(void* block);

} // extern "C"
