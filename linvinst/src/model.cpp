/*
 * Allocates the address record with Record_New and fills in its IP address and TCP port only when
 * that allocation succeeds, frees it through Record_Free, and opens a help topic.
 */
#include "model.h"
#include "record.h"

#include "linvhost/loader.h"
#include "linvhost/window.h"

void Model_Constructor(_ModelClass** lpthis, uint32_t ipAddress, uint32_t tcpPort) {
    _ModelClass* model = Record_New(lpthis);
    if (!model)
        return;
    model->ipAddress = ipAddress;
    model->tcpPort = tcpPort;
}

void Model_Destructor(_ModelClass** lpthis) {
    Record_Free(lpthis);
}

void Model_DisplayHelp(_ModelClass* /*model*/, HWND hwnd, uint32_t section) {
    WinHelp(hwnd, "zelnet.hlp", HELP_CONTEXT, section);
}
