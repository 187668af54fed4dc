#include "terminal_user.h"

#include "layout.h"
#include "linvhost/windowview.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <algorithm>
#include <clocale>
#include <unistd.h>

namespace linvhost::tui {

bool OnTerminal() {
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

// The terminal in full-screen mode for as long as this object lives.
class Screen {
  public:
    Screen() {
        std::setlocale(LC_ALL, "");
        initscr();
        raw();
        noecho();
        keypad(stdscr, TRUE);
        set_escdelay(25);
        if (has_colors()) {
            start_color();
            use_default_colors();
        }
    }
    ~Screen() { endwin(); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
};

namespace {

constexpr int kStatusRows = 1;

void Put(int row, int col, const std::string& text, int cols, attr_t attr = A_NORMAL) {
    if (cols <= 0 || row < 0 || row >= LINES || col >= COLS)
        return;
    attron(attr);
    mvaddstr(row, col, Prefix(text, size_t(std::min(cols, COLS - col))).c_str());
    attroff(attr);
}

// A label with its mnemonic letter underlined.
void PutLabel(int row, int col, const std::string& text, int cols, attr_t attr) {
    int underline = -1;
    std::string plain = StripMnemonic(text, underline);
    Put(row, col, plain, cols, attr);
    if (underline >= 0 && underline < cols) {
        std::string rest = plain;
        std::string head = Prefix(rest, size_t(underline));
        std::string letter = Prefix(rest.substr(head.size()), 1);
        Put(row, col + underline, letter, 1, attr | A_UNDERLINE);
    }
}

void Frame(int row, int col, int rows, int cols, const std::string& title = "",
           attr_t attr = A_NORMAL) {
    if (rows < 2 || cols < 2)
        return;
    attron(attr);
    mvhline(row, col + 1, ACS_HLINE, cols - 2);
    mvhline(row + rows - 1, col + 1, ACS_HLINE, cols - 2);
    mvvline(row + 1, col, ACS_VLINE, rows - 2);
    mvvline(row + 1, col + cols - 1, ACS_VLINE, rows - 2);
    mvaddch(row, col, ACS_ULCORNER);
    mvaddch(row, col + cols - 1, ACS_URCORNER);
    mvaddch(row + rows - 1, col, ACS_LLCORNER);
    mvaddch(row + rows - 1, col + cols - 1, ACS_LRCORNER);
    attroff(attr);
    if (!title.empty())
        PutLabel(row, col + 2, " " + title + " ", cols - 4, attr | A_BOLD);
}

void Clear(int row, int col, int rows, int cols) {
    for (int r = 0; r < rows; ++r)
        Put(row + r, col, std::string(size_t(std::max(0, cols)), ' '), cols);
}

// Splits a text into lines of at most `cols` characters, at spaces where it can.
std::vector<std::string> Wrap(const std::string& text, int cols) {
    std::vector<std::string> lines;
    cols = std::max(1, cols);
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para =
            text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        while (Width(para) > size_t(cols)) {
            std::string head = Prefix(para, size_t(cols));
            size_t cut = head.rfind(' ');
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

struct Origin {
    int row = 0, col = 0;
    int32_t baseX = 6, baseY = 13;
};

void DrawList(const ControlView& c, const Cells& at, const Origin& o, attr_t attr) {
    std::vector<std::string> lines;
    std::vector<attr_t> attrs;
    int inner = std::max(1, at.cols - 1); // the last column shows the scroll marks
    if (c.ownerDrawn) {
        for (const RowView& r : DrawRows(c.hwnd)) {
            lines.push_back(RowLine(r, o.baseX, inner));
            attrs.push_back((r.selected ? A_REVERSE : A_NORMAL) | (r.grayed ? A_DIM : A_NORMAL));
        }
    } else {
        for (const EntryView& e : c.entries) {
            lines.push_back(e.text);
            attrs.push_back(e.selected ? A_REVERSE : A_NORMAL);
        }
    }
    int first = 0, caret = 0;
    for (size_t i = 0; i < c.entries.size(); ++i)
        if (c.entries[i].selected) {
            caret = int(i);
            break;
        }
    if (caret >= at.rows)
        first = caret - at.rows + 1;
    for (int r = 0; r < at.rows; ++r) {
        size_t i = size_t(first + r);
        std::string line = i < lines.size() ? lines[i] : "";
        line = Prefix(line, size_t(inner));
        line.append(size_t(inner) - Width(line), ' ');
        Put(o.row + at.row + r, o.col + at.col, line, inner,
            attr | (i < attrs.size() ? attrs[i] : A_NORMAL));
    }
    if (first > 0)
        Put(o.row + at.row, o.col + at.col + inner, "▲", 1, attr);
    if (first + at.rows < int(lines.size()))
        Put(o.row + at.row + at.rows - 1, o.col + at.col + inner, "▼", 1, attr);
}

void DrawControl(HWND hwnd, const Origin& o) {
    ControlView c = DescribeControl(hwnd);
    if (!c.hwnd || !c.visible)
        return;
    Cells at = ToCells(c.rect, o.baseX, o.baseY);
    int row = o.row + at.row, col = o.col + at.col;
    attr_t attr = c.enabled ? A_NORMAL : A_DIM;
    attr_t focus = c.focused ? A_REVERSE : A_NORMAL;
    const std::string& k = c.kind;
    if (k == "groupbox") {
        Frame(row, col, std::max(2, at.rows), at.cols, c.text, attr);
    } else if (k == "static") {
        // A label of one line is cut at its edge; a taller one wraps.
        auto lines = at.rows > 1 ? Wrap(c.text, at.cols) : std::vector<std::string>{c.text};
        for (int r = 0; r < at.rows && r < int(lines.size()); ++r)
            PutLabel(row + r, col, lines[size_t(r)], at.cols, attr);
    } else if (k == "button" || k == "default-button") {
        int u = -1;
        std::string label = StripMnemonic(c.text, u);
        int room = std::max(0, at.cols - 2);
        int pad = std::max(0, (room - int(Width(label))) / 2);
        bool def = k == "default-button";
        Put(row, col, def ? "<" : "[", 1, attr | (def ? A_BOLD : A_NORMAL));
        Put(row, col + 1, std::string(size_t(room), ' '), room, attr | focus);
        PutLabel(row, col + 1 + pad, c.text, room - pad, attr | focus | (def ? A_BOLD : A_NORMAL));
        Put(row, col + 1 + room, def ? ">" : "]", 1, attr | (def ? A_BOLD : A_NORMAL));
    } else if (k == "checkbox" || k == "auto-checkbox" || k == "radio") {
        bool radio = k == "radio";
        std::string mark = radio ? (c.check ? "(•)" : "( )")
                                 : (c.check == 2 ? "[-]"
                                    : c.check    ? "[x]"
                                                 : "[ ]");
        Put(row, col, mark, 3, attr);
        PutLabel(row, col + 4, c.text, at.cols - 4, attr | focus);
    } else if (k == "edit") {
        std::string shown = c.text;
        if (Width(shown) >= size_t(at.cols) && at.cols > 1) // the end, where typing goes
            shown = shown.substr(Prefix(shown, Width(shown) - size_t(at.cols - 1)).size());
        shown.append(size_t(std::max(0, at.cols - int(Width(shown)))), ' ');
        Put(row, col, shown, at.cols, attr | A_UNDERLINE | (c.focused ? A_BOLD : A_NORMAL));
    } else if (k == "combobox" || k == "droplist") {
        // Closed: the text and a drop mark; the cells below belong to the open list.
        int room = std::max(1, at.cols - 2);
        std::string shown = c.text;
        if (Width(shown) > size_t(room)) // the end, where typing goes
            shown = shown.substr(Prefix(shown, Width(shown) - size_t(room)).size());
        shown.append(size_t(room) - Width(shown), ' ');
        Put(row, col, shown, room, attr | focus | (k == "combobox" ? A_UNDERLINE : A_NORMAL));
        Put(row, col + room, " ▼", 2, attr);
    } else if (k.rfind("listbox", 0) == 0 || k.rfind("multilist", 0) == 0) {
        DrawList(c, at, o, attr | (c.focused ? A_BOLD : A_NORMAL));
    }
}

// The open drop-down: its entries below the box, the highlighted one reversed.
void DrawDropped(HWND hwnd, const Origin& o, int32_t highlighted) {
    ControlView c = DescribeControl(hwnd);
    if (!c.hwnd)
        return;
    Cells at = ToCells(c.rect, o.baseX, o.baseY);
    int rows = std::min<int>(int(c.entries.size()), std::max(3, LINES - (o.row + at.row) - 3));
    int first = std::max(0, highlighted - rows + 1);
    Frame(o.row + at.row + 1, o.col + at.col - 1, rows + 2, at.cols + 2);
    for (int r = 0; r < rows; ++r) {
        size_t i = size_t(first + r);
        std::string text = Prefix(c.entries[i].text, size_t(at.cols));
        text.append(size_t(at.cols) - Width(text), ' ');
        Put(o.row + at.row + 2 + r, o.col + at.col, text, at.cols,
            int(i) == highlighted ? A_REVERSE : A_NORMAL);
    }
}

void DrawBox(const std::string& title, const std::vector<std::string>& lines,
             const std::string& buttons) {
    int width = int(std::max(Width(title) + 6, Width(buttons) + 4));
    for (const auto& l : lines)
        width = std::max(width, int(Width(l)) + 4);
    width = std::min(width, COLS);
    int height = int(lines.size()) + 4;
    int row = std::max(0, (LINES - height) / 2), col = std::max(0, (COLS - width) / 2);
    Clear(row, col, height, width);
    Frame(row, col, height, width, title);
    for (size_t i = 0; i < lines.size(); ++i)
        Put(row + 1 + int(i), col + 2, lines[i], width - 4);
    Put(row + height - 2, col + (width - int(Width(buttons))) / 2, buttons, width - 2, A_BOLD);
}

constexpr char kHelpLine[] =
    " Tab/S-Tab move  Enter OK  Esc Cancel  Space press  Alt+letter go  F4 open list  F1 Help";

} // namespace

TerminalUser::TerminalUser() : installation_(std::make_unique<UserInstallation>(*this)) {}

TerminalUser::~TerminalUser() {
    installation_.reset();
    screen_.reset();
}

std::optional<std::string> TerminalUser::Finish() {
    screen_.reset();
    if (failed_)
        return std::string("the terminal closed before the dialog was finished");
    return std::nullopt;
}

void TerminalUser::Record(const std::string& line) {
    transcript_.push_back(line);
    if (line.rfind("help ", 0) == 0)
        help_ = line.substr(5);
}

Key TerminalUser::ReadKey() {
    for (;;) {
        wint_t ch = 0;
        int kind = get_wch(&ch);
        if (kind == ERR)
            return Key{}; // the terminal is gone
        if (kind == KEY_CODE_YES) {
            switch (ch) {
            case KEY_RESIZE:
                return {KeyName::Resize};
            case KEY_BTAB:
                return {KeyName::BackTab};
            case KEY_ENTER:
                return {KeyName::Enter};
            case KEY_UP:
                return {KeyName::Up};
            case KEY_DOWN:
                return {KeyName::Down};
            case KEY_LEFT:
                return {KeyName::Left};
            case KEY_RIGHT:
                return {KeyName::Right};
            case KEY_HOME:
                return {KeyName::Home};
            case KEY_END:
                return {KeyName::End};
            case KEY_BACKSPACE:
                return {KeyName::Backspace};
            case KEY_F(1):
                return {KeyName::F1};
            case KEY_F(4):
                return {KeyName::F4};
            default:
                if (ch == 0x20c) // Alt+Down as xterm-style terminals send it
                    return {KeyName::Down, 0, true};
                continue;
            }
        }
        switch (ch) {
        case '\t':
            return {KeyName::Tab};
        case '\r':
        case '\n':
            return {KeyName::Enter};
        case ' ':
            return {KeyName::Space};
        case 127:
        case 8:
            return {KeyName::Backspace};
        case 27: {
            // Esc alone, or the prefix terminals send for Alt+key.
            timeout(30);
            wint_t next = 0;
            int nk = get_wch(&next);
            timeout(-1);
            if (nk == ERR)
                return {KeyName::Escape};
            if (nk == KEY_CODE_YES && next == KEY_DOWN)
                return {KeyName::Down, 0, true};
            if (nk == OK && next > 0x20 && next != 127)
                return {KeyName::Char, char32_t(next), true};
            // Esc, then a key of its own: the key is read next.
            if (nk == KEY_CODE_YES)
                ungetch(int(next));
            else
                unget_wch(wchar_t(next));
            return {KeyName::Escape};
        }
        default:
            if (ch >= 0x20)
                return {KeyName::Char, char32_t(ch), false};
            continue; // other control keys do nothing
        }
    }
}

void TerminalUser::Draw(HWND waiting) {
    PaintPendingLists();
    erase();
    WindowView v = DescribeWindow(waiting);
    Origin o{0, 0, v.baseX, v.baseY};
    int boxRows = 0, boxCols = 0;
    WindowView page;
    if (v.sheet) {
        page = DescribeWindow(v.activePage);
        Cells pc = ToCells(page.rect, page.baseX, page.baseY);
        boxRows = pc.rows + 6; // border, tabs, page frame, buttons
        boxCols = std::max(pc.cols + 4, 40);
    } else {
        Cells dc = ToCells(v.rect, v.baseX, v.baseY);
        boxRows = dc.rows + 2;
        boxCols = dc.cols + 2;
    }
    int top = std::max(0, (LINES - kStatusRows - boxRows) / 2);
    int left = std::max(0, (COLS - boxCols) / 2);
    Frame(top, left, boxRows, boxCols, v.title, A_NORMAL);
    if (v.sheet) {
        // The pages as tabs, the active one marked, then the page inside its frame.
        int col = left + 2;
        for (const PageView& p : v.pages) {
            std::string tab = p.active ? "[" + p.title + "]" : " " + p.title + " ";
            PutLabel(top + 1, col, tab, boxCols - (col - left) - 2,
                     p.active ? A_BOLD | A_REVERSE : A_NORMAL);
            col += int(Width(tab)) + 1;
        }
        Frame(top + 2, left + 1, boxRows - 4, boxCols - 2);
        Origin po{top + 3, left + 2, page.baseX, page.baseY};
        for (HWND c : v.pageControls)
            DrawControl(c, po);
        // The sheet's own buttons along the bottom, right-aligned.
        std::vector<HWND> buttons = v.controls;
        int bcol = left + boxCols - 2;
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
            ControlView b = DescribeControl(*it);
            if (!b.visible)
                continue;
            int u = -1;
            int w = int(Width(StripMnemonic(b.text, u))) + 4;
            bcol -= w + 1;
            Origin bo{top + boxRows - 2, bcol, page.baseX, page.baseY};
            // Drawn at a place of its own: the sheet lays out its buttons, not a template.
            attr_t attr = b.enabled ? A_NORMAL : A_DIM;
            bool def = b.kind == "default-button";
            Put(bo.row, bo.col, def ? "<" : "[", 1, attr | (def ? A_BOLD : A_NORMAL));
            PutLabel(bo.row, bo.col + 2, b.text, w - 4,
                     attr | (b.focused ? A_REVERSE : A_NORMAL) | (def ? A_BOLD : A_NORMAL));
            Put(bo.row, bo.col + w - 1, def ? ">" : "]", 1, attr | (def ? A_BOLD : A_NORMAL));
        }
        if (HWND d = keyboard_.Dropped())
            DrawDropped(d, po, keyboard_.DroppedIndex());
    } else {
        o.row = top + 1;
        o.col = left + 1;
        for (HWND c : v.controls)
            DrawControl(c, o);
        if (HWND d = keyboard_.Dropped())
            DrawDropped(d, o, keyboard_.DroppedIndex());
    }
    std::string status = keyboard_.Error().empty() ? kHelpLine : " " + keyboard_.Error();
    Put(LINES - 1, 0, status, COLS, keyboard_.Error().empty() ? A_DIM : A_BOLD);
    if (!help_.empty())
        DrawBox("Help", Wrap(help_, std::max(10, COLS - 8)), "[ OK ]");
    refresh();
}

bool TerminalUser::Act(HWND waiting) {
    if (failed_)
        return false;
    if (!screen_)
        screen_ = std::make_unique<Screen>();
    curs_set(0);
    for (;;) {
        Draw(waiting);
        Key key = ReadKey();
        if (key.name == KeyName::Resize)
            continue; // drawn again at the new size
        if (key.name == KeyName::None) {
            failed_ = true;
            return false;
        }
        if (!help_.empty()) { // a key closes the help box
            help_.clear();
            continue;
        }
        if (keyboard_.Press(waiting, key))
            return true;
    }
}

int TerminalUser::Answer(const std::string& caption, const std::string& text, UINT flags) {
    if (failed_)
        return 0;
    if (!screen_)
        screen_ = std::make_unique<Screen>();
    const char* icon = (flags & 0xF0) == MB_ICONHAND          ? "Stop: "
                       : (flags & 0xF0) == MB_ICONQUESTION    ? "Question: "
                       : (flags & 0xF0) == MB_ICONEXCLAMATION ? "Warning: "
                       : (flags & 0xF0) == MB_ICONINFORMATION ? "Information: "
                                                              : "";
    int focus = 0;
    for (;;) {
        auto buttons = Keyboard::MessageButtons(flags);
        std::string row;
        for (size_t i = 0; i < buttons.size(); ++i)
            row += (int(i) == focus ? "<" : "[") + std::string(" ") + buttons[i].second + " " +
                   (int(i) == focus ? ">" : "]") + " ";
        DrawBox(caption, Wrap(icon + text, std::max(20, std::min(60, COLS - 8))), row);
        refresh();
        Key key = ReadKey();
        if (key.name == KeyName::Resize)
            continue;
        if (key.name == KeyName::None) {
            failed_ = true;
            return 0;
        }
        if (int answer = keyboard_.AnswerKey(flags, key, focus))
            return answer;
    }
}

} // namespace linvhost::tui
