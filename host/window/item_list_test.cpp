// Combo boxes and list boxes share one item list: the same sequence of adds, inserts and
// deletes leaves each with the same entries and the selection on the same entry.
#include "linvhost/resourceset.h"
#include "linvhost/testhooks/resources.h"
#include "linvhost/window.h"

#include "testsupport/leak_check.h"
#include "testsupport/recording.h"
#include "testsupport/script_run.h"
#include "testsupport/templates.h"

#include <gtest/gtest.h>

using namespace testutil;

namespace {

constexpr uint16_t kLists = 110;

struct Messages {
    UINT add, insert, remove, setSel, getSel, getData, setData, getText;
};

struct ListCase {
    const char* name;
    int id;
    Messages msg;
    bool keepsCaret; // a multiple-selection list's caret stays where a deleted row was
};

class ItemListTest : public LeakCheckedTest {
  protected:
    void SetUp() override {
        linvhost::res::ResourceSet r;
        r.dialogs.push_back(
            Dialog(kLists, "Lists",
                   {Combo(40, CBS_DROPDOWNLIST | CBS_SORT), List(41, LBS_SORT),
                    List(42, LBS_SORT | LBS_MULTIPLESEL), List(43, LBS_MULTIPLESEL)}));
        module = linvhost::res::CreateTestModule(std::move(r));
    }
    void TearDown() override {
        gHandler = nullptr;
        linvhost::res::DestroyTestModule(module);
        LeakCheckedTest::TearDown();
    }
    HINSTANCE module = nullptr;
};

TEST_F(ItemListTest, SelectionFollowsItsEntry) {
    const std::vector<ListCase> cases = {
        {"combo box",
         40,
         {CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_SETCURSEL, CB_GETCURSEL,
          CB_GETITEMDATA, CB_SETITEMDATA, CB_GETLBTEXT},
         false},
        {"list box",
         41,
         {LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_SETCURSEL, LB_GETCURSEL,
          LB_GETITEMDATA, LB_SETITEMDATA, LB_GETTEXT},
         false},
        {"multiple-selection list",
         42,
         {LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_SETCARETINDEX, LB_GETCARETINDEX,
          LB_GETITEMDATA, LB_SETITEMDATA, LB_GETTEXT},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gHandler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> int16_t {
            if (msg != WM_INITDIALOG)
                return 0;
            HWND l = GetDlgItem(h, c.id);
            auto send = [&](UINT m, WPARAM w, LPARAM lp = 0) { return SendMessage(l, m, w, lp); };
            auto text = [](const char* s) { return reinterpret_cast<LPARAM>(s); };
            auto textAt = [&](WPARAM i) {
                char buf[8] = "";
                send(c.msg.getText, i, reinterpret_cast<LPARAM>(buf));
                return std::string(buf);
            };
            EXPECT_EQ(send(c.msg.add, 0, text("d")), 0);
            EXPECT_EQ(send(c.msg.add, 0, text("B")), 0); // sorted without regard to case
            EXPECT_EQ(send(c.msg.add, 0, text("c")), 1);
            send(c.msg.setSel, 2); // "d"
            EXPECT_EQ(send(c.msg.add, 0, text("a")), 0);
            EXPECT_EQ(send(c.msg.getSel, 0), 3);
            EXPECT_EQ(send(c.msg.insert, 1, text("x")), 1); // inserted where asked
            EXPECT_EQ(send(c.msg.getSel, 0), 4);
            EXPECT_EQ(send(c.msg.insert, WPARAM(-1), text("z")), 5); // at the end
            EXPECT_EQ(send(c.msg.insert, 99, text("y")), -1);
            EXPECT_EQ(send(c.msg.getSel, 0), 4);
            EXPECT_EQ(textAt(4), "d");
            EXPECT_EQ(send(c.msg.setData, 4, 77), c.msg.setData == CB_SETITEMDATA ? 1 : 0);
            EXPECT_EQ(send(c.msg.getData, 4), 77);
            EXPECT_EQ(send(c.msg.getData, 99), -1);
            EXPECT_EQ(send(c.msg.remove, 0), 5); // entries left
            EXPECT_EQ(send(c.msg.getSel, 0), 3);
            EXPECT_EQ(send(c.msg.remove, 9), -1);
            EXPECT_EQ(send(c.msg.remove, 3), 4); // the selected entry
            EXPECT_EQ(send(c.msg.getSel, 0), c.keepsCaret ? 3 : -1);
            EXPECT_EQ(textAt(3), "z");
            EndDialog(h, 1);
            return 1;
        };
        ScriptRun run("");
        EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(kLists), nullptr, RecordingProc, 0), 1);
    }
}

// The caret of a multiple-selection list starts on the first row once the list is filled,
// and stays on its row as rows are added before or after it.
TEST_F(ItemListTest, TheCaretOfAMultipleSelectionListStaysOnItsRowAsTheListFills) {
    struct Case {
        const char* name;
        int id;
        bool reset;        // emptied first, as a page does before it fills its list
        int caretAfter;    // moved to this row after the first three rows, or -1
        const char* caret; // the text of the caret's row once the fifth row is added
    };
    const Case cases[] = {
        {"filled in order", 43, false, -1, "r1"},
        {"filled after a reset", 43, true, -1, "r1"},
        {"sorted, filled after a reset", 42, true, -1, "r1"},
        {"caret moved, rows added after it", 43, true, 2, "r3"},
        {"sorted, caret moved, rows added before it", 42, true, 2, "r3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gHandler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> int16_t {
            if (msg != WM_INITDIALOG)
                return 0;
            HWND l = GetDlgItem(h, c.id);
            auto send = [&](UINT m, WPARAM w, LPARAM lp = 0) { return SendMessage(l, m, w, lp); };
            if (c.reset)
                send(LB_RESETCONTENT, 0);
            // Sorted, "r0" and "r05" land before "r1".."r3"; unsorted, at the end.
            for (const char* row : {"r1", "r2", "r3"})
                send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
            EXPECT_EQ(send(LB_GETCARETINDEX, 0), 0);
            if (c.caretAfter >= 0)
                send(LB_SETCARETINDEX, WPARAM(c.caretAfter));
            for (const char* row : {"r0", "r05"})
                send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
            char buf[8] = "";
            send(LB_GETTEXT, WPARAM(send(LB_GETCARETINDEX, 0)), reinterpret_cast<LPARAM>(buf));
            EXPECT_STREQ(buf, c.caret);
            EndDialog(h, 1);
            return 1;
        };
        ScriptRun run("");
        EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(kLists), nullptr, RecordingProc, 0), 1);
    }
}

} // namespace
