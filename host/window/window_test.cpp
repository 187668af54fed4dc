/*
 * Drives the window layer's modal dialogs, controls, message boxes and help from scripted user
 * input, and checks what the dialog procedure receives and returns. Each test puts its procedure
 * in gHandler, and the messages the dialog got are read back from gLog. A ScriptRun built before
 * the dialog opens supplies the user's actions, and its Lines() and Error() are checked after the
 * call returns. SetUp builds six dialog templates into a test module and clears gLog and gHandler.
 * A dialog that a failed or missing script leaves open ends with -1.
 */
#include "linvhost/window.h"

#include "linvhost/loader.h"
#include "linvhost/resourceset.h"
#include "linvhost/testhooks/resources.h"
#include "linvhost/user.h"
#include "testsupport/leak_check.h"
#include "testsupport/recording.h"
#include "testsupport/script_run.h"
#include "testsupport/templates.h"

#include <gtest/gtest.h>

using namespace testutil;

namespace {

constexpr uint16_t kOwnerDrawn = 100; // combo box, then an owner-drawn multiple-selection list
// Box 10 is numeric, 12 is a drop-down combo box, 13 is an automatic check box, 14 is a manual
// check box and 15 is a multiple-selection list; the tests below address them by these ids.
constexpr uint16_t kControls = 101;
// Button 20 of this dialog is the one the nesting tests use to open kInner on top of it.
constexpr uint16_t kOuter = 102;
constexpr uint16_t kInner = 103;
constexpr uint16_t kPlainList = 104;
constexpr uint16_t kRadios = 105;

class WindowTest : public LeakCheckedTest {
  protected:
    // Each test gets fresh templates, and the log and procedure are cleared so one test's messages
    // and handler do not carry into the next.
    void SetUp() override {
        linvhost::res::ResourceSet r;
        r.dialogs.push_back(Dialog(
            kOwnerDrawn, "Owner Drawn",
            {Static("Port to copy:"), Combo(1002, CBS_DROPDOWNLIST),
             List(1003, LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT),
             Button(1, "OK", BS_DEFPUSHBUTTON), Button(2, "Cancel")}));
        r.dialogs.push_back(
            Dialog(kControls, "Controls",
                   {Edit(10, ES_NUMBER), Edit(11), Combo(12, CBS_DROPDOWN),
                    Button(13, "Auto", BS_AUTOCHECKBOX), Button(14, "Manual", BS_CHECKBOX),
                    List(15, LBS_NOTIFY | LBS_MULTIPLESEL), Button(1, "OK", BS_DEFPUSHBUTTON),
                    Button(2, "Cancel")}));
        r.dialogs.push_back(
            Dialog(kOuter, "Outer",
                   {Button(20, "Open"), Button(1, "OK", BS_DEFPUSHBUTTON), Button(2, "Cancel")}));
        r.dialogs.push_back(
            Dialog(kInner, "Inner", {Button(1, "OK", BS_DEFPUSHBUTTON), Button(2, "Cancel")}));
        r.dialogs.push_back(Dialog(kPlainList, "Plain List",
                                   {List(30, LBS_NOTIFY | LBS_WANTKEYBOARDINPUT),
                                    Button(1, "OK", BS_DEFPUSHBUTTON), Button(2, "Cancel")}));
        // Two groups of automatic radio buttons; a manual one in the first.
        auto radio = [](int id, uint32_t more = 0) {
            return Button(id, "Radio", BS_AUTORADIOBUTTON | more);
        };
        // WS_GROUP starts a group: 50 to 52 form one group, which holds the manual 51, 53 and 54
        // form a second, and OK starts its own.
        r.dialogs.push_back(
            Dialog(kRadios, "Radios",
                   {radio(50, WS_GROUP), Button(51, "Manual", BS_RADIOBUTTON), radio(52),
                    radio(53, WS_GROUP), radio(54), Button(1, "OK", BS_DEFPUSHBUTTON | WS_GROUP)}));
        // The module holds these templates until TearDown destroys it.
        module = linvhost::res::CreateTestModule(std::move(r));
        gLog.clear();
        gHandler = nullptr;
    }
    void TearDown() override {
        // Cleared before the module goes, so no lambda holding references to a finished test's
        // locals stays installed.
        gHandler = nullptr;
        linvhost::res::DestroyTestModule(module);
        LeakCheckedTest::TearDown();
    }
    // Runs dialog `id` modally with RecordingProc as its procedure; `init` arrives as the
    // WM_INITDIALOG lParam (see SlotsArePointerSized), and the result is the EndDialog code or -1.
    INT_PTR Show(uint16_t id, LPARAM init = 0, HWND owner = nullptr) {
        return DialogBoxParam(module, MAKEINTRESOURCE(id), owner, RecordingProc, init);
    }
    HINSTANCE module = nullptr;
};

// Fills the dialog's lists with three rows on initialisation.
int16_t FillOnInit(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        // Both lists get rows, so either dialog is filled: the owner-drawn list 1003 keeps the
        // number itself as a row's value, and the plain list 30 gets "ten" and then "other" twice.
        for (LPARAM row : {10, 11, 12}) {
            SendDlgItemMessage(hwnd, 1003, LB_ADDSTRING, 0, row);
            SendDlgItemMessage(hwnd, 30, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(row == 10 ? "ten" : "other"));
        }
        // A nonzero answer lets the dialog give the focus to its first tab stop, as the first
        // order case shows with "273 1002 3".
        return 1;
    }
    if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(hwnd, INT_PTR(wParam));
        return 1;
    }
    return 0;
}

