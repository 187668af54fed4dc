#include "keys.h"

#include "layout.h"
#include "linvhost/resourceset.h"
#include "linvhost/styles.h"
#include "linvhost/testhooks/resources.h"
#include "linvhost/user.h"
#include "linvhost/windowview.h"
#include "testsupport/leak_check.h"
#include "testsupport/script_run.h"
#include "testsupport/templates.h"

#include <gtest/gtest.h>

#include <deque>

using namespace testutil;
using linvhost::tui::Key;
using linvhost::tui::KeyName;
using linvhost::tui::Origin;
using linvhost::tui::PlaceWindow;
using linvhost::tui::ScreenSize;

namespace {

constexpr uint16_t kForm = 400;
constexpr uint16_t kChoices = 401;

bool IsClick(const Key& k) {
    return k.name == KeyName::Click || k.name == KeyName::DoubleClick;
}

// A user that presses keys from a list through the terminal user's keyboard.
class KeyedUser : public linvhost::User {
  public:
    explicit KeyedUser(std::deque<Key> keys) : keys_(std::move(keys)), installation_(*this) {}
    // Clicks name a cell of the dialog's template: its row (dialog units / 8) and column
    // (units / 4) from the dialog's origin on the screen; in a message box, a screen cell.
    bool Act(HWND waiting) override {
        while (!keys_.empty()) {
            Key k = keys_.front();
            keys_.pop_front();
            if (IsClick(k)) {
                Origin o = PlaceWindow(linvhost::DescribeWindow(waiting), kScreen).origin;
                if (keyboard.Click(waiting, kScreen, o.row + k.row, o.col + k.col,
                                   k.name == KeyName::DoubleClick))
                    return true;
            } else if (keyboard.Press(waiting, k)) {
                return true;
            }
        }
        return false; // out of keys: the run ends
    }
    int Answer(const std::string& caption, const std::string& text, UINT flags) override {
        int focus = 0;
        while (!keys_.empty()) {
            Key k = keys_.front();
            keys_.pop_front();
            int a = IsClick(k) ? keyboard.AnswerClick(caption, text, flags, kScreen, k.row, k.col)
                               : keyboard.AnswerKey(flags, k, focus);
            if (a)
                return a;
        }
        return 0;
    }
    static constexpr ScreenSize kScreen{36, 100};
    void Record(const std::string&) override {}
    bool Failed() const override { return false; }
    linvhost::tui::Keyboard keyboard;

