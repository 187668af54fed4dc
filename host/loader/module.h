// The record behind an instance handle, shared by the loader and the resource loader.
#pragma once

#include "linvhost/resources.h"

#include <memory>
#include <string>

struct linv_module {
    void* dl = nullptr; // the dynamic loader's handle; null for an in-memory test module
    std::string path;   // as given to LoadLibrary
    // The module's resources: read from its file on first use (resources.cpp), or given
    // at creation for a test module.
    std::unique_ptr<const linvhost::res::ResourceSet> resources;
};
