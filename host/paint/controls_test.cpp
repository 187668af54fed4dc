/*
 * Tests the painter by drawing one control on a face-coloured surface and checking single pixels
 * and pixel counts against the classic palette, so the expected colours hold only where the system
 * colours match these constants. Make builds a ControlView of a kind, text and size at the origin.
 * Paint places it at (10, 10) with a 10-pixel face margin all round, so any pixel drawn outside
 * the control shows up as a non-face colour. Count tallies one colour in a rectangle. Each test
 * walks a table of rows under SCOPED_TRACE, so a failure names the row.
 */
#include "paint/paint.h"

#include "linvhost/picture.h"
#include "testsupport/leak_check.h"

#include <gtest/gtest.h>

namespace {

using linvhost::ControlKind;
using linvhost::ControlView;
using linvhost::EntryView;
using linvhost::draw::Canvas;
using linvhost::draw::Surface;
namespace paint = linvhost::paint;

constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kLight = RGB(223, 223, 223);
// Every channel of the face inverted, 192 ^ 255 = 63, giving RGB(63, 63, 63).
constexpr COLORREF kDot = kFace ^ 0xFFFFFF; // the face colour under a focus dot

// Only kind, text and rect are set; every other field keeps ControlView's defaults, so tests set
// check, enabled, focused, entries and the rest themselves.
ControlView Make(ControlKind kind, const std::string& text, int32_t cx, int32_t cy) {
    ControlView v;
    v.kind = kind;
    v.text = text;
    v.rect = {0, 0, cx, cy};
    return v;
}

// Paints a control at (10, 10) of a face-coloured surface 20 pixels larger each way.
Surface Paint(const ControlView& v, bool pressed = false) {
    int32_t cx = v.rect.right - v.rect.left, cy = v.rect.bottom - v.rect.top;
    // For an 80 x 13 control the surface is 100 x 33.
    Surface s(cx + 20, cy + 20, kFace);
    // Inner moves the canvas origin so the control's (0, 0) lands on surface (10, 10).
    Canvas at = Canvas{&s}.Inner({10, 10, 10 + cx, 10 + cy});
    // A pressed state reaches only PaintButton, because PaintControl takes no pressed flag.
    if (pressed)
        paint::PaintButton(at, v, paint::DialogFontHeight(), true);
    else
        paint::PaintControl(at, v, paint::DialogFontHeight());
    return s;
}

// Pixels of a colour inside a rectangle.
int Count(const Surface& s, RECT r, COLORREF colour) {
    // The rectangle is half-open: right and bottom are excluded.
    int n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            n += s.At(x, y) == colour;
    return n;
}

class PaintTest : public testutil::LeakCheckedTest {};

TEST_F(PaintTest, CheckBoxShowsItsMarkOnlyWhenChecked) {
    struct Row {
        const char* name;
        UINT check;
        bool enabled;
        COLORREF inside, mark;
    };
    for (Row r :
         {Row{"unchecked", 0, true, kWhite, kWhite}, Row{"checked", 1, true, kWhite, kBlack},
          Row{"checked, disabled", 1, false, kFace, kShadow}}) {
        SCOPED_TRACE(r.name);
        ControlView v = Make(ControlKind::AutoCheckBox, "&Force", 80, 13);
        v.check = r.check;
        v.enabled = r.enabled;
        Surface s = Paint(v);
        // The box: 13 x 13 at the left, sunken, its inside 9 x 9 from (12, 12).
        EXPECT_EQ(s.At(10, 10), kShadow);
        // (22, 22) is the 13 x 13 box's last pixel, where a sunken edge's outer frame uses the
        // highlight.
        EXPECT_EQ(s.At(22, 22), kWhite);
        EXPECT_EQ(s.At(12, 12), r.inside); // a corner the tick leaves alone
        EXPECT_EQ(s.At(16, 17), r.mark);   // the tick's low point
        // The tick is black when enabled and shadow when disabled, so adding both counts finds it
        // either way: 21 pixels when checked, none otherwise.
        int marked = Count(s, {12, 12, 21, 21}, kBlack) + Count(s, {12, 12, 21, 21}, kShadow);
        EXPECT_EQ(marked, r.check ? 21 : 0);
    }
}

TEST_F(PaintTest, ButtonsShowDefaultPressedAndFocusedStates) {
    struct Row {
        const char* name;
        ControlKind kind;
        bool pressed;
        COLORREF topLeft, inner;
    };
    for (Row r : {Row{"plain", ControlKind::Button, false, kWhite, kLight},
                  Row{"default", ControlKind::DefaultButton, false, kBlack, kWhite},
                  Row{"pressed", ControlKind::Button, true, kBlack, kShadow},
                  Row{"default pressed", ControlKind::DefaultButton, true, kBlack, kShadow}}) {
        SCOPED_TRACE(r.name);
        // A 75 x 23 button at (10, 10) ends at pixel (84, 32).
        Surface s = Paint(Make(r.kind, "OK", 75, 23), r.pressed);
        // Plain raised buttons start with the highlight; a default button's black frame comes
        // first, and a pressed edge's outer top-left is dark shadow.
        EXPECT_EQ(s.At(10, 10), r.topLeft);
        EXPECT_EQ(s.At(11, 11), r.inner);
        // The bottom-right corner is dark unless the button is held down (then light).
        EXPECT_EQ(s.At(84, 32), r.pressed && r.kind == ControlKind::Button ? kWhite : kBlack);
    }
    // A focused button shows a dotted rectangle inside its edges: every other pixel.
    ControlView v = Make(ControlKind::DefaultButton, "", 75, 23);
    v.focused = true;
    Surface s = Paint(v);
    // The dotted rectangle starts at (14, 14), so dots fall on even offsets from x = 14.
    int32_t top = 10 + 4; // frame, two edges, then the dots
    for (int32_t x = 14; x < 30; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(s.At(x, top), (x - 14) % 2 == 0 ? kDot : kFace);
    }
    // With no text, the row under the dots holds only face.
    EXPECT_EQ(Count(s, {14, top + 1, 80, top + 2}, kDot), 0); // nothing inside but the face
}

TEST_F(PaintTest, TextStaysInsideItsControl) {
    const std::string longText = "A text far too long for its control, with &mnemonic";
    std::vector<ControlView> views = {
        Make(ControlKind::Static, longText, 60, 20),
        Make(ControlKind::Button, longText, 50, 14),
        Make(ControlKind::CheckBox, longText, 60, 13),
        Make(ControlKind::Edit, longText, 50, 20),
        Make(ControlKind::GroupBox, longText, 60, 40),
        Make(ControlKind::ComboBox, longText, 60, 80),
    };
    ControlView list = Make(ControlKind::ListBox, "", 60, 30);
    list.itemHeight = paint::DialogFontHeight();
    list.entries = {{longText, 0, true}, {"two", 0, false}, {"three", 0, false}};
    views.push_back(list);
    for (const ControlView& v : views) {
        SCOPED_TRACE(linvhost::KindName(v.kind));
        Surface s = Paint(v);
        // Make puts rect at the origin, so its right and bottom are the width and height.
        RECT inside{10, 10, 10 + v.rect.right, 10 + v.rect.bottom};
        int outside = 0;
        for (int32_t y = 0; y < s.cy; ++y)
            for (int32_t x = 0; x < s.cx; ++x)
                if (s.At(x, y) != kFace &&
                    (x < inside.left || y < inside.top || x >= inside.right || y >= inside.bottom))
                    ++outside;
        // Any non-face pixel in the 10-pixel margin means something was drawn outside the control.
        EXPECT_EQ(outside, 0);
        // Something must have been drawn inside: black text or a white field.
        EXPECT_GT(Count(s, inside, kBlack) + Count(s, inside, kWhite), 0);
    }
}

TEST_F(PaintTest, MnemonicsAreUnderlinedAndDisabledTextIsEngraved) {
    int32_t fh = paint::DialogFontHeight();
    // One row below the ascent, the same row that label.cpp underlines.
    int32_t underline = linvhost::draw::MetricsOf(fh).ascent + 1;
    int32_t hWidth = linvhost::draw::TextWidth(fh, false, "H");
    // "&Help" underlines the H; in "Fish && Chips" the pair shows one literal "&", so the strip
    // under the first character stays free of black.
    for (auto [text, underlined] : {std::pair{"&Help", true}, {"Fish && Chips", false}}) {
        SCOPED_TRACE(text);
        Surface s = Paint(Make(ControlKind::Static, text, 100, fh));
        EXPECT_EQ(Count(s, {10, 10 + underline, 10 + hWidth, 11 + underline}, kBlack),
                  underlined ? hWidth : 0);
    }
    ControlView v = Make(ControlKind::Button, "Apply", 75, 23);
    v.enabled = false;
    Surface s = Paint(v);
    // Inside the button's two-pixel raised edge: 10 + 75 - 2 = 83 and 10 + 23 - 2 = 31.
    RECT face{12, 12, 83, 31};
    // Disabled text is engraved in shadow and highlight, so no black is left on the face.
    EXPECT_EQ(Count(s, face, kBlack), 0);
    EXPECT_GT(Count(s, face, kShadow), 10);
    EXPECT_GT(Count(s, face, kWhite), 10); // the text's light shadow
}

TEST_F(PaintTest, AListShowsAScrollBarOnlyWhenItsRowsOverflow) {
    for (size_t rows : {3u, 20u}) {
        SCOPED_TRACE(rows);
        ControlView v = Make(ControlKind::ListBox, "", 80, 60);
        v.style = WS_VSCROLL;
        v.itemHeight = 13;
        v.entries.resize(rows, EntryView{"COM5", 0, false});
        // The rows get 60 - 4 = 56 pixels inside the border. 3 rows need 39 and fit; 20 rows need
        // 260 and scroll.
        bool scrolls = rows * 13 > 56;
        EXPECT_EQ(paint::ListScrolls(v), scrolls);
        // Without a bar the client ends 2 pixels short of the 80-pixel width, at 78; a bar takes
        // kScrollWidth more, leaving 62.
        EXPECT_EQ(paint::ListClientRect(v).right, scrolls ? 62 : 78);
        Surface s = Paint(v);
        // The up arrow's button: face and a black arrow in the top 16 pixels at the right.
        RECT up{10 + 62, 12, 10 + 78, 12 + 16};
        EXPECT_EQ(Count(s, up, kBlack) > 0 && Count(s, up, kFace) > 0, scrolls);
    }
}

} // namespace
