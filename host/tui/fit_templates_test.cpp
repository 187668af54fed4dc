// Every dialog template of both libraries, laid out by the terminal user at 80 x 24 and at
// 132 x 43: inside the screen, every text whole, no two controls on the same cells, and
// what stood left of, above or on the line of another control in the template still does.
#include "fit.h"
#include "linvhost/loader.h"
#include "linvhost/propsheet.h"
#include "linvhost/resourceset.h"
#include "linvhost/styles.h"
#include "linvhost/user.h"
#include "linvhost/windowview.h"
#include "placement.h"
#include "testsupport/leak_check.h"
#include "testsupport/probe_user.h"

#include <gtest/gtest.h>

#include <functional>

using namespace linvhost;
using namespace linvhost::tui;
using testutil::ProbeUser;

namespace {

int16_t NeutralProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? 1 : 0;
}

// The cells a control's text takes as the terminal draws it: "[" text "]" for a push
// button, "[x] " text for a check box or radio button, the text of a label, the text and
// the caret of an edit field, the widest entry and the drop mark of a combo box.
int TextCols(const ControlView& c) {
    int u = -1;
    int text = int(Width(StripMnemonic(c.text, u)));
    if (IsPushButton(c.kind))
        return text + 2;
    if (c.kind == ControlKind::CheckBox || c.kind == ControlKind::AutoCheckBox ||
        c.kind == ControlKind::Radio)
        return text + 4;
    if (c.kind == ControlKind::Edit)
        return text + 1;
    if (IsCombo(c.kind)) {
        for (const EntryView& e : c.entries)
            text = std::max(text, int(Width(e.text)));
        return text + 2;
    }
    return c.kind == ControlKind::Static ? 1 : text; // a label: its lines, checked below
}

bool Overlap(const Cells& a, const Cells& b) {
    return a.col < b.col + b.cols && b.col < a.col + a.cols && a.row < b.row + b.rows &&
           b.row < a.row + a.rows;
}

bool Inside(const Cells& outer, const Cells& inner) {
    return inner.col >= outer.col && inner.row >= outer.row &&
           inner.col + inner.cols <= outer.col + outer.cols &&
           inner.row + inner.rows <= outer.row + outer.rows;
}

// The template rectangle, a combo box's closed box only.
RECT Closed(const ControlView& c, int32_t baseY) {
    RECT r = c.rect;
    if (IsCombo(c.kind))
        r.bottom = std::min(r.bottom, r.top + baseY * 14 / 8);
    return r;
}

std::string Name(const ControlView& c) {
    return std::string(KindName(c.kind)) + " " + std::to_string(c.id) + " \"" + c.text + "\"";
}

