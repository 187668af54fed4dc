// Test hooks of the drawing layer: what is still alive, for leak checks.
#pragma once

#include <cstddef>

namespace linvhost::draw {

// Objects and contexts made and not yet freed (stock objects excluded).
size_t LiveObjects();
size_t LiveContexts();

} // namespace linvhost::draw
