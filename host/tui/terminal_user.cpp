#include "terminal_user.h"

#include "../help/helpfile.h"
#include "layout.h"
#include "linvhost/windowview.h"
#include "placement.h"
#include "registry/codepage.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <algorithm>
#include <clocale>
#include <iomanip>
#include <sstream>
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
        // Keys one by one, with Ctrl-C still the interrupt: the program that runs the
        // session decides what an interrupt ends.
        cbreak();
        noecho();
        keypad(stdscr, TRUE);
        set_escdelay(25);
        // The mouse's first button, where the terminal reports it; a terminal without a
        // mouse reports nothing and the keys work alone.
        mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED,
                  nullptr);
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

// Text already in UTF-8 (marks, line-drawing rows, the keyboard's messages), at most
// `cols` characters of it.
void PutUtf8(int row, int col, const std::string& utf8, int cols, attr_t attr = A_NORMAL) {
    if (cols <= 0 || row < 0 || row >= LINES || col >= COLS)
        return;
    attron(attr);
    mvaddstr(row, col, Utf8Prefix(utf8, size_t(std::min(cols, COLS - col))).c_str());
    attroff(attr);
}

// A text of 8-bit characters (Windows-1252, as windows and controls hold it), at most `cols`
// of them, given to the terminal as UTF-8: one cell each.
void Put(int row, int col, const std::string& text, int cols, attr_t attr = A_NORMAL) {
    if (cols <= 0 || col >= COLS)
        return;
    PutUtf8(row, col, codepage::Utf8OfText(Prefix(text, size_t(std::min(cols, COLS - col)))), cols,
            attr);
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

// A list in its cells on the screen, its rows from column `shift` on; the caret row of a
// focused multiple-selection list carries the focus mark.
void DrawList(const ControlView& c, const Cells& at, const Origin& o, attr_t attr, int shift) {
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
            lines.push_back(codepage::Utf8OfText(e.text));
            attrs.push_back(e.selected ? A_REVERSE : A_NORMAL);
        }
    }
    int first = FirstRowInView(c, at.rows);
    for (int r = 0; r < at.rows; ++r) {
        size_t i = size_t(first + r);
        std::string line = i < lines.size() ? lines[i] : "";
        if (shift > 0)
            line = line.substr(Utf8Prefix(line, size_t(shift)).size());
        line = Utf8Prefix(line, size_t(inner));
        line.append(size_t(inner) - Utf8Width(line), ' ');
        PutUtf8(at.row + r, at.col, line, inner, attr | (i < attrs.size() ? attrs[i] : A_NORMAL));
        if (c.focused && c.multiSelect && int(i) == c.caret && i < lines.size()) {
            PutUtf8(at.row + r, at.col, line, inner,
                    attr | attrs[i] | A_UNDERLINE); // the focus mark on the caret row
            PutUtf8(at.row + r, at.col + inner, "◂", 1, attr);
        }
    }
    if (shift > 0)
        PutUtf8(at.row + at.rows / 2, at.col, "◂", 1, attr);
    if (first > 0)
        PutUtf8(at.row, at.col + inner, "▲", 1, attr);
    if (first + at.rows < int(lines.size()))
        PutUtf8(at.row + at.rows - 1, at.col + inner, "▼", 1, attr);
}

