// The property-page provider entry.
#include "proppages.h"

#include "comm.h"
#include "err.h"
#include "linvprop_ids.h"
#include "reglayout.h"
#include "vc_dc.h"
#include "vc_pp.h"

#include <strings.h>

int16_t EnumPropPages(_DEVICE_INFO* lpdi, LPFNADDPROPSHEETPAGE lpfnAdd, LPARAM lParam) {
    if (lpdi == nullptr)
        return 0;
    _ModelClass* model = nullptr;
    Model_Constructor(&model, lpdi->szRegSubkey, 1);
    if (!model)
        return 0;
    int16_t added =
        DoDisplayPropSheet(&model, lpfnAdd, lParam, lpdi->szClassName, lpdi->szRegSubkey);
    if (added == 0)
        Model_Destructor(&model); // null when a view took it over and released it
    return added;
}

int16_t DoDisplayPropSheet(_ModelClass** lpmodel, LPFNADDPROPSHEETPAGE lpfnAdd, LPARAM lParam,
                           const char* lpszClassName, const char* lpszRegSubkey) {
    if (lpszClassName == nullptr)
        return 0;
    // Class names are compared whole, without regard to case.
    if (strcasecmp(lpszClassName, kClassAdapter) == 0) {
        // The Device Configuration page: its view takes the adapter record over and builds
        // one port record per port.
        _DC_ViewClass* view = nullptr;
        DC_View_Constructor(&view, *lpmodel, lpszRegSubkey);
        if (view)
            *lpmodel = nullptr;
        int16_t added = view ? DC_View_DisplaySheet(view, lpfnAdd, lParam) : 0;
        if (added == 0) {
            DC_View_Destructor(&view); // with its port records and the adapter record
            MsgBoxIds(nullptr, kMsgNoMemoryPortConfiguration, kCaptionCannotContinue, kBoxWarning);
        }
        return added;
    }
    if (strcasecmp(lpszClassName, kClassPorts) != 0)
        return 0;

    _PortClass* port = nullptr;
    Port_Constructor(&port, lpszRegSubkey, nullptr, (*lpmodel)->adaptDevType);
    _PP_ViewClass* view = nullptr;
    if (port) {
        PP_View_Constructor(&view, *lpmodel, port);
        if (view)
            *lpmodel = nullptr; // the view owns both records now
    }
    int16_t added = view ? PP_View_DisplaySheet(view, 0, lpfnAdd, lParam) : 0;
    if (added == 0) {
        if (view)
            PP_View_Destructor(&view); // with the port record and the adapter record
        else
            Port_Destructor(&port);
        MsgBoxIds(nullptr, kMsgNoMemoryPortSettings, kCaptionCannotContinue, kBoxWarning);
    }
    return added;
}

extern "C" int16_t ENUMPROPPAGES(_DEVICE_INFO* lpdi, LPFNADDPROPSHEETPAGE lpfnAdd, LPARAM lParam) {
    return EnumPropPages(lpdi, lpfnAdd, lParam);
}
