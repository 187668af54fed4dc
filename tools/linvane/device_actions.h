// What the Device Manager does to one device: open its property sheet, install an adapter,
// remove one. The single commands (props, install, remove) and the home screen (manager)
// both call these, so that a device is handled the same way from either. Each runs its
// dialogs under the user installed now (a UI script or the terminal) and changes only the
// registry in memory; saving is the caller's (session_saving.h: a sheet's OK and Apply
// are saved as they happen).
#pragma once

#include "context.h"
#include "inventory.h"

#include <cstdint>
#include <optional>
#include <string>

namespace linvane {

// A device the property-page provider may add pages for: a port or an adapter.
struct DeviceRef {
    std::string path; // its device key
    bool adapter = false;
};

enum class SheetOutcome {
    closed,  // the sheet ran; what OK or Apply stored is in the registry
    noPages, // the provider added no page for the device (an ordinary serial port)
    failed,  // the provider could not be loaded (the reason printed)
};

// Asks the provider for the device's pages, as the platform's Device Manager does, and
// runs the sheet of the pages it gave, titled by the device's friendly name, else its
// description, else its key.
SheetOutcome ShowDeviceSheet(Context& ctx, const DeviceRef& device);

// The UI script that answers the class installer's address prompt: types the address (in
// host order) and the TCP port that are given, then presses OK on what it then shows.
std::string AddressPromptAnswers(std::optional<uint32_t> ip, std::optional<uint32_t> tcpPort);

enum class InstallOutcome {
    installed,
    cancelled, // the address prompt was cancelled: the registry is as it was
    failed,    // the installer could not be loaded or no instance number is free
};

// Creates the device key of a new adapter of `model` as the platform's enumerator does and
// hands it to the class installer, which asks for its address and installs it and its
// ports. `path` receives the new adapter's key when it is installed.
InstallOutcome InstallAdapter(Context& ctx, const ModelEntry& model, std::string& path);

// Removes the adapter at `path` (its device key) as the device installer does: the class
// installer's removal, then the adapter with its ports and driver keys. False when the
// class installer could not be loaded.
bool RemoveAdapter(Context& ctx, const std::string& path);

} // namespace linvane
