// The UI script that makes an adapter's property-sheet changes of a site plan, on the
// sheet the provider gives the adapter (its "Device Configuration" page): per port with
// changed advanced settings, Properties... of its row, Advanced..., the COM number, the
// forced rate and the two switches; then Properties... of the adapter row for its own
// properties; then OK.
//
// The pages check and store everything themselves (the serial device map, the friendly
// names, the adapter's per-port "SerialComm" entries), and they ask before handing out a
// COM number another device holds: the script answers Yes to each such question, which
// the plan has already checked is no double. The question comes when the number was held
// as the sheet opened (`heldAtOpen`). Advanced Settings offers COM1 to COM256 only, so the
// plan refuses a move above COM256.
//
// Why a script of the pages rather than writing the values: the pages' rules (which values
// a rename touches, the map kept exact when ports swap numbers) then have one home, the
// provider, and the tool cannot drift from them. A sheet per changed adapter costs one
// opening of its records (the page's walk for held numbers), small beside loading the file.
#pragma once

#include "site_plan.h"

#include <set>
#include <string>
#include <vector>

namespace linvane {

struct SheetPort {
    uint32_t port = 0;
    uint32_t currentCom = 0; // kNoComnum when it has none
};

// The script for the sheet changes in `changes` (all of one adapter) of the adapter with
// `ports` (its ports' current COM numbers), given the COM numbers held as the sheet opens.
std::string SheetScript(const std::vector<SiteChange>& changes, const std::vector<SheetPort>& ports,
                        const std::set<uint32_t>& heldAtOpen);

} // namespace linvane
