// The host's view of a module's resources: string tables, dialog templates, bitmaps and
// the version record, as the resource compiler writes them and the windowing layer, the
// linvane tool and the tests read them. The libraries only use resources.h.
#pragma once

#include "linvhost/types.h"

#include <cstdint>
#include <string>
#include <vector>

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

// A device-independent bitmap as stored: the 40-byte header, the colour table, the bits
// (linvhost/dib.h).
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

// The running program as a module: the resources its own file carries (a program links
// them in as a library does, with linv_add_resources). The handle lives as long as the
// program.
HINSTANCE ProgramModule();

// The module's resources (loaded from its image on first use); null for an unknown handle,
// an empty set for a module whose file carries no readable resources.
const ResourceSet* Resources(HINSTANCE hinst);
const DialogTemplate* FindDialog(HINSTANCE hinst, uint16_t id);
const Bitmap* FindBitmap(HINSTANCE hinst, uint16_t id);
// Text of string `id`, or nullptr when the module has none.
const std::string* FindString(HINSTANCE hinst, uint16_t id);

} // namespace linvhost::res
