#include "keys.h"

#include "layout.h"
#include "linvhost/styles.h"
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

namespace {

constexpr uint16_t kForm = 400;

// A user that presses keys from a list through the terminal user's keyboard.
class KeyedUser : public linvhost::User {
  public:
    explicit KeyedUser(std::deque<Key> keys) : keys_(std::move(keys)), installation_(*this) {}
    bool Act(HWND waiting) override {
        while (!keys_.empty()) {
            Key k = keys_.front();
            keys_.pop_front();
            if (keyboard.Press(waiting, k))
                return true;
        }
        return false; // out of keys: the run ends
    }
    int Answer(const std::string&, const std::string&, UINT flags) override {
        int focus = 0;
        while (!keys_.empty()) {
            Key k = keys_.front();
            keys_.pop_front();
            if (int a = keyboard.AnswerKey(flags, k, focus))
                return a;
        }
        return 0;
    }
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

int16_t FormProc(HWND h, UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_INITDIALOG) {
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
        module = linvhost::res::CreateTestModule(std::move(r));
        gOut = {};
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
    EXPECT_EQ(gOut.name, "aé");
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
