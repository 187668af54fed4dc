#include "model.h"

#include "linvhost/loader.h"
#include "linvhost/window.h"

void Model_Constructor(_ModelClass** lpthis, uint32_t ipAddress, uint32_t tcpPort) {
    auto* model = static_cast<_ModelClass*>(LocalAlloc(LMEM_ZEROINIT, sizeof(_ModelClass)));
    *lpthis = model;
    if (!model)
        return;
    model->ipAddress = ipAddress;
    model->tcpPort = tcpPort;
}

void Model_Destructor(_ModelClass** lpthis) {
    if (!lpthis || !*lpthis)
        return;
    LocalFree(*lpthis);
    *lpthis = nullptr;
}

void Model_DisplayHelp(_ModelClass* /*model*/, HWND hwnd, uint32_t section) {
    WinHelp(hwnd, "zelnet.hlp", HELP_CONTEXT, section);
}
