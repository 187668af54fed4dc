/*
 * Tests the scripted user that plays a modal dialog from a UI script. Each fixture test builds a
 * test module with three dialog templates and creates a ScriptedUser from a file or a string
 * before DialogBoxParam runs. It then calls Finish after the dialog returns, and compares the
 * transcript lines the user wrote or the error Finish gives. RowsProc and ConfirmProc give the
 * script something to watch: owner-drawn rows in several states, and a question box raised from a
 * button. The ScriptSyntax test needs no module, because a malformed line is refused while the
 * ScriptedUser is constructed, with the file name and line number in the message.
 */
#include "linvhost/resourceset.h"
#include "linvhost/testhooks/resources.h"
#include "linvhost/ui.h"

#include "testsupport/leak_check.h"
#include "testsupport/recording.h"
#include "testsupport/script_run.h"
#include "testsupport/templates.h"

#include <gtest/gtest.h>

using namespace testutil;

namespace {

// Template ids of the three dialogs SetUp builds; tests pass them to DialogBoxParam through
// MAKEINTRESOURCE.
constexpr uint16_t kRows = 300;
constexpr uint16_t kConfirm = 301;
constexpr uint16_t kFramed = 302;

// LINV_SOURCE_DIR is the source tree given to the build, so Fixture("rows.ui") is
// "<source>/host/script/testdata/rows.ui" whatever the working directory.
std::string Fixture(const char* name) {
    return std::string(LINV_SOURCE_DIR) + "/host/script/testdata/" + name;
}

// Draws each row's text in the colours of its state; row 2 counts as grayed.
int16_t RowsProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // The list has no strings of its own: WM_INITDIALOG adds the item data 0, 1 and 2, and
    // WM_DRAWITEM looks each row's text up here by that data.
    static const char* const kTexts[] = {"Zelkor Hub Z 8", "COM5", "COM6"};
    switch (msg) {
    case WM_INITDIALOG:
        for (LPARAM i = 0; i < 3; ++i)
            SendDlgItemMessage(h, 1003, LB_ADDSTRING, 0, i);
        return 1;
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        // An itemID that reads negative as a signed value names no row, so nothing is drawn and
        // kTexts is never indexed with it.
        if (int32_t(d->itemID) < 0)
            return 1;
        UINT state = d->itemState;
        // Row 2 is always drawn grayed and never selected, whatever state the list passes, which
        // is why the dump reports "COM6" as grayed.
        if (d->itemID == 2)
            state = (state & ~ODS_SELECTED) | ODS_GRAYED;
        bool sel = state & ODS_SELECTED, gray = state & ODS_GRAYED;
        // The highlight background is used only for a selected row that is not grayed; for the
        // text colour, grayed wins over selected.
        SetBkColor(d->hDC, GetSysColor(sel && !gray ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetTextColor(d->hDC, GetSysColor(gray  ? COLOR_GRAYTEXT
                                         : sel ? COLOR_HIGHLIGHTTEXT
                                               : COLOR_WINDOWTEXT));
        const char* text = kTexts[d->itemData];
        // ETO_OPAQUE fills the whole item rectangle with the background set above, and ETO_CLIPPED
        // keeps the text inside it; the text starts one pixel in from the left edge.
        ExtTextOut(d->hDC, d->rcItem.left + 1, d->rcItem.top, ETO_OPAQUE | ETO_CLIPPED, &d->rcItem,
                   text, UINT(strlen(text)), nullptr);
        return 1;
    }
    case WM_COMMAND:
        // Only OK (1) and Cancel (2) end the dialog, with the command id as its result; "ended 2"
        // in the Rows transcript is IDCANCEL.
        if (w == IDOK || w == IDCANCEL)
            EndDialog(h, INT_PTR(w));
        return 0;
    default:
        return 0;
    }
}

// Button 20 asks a yes/no question, and only a Yes answer writes "confirmed" into edit 21; the
// box's caption and text are the ones the transcript's "message" line shows.
int16_t ConfirmProc(HWND h, UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_INITDIALOG)
        return 1;
    if (msg == WM_COMMAND && w == 20 &&
        MessageBox(h, "Really do it?", "Confirmation Required", MB_YESNO | MB_ICONQUESTION) ==
            IDYES)
        SetDlgItemText(h, 21, "confirmed");
    if (msg == WM_COMMAND && (w == IDOK || w == IDCANCEL))
        EndDialog(h, INT_PTR(w));
    return 0;
}

