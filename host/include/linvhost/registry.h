// The registry operations the libraries call. Every absolute path starts at
// HKEY_LOCAL_MACHINE; one call may cross several levels ("A\B\C").
//
// Key and value names are compared without regard to ASCII case and keep the spelling
// they were first written with. Subkeys are enumerated in case-insensitive alphabetical
// order. The store is process-wide and not locked: the system runs on one thread.
#pragma once

#include "linvhost/types.h"

extern "C" {

// Opens an existing key; never creates. On failure *out is 0.
uint32_t RegOpenKey(HKEY parent, const char* path, HKEY* out);
// Opens a key, creating it and every missing key above it.
uint32_t RegCreateKey(HKEY parent, const char* path, HKEY* out);
// With data == nullptr: stores the value's size in *size (and its type in *type).
// Otherwise *size is the room in bytes; on success the bytes are copied and *size is the
// stored size. A value larger than the room fails with ERROR_MORE_DATA and copies nothing.
uint32_t RegQueryValueEx(HKEY key, const char* name, uint32_t* reserved, uint32_t* type, void* data,
                         uint32_t* size);
// Creates or replaces a value. For REG_SZ with size 0 the string and its terminator are
// stored.
uint32_t RegSetValueEx(HKEY key, const char* name, uint32_t reserved, uint32_t type,
                       const void* data, uint32_t size);
// Removes a value; an absent value gives ERROR_FILE_NOT_FOUND and changes nothing.
uint32_t RegDeleteValue(HKEY key, const char* name);
// Name of the index-th subkey (from 0); ERROR_NO_MORE_ITEMS past the last one.
uint32_t RegEnumKey(HKEY key, uint32_t index, char* name, uint32_t room);
// Releases a handle. Closing 0 or the predefined root is harmless.
uint32_t RegCloseKey(HKEY key);

} // extern "C"
