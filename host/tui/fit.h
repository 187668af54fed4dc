// Fitting a dialog's controls into the cells a terminal has room for. The template's
// 4 x 8 dialog units make one cell where that fits; where it does not, the empty space of
// the template (blank rows, gaps, margins, group-box padding) shrinks first. Each control
// keeps the room its text needs (a label, a button's or check box's text whole, an edit
// field or combo box as wide as its text and entries), a group box keeps its contents
// inside its frame, and what stood left of, right of, above or below another control
// still does. Controls of one line that share a line of the template (a label and the
// field it names) share a row.
#pragma once

#include "layout.h"
#include "linvhost/windowview.h"

#include <vector>

namespace linvhost::tui {

struct Fit {
    bool fits = false;
    int cols = 0, rows = 0;   // the room used, or, when it does not fit, the least it needs
    std::vector<Cells> cells; // one a control, in the order given, from (0, 0)
};

// The cells of `controls` (pixels relative to their dialog or page, whose client area is
// `width` x `height` pixels and whose font has base units `baseX` x `baseY`) in at most
// `cols` x `rows` cells.
Fit FitControls(const std::vector<ControlView>& controls, int32_t width, int32_t height,
                int32_t baseX, int32_t baseY, int cols, int rows);

// The least cells wide a control must be to show its text whole (the widest entry for a
// combo box).
int NeededCols(const ControlView& control);
// True for a control of one row, whatever its template height (not a list, group box,
// picture or label of several lines).
bool OneRow(const ControlView& control, int32_t baseX, int32_t baseY);

} // namespace linvhost::tui