// Fixture holding the test module for the scripted-user tests; the leak check of LeakCheckedTest
// runs after the module is gone.
class UserTest : public LeakCheckedTest {
  protected:
    // Rows has the owner-drawn multi-select list 1003 with OK and Cancel, Confirm has the question
    // button, an edit and OK, and Framed has a group box with id 1 and Cancel.
    void SetUp() override {
        linvhost::res::ResourceSet r;
        r.dialogs.push_back(Dialog(kRows, "Rows",
                                   {List(1003, LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | LBS_NOTIFY),
                                    Button(1, "OK", BS_DEFPUSHBUTTON), Button(2, "Cancel")}));
        r.dialogs.push_back(Dialog(
            kConfirm, "Confirm", {Button(20, "Do"), Edit(21), Button(1, "OK", BS_DEFPUSHBUTTON)}));
        // A group box that has the id of OK: drawn by the button class, but no button.
        r.dialogs.push_back(
            Dialog(kFramed, "Framed", {Button(1, "Frame", BS_GROUPBOX), Button(2, "Cancel")}));
        // The resource set is moved into the module, and the handle is what every DialogBoxParam
        // call loads its template from.
        module = linvhost::res::CreateTestModule(std::move(r));
    }
    void TearDown() override {
        linvhost::res::DestroyTestModule(module);
        // The module is destroyed first and the base TearDown runs last, so its leak check does
        // not count the module's resource data.
        LeakCheckedTest::TearDown();
    }
    // The user writes its transcript into `out` while the dialog runs. After the dialog ends with
    // expectedEnd, Finish must report no error, and the transcript is returned split into lines
    // without their newlines.
    std::vector<std::string> RunFile(const char* file, uint16_t dialog, DLGPROC proc,
                                     INT_PTR expectedEnd) {
        std::ostringstream out;
        auto user = linvhost::ui::ScriptedUser::FromFile(Fixture(file), out);
        // DialogBoxParam returns only once a dialog end is reached; the scripted user acts each
        // time the dialog waits.
        EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(dialog), nullptr, proc, 0), expectedEnd);
        auto error = user->Finish();
        // gtest evaluates the streamed message only when the expectation fails, so
        // error->Message() is called only when there is an error.
        EXPECT_FALSE(error) << error->Message();
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    HINSTANCE module = nullptr;
};

// One "row" line is written per list entry in list order, with the state words its drawing showed;
// the dump lists every control of the dialog in turn.
TEST_F(UserTest, DumpShowsWhatEachOwnerDrawnRowDraws) {
    EXPECT_EQ(RunFile("rows.ui", kRows, RowsProc, IDCANCEL),
              (std::vector<std::string>{
                  "dialog \"Rows\" opened",
                  "dump dialog \"Rows\"",
                  "control 1003 multilist owner-drawn \"\" enabled focus",
                  "row 1003 #0 \"Zelkor Hub Z 8\"",
                  "row 1003 #1 \"COM5\" selected",
                  "row 1003 #2 \"COM6\" grayed",
                  "control 1 default-button \"OK\" enabled",
                  "control 2 button \"Cancel\" enabled",
                  "dialog \"Rows\" ended 2",
              }));
}

// The same box is shown twice: the script answers No first, which leaves edit 21 alone, then Yes,
// and OK ends the dialog with 1.
TEST_F(UserTest, MessageBoxesAreAnsweredByTheScript) {
    const std::string box = "message \"Confirmation Required\" \"Really do it?\" question Yes No";
    EXPECT_EQ(RunFile("confirm.ui", kConfirm, ConfirmProc, IDOK),
              (std::vector<std::string>{"dialog \"Confirm\" opened", box, "message answer No", box,
                                        "message answer Yes", "dialog \"Confirm\" ended 1"}));
}

