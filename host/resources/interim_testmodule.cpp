// INTERIM, until the resources branch lands: in-memory modules only (CreateTestModule),
// string loading from them, and a help engine without topics. Replaced at merge by the
// real resource reader, which also finds the resources of loaded libraries.
#include "linvhost/help.h"
#include "linvhost/resources.h"

#include <cstring>
#include <map>
#include <memory>

namespace {

std::map<HINSTANCE, std::unique_ptr<linvhost::res::ResourceSet>>& Modules() {
    static std::map<HINSTANCE, std::unique_ptr<linvhost::res::ResourceSet>> modules;
    return modules;
}

} // namespace

extern "C" int32_t LoadString(HINSTANCE hinst, uint16_t id, char* buf, int32_t cb) {
    if (!buf || cb <= 0)
        return 0;
    buf[0] = '\0';
    const std::string* s = linvhost::res::FindString(hinst, id);
    if (!s)
        return 0;
    size_t n = std::min(s->size(), size_t(cb - 1));
    std::memcpy(buf, s->data(), n);
    buf[n] = '\0';
    return int32_t(n);
}

namespace linvhost::res {

const ResourceSet* Resources(HINSTANCE hinst) {
    auto it = Modules().find(hinst);
    return it == Modules().end() ? nullptr : it->second.get();
}

const DialogTemplate* FindDialog(HINSTANCE hinst, uint16_t id) {
    if (const auto* r = Resources(hinst))
        for (const auto& d : r->dialogs)
            if (d.id == id)
                return &d;
    return nullptr;
}

const Bitmap* FindBitmap(HINSTANCE hinst, uint16_t id) {
    if (const auto* r = Resources(hinst))
        for (const auto& b : r->bitmaps)
            if (b.id == id)
                return &b;
    return nullptr;
}

const std::string* FindString(HINSTANCE hinst, uint16_t id) {
    if (const auto* r = Resources(hinst))
        for (const auto& s : r->strings)
            if (s.id == id)
                return &s.text;
    return nullptr;
}

HINSTANCE CreateTestModule(ResourceSet resources) {
    // The handle is the address of a block of our own; it is never a loaded library.
    auto* handle = reinterpret_cast<HINSTANCE>(new char);
    Modules()[handle] = std::make_unique<ResourceSet>(std::move(resources));
    return handle;
}

void DestroyTestModule(HINSTANCE hinst) {
    if (Modules().erase(hinst))
        delete reinterpret_cast<char*>(hinst);
}

} // namespace linvhost::res

namespace linvhost::help {

std::optional<std::string> Topic(const std::string&, uint32_t) {
    return std::nullopt;
}

} // namespace linvhost::help
