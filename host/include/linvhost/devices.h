// The host's own side of the device installer: its driver database, the child devices of
// a multi-function device, and the removal of a device. Used by the linvane tool and the
// tests; the libraries only use devinst.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace linvhost::devinst {

// A driver of the database.
struct DriverEntry {
    std::string className;
    std::string hardwareId;
    std::string description;
};

// The drivers the device installer knows, read from its built-in installation information.
const std::vector<DriverEntry>& DriverDatabase();
// Parses installation information; each bad line is reported ("line N: reason") and skipped.
std::vector<DriverEntry> ParseDriverDatabase(std::string_view text,
                                             std::vector<std::string>& errors);

// Key paths of the child devices of a multi-function device at `devicePath`.
std::vector<std::string> ChildDevices(const std::string& devicePath);

// Removes a device as the device installer does: its child devices first, then its
// device key (with every key below it) and its driver key. False when it has no key.
bool RemoveDevice(const std::string& devicePath);

} // namespace linvhost::devinst
