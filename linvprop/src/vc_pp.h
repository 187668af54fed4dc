// The Port Settings controls: a port's bits per second, data bits, parity, stop bits and
// flow control. One set of controls serves as a property-sheet page (templates 136, and
// 141 without the Advanced... button for the comm-configuration dialog) and as the modal
// Port Properties dialog (template 131) that the Device Configuration page opens on one of
// its port records.
//
// The page templates carry a picture control that shows the library's adapter picture
// (bitmap kBitmapPortSettings, linvprop_ids.h); the windowing host draws it.
#pragma once

#include "linesettings.h"
#include "linvhost/propsheet.h"
#include "linvhost/window.h"
#include "model.h"

#include <cstdint>

inline constexpr uint16_t kPP_TemplateDialog = 131;
inline constexpr uint16_t kPP_TemplatePage = 136;
inline constexpr uint16_t kPP_TemplatePageNoAdvanced = 141;
inline constexpr uint32_t kPP_HelpContext = 2000;

// Control ids of templates 131, 136 and 141.
inline constexpr int32_t kPP_Ctrl_BaudRateBox = 1301; // drop-down combo box, takes typed text
inline constexpr int32_t kPP_Ctrl_DataBitsBox = 1302;
inline constexpr int32_t kPP_Ctrl_ParityBox = 1303;
inline constexpr int32_t kPP_Ctrl_StopBitsBox = 1304;
inline constexpr int32_t kPP_Ctrl_FlowCtlBox = 1305;
inline constexpr int32_t kPP_Ctrl_Help = 1306;
inline constexpr int32_t kPP_Ctrl_RestoreDefaults = 1307;
inline constexpr int32_t kPP_Ctrl_Advanced = 1308;

struct _PP_ViewClass {
    HWND hWnd;
    _ModelClass* model;
    _PortClass* port;
    // The value of the bit-rate text when 1301 last gained the focus; 0xFFFFFFFF after
    // initialisation.
    uint32_t baudOnFocus;
    int16_t advancedHidden; // 1: the page of the comm-configuration dialog (template 141)
    HWND hwndBaudRate, hwndDataBits, hwndParity, hwndStopBits, hwndFlowCtl;
    // The entry each of the four lists (data bits, parity, stop bits, flow control, in
    // that order) showed when it was filled; -2 once Restore Defaults has chosen for it.
    // A list whose selection is still that entry was not changed, and applying leaves its
    // DCB fields exactly as stored, even a value that no entry stands for.
    int32_t filledEntry[4];
    // 1: the records are lent to the view, which then frees only itself. The modal Port
    // Properties dialog borrows the Device Configuration page's records; the
    // comm-configuration dialog entry keeps its records until it has read the outcome
    // (idRet) after the sheet has released the page. 0: a Device Manager page, which owns
    // both records and releases them with itself.
    int16_t borrowsRecords;
};

// The list index of each list's default entry, which Restore Defaults selects; rewritten
// by every fill (-1 when the list has no default entry: no 9600 below that maxBaud).
struct _PORTSTTGSINDICES {
    uint32_t BaudRate;
    uint32_t DataBits;
    uint32_t Parity;
    uint32_t StopBits;
    uint32_t FlowCtrl;
};
extern _PORTSTTGSINDICES kPP_Ctrl_DefaultSttgsIndex;

// The page wrapper's recursion guard.
extern int16_t kPP_Ctrl_PortRecurse;

// Null in *lpthis when the view cannot be allocated or a record is missing.
void PP_View_Constructor(_PP_ViewClass** lpthis, _ModelClass* lpmodel, _PortClass* lpport);
// Releases the port and adapter records the view holds (unless it borrows them), frees
// the view and nulls *lpthis.
void PP_View_Destructor(_PP_ViewClass** lpthis);
// Creates the page (template 141 when hideAdvancedButton is 1, else 136) and offers it to
// lpfnAdd; nonzero when the sheet took it. When it returns 0 the view is still the
// caller's, to destroy once.
int16_t PP_View_DisplaySheet(_PP_ViewClass* self, int16_t hideAdvancedButton,
                             LPFNADDPROPSHEETPAGE lpfnAdd, LPARAM lParam);
// The modal Port Properties dialog (template 131) on records that stay the caller's,
// owned by hwndOwner. Returns 0 after showing message 502 when its view cannot be built,
// else 1 once the dialog has closed. OK leaves the applied settings in the port record
// (nothing is saved); Cancel restores the record as it was when the dialog opened.
int16_t PP_View_DisplayDialog(_ModelClass* model, _PortClass* port, HWND hwndOwner);

int16_t PP_Ctrl_pspDlgProcWrapper(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT PP_Ctrl_pspDlgProc(_PP_ViewClass* self, UINT msg, WPARAM wParam, LPARAM lParam);
uint16_t PP_Ctrl_pspCallback(HWND hwnd, UINT uMsg, _PROPSHEETPAGE* lppsp);
int16_t PP_Ctrl_diagDialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

int16_t PP_Ctrl_OnInitDialog(_PP_ViewClass* self);
void PP_Ctrl_diagOnInitDialog(_PP_ViewClass* self);
void PP_Ctrl_OnCommand(_PP_ViewClass* self, uint16_t id, HWND hwndCtl, uint16_t uNotifyCode);
int16_t PP_Ctrl_diagOnCommand(_PP_ViewClass* self, WPARAM wParam, LPARAM lParam);
LRESULT PP_Ctrl_pspOnNotify(_PP_ViewClass* self, WPARAM idFrom, const tagNMHDR* lpnmhdr);
// 1 when the bit rate is acceptable; otherwise shows message 505 or 504 and returns 0.
int16_t PP_Ctrl_VerifySettings(_PP_ViewClass* self);
void PP_Ctrl_OnApply(_PP_ViewClass* self);

void PP_Ctrl_FillBaudRate(_PP_ViewClass* self);
void PP_Ctrl_FillDataBits(_PP_ViewClass* self);
void PP_Ctrl_FillParity(_PP_ViewClass* self);
void PP_Ctrl_FillStopBits(_PP_ViewClass* self);
void PP_Ctrl_FillFlowCtl(_PP_ViewClass* self);
