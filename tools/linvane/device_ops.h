// What the device commands do, as functions other commands call: installing an adapter
// through the class installer, removing one, and running a device's property sheet through
// the property-page provider. Each reaches the system libraries only through their
// exported entry points, as the platform does; the caller chooses the user who answers the
// dialogs (a DialogUser) before calling.
#pragma once

#include "context.h"
#include "inventory.h"

#include <cstdint>
#include <optional>
#include <string>

namespace linvane {

// Four decimal octets 0-255 ("10.0.0.20"), first octet in the most significant byte; or
// nullopt.
std::optional<uint32_t> ParseIp(const std::string& text);

// The UI script that answers the class installer's address prompt: types the address and
// the TCP port that are given, then presses OK.
std::string AddressPromptAnswers(std::optional<uint32_t> ip, std::optional<uint32_t> tcpPort);

// Creates the device key of a new adapter of `model` (the next free "Enum\Root\ZelkorLinvane"
// instance) and has the class installer install it with its ports. Returns the adapter's
// key path; nullopt, with the reason printed, when the library is missing, no instance
// number is free or the prompt was cancelled.
std::optional<std::string> InstallAdapter(Context& ctx, const ModelEntry& model);

// Removes the adapter at `path` with its ports: the class installer's removal (the serial
// device map), then the device installer's. False, with the reason printed, when the class
// installer cannot be loaded.
bool RemoveAdapter(Context& ctx, const std::string& path);

// Asks the property-page provider for the pages of the device at `path` (of class
// `className`) and runs them as one sheet captioned as the Device Manager does. False when
// the provider gives no page (or cannot be loaded; the reason printed).
bool RunPropertySheet(Context& ctx, const std::string& path, const std::string& className);

} // namespace linvane