// One message-order scenario: the dialog, the procedure for gHandler (null for none), the script,
// and the exact gLog it must produce.
struct OrderCase {
    const char* name;
    uint16_t dialog;
    std::function<int16_t(HWND, UINT, WPARAM, LPARAM)> handler;
    const char* script;
    std::vector<std::string> expected;
};

TEST_F(WindowTest, MessageOrderMatchesThePlatform) {
    const std::vector<OrderCase> cases = {
        {"font and measure before initialise; focus to the first tab stop",
         kOwnerDrawn,
         nullptr,
         "cancel",
         {"48", "44 1003", "272", "273 1002 3", // combo box gains the focus
          "43 1003 -1",                         // the empty list paints its focus request
          "273 1002 4", "273 2 0", "2"}},       // Cancel takes the focus, is clicked; destroy
        {"an initialise answer of 0 leaves the focus alone",
         kOwnerDrawn,
         [](HWND h, UINT msg, WPARAM wParam, LPARAM) -> int16_t {
             // Answering 0 to WM_INITDIALOG removes the combo box's "273 1002 3" entry: the focus
             // is not placed on a tab stop.
             if (msg == WM_COMMAND && wParam == IDCANCEL)
                 EndDialog(h, IDCANCEL);
             return 0;
         },
         "cancel",
         {"48", "44 1003", "272", "43 1003 -1", "273 2 0", "2"}},
        {"rows of an owner-drawn list: selection by click, keys through the owner",
         kOwnerDrawn,
         FillOnInit,
         "select-rows 1003 1\nkey 1003 down\ncancel",
         {"48", "44 1003", "272", "273 1002 3", "43 1003 0", "43 1003 1", "43 1003 2",
          // select-rows: the list takes the focus, then the click changes the selection
          "273 1002 4", "273 1003 4", "273 1003 1", "43 1003 0", "43 1003 1", "43 1003 2",
          // key: the owner sees it first (VK_DOWN 40); the caret moves, the list repaints
          "46 1003 40", "43 1003 0", "43 1003 1", "43 1003 2", "273 1003 5", "273 2 0", "2"}},
        {"double-click on a row: selection change, then double-click",
         kPlainList,
         FillOnInit,
         "dblclick 30 1\ncancel",
         {"48", "272", "273 30 4", "273 30 1", "273 30 2", "273 30 5", "273 2 0", "2"}},
        {"a key the owner handles (-2) does not move the selection",
         kPlainList,
         [](HWND h, UINT msg, WPARAM w, LPARAM l) -> int16_t {
             // Each key is handled by the owner, so only the focus entry and the key itself
             // appear, with no selection change.
             if (msg == WM_VKEYTOITEM)
                 return -2;
             return FillOnInit(h, msg, w, l);
         },
         "key 30 down\ncancel",
         {"48", "272", "273 30 4", "46 30 40", "273 30 5", "273 2 0", "2"}},
        {"a key left to the list (-1) moves the selection",
         kPlainList,
         [](HWND h, UINT msg, WPARAM w, LPARAM l) -> int16_t {
             // Each key produces a "273 30 1" entry, including the second End, when the caret is
             // already on the last row.
             if (msg == WM_VKEYTOITEM)
                 return -1;
             return FillOnInit(h, msg, w, l);
         },
         "key 30 down\nkey 30 end\nkey 30 end\ncancel",
         {"48", "272", "273 30 4", "46 30 40", "273 30 1", "46 30 35", "273 30 1", "46 30 35",
          "273 30 5", "273 2 0", "2"}},
    };
    // Each case starts from an empty log with its own handler. The ScriptRun must exist before
    // Show, because its script is what drives the dialog.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gLog.clear();
        gHandler = c.handler;
        ScriptRun run(c.script);
        // Every script ends with cancel, so IDCANCEL comes back even in the first case, which has
        // no handler to call EndDialog.
        EXPECT_EQ(Show(c.dialog), IDCANCEL);
        EXPECT_EQ(run.Error(), std::nullopt);
        EXPECT_EQ(gLog, c.expected);
    }
}

