/*
 * Drives the Copy Port Settings dialog through scripted runs and checks both the transcript lines
 * and the port records left behind. Each test loads the fixture adapter and gives one port
 * distinctive settings with MarkSource. It then opens the dialog with Open over a chosen hot port
 * and finally uses HasSourceSettings and the doUpdate flags to tell which ports received the copy.
 * In list 1003, row r stands for port index r - 1 and row 0 for the adapter. Each source entry's
 * data is the port index.
 */
#include "vc_cs.h"

#include "adapter_test.h"
#include "linvhost/testhooks/loader.h"
#include "portlist.h"

#include <algorithm>

namespace {

using linvtest::DialogRun;

// Added to a script so the run's lines list the dialog's controls, entries and rows.
const char* const kDump = "dump\n";

class CopyPortSettings : public linvtest::DialogTest {
  protected:
    // Gives the port of index `index` settings no other port has: 57600 bit/s, 7 data
    // bits, even parity, forced to 57600, both driver switches on.
    void MarkSource(uint32_t index = 1) {
        _PortClass* p = ports[index];
        p->dcb.BaudRate = 57600;
        p->dcb.ByteSize = 7;
        p->dcb.Parity = 2;
        p->settings = {57600, 1, 1};
    }
    // Open checks that the constructor stored the view in klpView, then runs it modal with
    // template 111. The destructor is handed over so that the run frees the view.
    DialogRun Open(_PortClass* hotport, const std::string& script) {
        _CS_ViewClass* view = nullptr;
        CS_View_Constructor(&view, model, hotport, ports.data());
        EXPECT_NE(view, nullptr);
        EXPECT_EQ(klpView, view);
        return Run(view, kCS_Template, CS_Ctrl_DialogProc, CS_View_Destructor, script);
    }
    // True only when all six values MarkSource writes are present, so a port that differs in any
    // one of them fails.
    bool HasSourceSettings(uint32_t index) const {
        const _PortClass* p = ports[index];
        return p->dcb.BaudRate == 57600 && p->dcb.ByteSize == 7 && p->dcb.Parity == 2 &&
               p->settings.forceBaud == 57600 && p->settings.doWriteImmed == 1 &&
               p->settings.noNetwDoAllowOpens == 1;
    }
};

TEST_F(CopyPortSettings, SelectAllCopiesTheSourceOntoEveryOtherPort) {
    Load();
    MarkSource();
    // Hot port index 1 makes entry #1, with data=1, the source. Clicking 1021 is Select All, and
    // the dump follows before OK.
    DialogRun run = Open(ports[1], std::string("click 1021\n") + kDump + "ok\n");
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.end, IDOK);
    EXPECT_TRUE(run.Has("entry 1002 #1 \"Zelkor Hub Z 8 Port 2\" data=1 selected"));
    // The adapter row is never drawn selected; the source row is gray and never a target.
    EXPECT_EQ(run.Lines("row 1003"), (std::vector<std::string>{
                                         "row 1003 #0 \"Zelkor Hub Z 8\"",
                                         "row 1003 #1 \"Zelkor Hub Z 8 Port 1\" selected",
                                         "row 1003 #2 \"Zelkor Hub Z 8 Port 2\" grayed",
                                         "row 1003 #3 \"Zelkor Hub Z 8 Port 3\" selected",
                                         "row 1003 #4 \"Zelkor Hub Z 8 Port 4\" selected",
                                         "row 1003 #5 \"Zelkor Hub Z 8 Port 5\" selected",
                                         "row 1003 #6 \"Zelkor Hub Z 8 Port 6\" selected",
                                         "row 1003 #7 \"Zelkor Hub Z 8 Port 7\" selected",
                                         "row 1003 #8 \"Zelkor Hub Z 8 Port 8\" selected",
                                     }));
    // HasSourceSettings holds for every index: index 1 is the marked source and every other port
    // got the copy.
    for (uint32_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(HasSourceSettings(i));
        // The source is not copied onto itself; names and numbers stay.
        EXPECT_EQ(ports[i]->doUpdateDCB, i == 1 ? 0 : 1);
        EXPECT_EQ(ports[i]->doUpdateSettings, i == 1 ? 0 : 1);
        EXPECT_EQ(ports[i]->doUpdatePortName, 0);
        EXPECT_EQ(ports[i]->comnum, i + 5);
    }
}

