// The property-page provider entry.
#include "proppages.h"

#include "comm.h"
#include "err.h"
#include "reglayout.h"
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
        // The adapter's Device Configuration page is added here: its view takes over the
        // adapter record and builds one port record per port. Until it exists an adapter
        // gets no page.
        return 0;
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
        MsgBoxIds(nullptr, 502, 400, kBoxWarning);
    }
    return added;
}

extern "C" int16_t ENUMPROPPAGES(_DEVICE_INFO* lpdi, LPFNADDPROPSHEETPAGE lpfnAdd, LPARAM lParam) {
    return EnumPropPages(lpdi, lpfnAdd, lParam);
}