TEST_F(WindowTest, ClickMovesTheFocusBeforeTheCommand) {
    HWND seenFocus = nullptr;
    // The OK click must move the focus to the OK button before WM_COMMAND arrives; the check runs
    // inside the handler, at the moment of the command.
    gHandler = [&](HWND h, UINT msg, WPARAM w, LPARAM) -> int16_t {
        if (msg == WM_INITDIALOG)
            return 1;
        if (msg == WM_COMMAND && w == IDOK) {
            seenFocus = GetFocus();
            EXPECT_EQ(seenFocus, GetDlgItem(h, IDOK));
            EndDialog(h, 7);
        }
        return 0;
    };
    ScriptRun run("ok");
    EXPECT_EQ(Show(kControls), 7);
    EXPECT_NE(seenFocus, nullptr);
    // Only the opening and the end are transcribed; the click itself adds no line.
    EXPECT_EQ(run.Lines(), (std::vector<std::string>{"dialog \"Controls\" opened",
                                                     "dialog \"Controls\" ended 7"}));
}

// A combo box whose owner takes the focus back when it is left, as a locked field does.
TEST_F(WindowTest, AClickLostToAFocusHandlerDoesNotPress) {
    // Trace: typing "abc" focuses 12. The first ok makes it lose the focus with text present, so
    // it is cleared and refocused, and OK is not pressed. The second ok finds 12 empty, lets the
    // focus go, and OK is pressed.
    gHandler = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> int16_t {
        if (msg == WM_INITDIALOG)
            return 1;
        if (msg == WM_COMMAND && w == 12 && LPARAM_HIWORD(l) == CBN_KILLFOCUS &&
            GetWindowTextLength(GetDlgItem(h, 12)) > 0) {
            SetDlgItemText(h, 12, "");
            SetFocus(GetDlgItem(h, 12));
        }
        if (msg == WM_COMMAND && (w == IDOK || w == IDCANCEL))
            EndDialog(h, INT_PTR(w));
        return 0;
    };
    ScriptRun run("type 12 \"abc\"\nok\nexpect text 12 \"\"\nok");
    EXPECT_EQ(Show(kControls), IDOK);
    EXPECT_EQ(run.Error(), std::nullopt);
    // The first OK press must be in the log at all before the counts below mean anything.
    auto firstOk = std::find(gLog.begin(), gLog.end(), "273 1 0");
    ASSERT_NE(firstOk, gLog.end());
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "273 1 0"), 1);  // pressed once
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "273 12 3"), 2); // focus came back
}

