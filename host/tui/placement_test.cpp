/*
 * Checks the placement against real dialogs built in a test resource module. SetUp builds a form
 * template and a page template with one button, with every position on whole cells of 4 x 8 dialog
 * units. OnForm and OnSheet hand the given lambda to ProbeUser, then run the form as a dialog or
 * the page inside a property sheet; the lambda receives the window. The lambda tests place the
 * window on a 36 x 100 screen and compare HitTest and PlaceControl with cells worked out by hand.
 * FirstShownTest and BoxPlacementTest build their inputs directly.
 */
#include "placement.h"

#include "linvhost/propsheet.h"
#include "linvhost/resourceset.h"
#include "linvhost/styles.h"
#include "linvhost/testhooks/resources.h"
#include "linvhost/user.h"
#include "linvhost/windowview.h"
#include "testsupport/leak_check.h"
#include "testsupport/probe_user.h"
#include "testsupport/templates.h"

#include <gtest/gtest.h>

#include <functional>

using namespace testutil;
using namespace linvhost::tui;
using What = linvhost::tui::Hit::What;

namespace {

constexpr uint16_t kForm = 410;
constexpr uint16_t kPage = 411;
// 36 lines leave 35 above the status row for centring.
constexpr ScreenSize kScreen{36, 100};

// A zero size keeps the template's own size, so here only the list is given one.
ControlTemplate At(ControlTemplate c, int16_t x, int16_t y, int16_t cx = 0, int16_t cy = 0) {
    c.x = x;
    c.y = y;
    if (cx)
        c.cx = cx;
    if (cy)
        c.cy = cy;
    return c;
}

int16_t FormProc(HWND h, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_INITDIALOG)
        return 0;
    // Combo 12 gets exactly three entries, which the drop-down test counts on; list 15 gets ten
    // rows, COM5 to COM14.
    for (const char* s : {"9600", "19200", "38400"})
        SendDlgItemMessage(h, 12, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    for (int i = 0; i < 10; ++i) {
        std::string row = "COM" + std::to_string(5 + i);
        SendDlgItemMessage(h, 15, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    }
    // Row 6 of a list four rows high: rows 3 to 6 are in view.
    SendDlgItemMessage(h, 15, LB_SETCURSEL, 6, 0);
    return 1;
}

int16_t PageProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? 1 : 0;
}

class PlacementTest : public LeakCheckedTest {
  protected:
    void SetUp() override {
        // In cells, the edit field at (60, 8) is row 1, column 15. The list at (8, 40), 40 x 32
        // units, covers rows 5 to 8 and columns 2 to 11. OK at (140, 88) is row 11, column 35.
        linvhost::res::ResourceSet r;
        // Positions in dialog units, all on whole cells (4 x 8 units).
        r.dialogs.push_back(Dialog(
            kForm, "Form",
            {At(Static("&Name:"), 8, 8), At(Edit(10), 60, 8), At(Button(20, "Go"), 120, 8),
             At(Button(13, "&Auto", BS_AUTOCHECKBOX), 8, 24),
             At(Combo(12, CBS_DROPDOWNLIST), 60, 24), At(Combo(14, CBS_DROPDOWN), 124, 24),
             At(List(15, LBS_NOTIFY), 8, 40, 40, 32),
             At(Button(21, "Off", BS_PUSHBUTTON | WS_DISABLED), 120, 40),
             At(Button(1, "OK", BS_DEFPUSHBUTTON), 140, 88), At(Button(2, "Cancel"), 140, 104)}));
        // The page's Help button at (8, 8) lands one row and two columns from the page's origin.
        r.dialogs.push_back(Dialog(kPage, "Port Properties", {At(Button(30, "&Help"), 8, 8)}));
        module = linvhost::res::CreateTestModule(std::move(r));
    }
    void TearDown() override {
        linvhost::res::DestroyTestModule(module);
        LeakCheckedTest::TearDown();
    }
    void OnForm(std::function<void(HWND)> look) {
        ProbeUser user(std::move(look));
        DialogBoxParam(module, MAKEINTRESOURCE(kForm), nullptr, FormProc, 0);
    }
    void OnSheet(std::function<void(HWND)> look) {
        ProbeUser user(std::move(look));
        _PROPSHEETPAGE psp{};
        psp.dwSize = PROPSHEETPAGE_V1_SIZE;
        psp.hInstance = module;
        psp.pszTemplate = MAKEINTRESOURCE(kPage);
        psp.pfnDlgProc = PageProc;
        HPROPSHEETPAGE page = CreatePropertySheetPage(&psp);
        _PROPSHEETHEADER h{};
        h.dwSize = PROPSHEETHEADER_V1_SIZE;
        h.dwFlags = PSH_PROPTITLE;
        h.hInstance = module;
        // The OK, Cancel and Apply buttons the sheet test expects are not in the page template;
        // they come through PropertySheet.
        h.pszCaption = "Zelkor Wave 2 Port 1";
        h.nPages = 1;
        h.phpage = &page;
        PropertySheet(&h);
    }
    HINSTANCE module = nullptr;
};

// A null hwnd gives -1, which matches the id of every Nothing row.
int32_t IdOf(HWND h) {
    return h ? linvhost::DescribeControl(h).id : -1;
}

TEST_F(PlacementTest, ACellHitsWhatIsDrawnThere) {
    struct Row {
        const char* name;
        int row, col; // from the dialog's origin: template units / 8 and / 4
        What what;
        int32_t id;
        int32_t index;
    };
    // Button 20 at column 30 contains column 31. The disabled button starts at row 5, column 30,
    // so a click at column 32 gives Nothing. Combo 12 is one row high at row 3, so row 5 below it
    // is empty. Combo 14 starts at column 31, and column 45 is its drop mark. The list's rows 5 to
    // 8 show rows 3 to 6, keeping selection 6 in view.
    const Row rows[] = {
        {"button", 1, 31, What::Control, 20, -1},
        {"check box mark", 3, 2, What::Control, 13, -1},
        {"check box label", 3, 8, What::Control, 13, -1},
        {"edit field", 1, 20, What::Control, 10, -1},
        {"below an edit field of one row", 2, 20, What::Nothing, -1, -1},
        {"edit field's right edge is its own", 1, 28, What::Nothing, -1, -1},
        {"label", 1, 3, What::Nothing, -1, -1},
        {"closed drop-down list", 3, 15, What::Control, 12, -1},
        {"the room a drop-down opens into", 5, 20, What::Nothing, -1, -1},
        {"editable combo box's text", 3, 31, What::Control, 14, -1},
        {"editable combo box's drop mark", 3, 45, What::DropMark, 14, -1},
        {"first list row in view is row 3", 5, 2, What::Row, 15, 3},
        {"last list row in view", 8, 11, What::Row, 15, 6},
        {"below the list", 9, 2, What::Nothing, -1, -1},
        {"disabled button", 5, 32, What::Nothing, -1, -1},
        {"default button", 11, 36, What::Control, 1, -1},
        {"between the controls", 12, 20, What::Nothing, -1, -1},
        {"outside the dialog", -3, -3, What::Nothing, -1, -1},
    };
    OnForm([&](HWND w) {
        WindowPlacement p = PlaceWindow(linvhost::DescribeWindow(w), kScreen);
        // A 200 x 120 unit dialog: 50 x 15 cells in a frame, centred above the status line.
        EXPECT_EQ(p.frame.col, 24);
        // The frame is 52 x 17, so it sits at column (100 - 52) / 2 = 24 and row (35 - 17) / 2 =
        // 9; the origin is one cell inside.
        EXPECT_EQ(p.frame.row, 9);
        EXPECT_EQ(p.origin.col, 25);
        EXPECT_EQ(p.origin.row, 10);
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            Hit hit =
                HitTest(w, kScreen, nullptr, 0, p.origin.row + r.row, p.origin.col + r.col, 0);
            EXPECT_EQ(hit.what, r.what);
            EXPECT_EQ(IdOf(hit.hwnd), r.id);
            EXPECT_EQ(hit.index, r.index);
        }
    });
}