// `selected`: the field whose whole text is selected, if any; `shift`: the columns a list's
// rows are scrolled sideways; `caret`: the characters before a focused field's caret.
void DrawControl(HWND hwnd, const Origin& o, HWND selected, int shift, size_t caret) {
    ControlView c = DescribeControl(hwnd);
    if (!c.hwnd || !c.visible)
        return;
    Cells at = PlaceControl(c, o);
    int row = at.row, col = at.col;
    attr_t attr = c.enabled ? A_NORMAL : A_DIM;
    attr_t focus = c.focused ? A_REVERSE : A_NORMAL;
    const ControlKind k = c.kind;
    if (k == ControlKind::GroupBox) {
        Frame(row, col, std::max(2, at.rows), at.cols, c.text, attr);
    } else if (k == ControlKind::Static) {
        // A label of one line is cut at its edge; a taller one wraps.
        auto lines = at.rows > 1 ? Wrap(c.text, at.cols) : std::vector<std::string>{c.text};
        for (int r = 0; r < at.rows && r < int(lines.size()); ++r)
            PutLabel(row + r, col, lines[size_t(r)], at.cols, attr);
    } else if (IsPushButton(k)) {
        int u = -1;
        std::string label = StripMnemonic(c.text, u);
        int room = std::max(0, at.cols - 2);
        int pad = std::max(0, (room - int(Width(label))) / 2);
        bool def = k == ControlKind::DefaultButton;
        Put(row, col, def ? "<" : "[", 1, attr | (def ? A_BOLD : A_NORMAL));
        Put(row, col + 1, std::string(size_t(room), ' '), room, attr | focus);
        PutLabel(row, col + 1 + pad, c.text, room - pad, attr | focus | (def ? A_BOLD : A_NORMAL));
        Put(row, col + 1 + room, def ? ">" : "]", 1, attr | (def ? A_BOLD : A_NORMAL));
    } else if (IsButton(k)) { // a check box or a radio button
        bool radio = k == ControlKind::Radio;
        std::string mark = radio ? (c.check ? "(•)" : "( )")
                                 : (c.check == 2 ? "[-]"
                                    : c.check    ? "[x]"
                                                 : "[ ]");
        PutUtf8(row, col, mark, 3, attr);
        PutLabel(row, col + 4, c.text, at.cols - 4, attr | focus);
    } else if (k == ControlKind::Edit) {
        const size_t first = FirstShown(c, at.cols, caret);
        caret = std::min(caret, Width(c.text));
        std::string shown = c.text.substr(Prefix(c.text, first).size());
        shown = Prefix(shown, size_t(std::max(0, at.cols)));
        shown.append(size_t(std::max(0, at.cols - int(Width(shown)))), ' ');
        Put(row, col, shown, at.cols, attr | A_UNDERLINE | (c.focused ? A_BOLD : A_NORMAL));
        if (hwnd == selected) // the selected text shows reversed
            Put(row, col, shown, int(std::min(Width(c.text), size_t(at.cols))),
                attr | A_UNDERLINE | A_BOLD | A_REVERSE);
        else if (c.focused && int(caret - first) < at.cols) // the caret's cell shows reversed
            Put(row, col + int(caret - first),
                Prefix(shown.substr(Prefix(shown, caret - first).size()), 1), 1,
                attr | A_UNDERLINE | A_BOLD | A_REVERSE);
    } else if (k == ControlKind::ComboBox) {
        // Closed: the text, shown as an edit field's, and a drop mark; the cells below
        // belong to the open list.
        int room = std::max(1, at.cols - kDropMarkCols);
        const size_t first = FirstShown(c, room, caret);
        caret = std::min(caret, Width(c.text));
        std::string shown = Prefix(c.text.substr(Prefix(c.text, first).size()), size_t(room));
        shown.append(size_t(room) - Width(shown), ' ');
        attr_t text = attr | A_UNDERLINE | (c.focused ? A_BOLD : A_NORMAL);
        Put(row, col, shown, room, text);
        if (hwnd == selected)
            Put(row, col, shown, int(std::min(Width(c.text), size_t(room))), text | A_REVERSE);
        else if (c.focused && int(caret - first) < room)
            Put(row, col + int(caret - first),
                Prefix(shown.substr(Prefix(shown, caret - first).size()), 1), 1, text | A_REVERSE);
        PutUtf8(row, col + room, " ▼", 2, attr);
    } else if (IsCombo(k)) {
        // A drop-down list: its entry from the start, as the window shows it.
        int room = std::max(1, at.cols - kDropMarkCols);
        std::string shown = Prefix(c.text, size_t(room));
        shown.append(size_t(room) - Width(shown), ' ');
        Put(row, col, shown, room, attr | focus);
        PutUtf8(row, col + room, " ▼", 2, attr);
    } else if (IsList(k)) {
        DrawList(c, at, o, attr | (c.focused ? A_BOLD : A_NORMAL), shift);
    }
}

// The open drop-down: its entries below the box, the highlighted one reversed.
void DrawDropped(HWND hwnd, const Origin& o, int32_t highlighted) {
    ControlView c = DescribeControl(hwnd);
    if (!c.hwnd)
        return;
    DropPlacement d = PlaceDropped(c, o, highlighted, {LINES, COLS});
    Frame(d.frame.row, d.frame.col, d.frame.rows, d.frame.cols);
    for (int r = 0; r < d.entries.rows; ++r) {
        size_t i = size_t(d.first + r);
        std::string text = Prefix(c.entries[i].text, size_t(d.entries.cols));
        text.append(size_t(d.entries.cols) - Width(text), ' ');
        Put(d.entries.row + r, d.entries.col, text, d.entries.cols,
            int(i) == highlighted ? A_REVERSE : A_NORMAL);
    }
}