// The procedure stores slot0 in DWL_MSGRESULT and returns procAnswer. In the table, WM_NOTIFY and
// WM_DRAWITEM answer with the slot when handled and 0 otherwise, WM_VKEYTOITEM, WM_COMPAREITEM and
// WM_CTLCOLOR pass the procedure's answer through, and an unhandled WM_VKEYTOITEM yields -1.
TEST_F(WindowTest, DefDlgProcAnswersDirectlyOrThroughSlotZero) {
    struct Case {
        UINT msg;
        int16_t procAnswer;
        LONG_PTR slot0;
        LRESULT expected;
    };
    const std::vector<Case> cases = {
        {WM_NOTIFY, 1, 5, 5},                                  // handled: the answer is slot 0
        {WM_NOTIFY, 0, 5, 0},                                  // not handled: default processing
        {WM_VKEYTOITEM, -1, 9, -1},                            // returned directly
        {WM_VKEYTOITEM, 3, 9, 3},   {WM_VKEYTOITEM, 0, 9, -1}, // default: the list acts on the key
        {WM_COMPAREITEM, 1, 9, 1},  {WM_CTLCOLOR, 2, 9, 2},    {WM_DRAWITEM, 1, 4, 4},
    };
    // Read by the handler on every message, so it must be set before each SendMessage.
    Case current{};
    std::vector<LRESULT> got;
    gHandler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> int16_t {
        if (msg == WM_INITDIALOG) {
            for (const auto& c : cases) {
                current = c;
                tagNMHDR nm{h, 0, -202};
                // Sent from inside WM_INITDIALOG, so the dialog exists and the handler answers for
                // the case just copied into current.
                got.push_back(SendMessage(h, c.msg, 0, reinterpret_cast<LPARAM>(&nm)));
            }
            EndDialog(h, 1);
            return 1;
        }
        if (msg == current.msg) {
            SetWindowLong(h, DWL_MSGRESULT, current.slot0);
            return current.procAnswer;
        }
        return 0;
    };
    ScriptRun run("");
    EXPECT_EQ(Show(kInner), 1);
    ASSERT_EQ(got.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(got[i], cases[i].expected) << "case " << i << " message " << cases[i].msg;
}

// The init lParam, a pointer to view, goes into DWL_USER and must come back whole, so the slot
// holds a full pointer. SetWindowLong returns the previous value: 0 the first time, then the
// pointer.
TEST_F(WindowTest, SlotsArePointerSized) {
    // Static, so the lambda can name its address without capturing it.
    static int view = 0;
    gHandler = [&](HWND h, UINT msg, WPARAM, LPARAM lParam) -> int16_t {
        if (msg == WM_INITDIALOG) {
            EXPECT_EQ(SetWindowLong(h, DWL_USER, lParam), 0);
            EXPECT_EQ(GetWindowLong(h, DWL_USER), reinterpret_cast<LONG_PTR>(&view));
            EXPECT_EQ(SetWindowLong(h, DWL_USER, 0), reinterpret_cast<LONG_PTR>(&view));
            // GWL_ID on a control reads its dialog id, here the OK button's 1.
            EXPECT_EQ(GetWindowLong(GetDlgItem(h, 1), GWL_ID), 1);
            EndDialog(h, 1);
        }
        return 0;
    };
    ScriptRun run("");
    EXPECT_EQ(Show(kInner, reinterpret_cast<LPARAM>(&view)), 1);
}

TEST_F(WindowTest, ModalDialogsNestAndReturnTheirEndCodes) {
    INT_PTR innerCode = 0;
    gHandler = [&](HWND h, UINT msg, WPARAM w, LPARAM) -> int16_t {
        if (msg == WM_INITDIALOG)
            return 1;
        if (msg == WM_COMMAND && w == 20) {
            // The inner dialog runs to its end while the outer's WM_COMMAND is still being
            // handled; innerCode becomes Inner's end code.
            innerCode = DialogBoxParam(module, MAKEINTRESOURCE(kInner), h, RecordingProc, 0);
            return 1;
        }
        if (msg == WM_COMMAND && (w == IDOK || w == IDCANCEL)) {
            // Whichever dialog gets OK or Cancel must be the innermost waiting window, the one the
            // script acts on.
            EXPECT_EQ(linvhost::InnermostWaitingWindow(), h); // the one the user acts on
            // The +40 shows which button ended which dialog: Inner by OK gives 1+40=41, Outer by
            // Cancel gives 2+40=42.
            EndDialog(h, INT_PTR(w) + 40);
        }
        return 0;
    };
    ScriptRun run("click 20\n"
                  "expect title \"Inner\"\n"
                  "ok\n"
                  "expect title \"Outer\"\n"
                  "cancel\n");
    EXPECT_EQ(Show(kOuter), 42);
    EXPECT_EQ(innerCode, 41);
    EXPECT_EQ(run.Error(), std::nullopt);
    EXPECT_EQ(run.Lines(),
              (std::vector<std::string>{"dialog \"Outer\" opened", "dialog \"Inner\" opened",
                                        "dialog \"Inner\" ended 41", "dialog \"Outer\" ended 42"}));
    // The inner dialog got its own destroy message before the outer one.
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "2"), 2);
    // With both dialogs ended, nothing is waiting any more.
    EXPECT_EQ(linvhost::InnermostWaitingWindow(), nullptr);
}

