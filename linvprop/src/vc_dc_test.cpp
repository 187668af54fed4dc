/*
 * Tests the Device Configuration page run alone in a property sheet, over the registry held by
 * linvhost::reg, with scripted or stepwise users. RunSheet builds the adapter record and the page
 * view from that registry, collects the page through AddPage and runs the sheet. Sheet wraps
 * RunSheet with a ScriptRun, so each test gets the transcript lines and any script error. The
 * cases check the listed rows, which dialog each button opens over the selected row, and button
 * enabling. They also check what Apply writes and reports, that Cancel leaves the registry
 * unchanged, and that a failed or refused view leaks nothing.
 */
#include "vc_dc.h"

#include "adapter_test.h"
#include "linvhost/input.h"
#include "linvhost/regfile.h"
#include "linvhost/testhooks/loader.h"
#include "linvhost/user.h"
#include "linvhost/windowview.h"

#include <functional>

namespace {

namespace reg = linvhost::reg;
using linvtest::DialogRun;
using linvtest::kAdapterKey;
using linvtest::PortKey;

// The adapter-change alert as the transcript records it. It is counted in one test and checked
// absent in another.
constexpr char kAlert[] = "message \"Alert\" \"Your device configuration has changed.  You must "
                          "close all open ports for these changes to take effect.\" exclamation OK";

// The sheet header takes the collected handles, so each offered page is kept in the vector behind
// lParam and accepted with 1.
int16_t AddPage(HPROPSHEETPAGE page, LPARAM lParam) {
    reinterpret_cast<std::vector<HPROPSHEETPAGE>*>(lParam)->push_back(page);
    return 1;
}
// Refuses every page, so a test can check that the view stays with its caller.
int16_t RefusePage(HPROPSHEETPAGE, LPARAM) {
    return 0;
}

// A 16-port adapter whose ports hold COM5 to COM20.
void SixteenPortAdapter() {
    // Starts from an empty registry so that only these keys exist. Port index c gets COM c + 5, so
    // index 15 gets COM20.
    reg::Reset();
    reg::WriteString(kAdapterKey, "Class", "ZelkorLinvane");
    reg::WriteString(kAdapterKey, "PortHdIdPrefix", "ZelkorHubZ16");
    for (uint32_t c = 0; c < 16; ++c) {
        reg::WriteString(PortKey(c), "Class", "Ports");
        reg::WriteString(PortKey(c), "PortName", "COM" + std::to_string(c + 5));
    }
}

class DeviceConfiguration : public linvtest::DialogTest {
  protected:
    // Builds the page over the registry as it is and runs it alone in a sheet. `user` runs
    // the sheet; `view` receives the page's view (valid while the sheet runs).
    INT_PTR RunSheet(_DC_ViewClass** view = nullptr) {
        _ModelClass* model = nullptr;
        // The adapter record is read from the adapter key before the page is built over it.
        Model_Constructor(&model, kAdapterKey, 1);
        EXPECT_NE(model, nullptr);
        _DC_ViewClass* page = nullptr;
        // The page takes the model over, and the sheet's release of the page frees both.
        DC_View_Constructor(&page, model, kAdapterKey);
        EXPECT_NE(page, nullptr);
        if (view)
            *view = page;
        std::vector<HPROPSHEETPAGE> pages;
        EXPECT_NE(DC_View_DisplaySheet(page, AddPage, reinterpret_cast<LPARAM>(&pages)), 0);
        _PROPSHEETHEADER header{};
        header.dwSize = PROPSHEETHEADER_V1_SIZE;
        header.dwFlags = PSH_PROPTITLE;
        header.hInstance = gHInstance;
        header.pszCaption = "Zelkor Hub Z 8";
        header.nPages = uint32_t(pages.size());
        header.phpage = pages.data();
        // PropertySheet's result becomes the run's end value: the tests below expect 1 after OK
        // and 0 after Cancel.
        return PropertySheet(&header);
    }
    DialogRun Sheet(const std::string& script) {
        DialogRun run;
        // The script user stays installed while the sheet runs and answers its waits in script
        // order.
        testutil::ScriptRun user(script);
        run.end = RunSheet();
        if (auto e = user.Error())
            run.error = *e;
        // The lines are copied even when the script failed, so an assertion message can show how
        // far it got.
        run.lines = user.Lines();
        return run;
    }
};

TEST_F(DeviceConfiguration, ListsTheAdapterAndEveryPort) {
    SixteenPortAdapter();
    DialogRun run = Sheet("dump\ncancel\n");
    ASSERT_EQ(run.error, "");
    EXPECT_TRUE(run.Has("page \"Device Configuration\" shown"));
    EXPECT_TRUE(run.Has("control 1102 static \"Version: 1.0.10.0\" enabled"));
    std::vector<std::string> rows = run.Lines("row 1101");
    // 17 rows: the adapter row plus one for each of the 16 ports.
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[0], "row 1101 #0 \"Zelkor Hub Z 16\" selected");
    EXPECT_EQ(rows[1], "row 1101 #1 \"Zelkor Hub Z 16 Port 1 (COM5)\"");
    EXPECT_EQ(rows[16], "row 1101 #16 \"Zelkor Hub Z 16 Port 16 (COM20)\"");
    // Row 0 is selected by the page's initialisation, so Properties, Copy Port Settings and
    // Renumber Ports start enabled.
    for (int id : {1103, 1104, 1105})
        EXPECT_EQ(run.Lines("control " + std::to_string(id))[0].find("enabled") !=
                      std::string::npos,
                  true);
}

