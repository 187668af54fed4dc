// Which COM numbers are held: the one rule that the installer, the adapter record, the
// port record and the tool's survey of the installation all follow.
//
// A port holds COM n when its "PortName" is "COM" (any case) followed by the figures of n,
// with n at least 1 (leading zeros allowed: "COM05" holds 5). "COM" alone, "COM0" and any
// other name hold no number. Every number from 1 up is covered here; a caller that tracks
// only some numbers (the dialogs' in-use map stops at kMaxComnum) passes its own limit.
#pragma once

#include "linvhost/types.h"

#include <cstdint>
#include <vector>

// "No COM number" wherever a COM number is stored.
inline constexpr uint32_t kNoComnum = 0xFFFFFFFFu;
// The highest COM number the dialogs list and their in-use map covers.
inline constexpr uint32_t kMaxComnum = 256;

// The COM number a port with this "PortName" holds; kNoComnum when it holds none.
uint32_t HeldComNumber(const char* portName);

// The COM number the open device key holds through its "PortName"; kNoComnum when none.
uint32_t DeviceHeldComNumber(HKEY hkeyDevice);

// Every COM number held by a port that the walk over installed devices finds (a "Ports"
// device with its driver key), ascending and each once, whatever its size.
std::vector<uint32_t> CollectHeldComNumbers();

// Whether `held` (ascending, as CollectHeldComNumbers gives it) holds comnum.
bool IsComNumberHeld(const std::vector<uint32_t>& held, uint32_t comnum);

// The first number from `from` upward that `held` does not hold. Numbers above
// `lastChecked` are taken as free without looking: a caller that must never hand out a
// held number passes kNoComnum.
uint32_t NextFreeComNumber(const std::vector<uint32_t>& held, uint32_t from, uint32_t lastChecked);

// Sets inUse[n] to 1 for every n from 1 to maxComnum that `held` holds; inUse has
// maxComnum + 1 entries, and the others are left as they are.
void MarkComNumbersInUse(const std::vector<uint32_t>& held, uint8_t* inUse, uint32_t maxComnum);

// 1 when an installed port other than the device at selfPath (compared without regard
// to case) holds comnum; 0 otherwise, and always for kNoComnum.
int16_t ComNumberHeldByOtherPort(const char* selfPath, uint32_t comnum);
