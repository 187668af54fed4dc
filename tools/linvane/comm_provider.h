// The comm-configuration provider's entry points as the comm API calls them, looked up in
// the provider library by their export names. Each is null, with the loader's message
// printed, when the library or the entry is missing.
#pragma once

#include "commcfg.h"
#include "context.h"

#include <cstdint>

namespace linvane {

using GetDefaultCommConfigProc = uint32_t (*)(const char*, _COMM_CONFIG*, uint32_t*);
using SetDefaultCommConfigProc = uint32_t (*)(const char*, _COMM_CONFIG*, uint32_t);
using CommConfigDialogProc = uint32_t (*)(const char*, HWND, _COMM_CONFIG*);

inline GetDefaultCommConfigProc GetDefaultCommConfig(Context& ctx) {
    return reinterpret_cast<GetDefaultCommConfigProc>(ctx.ProviderEntry("DRVGETDEFAULTCOMMCONFIG"));
}

inline SetDefaultCommConfigProc SetDefaultCommConfig(Context& ctx) {
    return reinterpret_cast<SetDefaultCommConfigProc>(ctx.ProviderEntry("DRVSETDEFAULTCOMMCONFIG"));
}

inline CommConfigDialogProc CommConfigDialog(Context& ctx) {
    return reinterpret_cast<CommConfigDialogProc>(ctx.ProviderEntry("DRVCOMMCONFIGDIALOG"));
}

} // namespace linvane
