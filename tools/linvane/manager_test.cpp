// The Device Manager home screen, run as a person would through UI scripts: its rows, the
// buttons that apply to each, and each action with what it leaves in the registry file.
#include "tool_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using linvane::testing::ReadFile;
using Result = linvane::testing::ToolResult;

// A registry with two adapters (a Hub Z 4 on COM5-COM8 and a Wave 2 on COM9-COM10) and
// the machine's two built-in ports.
class ManagerTest : public linvane::testing::ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // The Hub Z 4 is given TCP port 4001; the Wave 2 gets its model's default, which the rows
        // show as 771.
        ASSERT_EQ(RunLinvane("install ZelkorHubZ4 --ip 10.0.0.20 --tcp-port 4001").status, 0);
        ASSERT_EQ(RunLinvane("install ZelkorWave2 --ip 10.0.0.21").status, 0);
    }
    // Runs the home screen under `script` (given on standard input).
    Result Manager(const std::string& script) {
        // The tool runs the script's lines in order against whatever dialog is open, and returns a
        // nonzero status when a line fails.
        return RunLinvane("manager --script -", true, script);
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

TEST_F(ManagerTest, ListsAdaptersWithTheirPortsThenTheOtherPorts) {
    // `dump` prints every row and control, and `click 2` presses Close, which ends the home screen
    // with 2 (IDCANCEL), as the last expected line shows.
    Result r = Manager("expect title \"Zelkor Linvane Devices\"\ndump\nclick 2\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // Rows #2 and #3 (Hub ports 2 and 3) are not checked here. The first row starts out selected.
    const std::vector<std::string> rows = {
        "row 1001 #0 \"Zelkor Hub Z 4 (10.0.0.20:4001)\" selected",
        "row 1001 #1 \"Zelkor Hub Z 4 Port 1 (COM5)\"",
        "row 1001 #4 \"Zelkor Hub Z 4 Port 4 (COM8)\"",
        "row 1001 #5 \"Zelkor Wave 2 (10.0.0.21:771)\"",
        "row 1001 #6 \"Zelkor Wave 2 Port 1 (COM9)\"",
        "row 1001 #7 \"Zelkor Wave 2 Port 2 (COM10)\"",
        "row 1001 #8 \"Other ports\"",
        "row 1001 #9 \"Communications Port (COM1)\"",
        "row 1001 #10 \"Communications Port (COM2)\"",
        "control 2 button \"Close\" enabled",
        "dialog \"Zelkor Linvane Devices\" ended 2",
    };
    for (const std::string& row : rows)
        EXPECT_TRUE(Has(r.out, row + "\n")) << row << "\n" << r.out;
    // No row #11 pins the count at eleven: five rows for the Hub, three for the Wave, the node,
    // and the two built-in ports.
    EXPECT_FALSE(Has(r.out, "#11")) << r.out;
}

TEST_F(ManagerTest, ButtonsApplyToTheSelectedRow) {
    struct Case {
        int row;
        const char* properties;
        const char* remove;
    };
    // One row of each kind: an adapter, an adapter's port, the node and a built-in port, matching
    // HasProperties and IsRemovable.
    const Case cases[] = {
        {0, "enabled", "enabled"},   // an adapter
        {6, "enabled", "disabled"},  // an adapter's port: removed with its adapter
        {8, "disabled", "disabled"}, // the "Other ports" node
        {9, "enabled", "disabled"},  // a built-in port
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        // The dump follows the selection, so the button states shown are those for row `c.row`.
        Result r = Manager("select 1001 #" + std::to_string(c.row) + "\ndump\nclick 2\n");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(
            Has(r.out, "control 1002 button \"&Properties...\" " + std::string(c.properties)))
            << r.out;
        EXPECT_TRUE(Has(r.out, "control 1004 button \"&Remove\" " + std::string(c.remove)))
            << r.out;
        EXPECT_TRUE(Has(r.out, "control 1003 button \"&Add Adapter...\" enabled")) << r.out;
        EXPECT_TRUE(Has(r.out, "control 1005 button \"&Check...\" enabled")) << r.out;
    }
    // A disabled button cannot be clicked.
    Result r = Manager("select 1001 #8\nclick 1004\nclick 2\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "(standard input):2:")) << r.err;
}

TEST_F(ManagerTest, PropertiesOpensTheSheetOfTheSelectedDevice) {
    // Read before any sheet opens, so the final check can prove the file unchanged byte for byte.
    const std::string before = ReadFile(registry_);
    struct Case {
        const char* select;
        const char* opened;
    };
    // The last case opens a sheet by double-clicking row 5, without the Properties button.
    const Case cases[] = {
        {"select 1001 #0\nclick 1002\n", "sheet \"Zelkor Hub Z 4 Properties\" opened"},
        {"select 1001 #7\nclick 1002\n",
         "sheet \"Zelkor Wave 2 Port 2 (COM10) Properties\" opened"},
        {"dblclick 1001 5\n", "sheet \"Zelkor Wave 2 Properties\" opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        // `cancel` dismisses the opened sheet, then Close ends the home screen.
        Result r = Manager(std::string(c.select) + "cancel\nclick 2\n");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Has(r.out, c.opened)) << r.out;
    }
    // Properties is enabled for a built-in port, yet it shows a message instead of a sheet.
    Result other = Manager("select 1001 #9\nclick 1002\n"
                           "expect message \"Communications Port (COM1) gets no property page\"\n"
                           "answer ok\nclick 2\n");
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(ReadFile(registry_), before); // cancelled sheets change nothing
}

TEST_F(ManagerTest, PropertiesSavesWhatTheSheetApplied) {
    // Row 6 is Wave 2 Port 1 (COM9). Picking 19200 in control 1301 and pressing OK applies it, and
    // a separate `comm get` run reads it back from the saved file.
    Result r = Manager("select 1001 #6\nclick 1002\nselect 1301 \"19200\"\nok\nclick 2\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(RunLinvane("comm get COM9").out, "19200"));
}

TEST_F(ManagerTest, AddAdapterInstallsTheChosenModelThroughTheAddressPrompt) {
    // OK in Add Adapter leads to the installer's address prompt; the four typed fields give the
    // address 10.0.0.30.
    Result r =
        Manager("click 1003\nexpect title \"Add Adapter\"\nselect 1101 \"Zelkor Wave 2\"\nok\n"
                "expect title \"Add New Zelkor Hardware\"\n"
                "type 1105 \"10\"\ntype 1101 \"0\"\ntype 1103 \"0\"\ntype 1104 \"30\"\nok\n"
                "dump\nclick 2\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The new rows, with the COM numbers the installer gave, and the selection on the new
    // adapter.
    EXPECT_TRUE(Has(r.out, "row 1001 #8 \"Zelkor Wave 2 (10.0.0.30:771)\" selected")) << r.out;
    // The new adapter follows the two existing ones at #8 and gets COM11 and COM12, the numbers
    // after COM10, so the node moves down to #11.
    EXPECT_TRUE(Has(r.out, "row 1001 #9 \"Zelkor Wave 2 Port 1 (COM11)\"")) << r.out;
    EXPECT_TRUE(Has(r.out, "row 1001 #10 \"Zelkor Wave 2 Port 2 (COM12)\"")) << r.out;
    EXPECT_TRUE(Has(r.out, "row 1001 #11 \"Other ports\"")) << r.out;
    const std::string list = RunLinvane("list").out;
    // The listing shows the new adapter under key ZelkorLinvane\0002.
    EXPECT_TRUE(Has(list, "ZelkorLinvane\\0002  Zelkor Wave 2  10.0.0.30 port 771")) << list;
    EXPECT_TRUE(Has(list, "COM12")) << list;
}

TEST_F(ManagerTest, CancelledAddChangesNothing) {
    const std::string before = ReadFile(registry_);
    // Two ways to cancel: the Add Adapter dialog itself, or OK there and then cancelling the
    // address prompt, whose follow-up message is answered ok.
    const char* scripts[] = {
        "click 1003\ncancel\nclick 2\n",
        "click 1003\nok\ncancel\nanswer ok\nclick 2\n", // the address prompt cancelled
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        Result r = Manager(script);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(registry_), before);
    }
    // A later completed action saves no key left by the cancelled prompt.
    Result r = Manager("click 1003\nok\ncancel\nanswer ok\nselect 1001 #5\nclick 1004\nanswer yes\n"
                       "click 2\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The trailing "]" matches only a key header of exactly that name, not a longer key below it.
    EXPECT_FALSE(Has(ReadFile(registry_), "ZelkorLinvane\\0001]"));
    EXPECT_FALSE(Has(ReadFile(registry_), "ZelkorLinvane\\0002]"));
}

TEST_F(ManagerTest, RemoveAsksThenRemovesTheAdapterWithItsPorts) {
    const std::string before = ReadFile(registry_);
    // Answering no leaves the file as it was; the question names the adapter and counts its ports.
    Result no =
        Manager("select 1001 #5\nclick 1004\n"
                "expect message \"Remove Zelkor Wave 2 and its 2 ports?\"\nanswer no\nclick 2\n");
    ASSERT_EQ(no.status, 0) << no.err;
    EXPECT_EQ(ReadFile(registry_), before);

    Result yes = Manager("select 1001 #5\nclick 1004\nanswer yes\ndump\nclick 2\n");
    ASSERT_EQ(yes.status, 0) << yes.err;
    // The removed adapter has no row left, so the selection stays at index 5, which is now the
    // "Other ports" node.
    EXPECT_TRUE(Has(yes.out, "row 1001 #5 \"Other ports\" selected")) << yes.out;
    const std::string list = RunLinvane("list").out;
    EXPECT_FALSE(Has(list, "Zelkor Wave 2")) << list;
    EXPECT_FALSE(Has(list, "COM9")) << list;
    EXPECT_TRUE(Has(list, "Zelkor Hub Z 4")) << list;
}

TEST_F(ManagerTest, CheckListsAStaleMapValueAndFixRemovesIt) {
    // map-stale.reg gives the registry a stale map value naming COM42 for Check to find.
    ASSERT_EQ(RunLinvane("reg import '" + std::string(LINV_SOURCE_DIR) +
                         "/tools/linvane/testdata/manager/map-stale.reg'")
                  .status,
              0);
    Result r =
        Manager("click 1005\nexpect title \"Check Devices\"\ndump\nclick 1202\ndump\nclick 2\n"
                "click 2\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The Check dialog must have ended, which proves its Close was the one pressed.
    const size_t fix = r.out.find("dialog \"Check Devices\" ended");
    ASSERT_NE(fix, std::string::npos) << r.out;
    // The first Close control marks the end of the first dump, so `first` holds the findings
    // before Fix and `after` holds what follows.
    const std::string first = r.out.substr(0, r.out.find("control 2 button \"Close\""));
    EXPECT_TRUE(Has(first, "COM42")) << r.out;
    EXPECT_TRUE(Has(first, "control 1202 button \"&Fix\" enabled")) << r.out;
    const std::string after = r.out.substr(first.size());
    EXPECT_FALSE(Has(after, "COM42")) << r.out;
    EXPECT_TRUE(Has(after, "control 1202 button \"&Fix\" disabled")) << r.out;
    // The status line after the refill that follows Fix.
    EXPECT_TRUE(Has(after, "No damage found.")) << r.out;
    // Saved at once: the doctor finds nothing in the file.
    EXPECT_EQ(RunLinvane("doctor").status, 0);
}

TEST_F(ManagerTest, NoCommandWithoutAPersonPrintsTheUsage) {
    // With no command and empty standard input, the tool exits with status 2 and prints a usage
    // text that mentions the manager.
    Result r = RunLinvane("", true, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, "manager")) << r.err;
}

} // namespace