TEST_F(PlacementTest, AnOpenDropDownTakesEveryClick) {
    OnForm([&](HWND w) {
        WindowPlacement p = PlaceWindow(linvhost::DescribeWindow(w), kScreen);
        // The box is at origin row + 3, column 15. With three entries and entry 0 highlighted, all
        // three show, on rows box + 2 to box + 4.
        HWND combo = linvhost::ControlOf(w, 12);
        // The entries open below the box's frame edge: entry 0 two rows below the box.
        const int box = p.origin.row + 3, col = p.origin.col + 16;
        struct Row {
            const char* name;
            int row, col;
            What what;
            int32_t index;
        };
        const Row rows[] = {
            {"first entry", box + 2, col, What::Entry, 0},
            {"last entry", box + 4, col, What::Entry, 2},
            {"below the last entry", box + 5, col, What::Nothing, -1},
            {"the box itself", box, col, What::Nothing, -1},
            {"a button elsewhere", p.origin.row + 1, p.origin.col + 31, What::Nothing, -1},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            Hit hit = HitTest(w, kScreen, combo, 0, r.row, r.col, 0);
            EXPECT_EQ(hit.what, r.what);
            EXPECT_EQ(hit.index, r.index);
        }
    });
}

TEST_F(PlacementTest, ASheetsOwnButtonsAndTabSitAlongItsEdges) {
    OnSheet([&](HWND w) {
        // Apply, 9 cells, spans right - 12 to right - 4. Cancel, 10 cells, spans right - 23 to
        // right - 14. OK, 6 cells, spans right - 30 to right - 25. One blank cell follows each.
        WindowPlacement p = PlaceWindow(linvhost::DescribeWindow(w), kScreen);
        // "< OK > [ Cancel ] [ Apply ]" ends two cells inside the frame's right edge, one
        // row above its bottom.
        const int bottom = p.frame.row + p.frame.rows - 2, right = p.frame.col + p.frame.cols;
        struct Row {
            const char* name;
            int row, col;
            What what;
            int32_t id;
        };
        // The tab starts at frame.col + 2 on the row below the top border, so frame.col + 3 is
        // inside its label.
        const Row rows[] = {
            {"Apply", bottom, right - 4, What::Control, ID_APPLY_NOW},
            {"between Cancel and Apply", bottom, right - 13, What::Nothing, -1},
            {"Cancel", bottom, right - 14, What::Control, IDCANCEL},
            {"OK", bottom, right - 30, What::Control, IDOK},
            {"left of OK", bottom, right - 31, What::Nothing, -1},
            {"page's tab", p.frame.row + 1, p.frame.col + 3, What::Tab, -1},
            {"page's button", p.origin.row + 1, p.origin.col + 2, What::Control, 30},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            Hit hit = HitTest(w, kScreen, nullptr, 0, r.row, r.col, 0);
            EXPECT_EQ(hit.what, r.what);
            // A tab hit names the page rather than a control with an id, so it is compared with
            // the active page.
            if (r.what == What::Tab)
                EXPECT_EQ(hit.hwnd, linvhost::DescribeWindow(w).activePage);
            else
                EXPECT_EQ(IdOf(hit.hwnd), r.id);
        }
    });
}