TEST_F(WindowTest, ComboBoxMessages) {
    gHandler = [](HWND h, UINT msg, WPARAM w, LPARAM) -> int16_t {
        if (msg == WM_COMMAND && w == IDCANCEL)
            EndDialog(h, IDCANCEL);
        if (msg != WM_INITDIALOG)
            return 0;
        HWND c = GetDlgItem(h, 12);
        auto text = [](const char* s) { return reinterpret_cast<LPARAM>(s); };
        EXPECT_EQ(SendMessage(c, CB_ADDSTRING, 0, text("75")), 0);
        EXPECT_EQ(SendMessage(c, CB_ADDSTRING, 0, text("110")), 1);
        // Inserting at 0 shifts the rest, so the order becomes "2000", "75", "110", which is why
        // selecting index 2 below shows "110".
        EXPECT_EQ(SendMessage(c, CB_INSERTSTRING, 0, text("2000")), 0);
        EXPECT_EQ(SendMessage(c, CB_SETITEMDATA, 0, 2000), 1);
        EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 0, 0), 2000);
        EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 9, 0), CB_ERR);
        EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), -1);
        EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 2, 0), 2);
        char buf[16];
        GetWindowText(c, buf, sizeof buf);
        EXPECT_STREQ(buf, "110");
        // Index -1 clears the selection and returns CB_ERR, not an index.
        EXPECT_EQ(SendMessage(c, CB_SETCURSEL, WPARAM(-1), 0), CB_ERR); // clears
        EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), -1);
        SetWindowText(c, "2000"); // a drop-down combo box holds any text
        EXPECT_EQ(GetWindowTextLength(c), 4);
        EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 3);
        // Resetting empties both the entries and the edit text.
        SendMessage(c, CB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(GetWindowTextLength(c), 0);
        SendMessage(c, CB_ADDSTRING, 0, text("9600"));
        // With a limit of 4, the script's typed "123456" keeps only "1234".
        SendMessage(c, CB_LIMITTEXT, 4, 0);
        return 1;
    };
    // The user types over the chosen entry: the selection clears, the text stays.
    ScriptRun run("select 12 \"9600\"\nexpect text 12 \"9600\"\ntype 12 \"123456\"\n"
                  "expect text 12 \"1234\"\ncancel");
    EXPECT_EQ(Show(kControls), IDCANCEL);
    EXPECT_EQ(run.Error(), std::nullopt);
    // Choosing "9600" in the script sends a selection-change notification.
    EXPECT_NE(std::find(gLog.begin(), gLog.end(), "273 12 1"), gLog.end()); // CBN_SELCHANGE
}

TEST_F(WindowTest, ListBoxMessages) {
    gHandler = [](HWND h, UINT msg, WPARAM w, LPARAM) -> int16_t {
        HWND l = GetDlgItem(h, 15);
        if (msg == WM_INITDIALOG) {
            for (const char* s : {"a", "b", "c", "d"})
                SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            EXPECT_EQ(SendMessage(l, LB_SETCURSEL, 1, 0), LB_ERR); // multiple selection
            // wParam is the new state and lParam the row: the program selects rows 0 and 3, giving
            // a count of 2.
            EXPECT_EQ(SendMessage(l, LB_SETSEL, 1, 0), 0);
            EXPECT_EQ(SendMessage(l, LB_SETSEL, 1, 3), 0);
            EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 2);
            EXPECT_EQ(SendMessage(l, LB_SETITEMDATA, 2, 77), 0);
            EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 2, 0), 77);
            EXPECT_EQ(SendMessage(l, LB_SETITEMHEIGHT, 0, 15), 0);
            EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 0, 0), 15);
            // Row 9 is past the four rows, so LB_GETSEL reports LB_ERR.
            EXPECT_EQ(SendMessage(l, LB_GETSEL, 9, 0), LB_ERR);
            return 1;
        }
        if (msg == WM_COMMAND && w == IDOK) {
            // Rows 0 and 3 were selected by the program, 1 and 2 toggled by the user.
            EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), 2);
            EXPECT_GT(SendMessage(l, LB_GETSEL, 1, 0), 0);
            EXPECT_EQ(SendMessage(l, LB_GETSEL, 0, 0), 0);
            EndDialog(h, 1);
        }
        return 0;
    };
    ScriptRun run("select-rows 15 1 2\ndeselect-rows 15 0 3\nok");
    EXPECT_EQ(Show(kControls), 1);
    EXPECT_EQ(run.Error(), std::nullopt);
}

