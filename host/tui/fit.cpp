#include "fit.h"
#include "linvhost/styles.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace linvhost::tui {

namespace {

// Along one axis: every edge of the template (in pixels) gets a cell. Edges keep their
// order; `pos(to) >= pos(from) + min` holds for each rule.
struct Rule {
    int32_t from, to;
    int min;
};

// The cells of the edges when the template's distances are scaled by `scale` (1: a cell a
// base unit, 0: as close as the rules allow).
std::map<int32_t, int> Place(const std::vector<int32_t>& edges, const std::vector<Rule>& rules,
                             double scale, int32_t unit) {
    std::multimap<int32_t, const Rule*> into;
    for (const Rule& r : rules)
        if (r.from < r.to)
            into.emplace(r.to, &r);
    auto ideal = [&](int32_t e) { return int(std::floor(scale * e / unit + 0.5)); };
    std::map<int32_t, int> pos;
    int last = 0;
    int32_t prev = edges.empty() ? 0 : edges.front();
    for (int32_t e : edges) {
        int at = last + ideal(e) - ideal(prev);
        auto [b, end] = into.equal_range(e);
        for (auto it = b; it != end; ++it)
            at = std::max(at, pos.at(it->second->from) + it->second->min);
        pos[e] = last = std::max(at, 0);
        prev = e;
    }
    return pos;
}

// A control's extent in pixels along both axes, as the fitting sees it.
struct Box {
    int32_t left, top, right, bottom;
};

bool Contains(const Box& outer, const Box& inner) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

int LongestWord(const std::string& text) {
    int longest = 1, run = 0;
    for (const std::string& line : Wrap(text, 1 << 20)) {
        size_t i = 0;
        for (; i <= line.size(); ++i) {
            if (i == line.size() || line[i] == ' ') {
                longest = std::max(longest, run);
                run = 0;
            } else if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) {
                ++run;
            }
        }
    }
    return longest;
}

bool Wraps(const ControlView& c, int32_t baseX, int32_t baseY) {
    if (c.kind != ControlKind::Static)
        return false;
    int u = -1;
    std::string plain = StripMnemonic(c.text, u);
    int32_t h = c.rect.bottom - c.rect.top, w = c.rect.right - c.rect.left;
    return h * 2 >= baseY * 3 &&
           (plain.find('\n') != std::string::npos || int(Width(plain)) * baseX > w);
}

int Span(int32_t a, int32_t b, const std::map<int32_t, int>& pos) {
    return pos.at(b) - pos.at(a);
}

} // namespace

int NeededCols(const ControlView& c) {
    int u = -1;
    int text = int(Width(StripMnemonic(c.text, u)));
    switch (c.kind) {
    case ControlKind::Button:
    case ControlKind::DefaultButton:
        return text + 2; // "[" and "]"
    case ControlKind::CheckBox:
    case ControlKind::AutoCheckBox:
    case ControlKind::Radio:
        return text + 4; // "[x] "
    case ControlKind::GroupBox:
        return text ? text + 6 : 2; // "┌ " title " ┐"
    case ControlKind::Static:
        return std::max(1, text);
    case ControlKind::Picture:
        return 1;
    case ControlKind::Edit:
        return std::max(4, text + 1); // room for the caret after the text
    case ControlKind::ComboBox:
    case ControlKind::DropList: {
        int widest = text;
        for (const EntryView& e : c.entries)
            widest = std::max(widest, int(Width(e.text)));
        return std::max(3, widest) + kDropMarkCols;
    }
    case ControlKind::ListBox:
    case ControlKind::MultiList:
        return 6; // a longer row scrolls sideways
    }
    return 1;
}

bool OneRow(const ControlView& c, int32_t baseX, int32_t baseY) {
    return !IsList(c.kind) && c.kind != ControlKind::GroupBox && c.kind != ControlKind::Picture &&
           !Wraps(c, baseX, baseY);
}