// A click in the text of an edit field or an editable combo box gives the caret place of
// its cell, in the part of the text in view; the combo box's drop mark stays its own.
TEST_F(PlacementTest, AClickInAFieldsTextGivesTheCaretPlaceOfItsCell) {
    OnForm([&](HWND w) {
        for (int id : {10, 14}) {
            SCOPED_TRACE(id);
            HWND field = linvhost::ControlOf(w, id);
            // "abcdef" fits in both fields, so the first shown character is 0 and the caret equals
            // the cell clicked; caret 6 sits at the end of the text.
            SetWindowText(field, "abcdef");
            WindowPlacement p = PlaceWindow(linvhost::DescribeWindow(w), kScreen);
            Cells at = PlaceControl(linvhost::DescribeControl(field), p.origin);
            for (int cell : {0, 2, 5}) {
                Hit hit = HitTest(w, kScreen, nullptr, 0, at.row, at.col + cell, 6);
                EXPECT_EQ(hit.what, What::Control);
                EXPECT_EQ(hit.hwnd, field);
                EXPECT_EQ(hit.caret, cell);
            }
            // The editable combo box's last cell belongs to its drop mark, not to its text.
            if (id == 14) {
                EXPECT_EQ(HitTest(w, kScreen, nullptr, 0, at.row, at.col + at.cols - 1, 6).what,
                          What::DropMark);
            }
        }
    });
}