// A box in the middle of the screen; `focus` is the button shown as the one Enter presses.
void DrawBox(const std::string& title, const std::vector<std::string>& lines,
             const std::vector<std::string>& buttons, int focus) {
    BoxPlacement p = PlaceBox(title, lines, buttons, {LINES, COLS});
    const Cells& f = p.frame;
    Clear(f.row, f.col, f.rows, f.cols);
    Frame(f.row, f.col, f.rows, f.cols, title);
    for (size_t i = 0; i < lines.size(); ++i)
        Put(f.row + 1 + int(i), f.col + 2, lines[i], f.cols - 4);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Cells& b = p.buttons[i];
        bool focused = int(i) == focus;
        Put(b.row, b.col, (focused ? "< " : "[ ") + buttons[i] + (focused ? " >" : " ]"),
            std::min(b.cols, f.col + f.cols - 1 - b.col), A_BOLD);
    }
}

// The lines of a help topic as the help box shows them.
std::vector<std::string> HelpLines(const std::string& text) {
    return Wrap(text, std::max(10, std::min(76, COLS - 6)));
}

// The lines of the help box in view.
int HelpRows() {
    return std::max(1, LINES - kStatusRows - 5);
}

// A help topic in a box titled with the topic, as many lines as the screen holds.
void DrawHelp(const std::string& title, const std::string& text, int& first) {
    std::vector<std::string> lines = HelpLines(text);
    int rows = std::min(int(lines.size()), HelpRows());
    first = std::clamp(first, 0, std::max(0, int(lines.size()) - rows));
    std::vector<std::string> shown(lines.begin() + first, lines.begin() + first + rows);
    // The box is as wide as any line of the topic, wherever it is scrolled to.
    size_t widest = 0;
    for (const std::string& l : lines)
        widest = std::max(widest, Width(l));
    if (!shown.empty() && Width(shown[0]) < widest)
        shown[0].append(widest - Width(shown[0]), ' ');
    DrawBox(title, shown, {"OK"}, 0);
    std::string where = int(lines.size()) > rows
                            ? " Up/Down/PgUp/PgDn scroll  Esc or Enter close  (" +
                                  std::to_string(first + 1) + "-" + std::to_string(first + rows) +
                                  " of " + std::to_string(lines.size()) + ")"
                            : " Esc or Enter close";
    Put(LINES - 1, 0, std::string(size_t(COLS), ' '), COLS);
    Put(LINES - 1, 0, where, COLS, A_DIM);
}

