#include "context.h"

#include "linvhost/loader.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace linvane {

namespace fs = std::filesystem;

namespace {

std::string DefaultRegistryPath() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return (fs::path(state) / "linvane" / "registry.reg").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "state" / "linvane" / "registry.reg").string();
    return "linvane-registry.reg";
}

} // namespace

std::string ProgramFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

std::string LibraryPath(const std::string& file) {
    fs::path beside = fs::path(ProgramFolder()) / file;
    std::error_code ec;
    if (fs::exists(beside, ec))
        return beside.string();
    return (fs::path(ProgramFolder()) / LINV_LIBDIR_FROM_BIN / file).lexically_normal().string();
}

Context::~Context() {
    for (auto& [file, lib] : libraries_)
        FreeLibrary(lib);
}

bool Context::OpenRegistry() {
    if (!registryOption.empty()) {
        registryPath_ = registryOption;
    } else if (const char* env = std::getenv("LINVANE_REGISTRY"); env && *env) {
        registryPath_ = env;
    } else {
        registryPath_ = DefaultRegistryPath();
    }
    std::string error;
    session_ = linvhost::regdisk::RegistrySession::Open(
        registryPath_, kDefaultRegistry, error,
        readOnly ? linvhost::regdisk::Access::readOnly : linvhost::regdisk::Access::readWrite);
    if (!session_) {
        std::cerr << "linvane: " << error << "\n";
        return false;
    }
    return true;
}

bool Context::SaveRegistry() {
    if (!session_)
        return true;
    std::string error;
    if (!session_->Save(error)) {
        std::cerr << "linvane: registry not saved: " << error << "\n";
        return false;
    }
    return true;
}

HINSTANCE Context::Library(const std::string& file) {
    if (auto it = libraries_.find(file); it != libraries_.end())
        return it->second;
    std::string path = LibraryPath(file);
    HINSTANCE lib = LoadLibrary(path.c_str());
    if (!lib) {
        std::cerr << "linvane: cannot load " << path << "\n";
        return nullptr;
    }
    libraries_.emplace(file, lib);
    return lib;
}

void* Context::Entry(const std::string& file, const char* exportName) {
    HINSTANCE lib = Library(file);
    if (!lib)
        return nullptr;
    void* entry = GetProcAddress(lib, exportName);
    if (!entry)
        std::cerr << "linvane: " << file << " exports no " << exportName << "\n";
    return entry;
}

} // namespace linvane
