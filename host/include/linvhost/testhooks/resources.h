// Test hooks of the resource layer: modules that exist only in memory, and the count of
// resource data still loaded, for leak checks.
#pragma once

#include "linvhost/resourceset.h"

#include <cstddef>

namespace linvhost::res {

// A module that exists only in memory, with the given resources: lets tests run dialogs
// of their own without a library file. Released with DestroyTestModule, which ignores
// handles made by LoadLibrary (FreeLibrary releases those).
HINSTANCE CreateTestModule(ResourceSet resources);
void DestroyTestModule(HINSTANCE hinst);

// Resource data loaded by LoadResource and not yet given back with FreeResource.
size_t LiveResourceData();

} // namespace linvhost::res