TEST_F(WindowTest, EditFieldsCheckBoxesAndEnabling) {
    gHandler = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> int16_t {
        if (msg == WM_INITDIALOG) {
            // Trace for "12a34": the letter is refused, leaving "1234", and the limit of 3 cuts
            // that to "123".
            SendDlgItemMessage(h, 10, EM_LIMITTEXT, 3, 0);
            SetDlgItemText(h, 11, "a text longer than any limit"); // the program is not limited
            // Box 13 is disabled by the same handler in both runs below.
            EnableWindow(GetDlgItem(h, 13), 0);
            return 1;
        }
        // The manual check box is toggled by its owner.
        if (msg == WM_COMMAND && w == 14 && LPARAM_HIWORD(l) == BN_CLICKED)
            CheckDlgButton(h, 14, IsDlgButtonChecked(h, 14) ? 0 : 1);
        // By now the script's "check 14" has passed through the toggle above, so the manual box
        // reads checked.
        if (msg == WM_COMMAND && w == 1) {
            EXPECT_EQ(IsDlgButtonChecked(h, 14), 1u);
            EndDialog(h, 1);
        }
        return 0;
    };
    ScriptRun run("type 10 \"12a34\"\n"
                  "expect text 10 \"123\"\n" // a numeric field refuses letters; the limit holds
                  "expect text 11 \"a text longer than any limit\"\n"
                  "check 14\n"
                  "ok\n");
    EXPECT_EQ(Show(kControls), 1);
    EXPECT_EQ(run.Error(), std::nullopt);

    // Second run: clicking the disabled box 13 is a script error, so the dialog ends with -1 and
    // Error names the line and the control.
    gLog.clear();
    ScriptRun disabled("check 13\n");
    EXPECT_EQ(Show(kControls), -1);
    EXPECT_EQ(disabled.Error(), "test.ui:1: control 13 (auto-checkbox) is disabled");
}

TEST_F(WindowTest, AnAutomaticRadioButtonClearsTheOthersOfItsGroupOnly) {
    gHandler = [](HWND h, UINT msg, WPARAM w, LPARAM) -> int16_t {
        if (msg == WM_INITDIALOG) {
            // The program checks 50, 51 and 53 directly, so two buttons of the first group start
            // checked.
            for (int id : {50, 51, 53})
                CheckDlgButton(h, id, 1);
            return 1;
        }
        if (msg == WM_COMMAND && w == 1) {
            std::vector<unsigned> checked;
            for (int id : {50, 51, 52, 53, 54})
                checked.push_back(IsDlgButtonChecked(h, id));
            // Clicking 52 cleared 50 and the manual 51 of its own group, but left 53 of the other
            // group checked.
            EXPECT_EQ(checked, (std::vector<unsigned>{0, 0, 1, 1, 0}));
            EndDialog(h, 1);
        }
        return 0;
    };
    ScriptRun run("click 52\nok\n");
    EXPECT_EQ(Show(kRadios), 1);
    EXPECT_EQ(run.Error(), std::nullopt);
}

TEST_F(WindowTest, ScriptErrorsNameTheLine) {
    struct Case {
        const char* script;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"# comment\n\nclick 99\n", "test.ui:3: dialog \"Controls\" has no control 99"},
        {"select 12 \"nope\"\n", "test.ui:1: control 12 has no entry \"nope\""},
        {"select 12 #4\n", "test.ui:1: control 12 (combobox) has no entry #4"},
        {"type 13 \"x\"\n", "test.ui:1: control 13 (auto-checkbox) does not take typed text"},
        {"apply\n", "test.ui:1: dialog \"Controls\" has no Apply button"},
        {"answer yes\n", "test.ui:1: no message box is waiting"},
        {"expect message \"x\"\n", "test.ui:1: no message box is waiting"},
        {"expect title \"Other\"\n", "test.ui:1: expected title \"Other\", found \"Controls\""},
        {"type 11 \"a\"\n", "test.ui:1: script ended while dialog \"Controls\" is open"},
        {"select-rows 15 7\n", "test.ui:1: control 15 has no row 7"},
        {"key 11 up\n", "test.ui:1: control 11 (edit) is not a list"},
        {"cancel\nok\n", "test.ui:2: nothing is waiting for input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptRun run(c.script);
        // The end code is not checked; only the error text is.
        Show(kControls);
        EXPECT_EQ(run.Error(), c.error);
    }
}