// The part of a field's text in view: all of it when it fits; else the end, with a cell
// for the caret after it; the caret of a focused field, moved back, stays in view.
TEST(FirstShownTest, TheEndOrTheCaretShows) {
    // Worked cases: 15 characters in 10 cells keep one cell for the caret, so 15 - 9 = 6. A
    // focused caret at 8 is already in view. Caret 2 pulls the start back to 2. Caret 40 counts as
    // 15 and keeps 6. A field of one cell always starts at 0.
    struct Case {
        const char* text;
        int cols;
        bool focused;
        size_t caret;
        size_t first;
    } cases[] = {
        {"abc", 10, true, 3, 0},
        {"abcdefghij", 10, false, 0, 1}, // ten characters and the caret's cell
        {"abcdefghijklmno", 10, false, 0, 6},
        {"abcdefghijklmno", 10, true, 15, 6},
        {"abcdefghijklmno", 10, true, 8, 6},  // in view already
        {"abcdefghijklmno", 10, true, 2, 2},  // moved back: the caret shows first
        {"abcdefghijklmno", 10, true, 40, 6}, // past the end: the end
        {"\xe9t\xe9s\x80", 3, false, 0, 3},   // Windows-1252: a byte a character
        {"abc", 1, false, 0, 0},              // one cell: the start
    };
    for (const Case& c : cases) {
        linvhost::ControlView v;
        v.kind = linvhost::ControlKind::Edit;
        v.text = c.text;
        v.focused = c.focused;
        // FirstShown reads only the text and the focus, so a view with no window is enough.
        EXPECT_EQ(FirstShown(v, c.cols, c.caret), c.first)
            << c.text << " in " << c.cols << ", caret " << c.caret;
    }
}

TEST(BoxPlacementTest, AMessageBoxsButtonsAreCentredBelowItsText) {
    // At 100 columns the wrap width is 60, so "Question: Really?" stays on one line.
    std::vector<std::string> lines = MessageLines("Really?", MB_ICONQUESTION, kScreen);
    ASSERT_EQ(lines, std::vector<std::string>{"Question: Really?"});
    // "[ Yes ] [ No ] [ Cancel ] " is 26 cells, the box 30 wide and 5 high.
    BoxPlacement p = PlaceBox("Confirmation Required", lines, {"Yes", "No", "Cancel"}, kScreen);
    // The width is the largest of 21 + 6 for the title, 26 + 4 for the buttons and 17 + 4 for the
    // line, which is 30. The height is 1 + 4 = 5. The box is centred on the whole screen at (100 -
    // 30) / 2 = 35 and (36 - 5) / 2 = 15.
    EXPECT_EQ(p.frame.cols, 30);
    EXPECT_EQ(p.frame.rows, 5);
    EXPECT_EQ(p.frame.col, 35);
    EXPECT_EQ(p.frame.row, 15);
    struct Row {
        const char* name;
        int row, col, button;
    };
    // The buttons start at 35 + (30 - 26) / 2 = 37 on row 15 + 3 = 18. Yes covers 37 to 43 with a
    // gap at 44, No covers 45 to 50, and Cancel covers 52 to 61. Row 16 holds the text.
    const Row rows[] = {
        {"Yes, first cell", 18, 37, 0},
        {"Yes, last cell", 18, 43, 0},
        {"between Yes and No", 18, 44, -1},
        {"No", 18, 46, 1},
        {"Cancel", 18, 57, 2},
        {"the text row", 16, 46, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(HitBox(p, r.row, r.col), r.button);
    }
}

} // namespace