  private:
    std::deque<Key> keys_;
    linvhost::UserInstallation installation_;
};

Key K(KeyName n) {
    return {n, 0, false};
}
Key Click(int row, int col) {
    return {KeyName::Click, 0, false, row, col};
}
Key DoubleClick(int row, int col) {
    return {KeyName::DoubleClick, 0, false, row, col};
}
Key Ch(char32_t c, bool alt = false) {
    return {KeyName::Char, c, alt};
}

// What the form held when it ended.
struct Outcome {
    std::string port;
    std::string name;
    int32_t speed = -1;
    UINT check = 0;
    std::vector<bool> rows;
    int answer = 0;
    bool help = false;
};
Outcome gOut;
WPARAM gNameLimit = 0; // the name field's limit of characters; 0: none

int16_t FormProc(HWND h, UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_INITDIALOG) {
        if (gNameLimit)
            SendDlgItemMessage(h, 11, EM_LIMITTEXT, gNameLimit, 0);
        for (const char* s : {"9600", "19200", "38400"})
            SendDlgItemMessage(h, 12, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        for (const char* s : {"COM5", "COM6", "COM7"})
            SendDlgItemMessage(h, 15, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        return 1;
    }
    if (msg == WM_COMMAND && w == 30) {
        gOut.help = true;
        return 1;
    }
    if (msg == WM_COMMAND && w == 20) {
        gOut.answer =
            MessageBox(h, "Really?", "Confirmation Required", MB_YESNOCANCEL | MB_ICONQUESTION);
        return 1;
    }
    if (msg == WM_COMMAND && (w == IDOK || w == IDCANCEL)) {
        char text[64];
        GetWindowText(GetDlgItem(h, 10), text, sizeof text);
        gOut.port = text;
        GetWindowText(GetDlgItem(h, 11), text, sizeof text);
        gOut.name = text;
        gOut.speed = int32_t(SendDlgItemMessage(h, 12, CB_GETCURSEL, 0, 0));
        gOut.check = IsDlgButtonChecked(h, 13);
        gOut.rows.clear();
        for (WPARAM i = 0; i < 3; ++i)
            gOut.rows.push_back(SendDlgItemMessage(h, 15, LB_GETSEL, i, 0) > 0);
        EndDialog(h, INT_PTR(w));
        return 1;
    }
    return 0;
}

// The choices dialog checks the radio button clicked and clears the others of its group.
std::vector<int> gClicked;
std::vector<bool> gChecked; // 40, 42, 44, 45 when the dialog ended

int16_t ChoicesProc(HWND h, UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_INITDIALOG) {
        CheckDlgButton(h, 40, 1);
        CheckDlgButton(h, 44, 1);
        return 1;
    }
    if (msg != WM_COMMAND)
        return 0;
    int id = int(w & 0xFFFF);
    gClicked.push_back(id);
    auto group = id <= 42 ? std::vector<int>{40, 41, 42} : std::vector<int>{44, 45};
    if (id >= 40 && id <= 45 && id != 43)
        for (int r : group)
            CheckDlgButton(h, r, r == id ? 1 : 0);
    if (id == IDOK || id == IDCANCEL) {
        gChecked.clear();
        for (int r : {40, 42, 44, 45})
            gChecked.push_back(IsDlgButtonChecked(h, r) == 1);
        EndDialog(h, INT_PTR(id));
    }
    return 1;
}

class KeysTest : public LeakCheckedTest {
  protected:
    void SetUp() override {
        linvhost::res::ResourceSet r;
        auto at = [](ControlTemplate c, int16_t x, int16_t y) {
            c.x = x;
            c.y = y;
            return c;
        };
        r.dialogs.push_back(
            Dialog(kForm, "Form",
                   {at(Static("&Port:"), 8, 8), at(Edit(10, ES_NUMBER), 60, 8),
                    at(Edit(11), 60, 24), at(Combo(12, CBS_DROPDOWNLIST), 60, 40),
                    at(Button(13, "&Auto", BS_AUTOCHECKBOX), 8, 56),
                    at(List(15, LBS_NOTIFY | LBS_MULTIPLESEL), 8, 72),
                    at(Button(20, "As&k"), 120, 56), at(Button(1, "OK", BS_DEFPUSHBUTTON), 140, 8),
                    at(Button(2, "Cancel"), 140, 24), at(Button(30, "&Help"), 140, 40)}));
        // Two groups of radio buttons (the second radio of the first disabled), a check box
        // closing the first group.
        auto radio = [&](int id, const char* text, int16_t y, uint32_t more = 0) {
            return at(Button(id, text, BS_RADIOBUTTON | more), 8, y);
        };
        r.dialogs.push_back(Dialog(kChoices, "Choices",
                                   {radio(40, "&Even", 8, WS_GROUP),
                                    radio(41, "&Odd", 24, WS_DISABLED), radio(42, "&None", 40),
                                    at(Button(43, "&Log", BS_AUTOCHECKBOX | WS_GROUP), 8, 56),
                                    radio(44, "&1", 72, WS_GROUP), radio(45, "&2", 88),
                                    at(Button(1, "OK", BS_DEFPUSHBUTTON | WS_GROUP), 140, 8),
                                    at(Button(2, "Cancel"), 140, 24)}));
        module = linvhost::res::CreateTestModule(std::move(r));
        gOut = {};
        gNameLimit = 0;
        gClicked.clear();
    }
    void TearDown() override {
        linvhost::res::DestroyTestModule(module);
        LeakCheckedTest::TearDown();
    }
    INT_PTR Run(std::deque<Key> keys, std::vector<std::string>* script = nullptr) {
        KeyedUser user(std::move(keys));
        INT_PTR code = DialogBoxParam(module, MAKEINTRESOURCE(kForm), nullptr, FormProc, 0);
        if (script)
            *script = user.keyboard.Script();
        return code;
    }
    // The same dialog under the recorded session as a UI script.
    INT_PTR Replay(const std::vector<std::string>& script) {
        std::string text;
        for (const auto& l : script)
            text += l + "\n";
        ScriptRun run(text);
        INT_PTR code = DialogBoxParam(module, MAKEINTRESOURCE(kForm), nullptr, FormProc, 0);
        EXPECT_EQ(run.Error(), std::nullopt);
        return code;
    }
    INT_PTR RunChoices(std::deque<Key> keys, std::vector<std::string>* script) {
        KeyedUser user(std::move(keys));
        INT_PTR code = DialogBoxParam(module, MAKEINTRESOURCE(kChoices), nullptr, ChoicesProc, 0);
        *script = user.keyboard.Script();
        return code;
    }
    HINSTANCE module = nullptr;
};

TEST_F(KeysTest, TypingTabsMnemonicsAndEnterMakeTheCallsAScriptMakesAndReplay) {
    std::vector<std::string> script;
    // Alt+P goes past the label to the port field; its numeric filter drops the x; Tab
    // to the name, typed with a backspace; Alt+A toggles the check box; Enter is OK.
    INT_PTR code =
        Run({Ch(U'p', true), Ch(U'1'), Ch(U'x'), Ch(U'2'), K(KeyName::Tab), Ch(U'a'), Ch(U'b'),
             K(KeyName::Backspace), Ch(U'é'), Ch(U'a', true), K(KeyName::Enter)},
            &script);
    EXPECT_EQ(code, IDOK);
    EXPECT_EQ(gOut.port, "12");
    EXPECT_EQ(gOut.name, "a\xe9"); // é as the field holds it: one Windows-1252 byte
    EXPECT_EQ(gOut.check, 1u);
    EXPECT_EQ(script, (std::vector<std::string>{"focus 10", "type 10 \"12\"", "focus 11",
                                                "type 11 \"aé\"", "click 13", "ok"}));
    Outcome live = gOut;
    gOut = {};
    EXPECT_EQ(Replay(script), IDOK);
    EXPECT_EQ(gOut.port, live.port);
    EXPECT_EQ(gOut.name, live.name);
    EXPECT_EQ(gOut.check, live.check);
}

TEST_F(KeysTest, FieldsEditAtTheCaretThatTheKeysMove) {
    // Each case starts in the empty name field (Alt+P, Tab) and ends with "|" typed where
    // the caret is, then Enter. The session replays to the same text.
    const Key L = K(KeyName::Left), R = K(KeyName::Right), Home = K(KeyName::Home),
              End = K(KeyName::End), Del = K(KeyName::Delete), Bs = K(KeyName::Backspace),
              Tab = K(KeyName::Tab), Back = K(KeyName::BackTab);
    const Key a = Ch(U'a'), b = Ch(U'b'), c = Ch(U'c'), X = Ch(U'X');
    struct Case {
        std::vector<Key> keys;
        std::string name;
    } cases[] = {
        {{a, b, c, L, L, X}, "aX|bc"},
        {{a, b, c, Home, Del}, "|bc"},
        {{a, b, c, L, Bs}, "a|c"},
        {{a, b, c, Home, R, End, L}, "ab|c"},
        {{a, b, c, L, L, L, L, Bs}, "|abc"},     // stops at the start; nothing to delete
        {{a, b, c, R, Del}, "abc|"},             // stops at the end; nothing to delete
        {{a, Ch(U'é'), L, X}, "aX|\xe9"},        // é is one character
        {{a, b, c, L, Tab, Back, X}, "X|"},      // the focus back: whole text, typed over
        {{a, b, c, Tab, Back, L, X}, "X|abc"},   // ...Left leaves the caret at its start
        {{a, b, c, Tab, Back, End, X}, "abcX|"}, // ...End at its end
        {{a, b, c, Tab, Back, Del}, "|"},        // ...Delete empties it
    };
    for (const Case& t : cases) {
        std::deque<Key> keys{Ch(U'p', true), Tab};
        keys.insert(keys.end(), t.keys.begin(), t.keys.end());
        keys.push_back(Ch(U'|'));
        keys.push_back(K(KeyName::Enter));
        std::vector<std::string> script;
        gOut = {};
        EXPECT_EQ(Run(keys, &script), IDOK) << t.name;
        EXPECT_EQ(gOut.name, t.name);
        gOut = {};
        EXPECT_EQ(Replay(script), IDOK) << t.name;
        EXPECT_EQ(gOut.name, t.name) << "replayed";
    }
}

// A label's mnemonic selects its field's whole text even when the field has the focus
// already, so that typing replaces a value the dialog refused and gave the focus back to.
TEST_F(KeysTest, ALabelsMnemonicSelectsItsFieldsWholeTextAlsoWhenItHasTheFocus) {
    std::deque<Key> keys{Ch(U'p', true), Ch(U'1'), Ch(U'2'),
                         Ch(U'p', true), Ch(U'3'), K(KeyName::Enter)};
    std::vector<std::string> script;
    gOut = {};
    EXPECT_EQ(Run(keys, &script), IDOK);
    EXPECT_EQ(gOut.port, "3");
    gOut = {};
    EXPECT_EQ(Replay(script), IDOK);
    EXPECT_EQ(gOut.port, "3") << "replayed";
}

// A click in a field puts the caret before the character in the clicked cell (after the
// text when the cell is past its end; FirstShown decides the part of a long text in view).
// Each case types into the name field (row 3, from column 15), clicks, types "|" and ends.
TEST_F(KeysTest, AClickInAFieldPutsTheCaretWhereItLands) {
    const Key Tab = K(KeyName::Tab);
    auto typed = [](const std::string& text) {
        std::vector<Key> keys;
        for (char ch : text)
            keys.push_back(Ch(char32_t(ch)));
        return keys;
    };
    struct Case {
        const char* name;
        std::vector<Key> before;
        int cell; // from the field's first column
        std::string result;
    } cases[] = {
        {"first cell", typed("abcdef"), 0, "|abcdef"},
        {"inside", typed("abcdef"), 2, "ab|cdef"},
        {"past the end", typed("abcdef"), 9, "abcdef|"},
        {"focus elsewhere: no whole-text selection", {Ch('a'), Ch('b'), Ch('c'), Tab}, 1, "a|bc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::deque<Key> keys{Ch(U'p', true), Tab};
        keys.insert(keys.end(), c.before.begin(), c.before.end());
        keys.push_back(Click(3, 15 + c.cell));
        keys.push_back(Ch(U'|'));
        keys.push_back(K(KeyName::Enter));
        std::vector<std::string> script;
        gOut = {};
        EXPECT_EQ(Run(keys, &script), IDOK);
        EXPECT_EQ(gOut.name, c.result);
        gOut = {};
        EXPECT_EQ(Replay(script), IDOK);
        EXPECT_EQ(gOut.name, c.result) << "replayed";
    }
}

TEST_F(KeysTest, ACharacterTheFieldRefusesLeavesTheCaretWhereItWas) {
    // The port field takes digits only: the x typed between 1 and 2 is dropped, and the 3
    // after it still goes between them.
    gOut = {};
    EXPECT_EQ(Run({Ch(U'p', true), Ch(U'1'), Ch(U'2'), K(KeyName::Left), Ch(U'x'), Ch(U'3'),
                   K(KeyName::Enter)}),
              IDOK);
    EXPECT_EQ(gOut.port, "132");
}

TEST_F(KeysTest, TypedCharactersAreStoredAsTheFieldsWindows1252Bytes) {
    // Typed into the name field (limited to four characters), then Enter; the session
    // replays to the same bytes. A character Windows-1252 has none for is not inserted
    // and leaves the field, its caret and its selection as they were.
    const Key L = K(KeyName::Left), Tab = K(KeyName::Tab), Back = K(KeyName::BackTab);
    const Key a = Ch(U'a'), b = Ch(U'b'), c = Ch(U'c'), d = Ch(U'd');
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::string stored;
        std::string error; // the keyboard's last word
    } cases[] = {
        {"ascii", {a, b}, "ab", ""},
        {"e acute: one byte", {Ch(U'é')}, "\xe9", ""},
        {"euro: one byte",
         {Ch(U'€'), Ch(U'5')},
         "\x80"
         "5",
         ""},
        {"o double acute: not inserted", {a, Ch(U'ő'), b}, "ab", ""},
        {"emoji: not inserted",
         {a, Ch(U'\U0001F600')},
         "a",
         "\xf0\x9f\x98\x80 cannot be typed here: a field holds only Windows-1252 characters"},
        {"refused at the caret, which stays", {a, b, L, Ch(U'ő'), c}, "acb", ""},
        {"refused over a whole-text selection, which stays",
         {a, b, Tab, Back, Ch(U'ő'), c},
         "c",
         ""},
        {"the limit counts characters, not bytes",
         {Ch(U'é'), Ch(U'€'), a, b, c, d},
         "\xe9\x80"
         "ab",
         ""},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        gNameLimit = 4;
        std::deque<Key> keys{Ch(U'p', true), Tab};
        keys.insert(keys.end(), t.keys.begin(), t.keys.end());
        KeyedUser user(keys);
        gOut = {};
        DialogBoxParam(module, MAKEINTRESOURCE(kForm), nullptr, FormProc, 0); // out of keys
        EXPECT_EQ(user.keyboard.Error(), t.error);
        std::vector<std::string> script = user.keyboard.Script();
        script.push_back("ok");
        keys.push_back(K(KeyName::Enter));
        gOut = {};
        EXPECT_EQ(Run(keys), IDOK);
        EXPECT_EQ(gOut.name, t.stored);
        gOut = {};
        EXPECT_EQ(Replay(script), IDOK);
        EXPECT_EQ(gOut.name, t.stored) << "replayed";
    }
}

TEST_F(KeysTest, DropDownListsMoveOpenAndChoose) {
    std::vector<std::string> script;
    // Focus the drop-down list (two Tabs from the name field), Down chooses the next
    // entry; F4 opens it, Down and Enter choose in the open list; Esc closes an open list
    // without cancelling; the second Esc is Cancel.
    INT_PTR code = Run({Ch(U'p', true), K(KeyName::Tab), K(KeyName::Tab), K(KeyName::Down),
                        K(KeyName::F4), K(KeyName::Down), K(KeyName::Enter), K(KeyName::F4),
                        K(KeyName::Up), K(KeyName::Escape), K(KeyName::Escape)},
                       &script);
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_EQ(gOut.speed, 1);
    EXPECT_EQ(script, (std::vector<std::string>{"focus 10", "focus 11", "focus 12", "select 12 #0",
                                                "select 12 #1", "cancel"}));
}

TEST_F(KeysTest, ListKeysAndShiftTabWrapAround) {
    std::vector<std::string> script;
    // Shift-Tab from the first field wraps to the last tab stop and goes back to the
    // list; Home moves the caret to the top, Space toggles the caret row, Down moves the
    // caret; Enter is the default OK.
    INT_PTR code =
        Run({Ch(U'p', true), K(KeyName::BackTab), K(KeyName::BackTab), K(KeyName::BackTab),
             K(KeyName::BackTab), K(KeyName::BackTab), K(KeyName::Home), K(KeyName::Space),
             K(KeyName::Down), K(KeyName::Down), K(KeyName::Space), K(KeyName::Enter)},
            &script);
    EXPECT_EQ(code, IDOK);
    EXPECT_EQ(gOut.rows, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(script,
              (std::vector<std::string>{"focus 10", "focus 30", "focus 2", "focus 1", "focus 20",
                                        "focus 15", "key 15 home", "key 15 space", "key 15 down",
                                        "key 15 down", "key 15 space", "ok"}));
    Outcome live = gOut;
    gOut = {};
    EXPECT_EQ(Replay(script), IDOK);
    EXPECT_EQ(gOut.rows, live.rows);
}

TEST_F(KeysTest, AMessageBoxIsAnsweredByItsKeys) {
    std::vector<std::string> script;
    // Alt+K presses the Ask button: the box asks, Right moves to No, Enter answers it.
    INT_PTR code =
        Run({Ch(U'k', true), K(KeyName::Right), K(KeyName::Enter), K(KeyName::Escape)}, &script);
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_EQ(gOut.answer, IDNO);
    EXPECT_EQ(script, (std::vector<std::string>{"click 20", "answer no", "cancel"}));
}

TEST_F(KeysTest, F1PressesTheHelpButtonAndAnUnknownMnemonicDoesNothing) {
    std::vector<std::string> script;
    INT_PTR code = Run({K(KeyName::F1), Ch(U'z', true), K(KeyName::Escape)}, &script);
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_TRUE(gOut.help);
    EXPECT_EQ(script, (std::vector<std::string>{"click 30", "cancel"}));
}

TEST_F(KeysTest, ClicksMakeTheCallsAScriptMakesAndReplay) {
    std::vector<std::string> script;
    // Cells from the template: row = y / 8, column = x / 4. The name field, the check
    // box's label; the drop-down list opens, and its third entry (two rows below the
    // box's frame edge, over the list beneath) is chosen; rows 1, 2, 2 again and 0 of the
    // multiple-selection list toggle; a label, the space between controls and a cell off
    // the dialog take no click; a double click on Ask presses it once, and the box's No
    // is clicked (its place on a 100 x 36 screen); OK.
    INT_PTR code = Run({Click(3, 16), Click(7, 8), Click(5, 16), Click(9, 16), Click(10, 3),
                        Click(11, 3), Click(11, 4), Click(9, 3), Click(1, 3), Click(1, 30),
                        Click(-5, -5), DoubleClick(7, 31), Click(18, 46), Click(1, 36)},
                       &script);
    EXPECT_EQ(code, IDOK);
    EXPECT_EQ(gOut.check, 1u);
    EXPECT_EQ(gOut.speed, 2);
    EXPECT_EQ(gOut.rows, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(gOut.answer, IDNO);
    EXPECT_EQ(script, (std::vector<std::string>{"focus 11", "click 13", "focus 12", "select 12 #2",
                                                "select-rows 15 1", "select-rows 15 2",
                                                "deselect-rows 15 2", "select-rows 15 0",
                                                "click 20", "answer no", "ok"}));
    Outcome live = gOut;
    gOut = {};
    // The replay answers the box from the script too.
    EXPECT_EQ(Replay(script), IDOK);
    EXPECT_EQ(gOut.check, live.check);
    EXPECT_EQ(gOut.speed, live.speed);
    EXPECT_EQ(gOut.rows, live.rows);
    EXPECT_EQ(gOut.answer, live.answer);
}

TEST_F(KeysTest, ADoubleClickOnAListRowIsTheDoubleClickAction) {
    std::vector<std::string> script;
    INT_PTR code = Run({DoubleClick(9, 3), K(KeyName::Escape)}, &script);
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_EQ(gOut.rows, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(script, (std::vector<std::string>{"dblclick 15 0", "cancel"}));
}

TEST_F(KeysTest, ArrowsMoveAmongTheRadioButtonsOfAGroupAndWrapAround) {
    std::vector<std::string> script;
    // A click on "Even" gives it the focus; Down passes the disabled "Odd" to "None",
    // then wraps to "Even"; Up wraps back to "None"; Right and Left go the same ways. The
    // check box closes the group: "1" and "2" are never reached. Tab to the check box,
    // where arrows do nothing.
    INT_PTR code = RunChoices({Click(1, 3), K(KeyName::Down), K(KeyName::Down), K(KeyName::Up),
                               K(KeyName::Right), K(KeyName::Left), K(KeyName::Tab),
                               K(KeyName::Down), K(KeyName::Escape)},
                              &script);
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_EQ(script, (std::vector<std::string>{"click 40", "click 42", "click 40", "click 42",
                                                "click 40", "click 42", "focus 43", "cancel"}));
    EXPECT_EQ(gClicked, (std::vector<int>{40, 42, 40, 42, 40, 42, IDCANCEL}));
    EXPECT_EQ(gChecked, (std::vector<bool>{false, true, true, false}));
}

TEST(MessageKeysTest, EachKeyAnswersAsOnThePlatform) {
    struct Row {
        const char* name;
        UINT flags;
        std::vector<Key> keys;
        int answer;
        const char* line;
    };
    const Row rows[] = {
        {"Esc in an OK box", MB_OK, {K(KeyName::Escape)}, IDOK, "answer ok"},
        {"Esc without Cancel", MB_YESNO, {K(KeyName::Escape)}, 0, nullptr},
        {"letter", MB_YESNO, {Ch(U'n')}, IDNO, "answer no"},
        {"Enter on the default", MB_YESNOCANCEL, {K(KeyName::Enter)}, IDYES, "answer yes"},
        {"Left wraps to the last",
         MB_OKCANCEL,
         {K(KeyName::Left), K(KeyName::Space)},
         IDCANCEL,
         "answer cancel"},
        {"no script word", MB_RETRYCANCEL, {Ch(U'r')}, IDRETRY, "# answered Retry"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        linvhost::tui::Keyboard kb;
        int focus = 0, answer = 0;
        for (const Key& k : r.keys)
            answer = kb.AnswerKey(r.flags, k, focus);
        EXPECT_EQ(answer, r.answer);
        if (r.line)
            EXPECT_EQ(kb.Script(), std::vector<std::string>{r.line});
        else
            EXPECT_TRUE(kb.Script().empty());
    }
}

} // namespace
