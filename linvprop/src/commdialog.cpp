// The comm-configuration dialog entry.
#include "commdialog.h"

#include "framework.h"
#include "linvprop.h"
#include "model.h"
#include "reglayout.h"
#include "vc_pp.h"

uint32_t drvCommConfigDialog(const char* lpszFriendlyName, HWND hWnd, _COMM_CONFIG* lpCc) {
    // A null name or record is refused before anything else is looked at.
    if (lpszFriendlyName == nullptr || lpCc == nullptr)
        return ERROR_INVALID_PARAMETER;
    // The size check comes before any registry lookup, so a short record gets 122 even when no
    // port has that name.
    if (lpCc->dwSize < kCommConfigSize)
        return ERROR_INSUFFICIENT_BUFFER;
    char szDevicePath[kMaxPath];
    // On success szDevicePath holds the device key of the port; when no port matches, the result
    // is ERROR_BADKEY (1010) and no record is built.
    if (!FindPortSubkey(lpszFriendlyName, EnumNameForDeviceSubkey, szDevicePath))
        return ERROR_BADKEY;
    return DoDisplayCommConfigDialog(lpszFriendlyName, szDevicePath, hWnd, lpCc);
}

uint32_t DoDisplayCommConfigDialog(const char* /*lpszFriendlyName*/, const char* lpszRegSubkey,
                                   HWND hWnd, _COMM_CONFIG* lpCc) {
    HPROPSHEETPAGE pages[1] = {};
    // The header starts with no pages; AddInstallerPropPage stores the one page in pages[0] and
    // raises nPages to 1.
    _PROPSHEETHEADER header{
        PROPSHEETHEADER_V1_SIZE, PSH_PROPTITLE, hWnd, gHInstance, nullptr, 0, 0, pages};

    _ModelClass* model = nullptr;
    Model_Constructor(&model, lpszRegSubkey, 0);
    if (!model)
        return ERROR_NOT_ENOUGH_MEMORY;
    _PortClass* port = nullptr;
    Port_Constructor(&port, lpszRegSubkey, lpCc, model->adaptDevType);
    _PP_ViewClass* view = nullptr;
    PP_View_Constructor(&view, model, port); // null without a port record
    uint32_t result = ERROR_NOT_ENOUGH_MEMORY;
    if (view) {
        view->borrowsRecords = 1;
        // With PSH_PROPTITLE the sheet's title is built from this description, as the test's
        // "Zelkor Wave 2 Port 1 Properties" caption shows.
        header.pszCaption = port->szDeviceDesc;
        if (PP_View_DisplaySheet(view, 1, AddInstallerPropPage,
                                 reinterpret_cast<LPARAM>(&header))) {
            PropertySheet(&header); // releases the page and its view
            // idRet is read before the port record is released below; 1 means the page applied its
            // settings, and anything else is reported as cancelled.
            result = port->idRet == 1 ? ERROR_SUCCESS : ERROR_CANCELLED;
        } else {
            PP_View_Destructor(&view); // the view alone
        }
    }
    Port_Destructor(&port);
    Model_Destructor(&model);
    return result;
}

int16_t AddInstallerPropPage(HPROPSHEETPAGE hPage, LPARAM lParam) {
    auto* header = reinterpret_cast<_PROPSHEETHEADER*>(lParam);
    // A header that already holds a page gets 0, so a second page is refused and FW_DisplaySheet
    // destroys it while the caller keeps its view.
    if (header == nullptr || header->nPages != 0)
        return 0;
    header->phpage[header->nPages++] = hPage;
    return 1;
}

extern "C" uint32_t DRVCOMMCONFIGDIALOG(const char* lpszFriendlyName, HWND hWnd,
                                        _COMM_CONFIG* lpCc) {
    return drvCommConfigDialog(lpszFriendlyName, hWnd, lpCc);
}
