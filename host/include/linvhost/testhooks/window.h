// Test hooks of the windowing layer: what is still alive, for leak checks.
#pragma once

#include <cstddef>

namespace linvhost::win {

// Windows made and not yet destroyed.
size_t LiveWindows();

} // namespace linvhost::win
