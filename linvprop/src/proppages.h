// The property-page provider entry: the Device Manager asks for the pages of an adapter
// or of one of its ports and gets one page added to its sheet.
#pragma once

#include "linvhost/devinst.h"
#include "linvhost/propsheet.h"
#include "model.h"

#include <cstdint>

// Builds the adapter record of the device (from its own key, or a port's key) and adds
// the device's page with lpfnAdd. Nonzero when a page was added. A device of no known
// adapter model (an ordinary serial port) or of another class gets no page and no
// message; a page that cannot be built or that the sheet refuses is reported with a
// message, and nothing the call built is left behind.
int16_t EnumPropPages(_DEVICE_INFO* lpdi, LPFNADDPROPSHEETPAGE lpfnAdd, LPARAM lParam);

// Adds the page for a device of class lpszClassName over the adapter record *lpmodel.
// When a view takes the adapter record over, *lpmodel is set to null: from then on the
// view releases it (with the page, or here when the page is not added). Otherwise the
// record stays the caller's. Nonzero when the sheet took the page.
int16_t DoDisplayPropSheet(_ModelClass** lpmodel, LPFNADDPROPSHEETPAGE lpfnAdd, LPARAM lParam,
                           const char* lpszClassName, const char* lpszRegSubkey);

extern "C" int16_t ENUMPROPPAGES(_DEVICE_INFO* lpdi, LPFNADDPROPSHEETPAGE lpfnAdd, LPARAM lParam);
