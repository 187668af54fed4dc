// Basic types and numbers of the platform that the two libraries are written against.
// The host layer provides them; the libraries see nothing else of the host.
#pragma once

#include <cstddef>
#include <cstdint>

// Registry key handle. 0 is never a valid handle.
using HKEY = uint32_t;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Handles that carry an address are pointer-sized on this platform.
struct linv_module;
struct linv_window;
using HINSTANCE = linv_module*;
using HWND = linv_window*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

// Platform error numbers used by the registry and the comm API.
inline constexpr uint32_t ERROR_SUCCESS = 0;
inline constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr uint32_t ERROR_BAD_PATHNAME = 161;
inline constexpr uint32_t ERROR_MORE_DATA = 234;
inline constexpr uint32_t ERROR_NO_MORE_ITEMS = 259;
inline constexpr uint32_t ERROR_BADDB = 1009;
inline constexpr uint32_t ERROR_BADKEY = 1010;
inline constexpr uint32_t ERROR_CANCELLED = 1223;

// Registry value types.
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
