// Resource lookup through instance handles. A library's resources sit in the ".linvres"
// section of its file; they are read and parsed the first time anything asks for them
// and stay with the module record until the library is freed.
#include "linvhost/resources.h"

#include "../loader/module.h"
#include "blob.h"
#include "elfsection.h"
#include "linvhost/resourceset.h"
#include "linvhost/testhooks/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <mutex>

namespace linvhost::res {

namespace {

std::mutex gLoadLock;

// The file the dynamic loader actually mapped: LoadLibrary may have been given a bare
// name found through the search path, which is not a path the host could open itself.
std::string ModuleFile(HINSTANCE hinst) {
    link_map* map = nullptr;
    if (hinst->dl && dlinfo(hinst->dl, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name &&
        map->l_name[0] != '\0')
        return map->l_name;
    return hinst->path;
}

// A module whose file has no resources gets an empty set; one whose resources are
// damaged too, with a note on standard error, since nothing in it can be trusted.
ResourceSet LoadFromFile(const std::string& file) {
    ElfSection section = ReadElfSection(file, kResourceSection);
    if (section.status == ElfStatus::NoSection)
        return {};
    if (section.status != ElfStatus::Ok) {
        std::fprintf(stderr, "linvhost: cannot read the resources of %s\n", file.c_str());
        return {};
    }
    std::string error;
    auto set = DecodeBlob(section.bytes.data(), section.bytes.size(), &error);
    if (!set) {
        std::fprintf(stderr, "linvhost: the resources of %s are damaged: %s\n", file.c_str(),
                     error.c_str());
        return {};
    }
    return std::move(*set);
}

template <typename T> const T* FindById(const std::vector<T>& items, uint16_t id) {
    auto it = std::find_if(items.begin(), items.end(), [id](const T& t) { return t.id == id; });
    return it == items.end() ? nullptr : &*it;
}

} // namespace

const ResourceSet* Resources(HINSTANCE hinst) {
    if (!hinst)
        return nullptr;
    std::lock_guard lock(gLoadLock);
    if (!hinst->resources)
        hinst->resources = std::make_shared<const ResourceSet>(LoadFromFile(ModuleFile(hinst)));
    return hinst->resources.get();
}

const DialogTemplate* FindDialog(HINSTANCE hinst, uint16_t id) {
    const ResourceSet* set = Resources(hinst);
    return set ? FindById(set->dialogs, id) : nullptr;
}

const Bitmap* FindBitmap(HINSTANCE hinst, uint16_t id) {
    const ResourceSet* set = Resources(hinst);
    return set ? FindById(set->bitmaps, id) : nullptr;
}

const std::string* FindString(HINSTANCE hinst, uint16_t id) {
    const ResourceSet* set = Resources(hinst);
    const StringEntry* entry = set ? FindById(set->strings, id) : nullptr;
    return entry ? &entry->text : nullptr;
}

HINSTANCE ProgramModule() {
    // The file the kernel started, whatever name the program was run by.
    static linv_module program{nullptr, "/proc/self/exe", nullptr};
    return &program;
}

HINSTANCE CreateTestModule(ResourceSet resources) {
    auto* module = new linv_module;
    module->resources = std::make_shared<const ResourceSet>(std::move(resources));
    return module;
}

void DestroyTestModule(HINSTANCE hinst) {
    if (hinst && !hinst->dl && hinst != ProgramModule())
        delete hinst; // a loaded library is freed by FreeLibrary
}

} // namespace linvhost::res

extern "C" int32_t LoadString(HINSTANCE hinst, uint16_t id, char* buf, int32_t cb) {
    if (!buf || cb <= 0)
        return 0;
    buf[0] = '\0';
    const std::string* text = linvhost::res::FindString(hinst, id);
    if (!text)
        return 0;
    size_t n = std::min(text->size(), static_cast<size_t>(cb) - 1);
    std::memcpy(buf, text->data(), n);
    buf[n] = '\0';
    return static_cast<int32_t>(n);
}
