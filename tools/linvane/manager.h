// The Device Manager home screen: the tool's own dialog "Zelkor Linvane Devices" (template
// kMG_Template of the tool's resources), listing every adapter with its ports and the
// other serial ports as a tree, with Properties..., Add Adapter..., Remove, Check... and
// Close. Each action goes through the code of its single command (device_actions.h,
// doctor.h); the list is then rebuilt from the registry with the selection kept on the
// same device, and each completed action is saved at once.
#pragma once

#include "context.h"
#include "session_saving.h"

namespace linvane {

// Runs the home screen under the user installed now, until it is closed. Its templates,
// strings and picture strip are the program's own resources (gHInstance). Returns the
// dialog's result (IDCANCEL once closed, -1 when it could not be shown). Each completed
// action is saved through `saving` at once, and each sheet it opens at its OK and Apply.
intptr_t RunManager(Context& ctx, SessionSaving& saving);

// Loads string `id` of the tool's resources with %1, %2 replaced by the arguments.
std::string ToolString(uint16_t id, const std::string& arg1 = {}, const std::string& arg2 = {});

} // namespace linvane
