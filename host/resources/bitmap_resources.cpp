// A module's bitmaps as the libraries reach them: through resource handles (find, load,
// lock, free) or as bitmap objects of the drawing layer.
#include "linvhost/resources.h"

#include "linvhost/dib.h"
#include "linvhost/resourceset.h"
#include "linvhost/testhooks/resources.h"

#include <cstring>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

// The object an HRSRC points to: the module and bitmap id that FindResource resolved, read back by
// LoadResource.
struct linv_rsrc {
    HINSTANCE hinst = nullptr;
    uint16_t id = 0;
};

// The object an HGLOBAL points to: a private copy of one bitmap's bytes, made by each LoadResource
// call.
struct linv_rsrcdata {
    std::vector<uint8_t> bytes;
};

namespace {

// Every loaded block not yet freed. LockResource and FreeResource look a handle up here first, so
// a freed or unknown handle gives null or 0 instead of being used.
std::unordered_set<HGLOBAL> gResourceData;
// One handle per (module, id), kept so that repeated FindResource calls for the same bitmap return
// the same pointer.
std::map<std::pair<HINSTANCE, uint16_t>, std::unique_ptr<linv_rsrc>> gResources;

uint32_t ReadU32(const uint8_t* p) {
    // Little-endian; p[3] is widened first so that shifting it by 24 cannot reach the sign bit of
    // an int.
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

} // namespace

extern "C" {

HRSRC FindResource(HINSTANCE hinst, const char* name, const char* type) {
    // Only bitmaps named by integer id are found; string names and every other type give null.
    if (type != RT_BITMAP || !IS_INTRESOURCE(name))
        return nullptr;
    auto id = uint16_t(reinterpret_cast<uintptr_t>(name));
    if (!linvhost::res::FindBitmap(hinst, id))
        return nullptr;
    // operator[] adds an empty slot on the first lookup, which is filled just below.
    auto& slot = gResources[{hinst, id}];
    if (!slot)
        slot = std::make_unique<linv_rsrc>(linv_rsrc{hinst, id});
    return slot.get();
}

HGLOBAL LoadResource(HINSTANCE, HRSRC res) {
    if (!res)
        return nullptr;
    const auto* b = linvhost::res::FindBitmap(res->hinst, res->id);
    if (!b)
        return nullptr;
    // A copy, so bytes patched through LockResource never change the module's bitmap or other
    // loads.
    auto* data = new linv_rsrcdata{b->dib};
    gResourceData.insert(data);
    return data;
}

void* LockResource(HGLOBAL data) {
    return data && gResourceData.count(data) ? data->bytes.data() : nullptr;
}

int32_t UnlockResource(HGLOBAL) {
    return 0;
}

int32_t FreeResource(HGLOBAL data) {
    // Null, already freed or never loaded gives 0 and touches nothing.
    if (!data || !gResourceData.count(data))
        return 0;
    gResourceData.erase(data);
    delete data;
    return 1;
}

// Checks that the stored bitmap is whole (header, colour table and every row of bits)
// before the drawing layer reads it.
HBITMAP LoadBitmap(HINSTANCE hinst, const char* name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const auto* b = linvhost::res::FindBitmap(hinst, uint16_t(reinterpret_cast<uintptr_t>(name)));
    // 40 bytes is the smallest header read below.
    if (!b || b->dib.size() < 40)
        return nullptr;
    BITMAPINFOHEADER h;
    std::memcpy(&h, b->dib.data(), 40);
    if (!linvhost::dib::SupportedBitmapDepth(h.biBitCount) || h.biWidth <= 0)
        return nullptr;
    // Sizes are worked in 64 bits so that a huge width, height or colour count cannot wrap. For a
    // 4-bit image with 16 table entries the bits start at 40 + 16 * 4 = 104.
    uint64_t colours = linvhost::dib::ColourTableEntries(h.biBitCount, h.biClrUsed);
    uint64_t bitsAt = 40 + colours * 4;
    // A negative height marks top-down rows; its magnitude is the row count either way.
    uint64_t rows = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    uint64_t need = bitsAt + linvhost::dib::RowBytes(h) * rows;
    // The header's first field, its own size, must be exactly 40.
    if (b->dib.size() < need || ReadU32(b->dib.data()) != 40)
        return nullptr;
    return CreateDIBitmap(nullptr, &h, CBM_INIT, b->dib.data() + bitsAt,
                          reinterpret_cast<const BITMAPINFO*>(b->dib.data()), DIB_RGB_COLORS);
}

} // extern "C"

namespace linvhost::res {

size_t LiveResourceData() {
    // Lets tests see blocks that were loaded and never freed.
    return gResourceData.size();
}

} // namespace linvhost::res