// Trace: click 20 opens Inner, click 77 fails there, Inner returns -1 to the outer handler, and
// Outer then ends with -1 too. Both get WM_DESTROY.
TEST_F(WindowTest, AFailedRunEndsEveryOpenDialogAndDestroysIt) {
    int destroyed = 0;
    gHandler = [&](HWND h, UINT msg, WPARAM w, LPARAM) -> int16_t {
        if (msg == WM_DESTROY)
            ++destroyed;
        if (msg == WM_COMMAND && w == 20) {
            EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(kInner), h, RecordingProc, 0), -1);
            return 1;
        }
        // The bool becomes 1 only for WM_INITDIALOG; every other message is answered with 0.
        return msg == WM_INITDIALOG;
    };
    ScriptRun run("click 20\nclick 77\nok\n");
    EXPECT_EQ(Show(kOuter), -1);
    EXPECT_EQ(run.Error(), "test.ui:2: dialog \"Inner\" has no control 77");
    EXPECT_EQ(destroyed, 2);
}

// With no ScriptRun, the dialog is still created and destroyed once, then returns -1. A template
// id that is not in the module also gives -1.
TEST_F(WindowTest, WithoutAUserADialogEndsAtOnce) {
    int destroyed = 0;
    gHandler = [&](HWND, UINT msg, WPARAM, LPARAM) -> int16_t {
        if (msg == WM_DESTROY)
            ++destroyed;
        return msg == WM_INITDIALOG;
    };
    EXPECT_EQ(Show(kInner), -1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(999), nullptr, RecordingProc, 0), -1);
}

TEST_F(WindowTest, MessageBoxesShowTheirButtonsAndWaitForTheAnswer) {
    struct Case {
        UINT flags;
        const char* answer;
        int32_t expected;
        std::string shown;
        std::optional<std::string> error;
    };
    const std::vector<Case> cases = {
        {0x30, "ok", IDOK, "message \"Cap\" \"Line one\\n\\nLine two\" exclamation OK", {}},
        {0x24, "yes", IDYES, "message \"Cap\" \"Line one\\n\\nLine two\" question Yes No", {}},
        {0x24, "no", IDNO, "message \"Cap\" \"Line one\\n\\nLine two\" question Yes No", {}},
        {0x40, "ok", IDOK, "message \"Cap\" \"Line one\\n\\nLine two\" information OK", {}},
        {0x00, "ok", IDOK, "message \"Cap\" \"Line one\\n\\nLine two\" no-icon OK", {}},
        {0x30, "yes", 0, "message \"Cap\" \"Line one\\n\\nLine two\" exclamation OK",
         "test.ui:2: message box \"Cap\" has no yes button"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown + " " + c.answer);
        // The expect line quotes only the first line of the box's text, and it passes.
        ScriptRun run(std::string("expect message \"Line one\"\nanswer ") + c.answer + "\n");
        EXPECT_EQ(MessageBox(nullptr, "Line one\n\nLine two", "Cap", c.flags), c.expected);
        EXPECT_EQ(run.Error(), c.error);
        ASSERT_FALSE(run.Lines().empty());
        EXPECT_EQ(run.Lines()[0], c.shown);
    }
    // An action other than an answer while a box waits stops the run.
    ScriptRun run("click 1\n");
    // A click while a box waits fails the run, and the box returns 0.
    EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_YESNO), 0);
    EXPECT_EQ(run.Error(), "test.ui:1: message box \"c\" is waiting for an answer");
}

TEST_F(WindowTest, HelpIsShownInTheTranscript) {
    ScriptRun run("");
    // A context with a topic adds its title, one without adds no-topic, and any command other than
    // HELP_CONTEXT returns 0 and is not transcribed.
    EXPECT_EQ(WinHelp(nullptr, "zelnet.hlp", HELP_CONTEXT, 2050), 1);
    EXPECT_EQ(WinHelp(nullptr, "zelnet.hlp", HELP_CONTEXT, 1234), 1);
    EXPECT_EQ(WinHelp(nullptr, "zelnet.hlp", 3, 2050), 0); // only the show-context command
    EXPECT_EQ(run.Lines(), (std::vector<std::string>{
                               "help \"zelnet.hlp\" 2050 \"Device Configuration\"",
                               "help \"zelnet.hlp\" 1234 no-topic",
                           }));
}

} // namespace
