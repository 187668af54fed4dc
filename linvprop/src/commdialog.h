// The comm-configuration dialog entry: an application lets the user edit a port's line
// settings in a one-page sheet and gets the edited DCB back in its _COMM_CONFIG. Nothing
// is written to the registry on this path.
#pragma once

#include "commcfg.h"
#include "linvhost/propsheet.h"

#include <cstdint>

// Result: 0 applied (OK, or Apply before Cancel: lpCc->dcb holds the settings applied
// last), 1223 closed without applying (lpCc untouched), 87 a null name or record, 122
// lpCc->dwSize below 52, 1010 no "Ports" device of that friendly name or port name,
// 8 the records or the page could not be built (also for a port of no known adapter
// model).
uint32_t drvCommConfigDialog(const char* lpszFriendlyName, HWND hWnd, _COMM_CONFIG* lpCc);

// Runs the sheet for the port whose device key is lpszRegSubkey. The name is not used.
//
// The outcome is the port record's idRet, read after the sheet has closed. The sheet
// releases its page, and with it the page's view, before it returns; so here the view
// only borrows the adapter and port records, which this function keeps until it has read
// idRet and then releases itself, each once, on every path.
uint32_t DoDisplayCommConfigDialog(const char* lpszFriendlyName, const char* lpszRegSubkey,
                                   HWND hWnd, _COMM_CONFIG* lpCc);

// The sheet's add function: lParam is the sheet header; it takes one page and refuses
// any further one (0).
int16_t AddInstallerPropPage(HPROPSHEETPAGE hPage, LPARAM lParam);

extern "C" uint32_t DRVCOMMCONFIGDIALOG(const char* lpszFriendlyName, HWND hWnd,
                                        _COMM_CONFIG* lpCc);
