/*
 * Converts a dialog's pixel geometry and window texts into terminal cells and lines of text.
 * ToCells rounds each rectangle edge in font base units. RowLine rebuilds one owner-drawn list row
 * from its recorded draw operations: 1-pixel fills become line-drawing glyphs, and the texts
 * follow. Texts stay 8-bit, one byte per cell, measured by Width and Prefix; they are converted to
 * UTF-8 only when placed in a line, which is then measured by code point with Utf8Width.
 */
#include "layout.h"
#include "linvhost/drawops.h"
#include "registry/codepage.h"

#include <algorithm>
#include <cctype>

namespace linvhost::tui {

Cells ToCells(const RECT& px, int32_t baseX, int32_t baseY) {
    // A base below 1 is raised to 1, so the rounding lambdas never divide by zero.
    baseX = std::max(1, baseX);
    baseY = std::max(1, baseY);
    // Edges go to the nearest cell, so that a control and its neighbour share no cell by
    // rounding alone.
    auto col = [&](int32_t x) { return (x * 2 + baseX) / (2 * baseX); };
    auto row = [&](int32_t y) { return (y * 2 + baseY) / (2 * baseY); };
    Cells c;
    c.col = col(px.left);
    c.row = row(px.top);
    // Sizes come from the rounded edges, not the rounded width, and are kept at least 1 even when
    // both edges round to the same cell.
    c.cols = std::max(1, col(px.right) - c.col);
    c.rows = std::max(1, row(px.bottom) - c.row);
    return c;
}

std::string StripMnemonic(const std::string& text, int& underline) {
    std::string out;
    underline = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            // "&&" leaves one literal '&' and sets nothing; only the first single mark sets the
            // underline. A trailing '&' fails the bound above and is kept as text.
            if (text[i] != '&' && underline < 0)
                underline = int(out.size());
        }
        out += text[i];
    }
    return out;
}

char32_t MnemonicOf(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        // The cast to unsigned char keeps std::tolower defined for bytes 0x80-0xFF.
        return char32_t(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

namespace {

// The parts of a line-drawing character meeting in one cell.
enum : unsigned { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

const char* Glyph(unsigned parts) {
    switch (parts) {
    // Any combination not listed, such as kDown|kLeft, falls through to a blank.
    case kUp | kDown:
        return "│";
    case kUp:
    case kDown:
        return "│";
    case kUp | kRight:
        return "└";
    case kDown | kRight:
        return "┌";
    case kUp | kDown | kRight:
        return "├";
    case kLeft | kRight:
    case kLeft:
    case kRight:
        return "─";
    case kUp | kLeft | kRight:
        return "┴";
    case kUp | kDown | kLeft | kRight:
        return "┼";
    default:
        return " ";
    }
}

} // namespace

std::string RowLine(const RowView& row, int32_t baseX, int cols) {
    baseX = std::max(1, baseX);
    std::vector<unsigned> parts(size_t(std::max(0, cols)), 0);
    int textCol = -1;
    std::string text;
    // Where a branch leaves its line: the row's horizontal line, else its middle.
    int32_t middle = row.height / 2;
    // The last 1-pixel-high fill wider than one pixel sets the branch height. In the tree test,
    // the branch at y 8 gives middle 8.
    for (const draw::Op& op : row.ops)
        if ((op.kind == draw::Op::Fill ||
             (op.kind == draw::Op::Text && op.text.empty() && op.opaque)) &&
            op.rect.bottom - op.rect.top == 1 && op.rect.right - op.rect.left > 1)
            middle = op.rect.top;
    for (const draw::Op& op : row.ops) {
        if (op.kind == draw::Op::Text && !op.text.empty()) {
            // The first text fixes the column where text starts; later texts are appended after a
            // space.
            if (textCol < 0)
                textCol = std::clamp(op.x / baseX, 0, std::max(0, cols));
            else
                text += ' ';
            text += op.text;
            continue;
        }
        const bool filled = op.kind == draw::Op::Fill || (op.kind == draw::Op::Text && op.opaque);
        if (!filled)
            continue; // bitmaps and focus marks stay blank
        const RECT& r = op.rect;
        int32_t w = r.right - r.left, h = r.bottom - r.top;
        if (w == 1 && h > 0) { // a vertical line
            int c = r.left / baseX;
            if (c < 0 || c >= cols)
                continue;
            // With middle 8, a line from y 0 to 8 gets only kUp, giving └. A line to y 16 also
            // passes 9 and gets kDown, giving ├.
            if (r.top <= middle)
                parts[size_t(c)] |= kUp;
            if (r.bottom > middle + 1)
                parts[size_t(c)] |= kDown;
        } else if (h == 1 && w > 0) { // a horizontal line
            // At base 6, x 10 to 18 covers cells 1 and 2. Cell 1 gets only kRight; later cells
            // also get kLeft.
            int first = r.left / baseX, last = (r.right - 1) / baseX;
            for (int c = std::max(0, first); c <= last && c < cols; ++c) {
                if (c > first)
                    parts[size_t(c)] |= kLeft;
                parts[size_t(c)] |= kRight;
            }
        }
    }
    std::string line;
    int end = textCol < 0 ? cols : textCol;
    for (int c = 0; c < end && c < cols; ++c)
        line += Glyph(parts[size_t(c)]);
    if (textCol >= 0)
        line += codepage::Utf8OfText(Prefix(text, size_t(std::max(0, cols - textCol))));
    // Glyphs and converted text are multi-byte, so padding counts code points rather than bytes.
    size_t w = Utf8Width(line);
    if (w < size_t(std::max(0, cols)))
        line.append(size_t(cols) - w, ' ');
    return line;
}

int FirstRowInView(const ControlView& list, int rows) {
    int at = list.multiSelect && list.caret >= 0 ? list.caret : -1;
    for (size_t i = 0; at < 0 && i < list.entries.size(); ++i)
        if (list.entries[i].selected)
            at = int(i);
    // The marked row ends up as the bottom visible row: with 10 rows and the row at 12, the view
    // starts at 3. When no row is marked, it starts at 0.
    return at >= rows ? at - rows + 1 : 0;
}

std::vector<std::string> Wrap(const std::string& text, int cols) {
    std::vector<std::string> lines;
    cols = std::max(1, cols);
    size_t start = 0;
    // An empty text still yields one empty line, and a trailing '\n' yields a final empty line.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para =
            text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        while (Width(para) > size_t(cols)) {
            std::string head = Prefix(para, size_t(cols));
            size_t cut = head.rfind(' ');
            // If there is no space, or the only space is at position 0, the line is cut hard at
            // cols. For "ab cd ef" at 5 columns, the result is "ab" then "cd ef", and the space at
            // the break is dropped.
            if (cut == std::string::npos || cut == 0)
                cut = head.size();
            lines.push_back(para.substr(0, cut));
            para = para.substr(cut < para.size() && para[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(para);
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

size_t Width(const std::string& text) {
    return text.size();
}

std::string Prefix(const std::string& text, size_t n) {
    return text.substr(0, n);
}

size_t Utf8Width(const std::string& utf8) {
    size_t n = 0;
    for (char ch : utf8)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string Utf8Prefix(const std::string& utf8, size_t n) {
    size_t chars = 0, i = 0;
    for (; i < utf8.size(); ++i) {
        // Only lead bytes are counted. The loop stops at the lead byte of character n+1, so the
        // continuation bytes of character n are kept.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (chars == n)
                break;
            ++chars;
        }
    }
    return utf8.substr(0, i);
}

} // namespace linvhost::tui
