// The host's window records and the operations its parts (dialogs, property sheets, the
// user) share. Not seen by the libraries.
#pragma once

#include "linvhost/resources.h"
#include "linvhost/window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace linvhost::win {

enum class Kind { Dialog, Frame, Button, Edit, Static, ComboBox, ListBox };

struct Item {
    std::string text;
    LPARAM data = 0;
    bool selected = false;
};

// Window procedure of a frame window (a property sheet).
using FrameProc = LRESULT (*)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace linvhost::win

struct linv_window {
    linvhost::win::Kind kind = linvhost::win::Kind::Static;
    int32_t id = -1;
    uint32_t style = 0;
    std::string text;
    HWND parent = nullptr;      // a control's dialog; a dialog's owner; a page's sheet
    std::vector<HWND> children; // controls in template order, which is also the tab order
    bool enabled = true;
    bool visible = true;
    std::vector<std::pair<int32_t, LONG_PTR>> slots;
    HFONT font = nullptr;
    bool ownsFont = false;
    RECT rect; // in pixels, relative to the parent

    // Dialogs and pages.
    DLGPROC proc = nullptr;
    HINSTANCE hinst = nullptr;
    bool modal = false;
    bool ended = false;
    INT_PTR endCode = 0;
    HWND focusBefore = nullptr; // restored when a modal dialog ends
    int baseX = 6, baseY = 13;  // dialog base units: pixels per 4 x-units, per 8 y-units

    // Frames.
    linvhost::win::FrameProc frameProc = nullptr;
    void* frameData = nullptr;
    HWND activePage = nullptr;

    // Buttons.
    UINT check = 0;
    // Edit fields and the text of combo boxes.
    size_t limit = 0; // 0: no limit beyond the platform's 30000 characters
    // Combo boxes and list boxes.
    std::vector<linvhost::win::Item> items;
    int32_t cursel = -1; // single selection; the caret index of a multiple-selection list
    int32_t top = 0;
    int32_t itemHeight = 0;
    bool dirty = false; // waits for repainting
};

namespace linvhost::win {

bool Alive(HWND hwnd);
bool IsOwnerDrawnList(HWND hwnd);
bool IsMultiList(HWND hwnd);
bool HasStrings(HWND hwnd);
bool AcceptsFocus(HWND hwnd);
// First control of a dialog that takes the focus (tab stop, enabled, visible).
HWND FirstTabStop(HWND dlg);
// The control of a dialog (or frame) with this id.
HWND FindChild(HWND parent, int32_t id);
// "button", "checkbox", "edit", "combobox", ... as in dumps.
std::string KindName(HWND hwnd);

struct Created {
    HWND hwnd = nullptr;
    LRESULT initAnswer = 0;
};
// Makes a dialog or page window from a template: font message, controls (measure-item
// messages of owner-drawn lists), then the initialise message. Null hwnd when a control
// class is unknown or the window was destroyed during initialisation.
Created CreateDialogWindow(HINSTANCE hinst, const res::DialogTemplate& tmpl, HWND parent,
                           DLGPROC proc, LPARAM init);
// A frame window (for a property sheet) and a push button on it.
HWND CreateFrame(const std::string& title, HWND owner, FrameProc proc, void* data);
HWND AddButton(HWND parent, int32_t id, const std::string& text, uint32_t style);
// The default processing of a dialog or frame window (text, font, key-to-item answers).
LRESULT DefaultProcessing(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Destroys a window and its children: WM_DESTROY to a dialog's procedure first.
void Destroy(HWND hwnd);

// Waits for the user until `hwnd` ends (its `ended` flag) or the run cannot go on;
// repaints invalidated lists before each wait. Returns false when the run failed or no
// user answered.
bool WaitForUser(HWND hwnd);
// The innermost modal dialog or sheet, or null.
HWND InnermostModal();
void PushModal(HWND hwnd);
void PopModal(HWND hwnd);

// Repaints the owner-drawn lists waiting for it.
void PaintPending();

// What one owner-drawn row showed when drawn.
struct RowDrawing {
    int32_t row = -1;
    bool drawn = false; // any text was drawn
    std::string text;
    bool selected = false; // drawn in the highlight colours
    bool grayed = false;   // drawn in the gray text colour
};
// Draws every row of an owner-drawn list into a recording context (WM_DRAWITEM with
// ODA_DRAWENTIRE) and reports what each showed.
std::vector<RowDrawing> DrawAllRows(HWND list);

// The user's input, as the platform's controls take it. Each returns "" when done, or
// the reason it could not be done.
std::string UserClick(HWND ctl);
std::string UserFocus(HWND ctl);
std::string UserType(HWND ctl, const std::string& text);
std::string UserSelect(HWND ctl, int32_t index);
std::string UserToggleRow(HWND list, int32_t row);
std::string UserDoubleClick(HWND list, int32_t row);
std::string UserKey(HWND list, UINT vk);

} // namespace linvhost::win
