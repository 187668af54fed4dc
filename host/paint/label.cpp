// Texts of controls: mnemonic underlines, line breaks, alignment and the engraved look
// of disabled text.
#include "paint/paint.h"

#include <algorithm>

namespace linvhost::paint {
namespace {

// A text's characters as shown, each with whether it is underlined.
struct Shown {
    std::string chars;
    // One flag per character of chars, in the same order.
    std::vector<bool> underlined;
};

Shown Parse(const std::string& text) {
    Shown s;
    for (size_t i = 0; i < text.size(); ++i) {
        bool mark = false;
        // "&x" yields x underlined and "&&" one plain "&". A lone "&" at the end is kept as a
        // character. For example, "Fish && Chips" becomes "Fish & Chips".
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            mark = text[i] != '&';
        }
        s.chars += text[i];
        s.underlined.push_back(mark);
    }
    return s;
}

int32_t Width(int32_t fontHeight, const std::string& text) {
    return draw::TextWidth(fontHeight, false, ShownText(text));
}

void DrawLine(const Canvas& c, int32_t fontHeight, int32_t x, int32_t y, const std::string& line,
              COLORREF colour) {
    Shown s = Parse(line);
    // The line is drawn in one call; the loop below only places the underlines, summing
    // single-character widths to find each x.
    draw::DrawText(c, fontHeight, false, x, y, s.chars, colour);
    // One row below the ascent, under the baseline.
    int32_t underline = y + draw::MetricsOf(fontHeight).ascent + 1;
    for (size_t i = 0; i < s.chars.size(); ++i) {
        int32_t w = draw::TextWidth(fontHeight, false, s.chars.substr(i, 1));
        if (s.underlined[i])
            draw::FillRect(c, {x, underline, x + w, underline + 1}, colour);
        x += w;
    }
}

} // namespace

std::string ShownText(const std::string& text) {
    return Parse(text).chars;
}

std::vector<std::string> WrapLines(int32_t fontHeight, const std::string& text, int32_t width) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        // Paragraphs split at '\n'. A trailing '\r' is dropped so that "\r\n" breaks the same way.
        std::string para = text.substr(start, end == std::string::npos ? end : end - start);
        if (!para.empty() && para.back() == '\r')
            para.pop_back();
        // Greedy breaking at spaces; a word wider than the line stands on its own.
        std::string line;
        size_t i = 0;
        // The test is <=, so an empty paragraph or a trailing space still yields one empty word.
        while (i <= para.size()) {
            size_t sp = para.find(' ', i);
            std::string word = para.substr(i, sp == std::string::npos ? sp : sp - i);
            std::string tryLine = line.empty() ? word : line + " " + word;
            // Widths are of the shown text, marks removed. A word moves to a new line only when
            // the line already has words, so one overlong word stands alone.
            if (!line.empty() && Width(fontHeight, tryLine) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = tryLine;
            }
            if (sp == std::string::npos)
                break;
            i = sp + 1;
        }
        // Every paragraph adds at least one line, so "" gives a single empty line.
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

RECT DrawLabel(const Canvas& c, int32_t fontHeight, const RECT& r, const std::string& text,
               const LabelStyle& style) {
    int32_t width = r.right - r.left;
    std::vector<std::string> lines;
    if (style.wrap)
        lines = WrapLines(fontHeight, text, width);
    else
        lines.push_back(text);
    int32_t total = int32_t(lines.size()) * fontHeight;
    // Text taller than r starts above r.top when centred; the clip keeps it inside r.
    int32_t y = style.vcentre ? r.top + (r.bottom - r.top - total) / 2 : r.top;
    // It starts inverted (left at r.right, right at r.left), so the min and max below fold each
    // line's span in.
    RECT used{r.right, y, r.left, y + total};
    Canvas clipped = c.Clipped(r);
    for (const std::string& line : lines) {
        int32_t w = Width(fontHeight, line);
        int32_t x = style.align == Align::Left    ? r.left
                    : style.align == Align::Right ? r.right - w
                                                  : r.left + (width - w) / 2;
        used.left = std::min(used.left, x);
        used.right = std::max(used.right, x + w);
        if (style.disabled) {
            // The highlight copy is offset by (1, 1) and drawn first; the shadow copy goes on top,
            // giving the engraved look.
            DrawLine(clipped, fontHeight, x + 1, y + 1, line, GetSysColor(COLOR_BTNHIGHLIGHT));
            DrawLine(clipped, fontHeight, x, y, line, GetSysColor(COLOR_BTNSHADOW));
        } else {
            DrawLine(clipped, fontHeight, x, y, line, style.colour);
        }
        y += fontHeight;
    }
    // An inverted result collapses to an empty span at r.left.
    if (used.left > used.right)
        used.left = used.right = r.left;
    return used;
}

std::string LiteralText(const std::string& text) {
    std::string out;
    for (char ch : text) {
        // Each "&" is doubled, so that Parse turns it back into one plain "&".
        out += ch;
        if (ch == '&')
            out += '&';
    }
    return out;
}

} // namespace linvhost::paint
