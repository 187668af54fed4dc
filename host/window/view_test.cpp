// The kinds of controls as users see them, and the buttons of message boxes.
#include "linvhost/windowview.h"

#include <gtest/gtest.h>

namespace {

using linvhost::ControlKind;

// One row per control kind pins its dump name and every predicate, and SCOPED_TRACE names the kind
// whose row disagrees.
TEST(ControlKinds, PredicatesSortTheKinds) {
    struct Row {
        ControlKind kind;
        const char* name;
        bool pushButton, button, typed, combo, list, decoration;
    };
    const Row rows[] = {
        {ControlKind::Button, "button", true, true, false, false, false, false},
        {ControlKind::DefaultButton, "default-button", true, true, false, false, false, false},
        {ControlKind::CheckBox, "checkbox", false, true, false, false, false, false},
        {ControlKind::AutoCheckBox, "auto-checkbox", false, true, false, false, false, false},
        {ControlKind::Radio, "radio", false, true, false, false, false, false},
        // Drawn by the button class, but a frame: no click presses it.
        {ControlKind::GroupBox, "groupbox", false, false, false, false, false, true},
        {ControlKind::Edit, "edit", false, false, true, false, false, false},
        {ControlKind::Static, "static", false, false, false, false, false, true},
        {ControlKind::Picture, "picture", false, false, false, false, false, true},
        {ControlKind::ComboBox, "combobox", false, false, true, true, false, false},
        {ControlKind::DropList, "droplist", false, false, false, true, false, false},
        {ControlKind::ListBox, "listbox", false, false, false, false, true, false},
        {ControlKind::MultiList, "multilist", false, false, false, false, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(linvhost::KindName(r.kind), r.name);
        EXPECT_EQ(linvhost::IsPushButton(r.kind), r.pushButton);
        EXPECT_EQ(linvhost::IsButton(r.kind), r.button);
        EXPECT_EQ(linvhost::TakesTypedText(r.kind), r.typed);
        EXPECT_EQ(linvhost::IsCombo(r.kind), r.combo);
        EXPECT_EQ(linvhost::IsList(r.kind), r.list);
        EXPECT_EQ(linvhost::IsDecoration(r.kind), r.decoration);
    }
    // A list whose owner draws its rows says so in a dump.
    linvhost::ControlView list;
    // Only kind and ownerDrawn are set, since KindName(ControlView) reads nothing else.
    list.kind = ControlKind::MultiList;
    list.ownerDrawn = true;
    EXPECT_EQ(linvhost::KindName(list), "multilist owner-drawn");
}

// Each style's buttons are joined left to right as id:label:word; an empty word marks a button
// with no answer word, as with Abort, Retry and Ignore.
TEST(MessageBoxButtons, EachStyleHasItsButtonsWithTheirAnswersLabelsAndWords) {
    struct Row {
        UINT flags;
        std::string expected; // id:label:word, left to right
    };
    // Icon flags leave the buttons as the style alone gives them, as the first and fourth rows
    // show.
    const Row rows[] = {
        {MB_OK | MB_ICONEXCLAMATION, "1:OK:ok"},
        {MB_OKCANCEL, "1:OK:ok 2:Cancel:cancel"},
        {MB_ABORTRETRYIGNORE, "3:Abort: 4:Retry: 5:Ignore:"},
        {MB_YESNOCANCEL | MB_ICONQUESTION, "6:Yes:yes 7:No:no 2:Cancel:cancel"},
        {MB_YESNO, "6:Yes:yes 7:No:no"},
        {MB_RETRYCANCEL, "4:Retry: 2:Cancel:cancel"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.expected);
        std::string got;
        for (const linvhost::MessageBoxButton& b : linvhost::MessageBoxButtons(r.flags))
            got += (got.empty() ? "" : " ") + std::to_string(b.id) + ":" + b.label + ":" + b.word;
        EXPECT_EQ(got, r.expected);
    }
    // The answer words are exactly the non-empty words used in the rows above, in this order.
    EXPECT_EQ(linvhost::MessageBoxAnswerWords(),
              (std::vector<std::string>{"yes", "no", "ok", "cancel"}));
}

} // namespace
