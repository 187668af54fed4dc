// The Advanced Settings dialog on the records of a port, under short UI scripts.
#include "vc_as.h"

#include "dialogs_test.h"
#include "framework.h"

#include <functional>
#include <vector>

namespace {

using linvproptest::DialogTest;

// One dialog run: setup adjusts the records after Build, the script drives the dialog, and the
// remaining fields state what the port record must hold afterwards.
struct AdvancedCase {
    const char* what;
    std::function<void(_ModelClass*, _PortClass*)> setup;
    const char* script;
    // The dialog's result: 1 after OK and 2 after Cancel in these cases.
    INT_PTR end;
    // The port record afterwards.
    uint32_t forceBaud, baud, comnum;
    // The flags the dialog sets for its opener to save: a rename and the settings.
    int16_t doUpdatePortName, doUpdateSettings, writeImmed, allowOpens;
    std::vector<std::string> lines;       // the starts of transcript lines that must be there
    std::vector<std::string> absent = {}; // and of lines that must not
};

class AdvancedTest : public DialogTest {
  protected:
    // Builds a view on the fixture's records and runs it modally, with AS_View_Destructor freeing
    // the view alone, so the records can be checked afterwards.
    INT_PTR Run() {
        _AS_ViewClass* view = nullptr;
        AS_View_Constructor(&view, model, port);
        return FW_RunModalDialog(view, kAS_Template, nullptr, AS_Ctrl_DialogProc,
                                 AS_View_Destructor);
    }
};

// Leaves the records as Build made them, which the cases show as no forced rate, a line rate of
// 9600 and COM5.
const auto kNone = [](_ModelClass*, _PortClass*) {};
// Stores rate as both the forced rate and the line rate, as an earlier OK would have left them.
const auto kForced = [](uint32_t rate) {
    return [rate](_ModelClass*, _PortClass* p) {
        p->settings.forceBaud = rate;
        p->dcb.BaudRate = rate;
    };
};
// A forced 230400 over a 115200 limit, a state the dialog itself never writes, since OK stores at
// most the limit.
const auto kForcedAboveLimit = [](_ModelClass* m, _PortClass* p) {
    m->maxBaud = 115200;
    kForced(230400)(m, p);
};

// The whole transcript line of the in-use question: its caption, its text, the question icon and
// the Yes and No buttons.
constexpr char kCom6InUse[] = "message \"Confirmation Required\" \"The selected COM number is "
                              "currently in use by another port.  If you wish to use this "
                              "number, you should renumber the COM number of the conflicting "
                              "port.  Otherwise, your port may be inaccessible.  Do you wish to "
                              "continue?\" question Yes No";
constexpr char k504[] = "message \"Invalid Settings\" \"The selected baud rate is not available.  "
                        "Please choose another baud rate.\" exclamation OK";
constexpr char k505[] = "message \"Invalid Settings\" \"The baud rate may only contain numeric "
                        "values.  Please enter a new baud rate.\" exclamation OK";

TEST_F(AdvancedTest, OpensVerifiesAndApplies) {
    // In the built records COM1 and COM6 are in use and the port is COM5; the 1403 list runs from
    // #0 COM1 to #255 COM256, and 1406 runs from #0 75 to #21 921600.
    const AdvancedCase cases[] = {
        {"opening without a forced rate; cancel writes nothing back",
         kNone,
         "dump\ncheck 1415\ncancel",
         2,
         0,
         9600,
         5,
         0,
         0,
         0,
         0,
         {"dialog \"Zelkor Wave 2 Port 1 Advanced Settings\" opened",
          "control 1403 droplist \"COM5 (this port)\" enabled",
          "entry 1403 #0 \"COM1 (in use)\" data=1",
          "entry 1403 #4 \"COM5 (this port)\" data=5 selected",
          "entry 1403 #5 \"COM6 (in use)\" data=6", "entry 1403 #255 \"COM256\" data=256",
          "control 1405 auto-checkbox \"Force &baud rate to:\" enabled unchecked",
          "control 1406 combobox \"\" disabled", "entry 1406 #0 \"75\" data=75",
          "entry 1406 #21 \"921600\" data=921600"}},
        {"a stored forced rate in the list is selected and checked",
         kForced(57600),
         "dump\nok",
         1,
         57600,
         57600,
         5,
         0,
         1,
         0,
         0,
         {"control 1405 auto-checkbox \"Force &baud rate to:\" enabled checked",
          "entry 1406 #16 \"57600\" data=57600 selected"}},
        {"a forced rate not in the list becomes the first entry",
         kForced(2000),
         "dump\nok",
         1,
         2000,
         2000,
         5,
         0,
         1,
         0,
         0,
         {"control 1406 combobox \"2000\" enabled", "entry 1406 #0 \"2000\" data=2000 selected",
          "entry 1406 #1 \"75\" data=75"}},
        {"a forced rate above the model's limit shows as the limit, once; cancel keeps both rates",
         kForcedAboveLimit,
         "dump\ncancel",
         2,
         230400,
         230400,
         5,
         0,
         0,
         0,
         0,
         {"entry 1406 #17 \"115200\" data=115200 selected", "entry 1406 #0 \"75\" data=75"},
         {"entry 1406 #18", "entry 1406 #0 \"115200\""}},
        {"a forced rate above the model's limit: OK lowers the forced and the line rate",
         kForcedAboveLimit,
         "ok",
         1,
         115200,
         115200,
         5,
         0,
         1,
         0,
         0,
         {}},
        {"a typed rate that does not fit 32 bits is too high: 504, nothing changes",
         kNone,
         "check 1405\ntype 1406 \"4294976896\"\nok\nanswer ok\ncancel",
         2,
         0,
         9600,
         5,
         0,
         0,
         0,
         0,
         {k504}},
        {"typed forced rate at the limit; the switches",
         kNone,
         "check 1405\ntype 1406 \"921600\"\ncheck 1415\ncheck 1416\nok",
         1,
         921600,
         921600,
         5,
         0,
         1,
         1,
         1,
         {}},
        {"checked with an empty text: no forced rate, the bit rate kept",
         kNone,
         "check 1405\nok",
         1,
         0,
         9600,
         5,
         0,
         1,
         0,
         0,
         {}},
        {"typed rate with a leading blank, then with letters: 505",
         kNone,
         "check 1405\ntype 1406 \" 9600\"\nok\nanswer ok\ntype 1406 \"9600bd\"\nok\nanswer ok\n"
         "cancel",
         2,
         0,
         9600,
         5,
         0,
         0,
         0,
         0,
         {k505}},
        {"typed 0 and one above the limit: 504",
         kNone,
         "check 1405\ntype 1406 \"0\"\nok\nanswer ok\ntype 1406 \"921601\"\nok\nanswer ok\n"
         "type 1406 \"4800\"\nok",
         1,
         4800,
         4800,
         5,
         0,
         1,
         0,
         0,
         {k504}},
        {"a number in use: No keeps the dialog open, Yes renames",
         kNone,
         "select 1403 \"COM6 (in use)\"\nok\nexpect message \"The selected COM number\"\nanswer "
         "no\n"
         "ok\nanswer yes",
         1,
         0,
         9600,
         6,
         1,
         1,
         0,
         0,
         {kCom6InUse, "message answer No", "message answer Yes"}},
        {"a free number renames without a question",
         kNone,
         "select 1403 \"COM9\"\nok",
         1,
         0,
         9600,
         9,
         1,
         1,
         0,
         0,
         {}},
        {"back to the port's own number: no question, no rename",
         kNone,
         "select 1403 \"COM6 (in use)\"\nselect 1403 \"COM5 (this port)\"\nok",
         1,
         0,
         9600,
         5,
         0,
         1,
         0,
         0,
         {}},
        {"Restore Defaults: the number opened with, no forced rate, switches off",
         [](_ModelClass*, _PortClass* p) {
             // kForced does not use the model, so null is passed for it.
             kForced(57600)(nullptr, p);
             p->settings.doWriteImmed = 1;
             p->settings.noNetwDoAllowOpens = 1;
         },
         "select 1403 \"COM9\"\nclick 1401\ndump\nok",
         1,
         0,
         57600,
         5,
         0,
         1,
         0,
         0,
         {"entry 1403 #4 \"COM5 (this port)\" data=5 selected",
          "control 1406 combobox \"\" disabled",
          "control 1415 auto-checkbox \"C&omplete write requests immediately\" enabled unchecked"}},
        {"unchecking the box disables the rate; Help",
         kForced(57600),
         "uncheck 1405\nexpect text 1406 \"57600\"\nclick 1402\ndump\nok",
         1,
         0,
         57600,
         5,
         0,
         1,
         0,
         0,
         {"control 1406 combobox \"57600\" disabled", "help \"zelnet.hlp\" 2005 "}},
    };
    for (const AdvancedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from freshly built records, so no case's changes reach the next one.
        Build();
        c.setup(model, port);
        testutil::ScriptRun run(c.script, "advanced.ui");
        // The view is built after setup, so OnInitDialog sees the adjusted records.
        EXPECT_EQ(Run(), c.end);
        EXPECT_EQ(run.Error(), std::nullopt);
        EXPECT_EQ(port->settings.forceBaud, c.forceBaud);
        EXPECT_EQ(port->dcb.BaudRate, c.baud);
        EXPECT_EQ(port->comnum, c.comnum);
        EXPECT_EQ(port->doUpdatePortName, c.doUpdatePortName);
        EXPECT_EQ(port->doUpdateSettings, c.doUpdateSettings);
        EXPECT_EQ(port->settings.doWriteImmed, c.writeImmed);
        EXPECT_EQ(port->settings.noNetwDoAllowOpens, c.allowOpens);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Has(run, line)) << line << "\n" << run.transcript.str();
        for (const std::string& line : c.absent)
            EXPECT_FALSE(Has(run, line)) << line << "\n" << run.transcript.str();
        // Only the rename to COM9 checks the friendly name, which must carry the new number.
        if (c.comnum == 9) {
            EXPECT_STREQ(port->szFriendlyName, "Zelkor Wave 2 Port 1 (COM9)");
        }
        // origComnum stays 5 in every case: the dialog only writes into the record and marks it,
        // and saving is left to its opener.
        EXPECT_EQ(port->origComnum, 5u); // nothing is saved here
    }
}

} // namespace
