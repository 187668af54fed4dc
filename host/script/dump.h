// The `dump` of a UI script: the waiting dialog or sheet written into the transcript,
// one line per page, control, entry and owner-drawn row (docs/ui-script.md).
#pragma once

#include "linvhost/window.h"

#include <ostream>

namespace linvhost::script {

void Dump(std::ostream& out, HWND window);

} // namespace linvhost::script
