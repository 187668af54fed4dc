/*
 * Tests the pictures end to end. A UI script run drives a real dialog from a test resource module,
 * and a "picture" line writes the waiting window as a PNG. The file is read back with libpng, and
 * its size and pixels are checked at computed spots. Other tests check the transcript's "cut"
 * lines for texts wider than their controls, compare a waiting message box with DrawMessageBox's
 * own surface, and check focus drawing on each button. The last test checks that an unwritable
 * path stops the run with an error.
 */
#include "linvhost/picture.h"

#include "linvhost/propsheet.h"
#include "linvhost/resourceset.h"
#include "linvhost/testhooks/resources.h"
#include "paint/paint.h"
#include "testsupport/leak_check.h"
#include "testsupport/script_run.h"
#include "testsupport/templates.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>

using namespace testutil;
namespace paint = linvhost::paint;
namespace fs = std::filesystem;

namespace {

// Resource id of the shared dialog; the cut test builds its own dialog at kDialog + 1 in a
// separate module.
constexpr uint16_t kDialog = 400;
// Both colours have the same RGB value; they are named apart so that each check says which part of
// the picture it expects.
constexpr COLORREF kCaption = RGB(0, 0, 128);
constexpr COLORREF kHighlight = RGB(0, 0, 128);

// A PNG read back: its size and pixels (0x00BBGGRR).
linvhost::draw::Surface ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    // Forcing 8-bit RGB makes the buffer three bytes per pixel whatever the file holds, which the
    // packing loop assumes; a row stride of 0 means the rows are contiguous.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return {};
    linvhost::draw::Surface s(int32_t(image.width), int32_t(image.height));
    for (size_t i = 0; i < s.pixels.size(); ++i)
        s.pixels[i] = RGB(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    return s;
}

// An owner-drawn list of three rows, row 1 selected, each row filled with its colours.
int16_t ListProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_INITDIALOG:
        for (LPARAM i = 0; i < 3; ++i)
            SendDlgItemMessage(h, 1003, LB_ADDSTRING, 0, i);
        SendDlgItemMessage(h, 1003, LB_SETCURSEL, 1, 0);
        return 1;
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        // An itemID of -1 means there is no row to draw, as in an empty list, so nothing is drawn.
        if (int32_t(d->itemID) < 0)
            return 1;
        bool sel = d->itemState & ODS_SELECTED;
        SetBkColor(d->hDC, GetSysColor(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetTextColor(d->hDC, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        // ETO_OPAQUE fills all of rcItem with the background colour, so every pixel of a row is
        // the highlight or window colour; the pixel checks depend on this.
        ExtTextOut(d->hDC, d->rcItem.left + 1, d->rcItem.top, ETO_OPAQUE | ETO_CLIPPED, &d->rcItem,
                   "COM5", 4, nullptr);
        return 1;
    }
    case WM_COMMAND:
        if (w == IDOK || w == IDCANCEL)
            EndDialog(h, INT_PTR(w));
        return 0;
    default:
        return 0;
    }
}

// Button 20 ("Ask") opens a modal Yes/No question box over the dialog, and the script's picture
// line captures that box while it waits. The procedure returns TRUE only for WM_INITDIALOG.
int16_t AskProc(HWND h, UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_COMMAND && w == 20)
        MessageBox(h, "Really do it?", "Confirmation Required", MB_YESNO | MB_ICONQUESTION);
    if (msg == WM_COMMAND && (w == IDOK || w == IDCANCEL))
        EndDialog(h, INT_PTR(w));
    return msg == WM_INITDIALOG;
}

