// Library resources: string tables, dialog templates, bitmaps and the version record.
// Each library carries its own resources in its module image; the host finds them
// through the instance handle it gave the library at load.
#pragma once

#include "linvhost/types.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
// Loads string `id` of the module into buf, cut to cb - 1 characters; returns the number
// of characters copied (0 when the id has no string; buf then holds "").
int32_t LoadString(HINSTANCE hinst, uint16_t id, char* buf, int32_t cb);
}

namespace linvhost::res {

// One control of a dialog template. `cls` is the control's window class ("BUTTON",
// "EDIT", "STATIC", "COMBOBOX", "LISTBOX"); `style` holds the window and class style bits
// (see styles.h), WS_CHILD and WS_VISIBLE included; positions are in dialog units.
struct ControlTemplate {
    int32_t id = -1; // -1 for controls without an id (static texts, group boxes, pictures)
    std::string cls;
    uint32_t style = 0;
    std::string text; // for a picture: the bitmap resource number in decimal
    int16_t x = 0, y = 0, cx = 0, cy = 0;

    bool operator==(const ControlTemplate&) const = default;
};

struct DialogTemplate {
    uint16_t id = 0;
    std::string caption;
    uint32_t style = 0; // window and DS_ styles; DS_SETFONT when `font` is given
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string font;
    uint16_t pointSize = 0;
    std::vector<ControlTemplate> controls; // in template order (also the tab order)

    bool operator==(const DialogTemplate&) const = default;
};

struct StringEntry {
    uint16_t id = 0;
    std::string text;

    bool operator==(const StringEntry&) const = default;
};

// The depths of the bitmaps the resource compiler takes and the drawing layer draws: 1, 4
// and 8 bits per pixel with a colour table, and 24 bits per pixel (blue, green, red).
inline constexpr uint16_t kBitmapDepths[] = {1, 4, 8, 24};
constexpr bool SupportedBitmapDepth(uint16_t bitsPerPixel) {
    for (uint16_t d : kBitmapDepths)
        if (d == bitsPerPixel)
            return true;
    return false;
}
// Entries of a bitmap's colour table: `used` when given, else all a depth can index (none
// at 24 bits per pixel).
constexpr uint32_t ColourTableEntries(uint16_t bitsPerPixel, uint32_t used) {
    return used ? used : bitsPerPixel <= 8 ? (1u << bitsPerPixel) : 0u;
}

// A device-independent bitmap as stored: the 40-byte header, the colour table, the bits.
struct Bitmap {
    uint16_t id = 0;
    std::vector<uint8_t> dib;

    bool operator==(const Bitmap&) const = default;
};

struct VersionInfo {
    uint16_t fileVersion[4] = {};
    uint16_t productVersion[4] = {};
    std::string moduleName;  // e.g. "LINVPROP"
    std::string description; // e.g. "Zelkor Linvane Property Sheet Provider"

    bool operator==(const VersionInfo&) const = default;
};

struct ResourceSet {
    std::vector<StringEntry> strings;
    std::vector<DialogTemplate> dialogs;
    std::vector<Bitmap> bitmaps;
    VersionInfo version;

    bool operator==(const ResourceSet&) const = default;
};

// The module's resources (loaded from its image on first use); null for an unknown handle,
// an empty set for a module whose file carries no readable resources.
const ResourceSet* Resources(HINSTANCE hinst);
const DialogTemplate* FindDialog(HINSTANCE hinst, uint16_t id);
const Bitmap* FindBitmap(HINSTANCE hinst, uint16_t id);
// Text of string `id`, or nullptr when the module has none.
const std::string* FindString(HINSTANCE hinst, uint16_t id);

// A module that exists only in memory, with the given resources: lets tests run dialogs
// of their own without a library file. Released with DestroyTestModule, which ignores
// handles made by LoadLibrary (FreeLibrary releases those).
HINSTANCE CreateTestModule(ResourceSet resources);
void DestroyTestModule(HINSTANCE hinst);

} // namespace linvhost::res
