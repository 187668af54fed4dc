// The records of both libraries (models, ports, views) live in local memory: a
// constructor takes a zero-filled block and hands it to the caller before filling it in,
// a destructor frees it and nulls the caller's pointer. These two shapes are the start of
// every constructor and the end of every destructor.
#pragma once

#include "linvhost/loader.h"

#include <type_traits>

// A zero-filled record stored in *lpthis; null (and *lpthis null) when there is no memory.
template <class T> T* Record_New(T** lpthis) {
    static_assert(std::is_trivially_copyable_v<T>, "a record is plain data");
    auto* record = static_cast<T*>(LocalAlloc(LMEM_ZEROINIT, sizeof(T)));
    *lpthis = record;
    return record;
}

// Frees the record *lpthis, if any, and nulls the caller's pointer.
template <class T> void Record_Free(T** lpthis) {
    if (!lpthis || !*lpthis)
        return;
    LocalFree(*lpthis);
    *lpthis = nullptr;
}
