// Library resources as the libraries reach them: strings by number, and bitmaps as
// resource handles or as bitmap objects. Each library carries its own resources in its
// module image; the host finds them through the instance handle it gave the library at
// load.
#pragma once

#include "linvhost/draw.h"
#include "linvhost/types.h"

#include <cstdint>

struct linv_rsrc;
struct linv_rsrcdata;
using HRSRC = linv_rsrc*;
using HGLOBAL = linv_rsrcdata*;

// Resource names given by number.
inline const char* MAKEINTRESOURCE(uint16_t id) {
    return reinterpret_cast<const char*>(uintptr_t{id});
}
inline bool IS_INTRESOURCE(const char* name) {
    return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}

// Resource type of bitmaps.
inline const char* const RT_BITMAP = reinterpret_cast<const char*>(uintptr_t{2});

extern "C" {

// Loads string `id` of the module into buf, cut to cb - 1 characters; returns the number
// of characters copied (0 when the id has no string; buf then holds "").
int32_t LoadString(HINSTANCE hinst, uint16_t id, char* buf, int32_t cb);

// Resource access in three steps, as the platform: find, load, lock. LockResource gives
// a writable copy of the resource's bytes (a bitmap: header, colour table, bits) that
// lives until FreeResource.
HRSRC FindResource(HINSTANCE hinst, const char* name, const char* type);
HGLOBAL LoadResource(HINSTANCE hinst, HRSRC res);
void* LockResource(HGLOBAL data);
int32_t UnlockResource(HGLOBAL data);
int32_t FreeResource(HGLOBAL data);

// The bitmap resource `name` (MAKEINTRESOURCE number) of a module, as a bitmap object.
HBITMAP LoadBitmap(HINSTANCE hinst, const char* name);

} // extern "C"