struct OpenCase {
    const char* what;
    std::string script;
    std::vector<std::string> lines; // transcript lines that must appear
};

TEST_F(DeviceConfiguration, EveryButtonOpensItsDialogOverTheSelectedRow) {
    // Two cancels close the dialog and then the sheet, while Help opens no dialog and needs only
    // one. Port row 3 is port index 2, hence source entry #2 with data=2 and row 3 grayed.
    const OpenCase cases[] = {
        {"Properties on the adapter row: Device Properties",
         "click 1103\nexpect text 1201 \"Lab rack\"\ncancel\ncancel\n",
         {"dialog \"Zelkor Hub Z 8 Properties\" opened"}},
        {"a double-click on the adapter row: Device Properties",
         "dblclick 1101 0\ncancel\ncancel\n",
         {"dialog \"Zelkor Hub Z 8 Properties\" opened"}},
        {"Copy Port Settings from the adapter row: no source",
         "click 1104\ndump\ncancel\ncancel\n",
         {"dialog \"Copy Port Settings\" opened", "control 1002 droplist \"\" enabled focus"}},
        {"Copy Port Settings from port 3: port 3 is the source",
         "select 1101 #3\nclick 1104\ndump\ncancel\ncancel\n",
         {"entry 1002 #2 \"Zelkor Hub Z 8 Port 3\" data=2 selected",
          "row 1003 #3 \"Zelkor Hub Z 8 Port 3\" grayed"}},
        {"Renumber Ports from the adapter row: every port selected",
         "click 1105\ndump\ncancel\ncancel\n",
         {"row 1012 #1 \"Zelkor Hub Z 8 Port 1 (COM5)\" selected"}},
        {"Renumber Ports from port 3: ports 3 on",
         "select 1101 #3\nclick 1105\ndump\ncancel\ncancel\n",
         {"row 1012 #2 \"Zelkor Hub Z 8 Port 2 (COM6)\"",
          "row 1012 #3 \"Zelkor Hub Z 8 Port 3 (COM7)\" selected"}},
        {"Help", "click 1106\ncancel\n", {"help \"zelnet.hlp\" 2050 \"Device Configuration\""}},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        Load();
        Release(); // the page builds its own records
        DialogRun run = Sheet(c.script);
        ASSERT_EQ(run.error, "");
        for (const std::string& line : c.lines)
            EXPECT_TRUE(run.Has(line)) << line;
    }
}