// The key line: what Enter presses now, then the other keys.
std::string KeyLine(HWND enter) {
    std::string what = "nothing";
    if (enter) {
        int u = -1;
        what = StripMnemonic(DescribeControl(enter).text, u);
        while (!what.empty() && what.back() == '.') // "Renumber Ports..." -> "Renumber Ports"
            what.pop_back();
    }
    return " Enter " + what +
           "  Esc Cancel  Tab/S-Tab move  Space press  F1 Help  Alt+letter go  F4 list";
}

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
    // help "FILE" CONTEXT "Title": the topic's text from the help file.
    std::istringstream in(line);
    std::string verb, file;
    uint32_t context = 0;
    if (in >> verb >> std::quoted(file) >> context && verb == "help") {
        std::string text = help::Topic(file, context).value_or("");
        std::string title = text.substr(0, text.find('\n'));
        size_t body = text.find("\n\n");
        if (text.empty())
            help_ = Help{"Help",
                         "There is no help topic " + std::to_string(context) + " in " + file + "."};
        else
            help_ = Help{title, body == std::string::npos ? "" : text.substr(body + 2)};
    }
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
            case KEY_PPAGE:
                return {KeyName::PageUp};
            case KEY_NPAGE:
                return {KeyName::PageDown};
            case KEY_BACKSPACE:
                return {KeyName::Backspace};
            case KEY_DC:
                return {KeyName::Delete};
            case KEY_F(1):
                return {KeyName::F1};
            case KEY_F(4):
                return {KeyName::F4};
            case KEY_MOUSE: {
                MEVENT e{};
                if (getmouse(&e) != OK)
                    continue;
                if (e.bstate & BUTTON1_DOUBLE_CLICKED)
                    return {KeyName::DoubleClick, 0, false, e.y, e.x};
                // A click, or a press and a release on the same cell reported apart (the
                // button was held).
                bool clicked =
                    (e.bstate & BUTTON1_CLICKED) ||
                    ((e.bstate & BUTTON1_RELEASED) && pressedRow_ == e.y && pressedCol_ == e.x);
                pressedRow_ = pressedCol_ = -1;
                if (clicked)
                    return {KeyName::Click, 0, false, e.y, e.x};
                if (e.bstate & BUTTON1_PRESSED) {
                    pressedRow_ = e.y;
                    pressedCol_ = e.x;
                }
                continue;
            }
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
    WindowPlacement p = PlaceWindow(v, {LINES, COLS});
    if (!p.fits) {
        // Controls drawn over each other would mislead: say what is needed instead.
        std::vector<std::string> lines = Wrap(
            "\"" + v.title + "\" needs a terminal of at least " + std::to_string(p.needed.cols) +
                " x " + std::to_string(p.needed.lines) + "; this one is " + std::to_string(COLS) +
                " x " + std::to_string(LINES) + ". Enlarge it, or press Esc to cancel.",
            std::max(10, COLS - 2));
        for (size_t i = 0; i < lines.size(); ++i)
            Put(int(i), 0, lines[i], COLS, A_BOLD);
        refresh();
        return;
    }
    const Cells& f = p.frame;
    Frame(f.row, f.col, f.rows, f.cols, v.title, A_NORMAL);
    if (v.sheet) {
        // The pages as tabs, the active one marked, then the page inside its frame.
        for (size_t i = 0; i < p.tabs.size() && i < v.pages.size(); ++i) {
            const Cells& t = p.tabs[i].at;
            PutLabel(t.row, t.col, TabLabel(v.pages[i]), f.col + f.cols - 2 - t.col,
                     v.pages[i].active ? A_BOLD | A_REVERSE : A_NORMAL);
        }
        Frame(p.pageFrame.row, p.pageFrame.col, p.pageFrame.rows, p.pageFrame.cols);
        for (HWND c : v.pageControls)
            DrawControl(c, p.origin, keyboard_.WholeTextSelected(waiting), keyboard_.Shift(c),
                        keyboard_.Caret(c));
        // The sheet's own buttons, where the sheet lays them out rather than a template.
        for (const Placed& placed : p.buttons) {
            ControlView b = DescribeControl(placed.hwnd);
            const Cells& at = placed.at;
            attr_t attr = b.enabled ? A_NORMAL : A_DIM;
            bool def = b.kind == ControlKind::DefaultButton;
            Put(at.row, at.col, def ? "<" : "[", 1, attr | (def ? A_BOLD : A_NORMAL));
            PutLabel(at.row, at.col + 2, b.text, at.cols - 4,
                     attr | (b.focused ? A_REVERSE : A_NORMAL) | (def ? A_BOLD : A_NORMAL));
            Put(at.row, at.col + at.cols - 1, def ? ">" : "]", 1, attr | (def ? A_BOLD : A_NORMAL));
        }
    } else {
        for (HWND c : v.controls)
            DrawControl(c, p.origin, keyboard_.WholeTextSelected(waiting), keyboard_.Shift(c),
                        keyboard_.Caret(c));
    }
    if (HWND d = keyboard_.Dropped())
        DrawDropped(d, p.origin, keyboard_.DroppedIndex());
    // The key line holds a button's text; the keyboard's message is UTF-8 already.
    if (keyboard_.Error().empty())
        Put(LINES - 1, 0, KeyLine(Keyboard::EnterPresses(waiting)), COLS, A_DIM);
    else
        PutUtf8(LINES - 1, 0, " " + keyboard_.Error(), COLS, A_BOLD);
    if (help_)
        DrawHelp(*help_);
    refresh();
}

void TerminalUser::DrawHelp(Help& h) {
    tui::DrawHelp(h.title, h.text, h.first);
}

bool TerminalUser::ScrollHelp(Help& h, const Key& key) {
    switch (key.name) {
    case KeyName::Up:
        --h.first;
        return true;
    case KeyName::Down:
        ++h.first;
        return true;
    case KeyName::PageUp:
        h.first -= HelpRows() - 1;
        return true;
    case KeyName::PageDown:
    case KeyName::Space:
        h.first += HelpRows() - 1;
        return true;
    case KeyName::Home:
        h.first = 0;
        return true;
    case KeyName::End:
        h.first = 1 << 20;
        return true;
    default:
        return false; // Esc, Enter, a click or any other key closes it
    }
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
        if (help_) { // the help box takes the keys until it closes; the focus stays
            if (!ScrollHelp(*help_, key))
                help_.reset();
            continue;
        }
        if (key.name == KeyName::Click || key.name == KeyName::DoubleClick) {
            if (keyboard_.Click(waiting, {LINES, COLS}, key.row, key.col,
                                key.name == KeyName::DoubleClick))
                return true;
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
    std::vector<std::string> labels = Keyboard::MessageLabels(flags);
    int focus = 0;
    for (;;) {
        ScreenSize screen{LINES, COLS};
        DrawBox(caption, MessageLines(text, flags, screen), labels, focus);
        refresh();
        Key key = ReadKey();
        if (key.name == KeyName::Resize)
            continue;
        if (key.name == KeyName::None) {
            failed_ = true;
            return 0;
        }
        if (key.name == KeyName::Click || key.name == KeyName::DoubleClick) {
            if (int answer = keyboard_.AnswerClick(caption, text, flags, screen, key.row, key.col))
                return answer;
            continue;
        }
        if (int answer = keyboard_.AnswerKey(flags, key, focus))
            return answer;
    }
}

} // namespace linvhost::tui