class PictureTest : public LeakCheckedTest {
  protected:
    // The list sits at 10,10 and OK at 140,10 in dialog units. The picture test derives pixel
    // positions from these numbers, so changing them means changing the expected coordinates.
    void SetUp() override {
        ControlTemplate list = List(1003, LBS_OWNERDRAWFIXED | LBS_NOTIFY);
        list.x = 10;
        list.y = 10;
        ControlTemplate ok = Button(1, "OK", BS_DEFPUSHBUTTON);
        ok.x = 140;
        ok.y = 10;
        linvhost::res::ResourceSet r;
        r.dialogs.push_back(Dialog(kDialog, "Ports", {list, ok, Button(20, "Ask")}));
        module = linvhost::res::CreateTestModule(std::move(r));
        // The directory name includes the process id, so that concurrent test processes never
        // write into the same folder.
        dir = fs::temp_directory_path() / ("linvpic-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    // The base TearDown runs last, so the test module is destroyed before leaks are counted.
    void TearDown() override {
        fs::remove_all(dir);
        linvhost::res::DestroyTestModule(module);
        LeakCheckedTest::TearDown();
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
    HINSTANCE module = nullptr;
    fs::path dir;
};

TEST_F(PictureTest, ADialogIsWrittenWithItsFrameControlsAndOwnerDrawnRows) {
    // The script writes a picture of the waiting dialog, then presses OK, which ends the dialog
    // with IDOK.
    ScriptRun run("picture \"" + Path("ports.png") + "\"\nok\n");
    EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(kDialog), nullptr, ListProc, 0), IDOK);
    EXPECT_EQ(run.Error(), std::nullopt);
    auto s = ReadPng(Path("ports.png"));
    // The dialog's 200 x 120 units in the font's units, plus frame and caption.
    HDC dc = GetDC(nullptr);
    // Builds an 11-pixel em font to get the metrics that the dialog's units were scaled with.
    HFONT font = CreateFont(-11, "MS Shell Dlg");
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    // A horizontal dialog unit is tmAveCharWidth / 4 pixels and a vertical one is tmHeight / 8.
    // For example, with an average width of 6, 200 units come to 300 pixels before the frame is
    // added.
    ASSERT_EQ(s.cx, paint::FrameWidth(200 * tm.tmAveCharWidth / 4));
    ASSERT_EQ(s.cy, paint::FrameHeight(120 * tm.tmHeight / 8));
    // One pixel in from the top-left border falls inside the caption bar.
    EXPECT_EQ(s.At(paint::kBorder + 1, paint::kBorder + 1), kCaption);
    // Row 1 of the list, drawn by its owner in the highlight colour, inside the list's
    // border (2 pixels) at its place in the dialog.
    int32_t x = paint::kBorder + 10 * tm.tmAveCharWidth / 4 + 2;
    int32_t y = paint::kBorder + paint::kCaptionHeight + 10 * tm.tmHeight / 8 + 2;
    // Each row is tmHeight tall, so row 1 spans y + tmHeight to y + 2 * tmHeight - 1. The three
    // checks test the exact pixels on each side of row 1's edges.
    EXPECT_EQ(s.At(x + 40, y + tm.tmHeight + tm.tmHeight - 1), kHighlight); // row 1's bottom
    EXPECT_EQ(s.At(x + 40, y + tm.tmHeight - 1), RGB(255, 255, 255));       // row 0's
    EXPECT_EQ(s.At(x + 40, y + 2 * tm.tmHeight), RGB(255, 255, 255));       // row 2's top
}

// An owner-drawn list whose row 0 is short and row 1 far wider than the list.
int16_t LongRowProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_INITDIALOG) {
        for (LPARAM i = 0; i < 2; ++i)
            SendDlgItemMessage(h, 1003, LB_ADDSTRING, 0, i);
        return 1;
    }
    if (msg == WM_DRAWITEM) {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        const char* text = d->itemData ? "Port 10 (COM14) -> (COM200) and more" : "COM5";
        if (int32_t(d->itemID) >= 0)
            ExtTextOut(d->hDC, d->rcItem.left + 1, d->rcItem.top, ETO_OPAQUE | ETO_CLIPPED,
                       &d->rcItem, text, UINT(std::strlen(text)), nullptr);
        return 1;
    }
    if (msg == WM_COMMAND && (w == IDOK || w == IDCANCEL))
        EndDialog(h, INT_PTR(w));
    return 0;
}

// Each case fixes a control's width in dialog units. The transcript must hold a "cut <id> " line
// exactly for the cases marked cut.
TEST_F(PictureTest, CutsListsEveryTextWiderThanItsControlAndNothingThatFits) {
    // Sizes far from the edge, so that any face gives the same answer.
    struct Case {
        ControlTemplate control;
        int16_t cx;
        bool cut;
    };
    std::vector<Case> cases{
        {Button(IDOK, "OK", BS_DEFPUSHBUTTON), 60, false},
        {Button(31, "Restore Defaults"), 16, true},
        {Control(32, "BUTTON", BS_AUTOCHECKBOX, "Use FIFO buffers"), 20, true},
        {Control(33, "BUTTON", BS_AUTOCHECKBOX, "FIFO"), 80, false},
        {Control(34, "STATIC", SS_LEFT, "Bits per second:"), 12, true},
        {List(1003, LBS_OWNERDRAWFIXED | LBS_NOTIFY), 60, true}, // row 1 only
    };
    std::vector<ControlTemplate> controls;
    int16_t y = 4;
    for (Case& c : cases) {
        c.control.x = 4;
        c.control.y = y;
        c.control.cx = c.cx;
        // The list is 40 units tall so that both rows are visible; the other controls are 10. The
        // next control starts 4 units below the previous one.
        c.control.cy = c.control.id == 1003 ? 40 : 10;
        y = int16_t(y + c.control.cy + 4);
        controls.push_back(c.control);
    }
    linvhost::res::ResourceSet r;
    r.dialogs.push_back(Dialog(kDialog + 1, "Cuts", controls));
    HINSTANCE cutsModule = linvhost::res::CreateTestModule(std::move(r));
    ScriptRun run("cuts\nok\n");
    DialogBoxParam(cutsModule, MAKEINTRESOURCE(kDialog + 1), nullptr, LongRowProc, 0);
    EXPECT_EQ(run.Error(), std::nullopt);
    std::string transcript = run.transcript.str();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control.text);
        std::string line = "cut " + std::to_string(c.control.id) + " ";
        EXPECT_EQ(transcript.find(line) != std::string::npos, c.cut) << transcript;
    }
    // For the list, only row 1's text is reported as cut; the short row 0 ("COM5") must not
    // appear.
    EXPECT_NE(transcript.find("cut 1003 \"Port 10 (COM14) -> (COM200) and more\""),
              std::string::npos);
    EXPECT_EQ(transcript.find("\"COM5\""), std::string::npos);
    linvhost::res::DestroyTestModule(cutsModule);
}