Fit FitControls(const std::vector<ControlView>& controls, int32_t width, int32_t height,
                int32_t baseX, int32_t baseY, int maxCols, int maxRows) {
    baseX = std::max(1, baseX);
    baseY = std::max(1, baseY);
    const size_t n = controls.size();
    std::vector<Box> box(n);
    std::vector<bool> oneRow(n), wraps(n);
    for (size_t i = 0; i < n; ++i) {
        const ControlView& c = controls[i];
        RECT r = c.rect;
        if (IsCombo(c.kind)) // the closed box; the rest is where its list opens
            r.bottom = std::min(r.bottom, r.top + baseY * 14 / 8);
        box[i] = {r.left, r.top, std::max(r.right, r.left + 1), std::max(r.bottom, r.top + 1)};
        wraps[i] = Wraps(c, baseX, baseY);
        oneRow[i] = OneRow(c, baseX, baseY);
        // A centred or right-aligned label of one row stands where its text is drawn.
        const uint32_t align = c.style & SS_TYPEMASK;
        if (c.kind == ControlKind::Static && oneRow[i] &&
            (align == SS_CENTER || align == SS_RIGHT)) {
            int u = -1;
            int32_t text = int32_t(Width(StripMnemonic(c.text, u))) * baseX;
            if (text < r.right - r.left) {
                box[i].left = align == SS_RIGHT ? r.right - text : (r.left + r.right - text) / 2;
                box[i].right = box[i].left + text;
            }
        }
    }
    // Controls of one row that share a line of the template (the middle of one within the
    // first's extent) share its top and bottom, so that they land on one row.
    std::vector<size_t> byTop;
    for (size_t i = 0; i < n; ++i)
        if (oneRow[i])
            byTop.push_back(i);
    std::stable_sort(byTop.begin(), byTop.end(),
                     [&](size_t a, size_t b) { return box[a].top < box[b].top; });
    for (size_t k = 0; k < byTop.size();) {
        Box& first = box[byTop[k]];
        size_t end = k + 1;
        int32_t bottom = first.bottom;
        while (end < byTop.size() &&
               (box[byTop[end]].top + box[byTop[end]].bottom) / 2 < first.bottom)
            bottom = std::max(bottom, box[byTop[end++]].bottom);
        int32_t top = first.top;
        for (size_t j = k; j < end; ++j) {
            box[byTop[j]].top = top;
            box[byTop[j]].bottom = bottom;
        }
        k = end;
    }

    // On one line, a control that runs into the next one ends where that one begins.
    for (size_t a : byTop)
        for (size_t b : byTop)
            if (box[a].top == box[b].top && box[a].left < box[b].left && box[b].left < box[a].right)
                box[a].right = box[b].left;

    auto overlapsRows = [&](size_t a, size_t b) {
        return box[a].top < box[b].bottom && box[b].top < box[a].bottom;
    };
    auto overlapsCols = [&](size_t a, size_t b) {
        return box[a].left < box[b].right && box[b].left < box[a].right;
    };
    auto frame = [&](size_t g, size_t c) {
        return g != c && controls[g].kind == ControlKind::GroupBox && Contains(box[g], box[c]);
    };

    // Across: each control as wide as its text, one cell between controls side by side,
    // a group box's frame outside its contents.
    std::vector<int32_t> xs{0, width};
    std::vector<Rule> across;
    std::vector<int> need(n);
    for (size_t i = 0; i < n; ++i) {
        xs.push_back(box[i].left);
        xs.push_back(box[i].right);
        need[i] = wraps[i] ? LongestWord(controls[i].text) : NeededCols(controls[i]);
        across.push_back({box[i].left, box[i].right, need[i]});
        for (size_t j = 0; j < n; ++j) {
            if (frame(i, j)) {
                across.push_back({box[i].left, box[j].left, 1});
                across.push_back({box[j].right, box[i].right, 1});
            } else if (i != j && !frame(j, i) && overlapsRows(i, j) && box[i].left < box[j].left) {
                across.push_back({box[i].left, box[j].left, need[i] + 1});
            }
        }
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::map<int32_t, int> col;
    for (int step = 10; step >= 0; --step) {
        col = Place(xs, across, step / 10.0, baseX);
        if (col.at(xs.back()) <= maxCols)
            break;
    }

    // Down: a row for each control of one row, its wrapped lines for a label, a list a few
    // rows at least, a group box's frame above and below its contents.
    std::vector<int32_t> ys{0, height};
    std::vector<Rule> down;
    std::vector<int> tall(n);
    int u = -1;
    for (size_t i = 0; i < n; ++i) {
        ys.push_back(box[i].top);
        ys.push_back(box[i].bottom);
        int cols = Span(box[i].left, box[i].right, col);
        int ideal = int((box[i].bottom - box[i].top + baseY / 2) / baseY);
        if (oneRow[i])
            tall[i] = 1;
        else if (wraps[i])
            tall[i] = int(Wrap(StripMnemonic(controls[i].text, u), cols).size());
        else if (IsList(controls[i].kind))
            tall[i] = std::clamp(ideal, 1, 2);
        else if (controls[i].kind == ControlKind::GroupBox)
            tall[i] = 2;
        else
            tall[i] = 1;
        down.push_back({box[i].top, box[i].bottom, tall[i]});
        for (size_t j = 0; j < n; ++j) {
            if (frame(i, j)) {
                down.push_back({box[i].top, box[j].top, 1});
                down.push_back({box[j].bottom, box[i].bottom, 1});
            } else if (i != j && !frame(j, i) && overlapsCols(i, j) && box[i].top < box[j].top) {
                down.push_back({box[i].top, box[j].top, tall[i]});
            }
        }
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::map<int32_t, int> row;
    for (int step = 10; step >= 0; --step) {
        row = Place(ys, down, step / 10.0, baseY);
        if (row.at(ys.back()) <= maxRows)
            break;
    }

    Fit fit;
    fit.cols = col.at(xs.back());
    fit.rows = row.at(ys.back());
    fit.fits = fit.cols <= maxCols && fit.rows <= maxRows;
    for (size_t i = 0; i < n; ++i) {
        Cells c;
        c.col = col.at(box[i].left);
        c.cols = Span(box[i].left, box[i].right, col);
        c.row = row.at(box[i].top);
        c.rows = oneRow[i] ? 1 : Span(box[i].top, box[i].bottom, row);
        fit.cells.push_back(c);
    }
    return fit;
}

} // namespace linvhost::tui
