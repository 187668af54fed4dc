/*
 * Builds in-memory dialog and control templates for tests: each control helper adds the visible
 * style and, except for a label, a tab stop to the caller's style, placing the control at (0, 0)
 * with a fixed size in dialog units. Dialog wraps the controls in a 200 x 120 modal, captioned
 * frame.
 */
#include "templates.h"

namespace testutil {

ControlTemplate Button(int id, const std::string& text, uint32_t style) {
    return {id, "BUTTON", style | WS_TABSTOP | WS_VISIBLE, text, 0, 0, 50, 14};
}
ControlTemplate Edit(int id, uint32_t style) {
    return {id, "EDIT", style | WS_TABSTOP | WS_BORDER | WS_VISIBLE, "", 0, 0, 50, 14};
}
// A label gets id -1, no tab stop and no caller style.
ControlTemplate Static(const std::string& text) {
    return {-1, "STATIC", SS_LEFT | WS_VISIBLE, text, 0, 0, 50, 8};
}
ControlTemplate Combo(int id, uint32_t type) {
    return {id, "COMBOBOX", type | WS_TABSTOP | WS_VSCROLL | WS_VISIBLE, "", 0, 0, 60, 80};
}
ControlTemplate List(int id, uint32_t style) {
    return {id,  "LISTBOX", style | WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_VISIBLE, "", 0, 0,
            100, 80};
}
ControlTemplate Control(int id, const std::string& cls, uint32_t style, const std::string& text) {
    return {id, cls, style | WS_TABSTOP | WS_VISIBLE, text, 0, 0, 60, 60};
}
DialogTemplate Dialog(uint16_t id, const std::string& caption,
                      std::vector<ControlTemplate> controls) {
    DialogTemplate d;
    d.id = id;
    d.caption = caption;
    d.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.cx = 200;
    d.cy = 120;
    d.font = "MS Shell Dlg";
    d.pointSize = 8;
    d.controls = std::move(controls);
    return d;
}

} // namespace testutil
