/*
 * Writes the waiting dialog or sheet into the transcript: a header, then one line per page, then
 * the active page's controls, then the window's own controls. Each control line is followed by its
 * stored entries and its owner-drawn rows. PaintPendingLists runs before the window is described.
 * Controls no longer alive when reached are skipped.
 */
#include "dump.h"

#include "actions.h"
#include "linvhost/user.h"
#include "linvhost/windowview.h"

namespace linvhost::script {

namespace {

void DumpControl(std::ostream& out, HWND hwnd) {
    ControlView c = DescribeControl(hwnd);
    // A control with id -1 is written as "-", on its own line and on each of its entry and row
    // lines.
    std::string id = c.id == -1 ? "-" : std::to_string(c.id);
    out << "control " << id << " " << KindName(c) << " " << Quote(c.text) << " "
        << (c.enabled ? "enabled" : "disabled");
    if (!c.visible)
        out << " hidden";
    if (c.checkable)
        out << (c.check ? " checked" : " unchecked");
    if (c.focused)
        out << " focus";
    out << "\n";
    if (c.storesTexts)
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const EntryView& e = c.entries[i];
            out << "entry " << id << " #" << i << " " << Quote(e.text) << " data=" << e.data
                << (e.selected ? " selected" : "") << "\n";
        }
    if (c.ownerDrawn) {
        for (const RowView& r : DrawRows(hwnd)) {
            out << "row " << id << " #" << r.row << " ";
            // A row its owner did not draw is written as nothing-drawn instead of a text.
            if (!r.drawn)
                out << "nothing-drawn";
            else
                out << Quote(r.text);
            if (r.selected)
                out << " selected";
            if (r.grayed)
                out << " grayed";
            out << "\n";
        }
    }
}

} // namespace

void Dump(std::ostream& out, HWND window) {
    PaintPendingLists();
    WindowView v = DescribeWindow(window);
    out << "dump " << WaitName(window) << "\n";
    for (const PageView& p : v.pages)
        out << "page " << Quote(p.title) << (p.active ? " active" : "") << "\n";
    for (HWND c : v.pageControls)
        if (IsWindow(c))
            DumpControl(out, c);
    for (HWND c : v.controls)
        if (IsWindow(c))
            DumpControl(out, c);
}

} // namespace linvhost::script