TEST_F(DeviceConfiguration, PortPropertiesOnAPortRowAndItsCancelLeavesTheRecord) {
    // The DCB is written only when the port dialog's OK flagged it and the sheet's OK then saved
    // it. Cancel in the port dialog leaves the record unflagged.
    const struct {
        const char* what;
        std::string script;
        bool saved; // port 3's DCB was written by the sheet's OK
    } cases[] = {
        {"double-click, 7 data bits, OK: saved by the sheet's OK",
         "dblclick 1101 3\nselect 1302 \"7\"\nok\nok\n", true},
        {"Properties, 7 data bits, Cancel: nothing to save",
         "select 1101 #3\nclick 1103\nselect 1302 \"7\"\ncancel\nok\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load();
        Release();
        DialogRun run = Sheet(c.script);
        ASSERT_EQ(run.error, "");
        EXPECT_TRUE(run.Has("dialog \"Zelkor Hub Z 8 Port 3 Properties\" opened"));
        const reg::Key* driver =
            reg::Find("System\\CurrentControlSet\\Services\\Class\\Ports\\0003");
        ASSERT_NE(driver, nullptr);
        const reg::Value* dcb = reg::FindValue(*driver, "DCB");
        ASSERT_EQ(dcb != nullptr, c.saved);
        if (dcb) {
            EXPECT_EQ(dcb->data.at(18), 7); // ByteSize
        }
    }
}

// A user for the sheet that runs the test's own steps, one per wait.
class StepUser : public linvhost::User {
  public:
    explicit StepUser(std::vector<std::function<void(HWND)>> steps) : steps_(std::move(steps)) {}
    // Runs one step per wait, and returns false once the steps are used up, which hands the wait
    // back.
    bool Act(HWND waiting) override {
        if (next_ >= steps_.size())
            return false;
        steps_[next_++](waiting);
        return true;
    }
    // Every message box is answered with OK, and nothing is recorded or failed.
    int Answer(const std::string&, const std::string&, UINT) override { return IDOK; }
    void Record(const std::string&) override {}
    bool Failed() const override { return false; }
    size_t Done() const { return next_; }

  private:
    std::vector<std::function<void(HWND)>> steps_;
    size_t next_ = 0;
};

TEST_F(DeviceConfiguration, ButtonsFollowTheListSelection) {
    Load();
    Release();
    _DC_ViewClass* view = nullptr;
    // Three characters for Properties, Copy Port Settings and Renumber Ports, each '1' when
    // enabled.
    auto enabled = [&] {
        std::string states;
        for (int id : {kDC_Ctrl_Properties, kDC_Ctrl_CopySettings, kDC_Ctrl_Renumber})
            states += IsWindowEnabled(GetDlgItem(view->hWnd, id)) ? '1' : '0';
        return states;
    };
    // Runs at the sheet's first wait, by which point RunSheet has stored the view.
    StepUser user({[&](HWND sheet) {
        HWND list = GetDlgItem(view->hWnd, kDC_Ctrl_List);
        EXPECT_EQ(enabled(), "111");
        // A list notification while no row is selected disables the three buttons.
        SendMessage(list, LB_SETCURSEL, WPARAM(-1), 0);
        // LB_SETCURSEL sends no notification, so the page is sent the command the list would send.
        SendMessage(view->hWnd, WM_COMMAND, kDC_Ctrl_List, MAKELPARAM_HWND(list, LBN_SELCHANGE));
        EXPECT_EQ(enabled(), "000");
        // Selecting row 5 through input makes the list notify, which enables the buttons again.
        EXPECT_EQ(linvhost::input::Select(list, 5), "");
        EXPECT_EQ(enabled(), "111");
        EXPECT_EQ(linvhost::input::Click(linvhost::ControlOf(sheet, IDCANCEL)), "");
    }});
    linvhost::UserInstallation installed(user);
    // Cancel ends the sheet with 0, and Done shows that the single step ran.
    EXPECT_EQ(RunSheet(&view), 0);
    EXPECT_EQ(user.Done(), 1u);
}

TEST_F(DeviceConfiguration, ApplySavesEveryPortThenTheAdapterAndAlertsOnlyForTheAdapter) {
    Load();
    Release();
    // Copy port 1's settings to port 2 and apply: ports saved, no alert. Then change the
    // description and apply: the alert once; OK after that saves nothing new and says
    // nothing.
    DialogRun run = Sheet("select 1101 #1\nclick 1104\nselect-rows 1003 2\nok\n"
                          "apply\n"
                          "select 1101 #0\nclick 1103\ntype 1201 \"Rack 2\"\nok\n"
                          "apply\nexpect message \"Your device configuration has changed.\"\n"
                          "answer ok\nok\n");
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.end, 1);
    size_t alerts = 0;
    for (const std::string& line : run.lines)
        alerts += line == kAlert;
    EXPECT_EQ(alerts, 1u);
    // The description typed in Device Properties reached the adapter key.
    EXPECT_EQ(reg::ReadString(kAdapterKey, "Screenname"), "Rack 2");
    // Port 2's driver key got port 1's (default) DCB and its device key the switches.
    const reg::Key* driver2 = reg::Find("System\\CurrentControlSet\\Services\\Class\\Ports\\0002");
    ASSERT_NE(driver2, nullptr);
    EXPECT_NE(reg::FindValue(*driver2, "DCB"), nullptr);
    // Port index 1's key, that of port 2, got the copied switches. Port index 2's key got none,
    // because nothing was copied there.
    EXPECT_NE(reg::FindValue(*reg::Find(PortKey(1)), "ForceBaud"), nullptr);
    EXPECT_EQ(reg::FindValue(*reg::Find(PortKey(2)), "ForceBaud"), nullptr);
}

