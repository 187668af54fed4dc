// The versions the tool reports: its own and its libraries'.
#pragma once

#include "context.h"

#include <cstdint>
#include <string>

namespace linvane {

// "1.0.10.0" from the four numbers of a version resource.
std::string DottedVersion(const uint16_t (&v)[4]);

// The text of `linvane --version`: "linvane VERSION", then one line per system library,
// "FILE VERSION MODULE "DESCRIPTION"", the file version from its version resource. A
// library that does not load is left out, named on standard error, and sets `status` to
// kExitSystemError.
std::string VersionReport(Context& ctx, int& status);

} // namespace linvane
