// Library loading through the dynamic loader, and the local heap.
#include "linvhost/loader.h"
#include "linvhost/testhooks/loader.h"

#include "module.h"

#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

using LoadEntry = int16_t (*)(HINSTANCE, uint16_t, uint32_t);
using ExitEntry = int16_t (*)(int16_t);

// A value of -1 lets every allocation through. At 0, every LocalAlloc fails. At n greater than 0,
// n more allocations are allowed: after LocalAllocFailAfter(2), the third LocalAlloc returns null.
long gAllocBudget = -1; // negative: unlimited
// Blocks handed out by LocalAlloc and not yet passed to LocalFree; reported by
// LocalAllocLiveBlocks.
size_t gLiveBlocks = 0;

} // namespace

extern "C" {

HINSTANCE LoadLibrary(const char* path) {
    if (!path)
        return nullptr;
    // RTLD_NOW resolves every symbol at load, so an unresolved one makes this call fail instead of
    // the first call that uses it.
    void* dl = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!dl)
        return nullptr;
    // LibMain is required. A library without it is closed and refused.
    auto entry = reinterpret_cast<LoadEntry>(dlsym(dl, "LibMain"));
    if (!entry) {
        dlclose(dl);
        return nullptr;
    }
    auto* module = new linv_module{dl, path, nullptr};
    // A zero result from LibMain refuses the load, and the handle and the record are both
    // released.
    if (entry(module, 0, 0) == 0) {
        dlclose(dl);
        delete module;
        return nullptr;
    }
    return module;
}

void* GetProcAddress(HINSTANCE hinst, const char* name) {
    if (!hinst || !hinst->dl || !name)
        return nullptr;
    return dlsym(hinst->dl, name);
}

void FreeLibrary(HINSTANCE hinst) {
    if (!hinst || !hinst->dl)
        return; // test modules go through DestroyTestModule
    // WEP is optional; it is called only if the library exports it, and always before the library
    // is closed.
    if (auto wep = reinterpret_cast<ExitEntry>(dlsym(hinst->dl, "WEP")))
        wep(0);
    dlclose(hinst->dl);
    delete hinst;
}

void* LocalAlloc(uint32_t flags, size_t bytes) {
    if (gAllocBudget == 0)
        return nullptr;
    // The budget is spent even when the allocation that follows fails.
    if (gAllocBudget > 0)
        --gAllocBudget;
    // A zero-byte request still allocates one byte, so that a successful call always returns a
    // non-null block and is counted.
    void* block = (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1)
                                          : std::malloc(bytes ? bytes : 1);
    if (block)
        ++gLiveBlocks;
    return block;
}

void* LocalFree(void* block) {
    if (block) {
        std::free(block);
        --gLiveBlocks;
    }
    return nullptr;
}

} // extern "C"

namespace linvhost {

void LocalAllocFailAfter(long count) {
    gAllocBudget = count;
}
size_t LocalAllocLiveBlocks() {
    return gLiveBlocks;
}

} // namespace linvhost