// What is wrong with the waiting window's layout on a screen of this size, one line each.
std::vector<std::string> Faults(HWND waiting, ScreenSize screen) {
    std::vector<std::string> faults;
    WindowView v = DescribeWindow(waiting);
    WindowPlacement p = PlaceWindow(v, screen);
    if (!p.fits) {
        faults.push_back("does not fit: needs " + std::to_string(p.needed.cols) + " x " +
                         std::to_string(p.needed.lines));
        return faults;
    }
    const Cells area =
        v.sheet ? Cells{p.pageFrame.col + 1, p.pageFrame.row + 1, p.pageFrame.cols - 2,
                        p.pageFrame.rows - 2}
                : Cells{p.frame.col + 1, p.frame.row + 1, p.frame.cols - 2, p.frame.rows - 2};
    if (!Inside({0, 0, screen.cols, screen.lines - kStatusRows}, p.frame))
        faults.push_back("frame off the screen");
    for (const Placed& b : p.buttons)
        if (!Inside(p.frame, b.at) || Overlap(b.at, p.pageFrame))
            faults.push_back("sheet button " + DescribeControl(b.hwnd).text + " misplaced");
    std::vector<ControlView> cs;
    std::vector<Cells> at;
    for (HWND h : v.sheet ? v.pageControls : v.controls) {
        ControlView c = DescribeControl(h);
        if (!c.visible)
            continue;
        cs.push_back(c);
        at.push_back(PlaceControl(c, p.origin));
    }
    const int32_t baseY = p.origin.baseY;
    for (size_t i = 0; i < cs.size(); ++i) {
        const ControlView& c = cs[i];
        if (!Inside(area, at[i]))
            faults.push_back(Name(c) + " outside the dialog");
        if (at[i].cols < TextCols(c))
            faults.push_back(Name(c) + " cut: " + std::to_string(at[i].cols) + " cells for " +
                             std::to_string(TextCols(c)));
        if (c.kind == ControlKind::Static) {
            int u = -1;
            std::vector<std::string> lines = Wrap(StripMnemonic(c.text, u), at[i].cols);
            for (const std::string& l : lines)
                if (int(Width(l)) > at[i].cols)
                    faults.push_back(Name(c) + " cut: a word wider than its cells");
            if (int(lines.size()) > at[i].rows)
                faults.push_back(Name(c) + " cut: " + std::to_string(lines.size()) + " lines in " +
                                 std::to_string(at[i].rows) + " rows");
        }
        for (size_t j = 0; j < cs.size(); ++j) {
            if (i == j)
                continue;
            const ControlView& d = cs[j];
            RECT a = Closed(c, baseY), b = Closed(d, baseY);
            bool frames = c.kind == ControlKind::GroupBox && a.left <= b.left &&
                          a.right >= b.right && a.top <= b.top && a.bottom >= b.bottom;
            if (frames) {
                Cells inner{at[i].col + 1, at[i].row + 1, at[i].cols - 2, at[i].rows - 2};
                if (!Inside(inner, at[j]))
                    faults.push_back(Name(d) + " not inside the frame of " + Name(c));
                continue;
            }
            if (d.kind == ControlKind::GroupBox && b.left <= a.left && b.right >= a.right &&
                b.top <= a.top && b.bottom >= a.bottom)
                continue;
            if (i < j && Overlap(at[i], at[j]))
                faults.push_back(Name(c) + " overlaps " + Name(d));
            bool sameRows = a.top < b.bottom && b.top < a.bottom;
            bool sameCols = a.left < b.right && b.left < a.right;
            if (a.right <= b.left && sameRows && at[i].col + at[i].cols > at[j].col)
                faults.push_back(Name(c) + " no longer left of " + Name(d));
            if (a.bottom <= b.top && sameCols && at[i].row + at[i].rows > at[j].row)
                faults.push_back(Name(c) + " no longer above " + Name(d));
            // A label on the line of the field it names stays on its row.
            int32_t middle = (a.top + a.bottom) / 2;
            if (c.kind == ControlKind::Static && (TakesTypedText(d.kind) || IsCombo(d.kind)) &&
                a.right <= b.left && middle >= b.top && middle < b.bottom && at[i].row != at[j].row)
                faults.push_back(Name(c) + " not on the row of " + Name(d));
        }
    }
    return faults;
}

class FitTemplatesTest : public testutil::LeakCheckedTest {};

TEST_F(FitTemplatesTest, EveryTemplateOfBothLibrariesShowsWholeAt80x24And132x43) {
    int checked = 0;
    for (const char* name : {"linvprop", "linvinst"}) {
        std::string path = std::string(LINV_BIN_DIR) + "/lib" + name + ".so";
        HINSTANCE lib = LoadLibrary(path.c_str());
        ASSERT_NE(lib, nullptr) << path;
        for (const res::DialogTemplate& t : res::Resources(lib)->dialogs) {
            for (ScreenSize screen : {ScreenSize{24, 80}, ScreenSize{43, 132}}) {
                SCOPED_TRACE(std::string(name) + " dialog " + std::to_string(t.id) + " \"" +
                             t.caption + "\" at " + std::to_string(screen.cols) + " x " +
                             std::to_string(screen.lines));
                std::vector<std::string> faults{"never shown"};
                ProbeUser user([&](HWND w) { faults = Faults(w, screen); });
                if (t.style & WS_CHILD) { // a page: shown in a sheet of its own
                    _PROPSHEETPAGE psp{
                        PROPSHEETPAGE_V1_SIZE, PSP_DEFAULT, lib,    MAKEINTRESOURCE(t.id), nullptr,
                        NeutralProc,           0,           nullptr};
                    HPROPSHEETPAGE page = CreatePropertySheetPage(&psp);
                    _PROPSHEETHEADER h{PROPSHEETHEADER_V1_SIZE,
                                       PSH_PROPTITLE,
                                       nullptr,
                                       lib,
                                       t.caption.c_str(),
                                       1,
                                       0,
                                       &page};
                    PropertySheet(&h);
                } else {
                    DialogBoxParam(lib, MAKEINTRESOURCE(t.id), nullptr, NeutralProc, 0);
                }
                for (const std::string& f : faults)
                    ADD_FAILURE() << f;
                ++checked;
            }
        }
        FreeLibrary(lib);
    }
    EXPECT_GE(checked, 2 * 6); // both libraries' templates were found and shown
}

} // namespace