TEST_F(DeviceConfiguration, ApplyWithAMissingDriverKeyReportsTheDeviceAndClaimsNoSave) {
    const struct {
        const char* what;
        const char* missingKey;
        const char* device;     // named by the message
        const char* screenname; // stored afterwards
    } cases[] = {
        {"the adapter's driver key",
         "System\\CurrentControlSet\\Services\\Class\\ZelkorLinvane\\0000", "Zelkor Hub Z 8",
         "Lab rack"},
        {"port 2's driver key: the adapter is still saved",
         "System\\CurrentControlSet\\Services\\Class\\Ports\\0002", "Zelkor Hub Z 8 Port 2 (COM6)",
         "Rack 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load();
        Release();
        // The key is deleted after Load, so the page still builds its records but the save cannot
        // write there.
        reg::DeleteTree(c.missingKey);
        DialogRun run = Sheet("select 1101 #1\nclick 1104\nselect-rows 1003 2\nok\n"
                              "select 1101 #0\nclick 1103\ntype 1201 \"Rack 2\"\nok\n"
                              "apply\nanswer ok\ncancel\n");
        ASSERT_EQ(run.error, "");
        EXPECT_TRUE(run.Has(std::string("message \"Alert\" \"The changes to ") + c.device +
                            " could not be saved because its registry keys are damaged.  Run "
                            "\\\"linvane doctor\\\" to find and mend them, then make the "
                            "changes again.\" exclamation OK"))
            << testing::PrintToString(run.lines);
        // A failed save shows no configuration alert.
        EXPECT_TRUE(run.Lines(kAlert).empty());
        // With the adapter's driver key gone, the description stays as loaded. With a port's key
        // gone, the adapter is still saved, so the new name is stored.
        EXPECT_EQ(reg::ReadString(kAdapterKey, "Screenname"), c.screenname);
        // The save wrote around the damage and did not recreate the missing key.
        EXPECT_EQ(reg::Find(c.missingKey), nullptr);
    }
}

TEST_F(DeviceConfiguration, CancelOfTheSheetLeavesTheRegistryAsItWas) {
    Load();
    Release();
    // An export of the whole registry, taken before the run and compared as text after Cancel.
    const std::optional<std::string> before = linvhost::regfile::ExportText("");
    ASSERT_TRUE(before);
    // A renumbering, a new description and a copy to every port are each accepted in their
    // dialogs, and then the whole sheet is cancelled.
    DialogRun run = Sheet("click 1105\nselect 1011 #19\nok\n"
                          "click 1103\ntype 1201 \"Other\"\nok\n"
                          "click 1104\nclick 1021\nok\n"
                          "cancel\n");
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.end, 0);
    EXPECT_EQ(linvhost::regfile::ExportText(""), before);
}

TEST_F(DeviceConfiguration, ViewFailsWholeWithoutMemoryAndARefusedPageLeavesTheViewToItsCaller) {
    Load();
    Release();
    // Out of memory at every allocation of the view in turn: the view, its array, each
    // port record. The adapter record stays the caller's.
    for (int fail = 0; fail < 10; ++fail) {
        SCOPED_TRACE(fail);
        _ModelClass* model = nullptr;
        Model_Constructor(&model, kAdapterKey, 1);
        ASSERT_NE(model, nullptr);
        _DC_ViewClass* view = nullptr;
        linvhost::LocalAllocFailAfter(fail);
        DC_View_Constructor(&view, model, kAdapterKey);
        linvhost::LocalAllocFailAfter(-1);
        EXPECT_EQ(view, nullptr);
        EXPECT_EQ(model->ports, nullptr);
        Model_Destructor(&model);
        EXPECT_EQ(linvhost::LocalAllocLiveBlocks(), 0u);
    }
    _ModelClass* model = nullptr;
    Model_Constructor(&model, kAdapterKey, 1);
    _DC_ViewClass* view = nullptr;
    DC_View_Constructor(&view, model, kAdapterKey);
    ASSERT_NE(view, nullptr);
    // A refusing add function makes DisplaySheet return 0, and the view must then still be
    // destroyed by its caller.
    EXPECT_EQ(DC_View_DisplaySheet(view, RefusePage, 0), 0);
    ASSERT_NE(view, nullptr);
    DC_View_Destructor(&view); // once, with every record
    EXPECT_EQ(view, nullptr);
}

} // namespace
