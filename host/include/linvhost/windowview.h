// A read-only description of the windows a user sees: what a dump shows, what a script
// checks, what a picture would draw. Taken fresh whenever needed; it holds no window
// state of its own beyond the handles it names.
#pragma once

#include "linvhost/draw.h"
#include "linvhost/drawops.h"
#include "linvhost/window.h"

#include <string>
#include <vector>

namespace linvhost {

// One entry of a combo box or list box.
struct EntryView {
    std::string text; // "" in a list that stores no texts
    LPARAM data = 0;
    bool selected = false;
};

// What one row of an owner-drawn list showed when its owner drew it.
struct RowView {
    int32_t row = -1;
    bool drawn = false;    // any text was drawn
    std::string text;      // the texts drawn, joined by spaces
    bool selected = false; // drawn in the highlight colours
    bool grayed = false;   // drawn in the gray text colour
    // Every operation the owner drew, in the row's own pixels (row top at y = 0): what a
    // picture of the row shows beyond its text (tree lines, bitmaps).
    std::vector<draw::Op> ops;
    int32_t height = 0; // of the row, in pixels
};

// What a control is, as a user sees it. The name of each (KindName) is what a dump and
// a refused action show.
enum class ControlKind : uint8_t {
    Button,        // a push button
    DefaultButton, // the push button Enter presses
    CheckBox,      // set by its owner
    AutoCheckBox,  // toggles itself when clicked
    Radio,
    GroupBox, // a frame with a title: drawn by the button class, but no button
    Edit,
    Static,    // a label
    Picture,   // a bitmap or an icon
    ComboBox,  // a drop-down combo box that also takes typed text
    DropList,  // a drop-down list: its entries only
    ListBox,   // a single-selection list
    MultiList, // a multiple-selection list
};

// "button", "default-button", "checkbox", "auto-checkbox", "radio", "groupbox", "edit",
// "static", "picture", "combobox", "droplist", "listbox", "multilist".
const char* KindName(ControlKind kind);

// A push button: pressed by a click, Space or Enter.
constexpr bool IsPushButton(ControlKind k) {
    return k == ControlKind::Button || k == ControlKind::DefaultButton;
}
// A control a click presses: push buttons, check boxes and radio buttons (a group box is
// no button: it takes no click).
constexpr bool IsButton(ControlKind k) {
    return IsPushButton(k) || k == ControlKind::CheckBox || k == ControlKind::AutoCheckBox ||
           k == ControlKind::Radio;
}
// A control the user types into: an edit field or a combo box that takes typed text.
constexpr bool TakesTypedText(ControlKind k) {
    return k == ControlKind::Edit || k == ControlKind::ComboBox;
}
// A drop-down combo box or drop-down list.
constexpr bool IsCombo(ControlKind k) {
    return k == ControlKind::ComboBox || k == ControlKind::DropList;
}
// A list box, of single or multiple selection.
constexpr bool IsList(ControlKind k) {
    return k == ControlKind::ListBox || k == ControlKind::MultiList;
}
// Labels, frames and pictures: they only show, and a click goes through them.
constexpr bool IsDecoration(ControlKind k) {
    return k == ControlKind::GroupBox || k == ControlKind::Static || k == ControlKind::Picture;
}

struct ControlView {
    HWND hwnd = nullptr;
    int32_t id = -1;
    ControlKind kind = ControlKind::Static; // a dead window shows as a label
    std::string text;                       // "" for lists
    bool enabled = true;
    bool visible = true;
    bool focused = false;
    bool checkable = false; // check boxes and radio buttons
    UINT check = 0;
    bool storesTexts = true; // combo boxes, and lists that are not owner-drawn or keep texts
    bool multiSelect = false;
    bool ownerDrawn = false;
    std::vector<EntryView> entries; // combo boxes and lists
    RECT rect;                      // in pixels, relative to the dialog or page
    uint32_t style = 0;             // the template's style bits
    HINSTANCE module = nullptr;     // the module of its dialog (a picture's bitmap)
    int32_t fontHeight = 0;         // cell height of its font, in pixels
    int32_t top = 0;                // lists: the first row in view
    int32_t caret = -1;             // a multiple-selection list: the row Space toggles;
                                    // an edit field: the characters before the caret, as
                                    // its user placed it (-1: after the text)
    int32_t itemHeight = 0;         // lists: the height of a row
};

struct PageView {
    HWND hwnd = nullptr;
    std::string title;
    bool active = false;
};

// A dialog, or a property sheet with its pages.
struct WindowView {
    HWND hwnd = nullptr;
    bool sheet = false;
    std::string title;
    std::vector<PageView> pages;    // a sheet's pages that have a window, in tab order
    HWND activePage = nullptr;      // a sheet's page on show
    std::vector<HWND> pageControls; // the active page's controls, in tab order
    std::vector<HWND> controls;     // the dialog's (or sheet's own) controls
    RECT rect;
    // Dialog base units: pixels per 4 horizontal and per 8 vertical dialog units.
    int32_t baseX = 6, baseY = 13;
};

// Repaints the owner-drawn lists waiting for it, as the platform does before the user
// sees them (their owners draw).
void PaintPendingLists();
// Describes a dialog or sheet. Empty (null hwnd) for a dead window.
WindowView DescribeWindow(HWND window);
// Describes a control. Empty (null hwnd) for a dead window.
ControlView DescribeControl(HWND control);
// Has the owner draw the rows of an owner-drawn list that are in view into `dc`, rows
// `width` pixels wide from the context's origin (an empty list: its one request for no
// item). The owner's drawing code runs: the list may be gone after.
void DrawVisibleRows(HWND list, HDC dc, int32_t width);
// Has the owner draw every row of an owner-drawn list into a recording context and
// reports what each showed. The owner's drawing code runs: the list may be gone after.
std::vector<RowView> DrawRows(HWND list);
// The name of a control's kind as a dump shows it: KindName(kind), with " owner-drawn"
// after a list whose owner draws its rows.
std::string KindName(const ControlView& control);

// One button of a message box.
struct MessageBoxButton {
    int id = 0;             // the answer it gives: IDOK, IDYES, ...
    const char* label = ""; // "OK", "Yes", ...
    // The word a user's recorded answer names it by ("ok", "yes", ...); "" for the
    // buttons no answer names (Abort, Retry, Ignore).
    const char* word = "";
};
// The buttons of a message box of the given style (MB_...), left to right; the first is
// the default.
std::vector<MessageBoxButton> MessageBoxButtons(UINT flags);
// The words of every button some answer names, in the order yes, no, ok, cancel.
std::vector<std::string> MessageBoxAnswerWords();
// The control of a dialog, page or sheet (its own controls only) with this id, or null.
HWND ControlOf(HWND parent, int32_t id);
// The group of a control, in tab order: its siblings from the last one at or before it
// with WS_GROUP up to the next with WS_GROUP, as the platform groups controls (radio
// buttons, arrow keys). Empty for a dead window or one without a parent.
std::vector<HWND> ControlGroup(HWND control);

} // namespace linvhost