// Each script line fits its verb's shape but cannot be carried out on that dialog, so the run ends
// the dialog with -1 and Finish names the file "s.ui" and the failing line.
TEST_F(UserTest, ALineThatCannotBeCarriedOutSaysWhy) {
    struct Case {
        uint16_t dialog;
        DLGPROC proc;
        const char* script;
        const char* error;
    };
    // Framed's id 1 is a group box, so it is neither an OK button nor clickable. "select" is
    // refused on a multi-select list, "answer" with no box open, and a window action while the box
    // still waits.
    const Case cases[] = {
        {kFramed, ConfirmProc, "ok\n", "s.ui:1: dialog \"Framed\" has no OK button"},
        {kFramed, ConfirmProc, "apply\n", "s.ui:1: dialog \"Framed\" has no Apply button"},
        {kFramed, ConfirmProc, "click 1\n", "s.ui:1: control 1 (groupbox) cannot be clicked"},
        {kRows, RowsProc, "select 1003 #1\n",
         "s.ui:1: control 1003 (multilist owner-drawn) selects several rows: use select-rows"},
        {kRows, RowsProc, "answer yes\n", "s.ui:1: no message box is waiting"},
        {kConfirm, ConfirmProc, "click 20\nanswer ok\n",
         "s.ui:2: message box \"Confirmation Required\" has no ok button"},
        {kConfirm, ConfirmProc, "click 20\nok\n",
         "s.ui:2: message box \"Confirmation Required\" is waiting for an answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::ostringstream out;
        linvhost::ui::ScriptedUser user("s.ui", c.script, out);
        // -1 is the dialog's end when the script stops on an error.
        EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(c.dialog), nullptr, c.proc, 0), -1);
        auto error = user.Finish();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->Message(), c.error);
    }
}

TEST_F(UserTest, AnUnreadableScriptIsReported) {
    std::ostringstream out;
    try {
        linvhost::ui::ScriptedUser::FromFile(Fixture("missing.ui"), out);
        ADD_FAILURE() << "no error";
    } catch (const linvhost::ui::UiScriptSyntaxError& e) {
        EXPECT_EQ(e.error.line, 0);
        EXPECT_EQ(e.error.reason, "cannot read the script");
    }
}

// Errors found while the script is read are thrown by the constructor, before any dialog runs, and
// e.what() carries the "s.ui:<line>: " prefix.
TEST(ScriptSyntax, ErrorsNameTheLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    // Each malformed script is paired with its full message; an earlier valid line such as "ok"
    // moves the reported line to 2.
    const std::vector<Case> cases = {
        {"click\n", "s.ui:1: 'click' takes a control id"},
        {"ok\nfrobnicate 3\n", "s.ui:2: unknown action 'frobnicate'"},
        {"type 3 \"open\n", "s.ui:1: text without closing quote"},
        {"key 3 left\n", "s.ui:1: unknown key 'left' (up, down, home, end, space)"},
        {"answer maybe\n", "s.ui:1: unknown answer 'maybe' (yes, no, ok, cancel)"},
        {"expect colour \"x\"\n", "s.ui:1: expect what? (title, message or text)"},
        {"select 3 abc\n", "s.ui:1: 'select' takes a control id and an entry (\"text\" or #index)"},
        {"\"x\"\n", "s.ui:1: a line must begin with an action"},
        {"picture\n", "s.ui:1: 'picture' takes a \"text\""},
        {"picture \"\"\n", "s.ui:1: 'picture' needs a file name"},
        // Numbers beyond the range of ids, indices and rows are refused as they are read.
        {"select 1105 #99999999999999999999\n",
         "s.ui:1: index #99999999999999999999 is out of range (at most 2147483647)"},
        {"ok\n#99999999999999999999\n",
         "s.ui:2: index #99999999999999999999 is out of range (at most 2147483647)"},
        {"click 2147483648\n", "s.ui:1: number 2147483648 is out of range (at most 2147483647)"},
        {"select-rows 1003 1 99999999999999999999\n",
         "s.ui:1: number 99999999999999999999 is out of range (at most 2147483647)"},
        {"dblclick 30 4294967296\n",
         "s.ui:1: number 4294967296 is out of range (at most 2147483647)"},
        // Texts are UTF-8 of characters the controls can hold (Windows-1252).
        {"type 3 \"Gy\xc5\x91r\"\n", "s.ui:1: text \"Gy\xc5\x91r\": character U+0151 cannot be "
                                     "held in Windows-1252 (a script is UTF-8 text of "
                                     "Windows-1252 characters)"},
        {"ok\ntype 3 \"Caf\xe9\"\n", "s.ui:2: text \"Caf\xe9\": byte 0xE9 is not UTF-8 (a script "
                                     "is UTF-8 text of Windows-1252 characters)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::ostringstream out;
        try {
            linvhost::ui::ScriptedUser user("s.ui", c.script, out);
            ADD_FAILURE() << "no error for " << c.script;
        } catch (const linvhost::ui::UiScriptSyntaxError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    // The largest number is taken.
    std::ostringstream out;
    // 2147483647 is accepted both as an #index and as a control id, so the range limit is
    // inclusive.
    EXPECT_NO_THROW(
        linvhost::ui::ScriptedUser("s.ui", "select 1105 #2147483647\nclick 2147483647\n", out));
}

} // namespace