// One scripted run, together with the port indices expected to be flagged for saving afterwards.
struct CopyCase {
    const char* what;
    int hotport; // port index, -1 for none (opened from the adapter row)
    std::string script;
    std::vector<uint32_t> copiedTo;     // port indices marked for saving afterwards
    std::vector<std::string> rows = {}; // row lines of the dump that must appear
    uint32_t marked = 1;                // the port index whose settings are distinctive
};

TEST_F(CopyPortSettings, OnlyChosenTargetsOfAChosenSourceGetTheSettings) {
    // The cases map rows to ports as follows. Rows 3 and 5 give port indices 2 and 4. Rows 0 and 4
    // give only index 3, since row 0 is the adapter. Choosing source entry #3 grays row 4, and
    // with row 2 chosen it copies index 3's settings onto index 1.
    const CopyCase cases[] = {
        {"no source from the adapter row: OK copies nothing", -1, "click 1021\nok\n", {}},
        {"chosen targets only", 1, "select-rows 1003 3 5\nok\n", {2, 4}},
        {"the adapter row is no target and never drawn selected",
         1,
         "select-rows 1003 0 4\ndump\nok\n",
         {3},
         {"row 1003 #0 \"Zelkor Hub Z 8\"", "row 1003 #4 \"Zelkor Hub Z 8 Port 4\" selected"}},
        {"De-Select All leaves nothing to copy", 1, "click 1021\nclick 1022\nok\n", {}},
        {"Cancel changes nothing", 1, "click 1021\ncancel\n", {}},
        {"another source re-grays the list and is the one copied",
         1,
         "select 1002 #3\nselect-rows 1003 2\ndump\nok\n",
         {1},
         {"row 1003 #2 \"Zelkor Hub Z 8 Port 2\" selected",
          "row 1003 #4 \"Zelkor Hub Z 8 Port 4\" grayed"},
         3},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Reloading gives each case fresh records, so flags from one case cannot leak into the
        // next.
        Load();
        MarkSource(c.marked);
        DialogRun run = Open(c.hotport < 0 ? nullptr : ports[size_t(c.hotport)], c.script);
        ASSERT_EQ(run.error, "");
        for (const std::string& row : c.rows)
            EXPECT_TRUE(run.Has(row)) << row;
        for (uint32_t i = 0; i < ports.size(); ++i) {
            bool copied = std::find(c.copiedTo.begin(), c.copiedTo.end(), i) != c.copiedTo.end();
            EXPECT_EQ(ports[i]->doUpdateDCB, copied ? 1 : 0) << "port index " << i;
            EXPECT_EQ(ports[i]->doUpdateSettings, copied ? 1 : 0) << "port index " << i;
            // A port shows the source settings only when it was copied to or is the marked source
            // itself.
            EXPECT_EQ(HasSourceSettings(i), copied || i == c.marked) << "port index " << i;
        }
    }
}

// The Help click must produce a help line carrying context 2025 before Cancel closes the dialog.
TEST_F(CopyPortSettings, HelpAndNoViewWithoutMemory) {
    Load();
    DialogRun run = Open(nullptr, "click 1001\ncancel\n");
    EXPECT_TRUE(run.Has("help \"zelnet.hlp\" 2025 \"Copy Port Settings\"")) << run.error;

    _CS_ViewClass* view = nullptr;
    // The first allocation is made to fail, so the constructor must leave view null. The -1 lifts
    // the failure for what follows.
    linvhost::LocalAllocFailAfter(0);
    CS_View_Constructor(&view, model, nullptr, ports.data());
    linvhost::LocalAllocFailAfter(-1);
    EXPECT_EQ(view, nullptr);
}

} // namespace
