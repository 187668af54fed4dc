// Where the terminal user puts things: dialog pixels to terminal cells, mnemonics, and the
// rows of owner-drawn lists as lines of text. Pure functions of the window description,
// so that they can be checked without a terminal.
//
// A terminal cell stands for one average character: 4 horizontal by 8 vertical dialog
// units, that is baseX by baseY pixels of the dialog's font.
#pragma once

#include "linvhost/draw.h"
#include "linvhost/windowview.h"

#include <string>
#include <vector>

namespace linvhost::tui {

struct Cells {
    int col = 0, row = 0, cols = 0, rows = 0;
    bool Contains(int r, int c) const {
        return r >= row && r < row + rows && c >= col && c < col + cols;
    }
};

struct Placed {
    HWND hwnd = nullptr;
    Cells at;
};

// Where pixel (0, 0) of a dialog or page lands on the screen, the base units of its font,
// and where its controls were fitted (relative to the origin).
struct Origin {
    int row = 0, col = 0;
    int32_t baseX = 6, baseY = 13;
    std::vector<Placed> placed;
};

// The cells of a drop-down combo box's drop mark (the right end of its box).
inline constexpr int kDropMarkCols = 2;

// A rectangle in dialog pixels as cells. A control keeps at least one cell each way.
Cells ToCells(const RECT& px, int32_t baseX, int32_t baseY);

// A label without its mnemonic marks ("&&" is a literal "&"); `underline` gets the
// position (in characters of the result) of the mnemonic letter, or -1.
std::string StripMnemonic(const std::string& text, int& underline);
// The mnemonic letter of a label, lower case; 0 when it has none.
char32_t MnemonicOf(const std::string& text);

// One row of an owner-drawn list as a line of `cols` cells in UTF-8 (its text converted
// from 8-bit characters): the 1-pixel lines
// the owner filled as line-drawing characters, blank where it drew bitmaps, then the
// text from the cell where it was drawn.
std::string RowLine(const RowView& row, int32_t baseX, int cols);

// The first row of a list in view when `rows` rows show: the caret (of a multiple-
// selection list, else the first selected row) stays in view at the bottom.
int FirstRowInView(const ControlView& list, int rows);

// Splits a text into lines of at most `cols` characters, at spaces where it can.
std::vector<std::string> Wrap(const std::string& text, int cols);

// Texts of windows and controls are the store's 8-bit characters (Windows-1252): one byte
// is one character, and one terminal cell. The terminal is given them as UTF-8 only as
// they are drawn; what is already UTF-8 (line-drawing glyphs, marks) is measured apart.

// The number of characters of a text of 8-bit characters.
size_t Width(const std::string& text);
// The first `n` characters of a text of 8-bit characters.
std::string Prefix(const std::string& text, size_t n);
// The number of characters (code points) of a UTF-8 text.
size_t Utf8Width(const std::string& utf8);
// The first `n` characters of a UTF-8 text.
std::string Utf8Prefix(const std::string& utf8, size_t n);

} // namespace linvhost::tui
