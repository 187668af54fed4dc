// The host's window records and the operations the windowing layer's parts (windows,
// controls, dialogs, property sheets) share. Seen neither by the libraries nor by the
// user side, which reads windows through linvhost/windowview.h.
#pragma once

#include "linvhost/resources.h"
#include "linvhost/resourceset.h"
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

// --- The window table (window_table.cpp) ------------------------------------------------

// A new window of the table, in creation order.
HWND NewWindow(Kind kind, HWND parent);
bool Alive(HWND hwnd);
// Every window made and not yet destroyed, in creation order.
const std::vector<HWND>& AllWindows();
// Destroys a window and its children: WM_DESTROY to a dialog's procedure first.
void Destroy(HWND hwnd);
// Copies a text into a caller's buffer of cb bytes; returns the characters copied.
int32_t CopyOut(const std::string& text, char* buf, int64_t cb);
// The text an lParam points to ("" for null).
std::string TextOf(LPARAM lParam);

// --- The standard controls (controls.cpp) -----------------------------------------------

inline constexpr size_t kMaxText = 30000; // the platform's limit of an edit field without one

bool IsOwnerDrawnList(HWND hwnd);
bool IsMultiList(HWND hwnd);
bool HasStrings(HWND hwnd);
bool IsCheckBox(HWND hwnd);
bool IsGroupBox(HWND hwnd);
bool ComboHasEdit(HWND hwnd);
uint32_t ButtonType(HWND hwnd);
bool AcceptsFocus(HWND hwnd);
// First control of a dialog that takes the focus (tab stop, enabled, visible).
HWND FirstTabStop(HWND dlg);
// The control of a dialog (or frame) with this id.
HWND FindChild(HWND parent, int32_t id);
// "button", "checkbox", "edit", "combobox", ... as in dumps.
std::string KindName(HWND hwnd);
// Sends a control's notification to its owner as a command message.
void Notify(HWND ctl, uint16_t code);
// The notification of a control gaining or losing the focus.
void NotifyFocus(HWND ctl, bool gained);
// A control's window procedure.
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The default processing of a dialog or frame window (text, font, key-to-item answers).
LRESULT DefaultProcessing(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// --- Creation from templates (create.cpp) -----------------------------------------------

// Template `name` (MAKEINTRESOURCE number or "#n") of a module, or null.
const res::DialogTemplate* FindTemplate(HINSTANCE hinst, const char* name);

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

// --- The modal run (modal.cpp) ----------------------------------------------------------

// Runs a modal dialog or frame: it is the innermost waiting window until it ends (its
// `ended` flag) or the run cannot go on; invalidated lists are repainted before each
// wait. Returns false when the run failed or no user answered.
bool RunModal(HWND hwnd);
// Ends a modal window, gives the focus back to the window that had it before the modal
// window was made, and destroys it.
void CloseModal(HWND hwnd);

// --- The user (current_user.cpp) --------------------------------------------------------

// A user is installed and the run has not failed.
bool UserActive();
bool UserFailed();
// Hands one transcript line to the user (nothing without one).
void Record(const std::string& line);

// --- Owner-drawn lists (owner_draw.cpp) -------------------------------------------------

// Repaints the owner-drawn lists waiting for it.
void PaintPending();
// Repaints one owner-drawn list, row by row.
void Paint(HWND list);
// Has the owner draw the rows in view into `dc`, rows `width` pixels wide.
void PaintRows(HWND list, HDC dc, int32_t width);
// Rows of a list that fit its height.
int32_t VisibleRows(HWND list);

} // namespace linvhost::win
