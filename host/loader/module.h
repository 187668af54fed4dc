// The record behind an instance handle, shared by the loader and the resource loader.
#pragma once

#include <memory>
#include <string>

namespace linvhost::res {
struct ResourceSet;
}

struct linv_module {
    void* dl = nullptr; // the dynamic loader's handle; null for an in-memory test module
    std::string path;   // as given to LoadLibrary
    // The module's resources: read from its file on first use (resources.cpp), or given
    // at creation for a test module. Shared so that the loader, below the resource layer,
    // can free a module without knowing what a resource set is.
    std::shared_ptr<const linvhost::res::ResourceSet> resources;
};
