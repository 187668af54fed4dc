// Add Adapter, from the home screen: the dialog "Add Adapter" (template kAA_Template of the
// tool's resources) lists the adapter models by display name; OK hands the chosen model to
// the installer as `linvane install` does, whose class installer then asks for the
// adapter's address.
#pragma once

#include "context.h"

#include "linvhost/window.h"

#include <string>

namespace linvane {

// True when an adapter was installed; `path` then holds its device key. Cancelling either
// dialog installs nothing and changes nothing.
bool RunAddAdapter(Context& ctx, HWND owner, std::string& path);

} // namespace linvane
