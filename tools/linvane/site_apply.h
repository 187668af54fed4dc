// Making an installation match a site file (`linvane site apply`): the plan first, then
// its changes through the system's libraries, in this order:
//   1. adapters to remove (--prune), through the class installer's removal;
//   2. adapters to install, through the class installer with the file's address and TCP
//      port typed into its prompt;
//   3. a new plan against what is now installed (the new adapters found by address), its
//      COM names checked again;
//   4. per adapter with changed properties or advanced port settings, its property sheet
//      under a generated UI script (site_sheet.h);
//   5. line settings through the comm API's set-default entry, for every port whose
//      configuration the file gives and now differs.
// Everything happens in the registry in memory: the caller saves once at the end, and
// nothing when this fails.
#pragma once

#include "context.h"
#include "site_file.h"
#include "site_state.h"

#include <ostream>

namespace linvane {

// The DCB of a port as the comm API has it: its stored "DCB" when valid, else what the
// provider's get-default entry gives (the default DCB for a port that stores none).
DcbOfPort CommApiDcb(Context& ctx);

// Applies `site`; prints the changes made to `out`. False, with the reason printed, on
// any error (the registry in memory may then be half changed: do not save it).
bool ApplySite(Context& ctx, const SiteFile& site, bool prune, std::ostream& out);

} // namespace linvane
