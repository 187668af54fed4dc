// The keyboard (and the mouse) of the terminal user: turns a key or a click on the waiting
// dialog or sheet into the same host input calls (linvhost/input.h) a UI script's actions
// make, and keeps the session as UI script lines (docs/ui-script.md) that, replayed, make
// the same calls.
// Works on the window description only, so it runs without a terminal.
#pragma once

#include "caret_text.h"
#include "linvhost/window.h"
#include "placement.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace linvhost::tui {

enum class KeyName {
    None,   // no key: the terminal is gone
    Resize, // the terminal changed its size
    Char,
    Tab,
    BackTab,
    Enter,
    Escape,
    Space,
    Backspace,
    Delete,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    F1,
    F4,
    Click,      // the mouse's first button, at a cell
    DoubleClick // ...clicked twice in a row
};

struct Key {
    KeyName name = KeyName::None;
    char32_t ch = 0;        // KeyName::Char: the character typed
    bool alt = false;       // held with Alt (or preceded by Esc, as terminals send it)
    int row = -1, col = -1; // KeyName::Click, DoubleClick: the screen cell
};

class Keyboard {
  public:
    // Acts on `waiting` for one key. True when an input call was made (the dialog may have
    // changed or ended), false when the key only changed what the terminal shows (an
    // opened drop-down) or did nothing; Error() then tells why, if it is refused.
    bool Press(HWND waiting, const Key& key);
    // Acts on `waiting`, laid out on `screen` as the terminal user draws it, for a click
    // (`twice`: a double click) at a cell; returns as Press. A click acts on what is drawn
    // there with the input call (and script line) of the same action in a script: a
    // button, check box or radio button is clicked (the sheet's own as `ok`, `cancel`,
    // `apply`), an edit field or editable combo box is focused, a list row is selected (in
    // a multiple-selection list: toggled) and double-clicked on a double click; a
    // drop-down list, or the drop mark of a drop-down combo box, opens (focusing it
    // first), and a click on one of its entries chooses it; any other click closes it.
    // A double click on anything but a list row counts as one click. Labels, frames,
    // tabs, disabled controls and the space between controls take no click.
    bool Click(HWND waiting, ScreenSize screen, int row, int col, bool twice);
    // The same for a click on what `hit` names, however it was found (a user that draws in
    // pixels finds it in its own way). `extend` (Shift held): a click on a row of a
    // multiple-selection list selects every row from the list's caret row (the anchor) to
    // the clicked one, as `select-rows` with the rows not yet selected, leaving the others
    // as they are; a plain or Ctrl click toggles the row.
    bool ClickOn(HWND waiting, const Hit& hit, bool twice, bool extend = false);

    // The answer to a message box of these flags (MB_OK, MB_YESNO, ...) for one key:
    // IDYES, ...; 0 while the key chooses nothing. `focus` is the index of the focused
    // button, moved by Tab and the arrows.
    int AnswerKey(UINT flags, const Key& key, int& focus);
    // The answer to a message box, laid out on `screen` as the terminal user draws it
    // (PlaceBox, MessageLines), for a click at a cell: the answer of the button there, 0
    // when there is none.
    int AnswerClick(const std::string& caption, const std::string& text, UINT flags,
                    ScreenSize screen, int row, int col);
    // The answer of the message box's button `index` (in MessageBoxButtons order), kept as
    // the session's answer; 0 for no button.
    int AnswerButton(UINT flags, int index);
    // The labels of a message box's buttons (MessageBoxButtons), in their order.
    static std::vector<std::string> MessageLabels(UINT flags);

    // The session so far as UI script lines.
    const std::vector<std::string>& Script() const { return script_; }
    // Why the last key was refused ("" when it was not).
    const std::string& Error() const { return error_; }

    // The button Enter presses in `waiting`: the focused push button, else the default
    // button, else the window's OK; null for none.
    static HWND EnterPresses(HWND waiting);
    // The focused edit field or editable combo box of `waiting` when its whole text is
    // selected, else null. A field the focus reaches by Tab, a mnemonic or the dialog
    // itself has its whole text selected, so that typing replaces it; a click places the
    // caret instead, and any key clears the selection.
    HWND WholeTextSelected(HWND waiting);

    // The caret of an edit field or editable combo box: the characters before it. At the
    // end of its text until Left, Right, Home, End, Backspace, Delete, typing or a click
    // moves it; a field the focus comes to anew has it at the end again.
    size_t Caret(HWND field) const;

    // The columns the rows of a list are scrolled sideways (Left and Right on a focused
    // list), so that a row wider than its list can be read whole.
    int Shift(HWND list) const;

    // The open drop-down, and the entry highlighted in it.
    HWND Dropped() const { return dropped_; }
    int32_t DroppedIndex() const { return droppedIndex_; }

  private:
    // Makes one input call and keeps its script line. The line is kept before the call
    // is made, so that a message box the call opens is answered after it.
    bool Do(const std::function<std::string()>& call, const std::string& line,
            HWND typedInto = nullptr);
    bool PressButton(HWND waiting, HWND button);
    // Selects entry `index` of a list or combo box, as "select ID #N".
    bool SelectEntry(HWND control, int index);
    bool Mnemonic(HWND waiting, char32_t letter);
    // Refuses a typed character no field can hold (outside Windows-1252), saying so.
    bool Untypable(char32_t ch);
    bool MoveSelection(HWND control, KeyName key);
    // Selects the rows of a multiple-selection list from its caret row to `row`, as
    // "select-rows ID N...".
    bool ExtendRows(HWND list, int32_t row);
    // Presses a key in a list, as "key ID WORD".
    bool PressListKey(HWND list, UINT vk);
    bool MoveAmongRadios(HWND waiting, HWND radio, KeyName key);
    bool Open(HWND combo);
    int Answered(UINT flags, int answer);
    // Types `edited.text` into `field` and, unless it is refused, leaves the caret at
    // `edited.caret`.
    bool TypeAtCaret(HWND field, const CaretText& edited);

    std::vector<std::string> script_;
    std::string error_;
    HWND dropped_ = nullptr;
    int32_t droppedIndex_ = 0;
    HWND lastTyped_ = nullptr; // consecutive keys typed into one field make one `type` line
    HWND seenFocus_ = nullptr; // the focus when last looked at
    bool wholeText_ = false;   // ...has its whole text selected
    std::map<HWND, int> shift_;
    HWND caretIn_ = nullptr; // the field whose caret was moved from the end of its text
    size_t caret_ = 0;       // ...its place
};

// The controls of a dialog, or of a sheet's active page then the sheet's own buttons, in
// tab order.
std::vector<HWND> ControlsInOrder(HWND waiting);
// The focused control among them; null for none.
HWND Focused(HWND waiting);

} // namespace linvhost::tui