TEST_F(PictureTest, AMessageBoxIsWrittenWhileItWaits) {
    // The script clicks Ask, writes a picture of the question box while it waits, answers yes, and
    // then closes the dialog with OK.
    ScriptRun run("click 20\npicture \"" + Path("box.png") + "\"\nanswer yes\nok\n");
    EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(kDialog), nullptr, AskProc, 0), IDOK);
    EXPECT_EQ(run.Error(), std::nullopt);
    auto s = ReadPng(Path("box.png"));
    auto drawn =
        paint::DrawMessageBox("Confirmation Required", "Really do it?", MB_YESNO | MB_ICONQUESTION);
    ASSERT_EQ(s.cx, drawn.cx);
    // The written box equals a direct DrawMessageBox pixel for pixel, so the position checks below
    // also hold for DrawMessageBox.
    EXPECT_EQ(s.pixels, drawn.pixels);
    // Two buttons side by side on the bottom row, the first with the default's black frame;
    // the question icon at the top left.
    int32_t left = paint::kBorder, top = paint::kBorder + paint::kCaptionHeight;
    // 12 is the message box's margin below its buttons. bx centres two buttons with a 6-pixel gap
    // in the client width, as LayOutBox does.
    int32_t by = s.cy - paint::kBorder - 12 - paint::kButtonHeight;
    int32_t bx = left + (s.cx - 2 * paint::kBorder - 2 * paint::kButtonWidth - 6) / 2;
    // Five pixels down the left edge: black on Yes, which has the default's frame, and white on
    // No.
    EXPECT_EQ(s.At(bx, by + 5), RGB(0, 0, 0));
    EXPECT_EQ(s.At(bx + paint::kButtonWidth + 6, by + 5), RGB(255, 255, 255));
    // The icon sits 12 pixels in from the client's top-left corner; these points probe its outline
    // and its interior.
    EXPECT_EQ(s.At(left + 12 + 16, top + 12 + 1), RGB(0, 0, 0));       // the icon's outline
    EXPECT_EQ(s.At(left + 12 + 4, top + 12 + 16), RGB(255, 255, 255)); // its white disc
}

// The focused button of a box (Tab moves it) has the default's black frame and the
// dotted focus rectangle; the others have neither, and nothing else changes.
TEST(MessageBoxPictureTest, TheFocusedButtonIsDrawnFocused) {
    const UINT flags = MB_YESNOCANCEL | MB_ICONQUESTION;
    paint::MessageBoxGeometry g = paint::MessageBoxGeometryOf("Save", "Save the changes?", flags);
    ASSERT_EQ(g.buttons.size(), 3u);
    // Leaving out the focus argument draws the same picture as focus 0.
    EXPECT_EQ(paint::DrawMessageBox("Save", "Save the changes?", flags).pixels,
              paint::DrawMessageBox("Save", "Save the changes?", flags, 0).pixels);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    linvhost::draw::Surface first = paint::DrawMessageBox("Save", "Save the changes?", flags, 0);
    for (int focus : {0, 1, 2}) {
        SCOPED_TRACE(focus);
        linvhost::draw::Surface s =
            paint::DrawMessageBox("Save", "Save the changes?", flags, focus);
        for (int i = 0; i < 3; ++i) {
            const RECT& b = g.buttons[size_t(i)];
            // For each focus, only the focused button has black at its left edge and a non-face
            // pixel at (4,4).
            EXPECT_EQ(s.At(b.left, b.top + 5) == RGB(0, 0, 0), i == focus) << i; // the frame
            EXPECT_EQ(s.At(b.left + 4, b.top + 4) != face, i == focus) << i;     // a focus dot
        }
        // Outside the buttons the box is the same.
        for (int32_t y = 0; y < s.cy; ++y)
            for (int32_t x = 0; x < s.cx; ++x) {
                // Every pixel outside all three button rectangles must equal the focus-0 drawing.
                bool inButton = false;
                for (const RECT& b : g.buttons)
                    inButton |= x >= b.left && x < b.right && y >= b.top && y < b.bottom;
                if (!inButton && s.At(x, y) != first.At(x, y))
                    FAIL() << "differs at " << x << "," << y;
            }
    }
}

TEST_F(PictureTest, APictureThatCannotBeWrittenStopsTheRunAtItsLine) {
    std::string path = Path("missing/dir.png");
    ScriptRun run("\npicture \"" + path + "\"\nok\n");
    EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(kDialog), nullptr, ListProc, 0), -1);
    EXPECT_EQ(run.Error(), "test.ui:2: cannot write " + path + ": No such file or directory");
    EXPECT_TRUE(fs::is_empty(dir)); // nothing half-written
}

} // namespace
