/*
 * Turns the terminal user's keys and clicks on the waiting dialog or property sheet into host
 * input calls, and records each call as a UI script line. Every action passes through Do, which
 * appends a line, makes the call and takes the line back out if the call returns an error. When
 * typing continues in the same field, Do replaces the last line instead of appending one. Press
 * and ClickOn read the window and control descriptions afresh each time. Between calls they keep
 * only terminal-side state: the open drop-down and its highlighted entry, the focus last seen with
 * its whole-text selection, a moved caret and each list's sideways shift. Message boxes are
 * answered by AnswerKey, AnswerClick and AnswerButton, which all end in Answered to record the
 * answer.
 */
#include "keys.h"

#include "layout.h"
#include "linvhost/input.h"
#include "linvhost/propsheet.h"
#include "linvhost/styles.h"
#include "linvhost/user.h"
#include "linvhost/windowview.h"
#include "registry/codepage.h"
#include "script/language.h"

#include <algorithm>
#include <cctype>

namespace linvhost::tui {

// The active page's controls come before the window's own, so Tab, mnemonics and the Enter and F1
// searches meet a page's controls before the sheet's buttons.
std::vector<HWND> ControlsInOrder(HWND waiting) {
    WindowView v = DescribeWindow(waiting);
    std::vector<HWND> out = v.pageControls;
    out.insert(out.end(), v.controls.begin(), v.controls.end());
    return out;
}

namespace {

// Only a control that has a description, is visible and enabled, and carries WS_TABSTOP counts;
// Tab and label mnemonics skip all others.
bool TabStop(HWND c) {
    ControlView v = DescribeControl(c);
    return v.hwnd && v.visible && v.enabled &&
           (uint32_t(GetWindowLong(c, GWL_STYLE)) & WS_TABSTOP) != 0;
}

using script::Arg;
using script::Verb;

// The script line of an action.
std::string Line(Verb verb, std::vector<Arg> args = {}) {
    return script::Write({verb, std::move(args)});
}

// A control as a line names it: by its id.
Arg Id(HWND c) {
    return Arg::OfNumber(DescribeControl(c).id);
}

// The radio buttons of `radio`'s group (ControlGroup) that can be chosen, in tab order.
std::vector<HWND> RadioGroup(HWND radio) {
    // The starting radio is kept even when it is disabled, so MoveAmongRadios can find its own
    // place. Other disabled radios are dropped, which is how Down passes over one.
    std::vector<HWND> group;
    for (HWND member : ControlGroup(radio)) {
        ControlView c = DescribeControl(member);
        if (c.kind == ControlKind::Radio && c.visible && (c.enabled || member == radio))
            group.push_back(member);
    }
    return group;
}

// Callers that need a place to start clamp the -1 for "none selected" to 0.
int SelectedEntry(const ControlView& c) {
    for (size_t i = 0; i < c.entries.size(); ++i)
        if (c.entries[i].selected)
            return int(i);
    return -1;
}

} // namespace

// The first control in ControlsInOrder whose description says it is focused wins.
HWND Focused(HWND waiting) {
    for (HWND c : ControlsInOrder(waiting))
        if (DescribeControl(c).focused)
            return c;
    return nullptr;
}

bool Keyboard::Do(const std::function<std::string()>& call, const std::string& line,
                  HWND typedInto) {
    // Typing 'a' then 'b' into field 11 leaves one line, type 11 "ab", because each Type call
    // carries the field's whole text.
    const bool replace = typedInto && typedInto == lastTyped_ && !script_.empty();
    std::string previous;
    size_t at = script_.size();
    if (replace) {
        previous = script_.back();
        at = script_.size() - 1;
        script_.back() = line;
    } else {
        script_.push_back(line);
    }
    // Any action other than typing sets this to null, so typing after a click or a focus starts a
    // new type line.
    lastTyped_ = typedInto;
    // An empty result means the call was accepted.
    error_ = call();
    // The position at indexes this action's own line, so answer lines that a message box added
    // during the call stay in place.
    if (!error_.empty() && at < script_.size()) { // refused: it is no part of the session
        if (replace)
            script_[at] = previous;
        else
            script_.erase(script_.begin() + long(at));
    }
    return true; // the call was made: let the host look again
}

bool Keyboard::PressButton(HWND waiting, HWND button) {
    // The sheet's or dialog's own OK, Cancel and Apply are named as such in a script.
    int32_t id = DescribeControl(button).id;
    // Only buttons that are direct children of waiting get the special verbs, so an IDOK on a
    // sheet's page is recorded as a click by id. Apply is special only when waiting is a sheet.
    if (GetParent(button) == waiting) {
        if (id == IDOK)
            return Do([&] { return input::Click(button); }, Line(Verb::Ok));
        if (id == IDCANCEL)
            return Do([&] { return input::Click(button); }, Line(Verb::Cancel));
        if (id == ID_APPLY_NOW && DescribeWindow(waiting).sheet)
            return Do([&] { return input::Click(button); }, Line(Verb::Apply));
    }
    return Do([&] { return input::Click(button); }, Line(Verb::Click, {Id(button)}));
}

bool Keyboard::SelectEntry(HWND control, int index) {
    return Do([&] { return input::Select(control, index); },
              Line(Verb::Select, {Id(control), Arg::OfIndex(index)}));
}

// List boxes get the real key, recorded as a key line, so the list moves its own caret. Other
// controls get a select of an entry computed here. Any key other than Up, Down and Home maps to
// End.
bool Keyboard::MoveSelection(HWND c, KeyName key) {
    ControlView v = DescribeControl(c);
    if (IsList(v.kind)) {
        UINT vk = key == KeyName::Up     ? VK_UP
                  : key == KeyName::Down ? VK_DOWN
                  : key == KeyName::Home ? VK_HOME
                                         : VK_END;
        return PressListKey(c, vk);
    }
    int count = int(v.entries.size());
    if (count == 0)
        return false;
    int at = SelectedEntry(v);
    // With nothing selected, at is -1, so both Up (max(0, -2) = 0) and Down (min(count-1, 0) = 0)
    // select the first entry. At the first entry Up gives 0 == at, so no call is made and no line
    // is recorded.
    int to = key == KeyName::Up     ? std::max(0, at - 1)
             : key == KeyName::Down ? std::min(count - 1, at + 1)
             : key == KeyName::Home ? 0
                                    : count - 1;
    if (to == at)
        return false;
    return SelectEntry(c, to);
}

bool Keyboard::MoveAmongRadios(HWND waiting, HWND radio, KeyName key) {
    // The arrows wrap around within the group, as on the platform.
    std::vector<HWND> group = RadioGroup(radio);
    auto it = std::find(group.begin(), group.end(), radio);
    if (group.size() < 2 || it == group.end())
        return false;
    size_t at = size_t(it - group.begin());
    bool forward = key == KeyName::Down || key == KeyName::Right;
    // In a group [40, 42] with 42 at index 1, Down gives (1+1) % 2 = 0 and Up gives (1+2-1) % 2 =
    // 0. A group of one returns false.
    size_t to = forward ? (at + 1) % group.size() : (at + group.size() - 1) % group.size();
    // Reaching a radio presses it, so each move is recorded as a click line.
    return PressButton(waiting, group[to]);
}

// A combo box without the focus is focused first, with a focus line. The list opens only if the
// focus really arrived, highlighting the selected entry or the first. The result is whether an
// input call was made, so opening an already focused list returns false.
bool Keyboard::Open(HWND combo) {
    ControlView c = DescribeControl(combo);
    bool called = false;
    if (!c.focused) {
        called = Do([&] { return input::Focus(combo); }, Line(Verb::Focus, {Id(combo)}));
        if (!error_.empty() || !DescribeControl(combo).focused)
            return called; // the focus was refused: the list stays closed
    }
    dropped_ = combo;
    droppedIndex_ = std::max(0, SelectedEntry(DescribeControl(combo)));
    return called;
}

bool Keyboard::Click(HWND waiting, ScreenSize screen, int row, int col, bool twice) {
    // The hit test is given the open drop-down, its highlighted entry and the focused field's
    // caret, since each changes what is drawn in which cell.
    return ClickOn(
        waiting,
        HitTest(waiting, screen, dropped_, droppedIndex_, row, col, Caret(Focused(waiting))),
        twice);
}

bool Keyboard::ClickOn(HWND waiting, const Hit& hit, bool twice, bool extend) {
    error_.clear();
    // A click places the caret where it lands: whatever it focuses has no text selected.
    struct AfterClick {
        Keyboard& k;
        HWND waiting;
        const Hit& hit;
        // Runs after whichever branch returns. It records the resulting focus as seen, so
        // WholeTextSelected does not treat a focus the click gave as one that arrived by key. It
        // then drops any whole-text selection, and keeps the clicked caret only when the clicked
        // field now holds the focus.
        ~AfterClick() {
            k.seenFocus_ = Focused(waiting);
            k.wholeText_ = false;
            // A negative hit.caret means the click was not on a field's text, so the caret falls
            // back to the end.
            k.caretIn_ = hit.caret >= 0 && hit.hwnd == k.seenFocus_ ? hit.hwnd : nullptr;
            k.caret_ = size_t(std::max(0, hit.caret));
        }
    } after{*this, waiting, hit};
    if (dropped_) { // an open drop-down takes the click: an entry is chosen, else it closes
        HWND c = dropped_;
        dropped_ = nullptr;
        if (hit.what != Hit::What::Entry)
            return false;
        return SelectEntry(c, hit.index);
    }
    ControlView c = DescribeControl(hit.hwnd);
    switch (hit.what) {
    case Hit::What::Control:
        if (IsButton(c.kind))
            return PressButton(waiting, hit.hwnd);
        if (c.kind == ControlKind::DropList)
            return Open(hit.hwnd);
        // Clicking a field that already has the focus makes no call, yet AfterClick still moves
        // its caret.
        if (c.focused)
            return false;
        return Do([&] { return input::Focus(hit.hwnd); }, Line(Verb::Focus, {Id(hit.hwnd)}));
    case Hit::What::DropMark:
        return Open(hit.hwnd);
    case Hit::What::Row: {
        const Arg row = Arg::OfNumber(hit.index);
        // A double click on a row is recorded as dblclick, even in a multiple-selection list, and
        // selects nothing else.
        if (twice)
            return Do([&] { return input::DoubleClick(hit.hwnd, hit.index); },
                      Line(Verb::DoubleClick, {Id(hit.hwnd), row}));
        if (c.multiSelect && extend)
            return ExtendRows(hit.hwnd, hit.index);
        // The verb follows the row's state before the click: clicking row 2 twice records
        // select-rows 15 2, then deselect-rows 15 2.
        if (c.multiSelect) {
            bool selected = c.entries[size_t(hit.index)].selected;
            return Do([&] { return input::ToggleRow(hit.hwnd, hit.index); },
                      Line(selected ? Verb::DeselectRows : Verb::SelectRows, {Id(hit.hwnd), row}));
        }
        return SelectEntry(hit.hwnd, hit.index);
    }
    default: // nothing there; a tab only shows its page's title
        return false;
    }
}

bool Keyboard::ExtendRows(HWND list, int32_t row) {
    ControlView v = DescribeControl(list);
    const int32_t count = int32_t(v.entries.size());
    // If the list's caret row is outside the entries, the clicked row is its own anchor and only
    // that row can be added.
    const int32_t anchor = v.caret >= 0 && v.caret < count ? v.caret : row;
    // From the anchor towards the clicked row, so that the clicked row is the last one
    // clicked and the caret ends there when it was not selected yet.
    const int32_t step = row >= anchor ? 1 : -1;
    std::vector<Arg> args{Id(list)};
    std::vector<int32_t> rows;
    // The walk includes both ends. From anchor 3 to a click on row 1, with row 2 already selected,
    // it records select-rows ID 3 1.
    for (int32_t r = anchor;; r += step) {
        if (!v.entries[size_t(r)].selected) {
            args.push_back(Arg::OfNumber(r));
            rows.push_back(r);
        }
        if (r == row)
            break;
    }
    // When every row on the way is already selected, no call is made.
    if (rows.empty())
        return false;
    return Do([&] { return input::SetRows(list, rows, true); },
              Line(Verb::SelectRows, std::move(args)));
}

bool Keyboard::Mnemonic(HWND waiting, char32_t letter) {
    letter = char32_t(std::tolower(int(letter)));
    std::vector<HWND> controls = ControlsInOrder(waiting);
    // Each visible, enabled control whose text's mnemonic matches is tried in tab order. A label
    // with no tab stop after it is passed over, and the search goes on.
    for (size_t i = 0; i < controls.size(); ++i) {
        ControlView v = DescribeControl(controls[i]);
        if (!v.visible || !v.enabled || MnemonicOf(v.text) != letter)
            continue;
        if (IsButton(v.kind)) // a button's mnemonic presses it
            return PressButton(waiting, controls[i]);
        // A label's mnemonic goes to the next control that takes the focus.
        // Reaching a field this way selects its whole text, as the focus arriving does,
        // also when the field had the focus already (after a refusal put it back there).
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (TabStop(controls[j])) {
                // Clearing the seen focus makes the next WholeTextSelected treat the focus as new
                // even if the field already had it, so its whole text becomes selected.
                seenFocus_ = nullptr;
                return Do([&] { return input::Focus(controls[j]); },
                          Line(Verb::Focus, {Id(controls[j])}));
            }
    }
    // Nothing is recorded.
    error_ = "no control has the mnemonic " + codepage::Utf8OfChar(letter);
    return false;
}

bool Keyboard::Untypable(char32_t ch) {
    error_ = codepage::Utf8OfChar(ch) +
             " cannot be typed here: a field holds only Windows-1252 characters";
    return false;
}

// Returns the focused push button if there is one. Otherwise it returns the first visible, enabled
// default button in tab order, and last whatever ControlOf gives for IDOK, which may be null.
HWND Keyboard::EnterPresses(HWND waiting) {
    HWND focus = Focused(waiting);
    if (focus && IsPushButton(DescribeControl(focus).kind))
        return focus;
    // The default button: the page's or dialog's, else the window's OK.
    for (HWND c : ControlsInOrder(waiting)) {
        ControlView cv = DescribeControl(c);
        if (cv.kind == ControlKind::DefaultButton && cv.visible && cv.enabled)
            return c;
    }
    return ControlOf(waiting, IDOK);
}

int Keyboard::Shift(HWND list) const {
    auto it = shift_.find(list);
    // A list that has never been shifted shows its rows from column 0.
    return it == shift_.end() ? 0 : it->second;
}

size_t Keyboard::Caret(HWND field) const {
    size_t end = DescribeControl(field).text.size();
    // Only caretIn_ keeps a moved caret. It is clamped to the current text length, since the
    // dialog may shorten the text; any other field has its caret at the end.
    return field && field == caretIn_ ? std::min(caret_, end) : end;
}

bool Keyboard::TypeAtCaret(HWND field, const CaretText& edited) {
    bool acted = Do([&] { return input::Type(field, edited.text); },
                    Line(Verb::Type, {Id(field), Arg::OfText(edited.text)}), field);
    if (error_.empty()) {
        // A character the field refused (its limit, its numeric filter) takes no place
        // before the caret.
        size_t wanted = edited.text.size(), got = DescribeControl(field).text.size();
        caretIn_ = field;
        caret_ = got < wanted ? edited.caret - std::min(edited.caret, wanted - got) : edited.caret;
    }
    return acted;
}

HWND Keyboard::WholeTextSelected(HWND waiting) {
    HWND focus = Focused(waiting);
    // A focus change from any source resets the list shifts and the moved caret, and selects the
    // whole text of a field that takes typed text. ClickOn updates seenFocus_ itself, so its own
    // focus changes do not count.
    if (focus != seenFocus_) { // the focus came by a key, by the dialog or by its owner
        seenFocus_ = focus;
        shift_.clear(); // a list scrolled sideways shows its rows' starts again
        caretIn_ = nullptr;
        wholeText_ = focus && TakesTypedText(DescribeControl(focus).kind);
    }
    return wholeText_ ? focus : nullptr;
}

// The order of steps matters. An untypable character is refused before the selection is touched,
// so the selection survives. The selection is then resolved, and an open drop-down takes the key
// before the focused control does.
bool Keyboard::Press(HWND waiting, const Key& key) {
    error_.clear();
    HWND focus = Focused(waiting);
    ControlView fv = DescribeControl(focus);
    // A character no field can hold leaves the field as it was, its selection too.
    uint8_t byte = 0;
    if (key.name == KeyName::Char && !key.alt && focus && TakesTypedText(fv.kind) &&
        !codepage::ByteOfChar(key.ch, byte))
        return Untypable(key.ch);
    // A field whose whole text is selected: typing replaces the text, Backspace and
    // Delete empty it, Left and Home leave the caret at its start, and any other key
    // leaves the text as it is and clears the selection.
    if (WholeTextSelected(waiting)) {
        // The selection lasts for one key only. Clearing the local copy fv.text makes the Char
        // case below insert into an empty text, so the type line replaces the whole field.
        // Backspace or Delete on an empty field falls through, and the unchanged text then makes
        // no call.
        wholeText_ = false;
        if (key.name == KeyName::Char && !key.alt)
            fv.text.clear();
        else if ((key.name == KeyName::Backspace || key.name == KeyName::Delete) &&
                 !fv.text.empty())
            return TypeAtCaret(focus, {});
        else if (key.name == KeyName::Left || key.name == KeyName::Home) {
            caretIn_ = focus;
            caret_ = 0;
            return false;
        } else if (key.name == KeyName::Right || key.name == KeyName::End)
            return false; // the caret stays at the end
    }
    const bool editing = focus && TakesTypedText(fv.kind);
    // A control that is not an editing field has caret 0; this atCaret is only used when editing
    // is true.
    const CaretText atCaret{fv.text, editing ? Caret(focus) : 0};

    if (dropped_) { // an open drop-down takes the keys
        ControlView d = DescribeControl(dropped_);
        int count = int(d.entries.size());
        switch (key.name) {
        case KeyName::Up:
            droppedIndex_ = std::max(0, droppedIndex_ - 1);
            return false;
        case KeyName::Down:
            // max(0, count-1) keeps the index at 0 when the drop-down has no entries.
            droppedIndex_ = std::min(std::max(0, count - 1), droppedIndex_ + 1);
            return false;
        case KeyName::Home:
            droppedIndex_ = 0;
            return false;
        case KeyName::End:
            droppedIndex_ = std::max(0, count - 1);
            return false;
        case KeyName::Escape:
        case KeyName::F4:
            dropped_ = nullptr;
            return false;
        case KeyName::Enter: {
            HWND c = dropped_;
            dropped_ = nullptr;
            // With no entries, count is 0, so Enter only closes the list.
            if (droppedIndex_ >= count)
                return false;
            return SelectEntry(c, droppedIndex_);
        }
        // The list closes, and the key then acts as usual below.
        default:
            dropped_ = nullptr;
            break;
        }
    }

    switch (key.name) {
    case KeyName::Tab:
    case KeyName::BackTab: {
        std::vector<HWND> stops;
        for (HWND c : ControlsInOrder(waiting))
            if (TabStop(c))
                stops.push_back(c);
        if (stops.empty())
            return false;
        auto it = std::find(stops.begin(), stops.end(), focus);
        // When the focus is not a tab stop, at is taken as the last stop, so Tab goes to the
        // first. With 4 stops BackTab would give (3+3) % 4 = 2, so it is set to the last stop
        // below.
        size_t at = it == stops.end() ? stops.size() - 1 : size_t(it - stops.begin());
        size_t next = key.name == KeyName::Tab ? (at + 1) % stops.size()
                                               : (at + stops.size() - 1) % stops.size();
        if (it == stops.end() && key.name == KeyName::BackTab)
            next = stops.size() - 1;
        return Do([&] { return input::Focus(stops[next]); }, Line(Verb::Focus, {Id(stops[next])}));
    }
    case KeyName::Enter: {
        if (HWND button = EnterPresses(waiting))
            return PressButton(waiting, button);
        error_ = "no default button";
        return false;
    }
    case KeyName::Escape: {
        if (HWND cancel = ControlOf(waiting, IDCANCEL))
            return PressButton(waiting, cancel);
        error_ = "no Cancel button";
        return false;
    }
    case KeyName::F1: {
        // Help: the Help button of the dialog or page, by its id or its label.
        for (HWND c : ControlsInOrder(waiting)) {
            ControlView cv = DescribeControl(c);
            // StripMnemonic fills underline, which is not used here.
            int underline = 0;
            if (IsPushButton(cv.kind) && cv.visible && cv.enabled &&
                (cv.id == IDHELP || StripMnemonic(cv.text, underline) == "Help"))
                return PressButton(waiting, c);
        }
        error_ = "no help here";
        return false;
    }
    // Buttons are pressed and multiple-selection lists toggle their caret row by key. Fields get a
    // space by running Press again as a typed character.
    case KeyName::Space:
        if (focus && IsButton(fv.kind))
            return PressButton(waiting, focus);
        if (focus && fv.multiSelect)
            return PressListKey(focus, VK_SPACE);
        if (focus && TakesTypedText(fv.kind))
            return Press(waiting, Key{KeyName::Char, U' ', false});
        return false;
    case KeyName::Left:
    case KeyName::Right:
        if (focus && fv.kind == ControlKind::Radio)
            return MoveAmongRadios(waiting, focus, key.name);
        if (editing) { // the caret moves: nothing the dialog sees
            caretIn_ = focus;
            caret_ = MoveCaret(atCaret, key.name).caret;
            return false;
        }
        if (focus && IsList(fv.kind)) { // sideways, a few columns at a time
            int& shift = shift_[focus];
            // Each press moves 8 columns, kept within 0..160: three Rights give 24, and a Left at
            // 0 stays at 0. operator[] creates the entry on first use.
            shift = std::clamp(shift + (key.name == KeyName::Right ? 8 : -8), 0, 160);
        }
        return false;
    case KeyName::Up:
    case KeyName::Down:
        if (focus && fv.kind == ControlKind::Radio)
            return MoveAmongRadios(waiting, focus, key.name);
        // Alt+Down opens a combo box as F4 does; other Up and Down keys fall into the Home and End
        // handling.
        if (focus && IsCombo(fv.kind) && key.alt && key.name == KeyName::Down) {
            dropped_ = focus;
            droppedIndex_ = std::max(0, SelectedEntry(fv));
            return false;
        }
        [[fallthrough]];
    case KeyName::Home:
    case KeyName::End:
        // In a field only Home and End move the caret; Up and Down there do nothing.
        if (editing && (key.name == KeyName::Home || key.name == KeyName::End)) {
            caretIn_ = focus;
            caret_ = MoveCaret(atCaret, key.name).caret;
            return false;
        }
        if (focus && (IsList(fv.kind) || fv.kind == ControlKind::DropList))
            return MoveSelection(focus, key.name);
        // An editable combo box changes its selection only by Up and Down, since Home and End
        // already went to its caret above.
        if (focus && fv.kind == ControlKind::ComboBox &&
            (key.name == KeyName::Up || key.name == KeyName::Down))
            return MoveSelection(focus, key.name);
        return false;
    case KeyName::F4:
        if (focus && IsCombo(fv.kind)) {
            dropped_ = focus;
            droppedIndex_ = std::max(0, SelectedEntry(fv));
        }
        return false;
    case KeyName::Backspace:
    case KeyName::Delete: {
        if (!editing)
            return false;
        CaretText edited =
            key.name == KeyName::Backspace ? DeleteBeforeCaret(atCaret) : DeleteAfterCaret(atCaret);
        // Backspace at the start or Delete at the end leaves the text as it was, so no call is
        // made.
        if (edited.text == fv.text)
            return false;
        return TypeAtCaret(focus, edited);
    }
    case KeyName::Char:
        if (!key.alt && editing) {
            CaretText edited;
            if (!InsertCharAtCaret(atCaret, key.ch, edited))
                return Untypable(key.ch);
            return TypeAtCaret(focus, edited);
        }
        // Alt with a letter, or a letter outside a field, acts as a mnemonic.
        return Mnemonic(waiting, key.ch);
    default:
        return false;
    }
}

int Keyboard::AnswerKey(UINT flags, const Key& key, int& focus) {
    std::vector<MessageBoxButton> buttons = MessageBoxButtons(flags);
    int n = int(buttons.size());
    // A stale focus index is clamped into the buttons first. With three buttons and focus 0, Left
    // gives (0+3-1) % 3 = 2.
    focus = std::clamp(focus, 0, n - 1);
    int answer = 0;
    switch (key.name) {
    case KeyName::Tab:
    case KeyName::Right:
        focus = (focus + 1) % n;
        return 0;
    case KeyName::BackTab:
    case KeyName::Left:
        focus = (focus + n - 1) % n;
        return 0;
    case KeyName::Enter:
    case KeyName::Space:
        answer = buttons[size_t(focus)].id;
        break;
    case KeyName::Escape:
        // Esc answers Cancel, or OK in a box whose only button is OK.
        for (const MessageBoxButton& b : buttons)
            if (b.id == IDCANCEL || (n == 1 && b.id == IDOK))
                answer = b.id;
        break;
    case KeyName::Char:
        // A letter answers the last button whose label begins with it, compared without regard to
        // case.
        for (const MessageBoxButton& b : buttons)
            if (std::tolower(static_cast<unsigned char>(b.label[0])) == std::tolower(int(key.ch)))
                answer = b.id;
        break;
    default:
        break;
    }
    return Answered(flags, answer);
}

std::vector<std::string> Keyboard::MessageLabels(UINT flags) {
    std::vector<std::string> labels;
    for (const MessageBoxButton& b : MessageBoxButtons(flags))
        labels.push_back(b.label);
    return labels;
}

int Keyboard::AnswerClick(const std::string& caption, const std::string& text, UINT flags,
                          ScreenSize screen, int row, int col) {
    // Rebuilds the same placement the terminal user draws, so the hit cell maps to a button index;
    // a cell on no button gives an index that AnswerButton turns into 0.
    BoxPlacement box =
        PlaceBox(caption, MessageLines(text, flags, screen), MessageLabels(flags), screen);
    return AnswerButton(flags, HitBox(box, row, col));
}

int Keyboard::AnswerButton(UINT flags, int index) {
    std::vector<MessageBoxButton> buttons = MessageBoxButtons(flags);
    if (index < 0 || index >= int(buttons.size()))
        return 0;
    return Answered(flags, buttons[size_t(index)].id);
}

// An answer of 0 records nothing. A nonzero answer appends one line for its button: the answer
// word, or, when the button has no word, a comment such as "# answered Retry".
int Keyboard::Answered(UINT flags, int answer) {
    if (answer) {
        // Abort, Retry and Ignore have no answer word: the session records a comment.
        for (const MessageBoxButton& b : MessageBoxButtons(flags))
            if (b.id == answer)
                script_.push_back(*b.word ? Line(Verb::Answer, {Arg::OfWord(b.word)})
                                          : script::Comment(std::string("answered ") + b.label));
        // Without this reset, typing into the field typed into last would make Do replace the
        // answer line.
        lastTyped_ = nullptr;
    }
    return answer;
}

bool Keyboard::PressListKey(HWND list, UINT vk) {
    // The virtual key is recorded by its script word: VK_HOME on list 15 becomes "key 15 home".
    return Do([&] { return input::Key(list, vk); },
              Line(Verb::Key, {Id(list), Arg::OfWord(script::KeyWord(vk))}));
}

} // namespace linvhost::tui
