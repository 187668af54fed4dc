/*
 * Loads the desktop library once per process with dlopen and calls its exported entry point to
 * open a WindowUser. Failures come back as null with a reason in `why`.
 */
#include "desktop_library.h"

#include "context.h"

#include <dlfcn.h>

namespace linvane {

namespace desktop = linvhost::desktop;

std::unique_ptr<desktop::WindowUser> OpenWindowUser(int scale, std::string& why) {
    // Loaded once and never closed: SDL keeps threads and exit handlers of its own.
    static void* library = nullptr;
    // The handle stays null after a failed dlopen, so a later call tries to load the library
    // again.
    if (!library) {
        const std::string path = LibraryPath(desktop::kDesktopLibrary);
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* reason = dlerror();
            // dlerror can return null, in which case the path is reported instead.
            why = "cannot load the desktop library: " + std::string(reason ? reason : path);
            return nullptr;
        }
    }
    auto open = reinterpret_cast<desktop::OpenWindowUserEntry>(
        dlsym(library, desktop::kOpenWindowUserEntry));
    if (!open) {
        why = LibraryPath(desktop::kDesktopLibrary) + ": no entry point " +
              desktop::kOpenWindowUserEntry;
        return nullptr;
    }
    // The entry point fills `why` itself when the display does not open; the raw pointer it
    // returns is owned by the unique_ptr from here on.
    return std::unique_ptr<desktop::WindowUser>(open(scale, &why));
}

} // namespace linvane
