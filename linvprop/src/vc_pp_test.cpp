// The Port Settings page (in a one-page sheet) and the modal Port Properties dialog on the
// records of a port, under short UI scripts.
#include "commdialog.h"
#include "vc_pp.h"

#include "dialogs_test.h"
#include "linvhost/testhooks/loader.h"
#include "linvprop.h"

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace {

using linvproptest::DialogTest;
using linvproptest::kAdapterParam0;
using linvproptest::kDriver0;
using linvproptest::kMap;
using linvproptest::kPort0;
namespace reg = linvhost::reg;

// Reads the DCB value of the driver key back as raw bytes. It returns nullopt when the key or
// value is absent or its size differs from _WIN32DCB, which is how a case tells "nothing was
// applied" from a stored DCB.
std::optional<_WIN32DCB> StoredDcb() {
    const reg::Key* key = reg::Find(kDriver0);
    const reg::Value* v = key ? reg::FindValue(*key, "DCB") : nullptr;
    if (!v || v->data.size() != sizeof(_WIN32DCB))
        return std::nullopt;
    _WIN32DCB dcb;
    std::memcpy(&dcb, v->data.data(), sizeof dcb);
    return dcb;
}

// Each message text is only the start of the transcript line that Has matches, so the rest of the
// message is not compared. The escaped quotes in k508 are quotes inside the quoted message.
constexpr char k504[] = "message \"Invalid Settings\" \"The selected baud rate is not available.";
constexpr char k505[] = "message \"Invalid Settings\" \"The baud rate may only contain numeric";
constexpr char k508[] = "message \"Alert\" \"The baud rate of this port is currently locked and "
                        "may not be changed.  To unlock it, click the \\\"Advanced...\\\" button";
constexpr char k509[] = "message \"Alert\" \"The baud rate of this port is currently locked and "
                        "may not be changed.  To unlock it, access the port properties";

class PortSettingsTest : public DialogTest {
  protected:
    // Runs the page for the records (the view takes them over) in a one-page sheet.
    INT_PTR RunPage(testutil::ScriptRun&, int16_t hideAdvanced = 0) {
        // The page's view takes the records over, so the fixture's pointers are nulled and the
        // fixture holds no pointer to records the page now releases.
        _PP_ViewClass* view = nullptr;
        PP_View_Constructor(&view, model, port);
        model = nullptr;
        port = nullptr;
        // Room for exactly one page: the one PP_View_DisplaySheet offers through
        // AddInstallerPropPage, with the header as its lParam.
        HPROPSHEETPAGE pages[1] = {};
        _PROPSHEETHEADER h{PROPSHEETHEADER_V1_SIZE,
                           PSH_PROPTITLE,
                           nullptr,
                           gHInstance,
                           "Zelkor Wave 2 Port 1",
                           0,
                           0,
                           pages};
        // 1 means the sheet took the page, and with it the view; on 0 the view would stay this
        // function's to destroy.
        EXPECT_EQ(PP_View_DisplaySheet(view, hideAdvanced, AddInstallerPropPage,
                                       reinterpret_cast<LPARAM>(&h)),
                  1);
        return PropertySheet(&h);
    }
};

struct PageCase {
    const char* what;
    std::function<void(_PortClass*)> setup; // the port as loaded
    int16_t hideAdvanced;
    const char* script;
    // The stored DCB: the loaded one changed by `expect`; none when nothing was applied.
    std::function<void(_WIN32DCB&)> expect;
    // Each entry of lines must start some transcript line, and each entry of absent must start
    // none. So "message" in absent means no message box was shown at all.
    std::vector<std::string> lines, absent; // starts of transcript lines
};

const auto kAsLoaded = [](_PortClass*) {};
// Sets the forced rate and the DCB's rate together, so the page opens with the locked rate already
// in the DCB.
const auto kForced = [](uint32_t rate) {
    return [rate](_PortClass* p) {
        p->settings.forceBaud = rate;
        p->dcb.BaudRate = rate;
    };
};
const auto kBaud = [](uint32_t rate) { return [rate](_WIN32DCB& d) { d.BaudRate = rate; }; };
// The stored DCB must equal the loaded one byte for byte, so applying changed nothing.
const auto kSame = [](_WIN32DCB&) {};

// Each case runs one script against a fresh page, then compares the stored DCB with the loaded one
// as changed by the case's expect.
TEST_F(PortSettingsTest, PageShowsVerifiesAndAppliesTheDcb) {
    // In the 32-bit case, 4294976896 is 2^32 + 9600. Wrapped to 32 bits it would read as the valid
    // 9600, but the case expects 504 and no stored DCB.
    const PageCase cases[] = {
        {"the default DCB: lists, selection; cancel stores nothing",
         kAsLoaded,
         0,
         "dump\ncancel",
         nullptr,
         {"sheet \"Zelkor Wave 2 Port 1 Properties\" opened", "page \"Port Properties\" shown",
          "control 1301 combobox \"9600\" enabled", "entry 1301 #0 \"75\" data=75",
          "entry 1301 #11 \"9600\" data=9600 selected", "entry 1301 #21 \"921600\" data=921600",
          "entry 1302 #3 \"8\" data=8 selected", "entry 1303 #0 \"Even\" data=2",
          "entry 1303 #2 \"None\" data=0 selected", "entry 1304 #0 \"1\" data=0 selected",
          "entry 1304 #1 \"2\" data=2", "entry 1305 #2 \"None\" data=2 selected",
          "control 1308 button \"&Advanced...\" enabled"},
         {"entry 1304 #2"}},
        {"2000 bit/s shows as text with no entry selected, and an apply keeps it",
         [](_PortClass* p) { p->dcb.BaudRate = 2000; },
         0,
         "dump\nok",
         kSame,
         {"control 1301 combobox \"2000\" enabled"},
         {"entry 1301 #11 \"9600\" data=9600 selected"}},
        {"1.5 stop bits, fParity 1 with Parity 0 and both flow bits show 1, None, Hardware; "
         "OK without a change keeps them exactly",
         [](_PortClass* p) {
             // StopBits 1 is the DCB's 1.5 stop bits. The stop-bits list has no entry for it (the
             // first case checks that no third entry exists), so "1" is shown.
             p->dcb.StopBits = 1;
             p->dcb.fParity = 1;
             // With XON/XOFF output and CTS output flow both set, the page shows Hardware. No
             // list's selection changes, so OK writes none of these fields back.
             p->dcb.fOutX = 1;
             p->dcb.fOutxCtsFlow = 1;
         },
         0,
         "dump\nok",
         kSame,
         {"entry 1304 #0 \"1\" data=0 selected", "entry 1303 #2 \"None\" data=0 selected",
          "entry 1305 #1 \"Hardware\" data=1 selected"},
         {}},
        {"byte size 15 and parity 9 show the defaults; OK without a change keeps them",
         [](_PortClass* p) {
             // No entry stands for these values, so the lists fall back to their defaults. OK
             // writes neither field, because neither selection moved from the entry it was filled
             // with.
             p->dcb.ByteSize = 15;
             p->dcb.Parity = 9;
         },
         0,
         "dump\nok",
         kSame,
         {"entry 1302 #3 \"8\" data=8 selected", "entry 1303 #2 \"None\" data=0 selected"},
         {}},
        {"only the changed choice is written: 2 stop bits, 1.5 kept elsewhere untouched",
         [](_PortClass* p) {
             // ByteSize 15 survives because only the stop-bits selection changed. StopBits 1
             // becomes 2, the DCB value for two stop bits.
             p->dcb.StopBits = 1;
             p->dcb.ByteSize = 15;
         },
         0,
         "select 1304 \"2\"\nok",
         [](_WIN32DCB& d) { d.StopBits = 2; },
         {},
         {}},
        {"Restore Defaults writes the default even over a value the list cannot show",
         [](_PortClass* p) { p->dcb.StopBits = 1; },
         0,
         "click 1307\nok",
         [](_WIN32DCB& d) {
             // Restore Defaults marks each list as chosen, so its default is written even though
             // StopBits 1 already showed as the default "1". Hardware flow means CTS output flow
             // on and RTS control 2. BaudRate stays the loaded 9600.
             d.StopBits = 0;
             d.fOutxCtsFlow = 1;
             d.fRtsControl = 2;
         },
         {},
         {}},
        {"a typed rate that does not fit 32 bits is too high: 504, nothing stored",
         kAsLoaded,
         0,
         "type 1301 \"4294976896\"\nok\nanswer ok\ntype 1301 \"99999999999999999999\"\n"
         "apply\nanswer ok\ncancel",
         nullptr,
         {k504},
         {}},
        {"a stored forced rate above the model's limit: Cancel in Advanced, then OK keeps it",
         kForced(1843200),
         0,
         "click 1308\ncancel\ndump\nok",
         kSame,
         {"control 1301 combobox \"1843200\" enabled"},
         {"message"}},
        {"a stored forced rate above the model's limit: OK in Advanced lowers both rates",
         kForced(1843200),
         0,
         "click 1308\nok\ndump\nok",
         kBaud(921600),
         {"entry 1301 #21 \"921600\" data=921600 selected"},
         {"message"}},
        {"a forced rate is the selected entry",
         kForced(57600),
         0,
         "dump\ncancel",
         nullptr,
         {"entry 1301 #16 \"57600\" data=57600 selected"},
         {}},
        {"empty text 504, leading blank 505, above the limit 504; then a typed rate",
         kAsLoaded,
         0,
         "type 1301 \"\"\nok\nanswer ok\ntype 1301 \" 9600\"\nok\nanswer ok\n"
         "type 1301 \"1000000\"\napply\nanswer ok\ntype 1301 \"2000\"\nok",
         kBaud(2000),
         {k504, k505},
         {}},
        {"data bits, parity, stop bits",
         kAsLoaded,
         0,
         "select 1302 \"7\"\nselect 1303 \"Mark\"\nselect 1304 \"2\"\nok",
         [](_WIN32DCB& d) {
             // Mark stores Parity 3 with fParity set. The parity entries' data are the DCB Parity
             // values, as Even carries data 2.
             d.ByteSize = 7;
             d.fParity = 1;
             d.Parity = 3;
             d.StopBits = 2;
         },
         {},
         {}},
        {"Xon / Xoff clears the hardware bits and touches no other field",
         [](_PortClass* p) {
             // fOutxDsrFlow is loaded set and is absent from the expected changes, so Xon / Xoff
             // must leave it as it was.
             p->dcb.fOutxCtsFlow = 1;
             p->dcb.fRtsControl = 2;
             p->dcb.fOutxDsrFlow = 1;
         },
         0,
         "select 1305 \"Xon / Xoff\"\nok",
         [](_WIN32DCB& d) {
             // Xon / Xoff sets both XON/XOFF bits and clears CTS output flow and RTS control.
             d.fOutX = 1;
             d.fInX = 1;
             d.fOutxCtsFlow = 0;
             d.fRtsControl = 0;
         },
         {},
         {}},
        {"Hardware sets RTS handshake and clears fInX",
         [](_PortClass* p) {
             // The port is loaded as Xon / Xoff, so choosing Hardware must clear both XON/XOFF
             // bits.
             p->dcb.fOutX = 1;
             p->dcb.fInX = 1;
         },
         0,
         "select 1305 \"Hardware\"\nok",
         [](_WIN32DCB& d) {
             // Hardware writes the same fields Restore Defaults writes: CTS output flow on and RTS
             // control 2.
             d.fOutX = 0;
             d.fInX = 0;
             d.fOutxCtsFlow = 1;
             d.fRtsControl = 2;
         },
         {},
         {}},
        {"Restore Defaults: 9600, 8, None, 1, Hardware",
         [](_PortClass* p) {
             // Every list starts away from its default: 57600, 7 data bits, parity 1 with fParity
             // set, and 2 stop bits.
             p->dcb.BaudRate = 57600;
             p->dcb.ByteSize = 7;
             p->dcb.fParity = 1;
             p->dcb.Parity = 1;
             p->dcb.StopBits = 2;
         },
         0,
         "click 1307\nok",
         [](_WIN32DCB& d) {
             // The defaults are 9600, 8 data bits, no parity with fParity cleared, StopBits 0 for
             // one stop bit, and Hardware flow.
             d.BaudRate = 9600;
             d.ByteSize = 8;
             d.fParity = 0;
             d.Parity = 0;
             d.StopBits = 0;
             d.fOutxCtsFlow = 1;
             d.fRtsControl = 2;
         },
         {},
         {}},
        {"Restore Defaults under a forced rate shows the port's rate",
         kForced(2000),
         0,
         "select 1302 \"5\"\nclick 1307\ndump\nok",
         [](_WIN32DCB& d) {
             // Under a forced rate, Restore Defaults keeps BaudRate at 2000, not 9600. The 5
             // picked for data bits gives way to the default 8, which equals the loaded ByteSize,
             // so only the flow bits change.
             d.fOutxCtsFlow = 1;
             d.fRtsControl = 2;
         },
         {"control 1301 combobox \"2000\" enabled"},
         {"entry 1301 #11 \"9600\" data=9600 selected"}},
        {"the lock: a picked entry is put back (508) and the locked rate is stored",
         kForced(115200),
         0,
         "select 1301 \"9600\"\nok\nanswer ok\nexpect text 1301 \"115200\"\nok",
         kSame,
         {k508},
         {}},
        {"the lock: Restore Defaults after a picked entry stores the locked rate",
         kForced(115200),
         0,
         "select 1301 \"9600\"\nclick 1307\nanswer ok\nclick 1307\nok",
         [](_WIN32DCB& d) {
             // 508 is answered after the first Restore Defaults. The stored rate stays the locked
             // 115200, and only the Hardware flow bits differ from the loaded DCB.
             d.fOutxCtsFlow = 1;
             d.fRtsControl = 2;
         },
         {k508},
         {}},
        {"the lock: entering the box and leaving it unchanged shows nothing",
         kForced(115200),
         0,
         "focus 1301\nfocus 1302\nok",
         kSame,
         {},
         {"message"}},
        {"the lock on the page without Advanced... names the Device Manager (509)",
         kForced(2000),
         1,
         "type 1301 \"9600\"\nok\nanswer ok\ndump\nok",
         kSame,
         {k509, "control 1301 combobox \"2000\" enabled"},
         {"control 1308"}},
        {"Apply then Cancel keeps what was applied; Help",
         kAsLoaded,
         0,
         "select 1301 \"19200\"\napply\nclick 1306\ncancel",
         kBaud(19200),
         {"help \"zelnet.hlp\" 2000 "},
         {}},
    };
    // All cases share one test body, so SetUp and Build are called again for each case to start it
    // from newly built records.
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Build();
        // The setup changes the port before its DCB is copied, so expected starts as the loaded
        // DCB.
        c.setup(port);
        _WIN32DCB expected = port->dcb;
        testutil::ScriptRun run(c.script, "page.ui");
        RunPage(run, c.hideAdvanced);
        EXPECT_EQ(run.Error(), std::nullopt);
        std::optional<_WIN32DCB> stored = StoredDcb();
        if (c.expect) {
            c.expect(expected);
            ASSERT_TRUE(stored.has_value());
            // The whole struct is compared, so a field the page overwrote when it should not have
            // fails the case. The failure message reports the stored rate.
            EXPECT_EQ(std::memcmp(&*stored, &expected, sizeof expected), 0)
                << "baud " << stored->BaudRate;
        } else {
            EXPECT_FALSE(stored.has_value());
        }
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Has(run, line)) << line << "\n" << run.transcript.str();
        for (const std::string& line : c.absent)
            EXPECT_FALSE(Has(run, line)) << line << "\n" << run.transcript.str();
        // The page wrapper's recursion guard must be back at 0 once each sheet has closed.
        EXPECT_EQ(kPP_Ctrl_PortRecurse, 0);
    }
}

// Advanced Settings, opened from the page, gives the port COM9 and a forced rate of 57600. The
// page's OK then saves the DCB, the names and the forced rate.
TEST_F(PortSettingsTest, AdvancedChangesTheNumberAndTheForcedRateThenThePageSaves) {
    Build();
    testutil::ScriptRun run(
        "click 1308\n"
        "select 1403 \"COM9\"\ncheck 1405\nselect 1406 \"57600\"\ncheck 1415\nok\n"
        "dump\nok",
        "advanced.ui");
    EXPECT_EQ(RunPage(run), 1);
    EXPECT_EQ(run.Error(), std::nullopt);
    // The bit-rate list was refilled for the new forced rate.
    EXPECT_TRUE(Has(run, "entry 1301 #16 \"57600\" data=57600 selected")) << run.transcript.str();
    ASSERT_TRUE(StoredDcb().has_value());
    EXPECT_EQ(StoredDcb()->BaudRate, 57600u);
    // The new number reaches the port key's name and both descriptive names, and the adapter's
    // SerialComm value. The map gains COM9 and loses COM5, the port's earlier number.
    EXPECT_EQ(reg::ReadString(kPort0, "PortName"), "COM9");
    EXPECT_EQ(reg::ReadString(kPort0, "FRIENDLYNAME"), "Zelkor Wave 2 Port 1 (COM9)");
    EXPECT_EQ(reg::ReadString(kPort0, "DeviceDesc"), "Zelkor Wave 2 Port 1 (COM9)");
    EXPECT_EQ(reg::ReadString(kAdapterParam0, "SerialComm"), "COM9");
    EXPECT_EQ(reg::ReadString(kMap, "COM9"), "COM9");
    EXPECT_EQ(reg::ReadString(kMap, "COM5"), std::nullopt);
    const reg::Value* force = reg::FindValue(*reg::Find(kPort0), "ForceBaud");
    ASSERT_NE(force, nullptr);
    // ForceBaud is stored as four little-endian bytes: 0x0000E100 is 225 × 256 = 57600.
    EXPECT_EQ(force->data, (std::vector<uint8_t>{0x00, 0xE1, 0x00, 0x00}));
    const reg::Value* immed = reg::FindValue(*reg::Find(kPort0), "DoWriteImmed");
    ASSERT_NE(immed, nullptr);
    // DoWriteImmed is stored as two little-endian bytes holding 1.
    EXPECT_EQ(immed->data, (std::vector<uint8_t>{1, 0}));
}

// The dialog works on records that stay the fixture's. Its Cancel must undo the changes Advanced
// Settings had already applied to them.
TEST_F(PortSettingsTest, ModalDialogAppliesToTheBorrowedRecordAndCancelRestoresIt) {
    Build();
    // A full copy, so the DCB can be compared after the dialog closes.
    const _PortClass before = *port;
    {
        // The expected 57600 in 1301 after Advanced's OK shows that the forced rate reached the
        // record before the dialog's Cancel.
        testutil::ScriptRun run("expect title \"Zelkor Wave 2 Port 1 Properties\"\n"
                                "click 1308\nselect 1403 \"COM9\"\ncheck 1405\n"
                                "select 1406 \"57600\"\nok\n"
                                "expect text 1301 \"57600\"\nselect 1302 \"7\"\ncancel",
                                "dialog.ui");
        EXPECT_EQ(PP_View_DisplayDialog(model, port, nullptr), 1);
        EXPECT_EQ(run.Error(), std::nullopt);
    }
    // Everything the dialogs changed is back; the dirty flags keep their values.
    EXPECT_EQ(std::memcmp(&port->dcb, &before.dcb, sizeof before.dcb), 0);
    // The forced rate, number and names are back as loaded. doUpdatePortName, set by the renaming,
    // stays set, and idRet records the Cancel as 0.
    EXPECT_EQ(port->settings.forceBaud, 0u);
    EXPECT_EQ(port->comnum, 5u);
    EXPECT_STREQ(port->szPortName, "COM5");
    EXPECT_STREQ(port->szFriendlyName, "Zelkor Wave 2 Port 1 (COM5)");
    EXPECT_EQ(port->doUpdatePortName, 1);
    EXPECT_EQ(port->idRet, 0);

    {
        testutil::ScriptRun run("select 1302 \"7\"\nclick 1306\nok", "dialog.ui");
        EXPECT_EQ(PP_View_DisplayDialog(model, port, nullptr), 1);
        EXPECT_EQ(run.Error(), std::nullopt);
        EXPECT_TRUE(Has(run, "help \"zelnet.hlp\" 2000 ")) << run.transcript.str();
    }
    EXPECT_EQ(port->dcb.ByteSize, 7);
    // OK leaves the DCB marked for saving and idRet at 1, but only in the record.
    EXPECT_EQ(port->doUpdateDCB, 1);
    EXPECT_EQ(port->idRet, 1);
    EXPECT_FALSE(StoredDcb().has_value()); // the opener saves, not the dialog
}

TEST_F(PortSettingsTest, ViewsThatCannotBeBuiltAreReported) {
    Build();
    {
        // No memory for the dialog's view: 502, the records untouched.
        testutil::ScriptRun run("expect message \"There is not enough memory to view the Port "
                                "Settings property sheet.\"\nanswer ok",
                                "nomem.ui");
        // No allocation succeeds, so the dialog's view cannot be built. The -1 afterwards ends the
        // failing for what follows.
        linvhost::LocalAllocFailAfter(0);
        EXPECT_EQ(PP_View_DisplayDialog(model, port, nullptr), 0);
        linvhost::LocalAllocFailAfter(-1);
        EXPECT_EQ(run.Error(), std::nullopt);
    }
    {
        // No memory for the Advanced Settings view: 503, the dialog stays.
        testutil::ScriptRun run("click 1308\nexpect message \"There is not enough memory to view "
                                "the dialog.\"\nanswer ok\nok",
                                "nomem.ui");
        // One allocation succeeds, the dialog's view, so only the Advanced Settings view fails to
        // build.
        linvhost::LocalAllocFailAfter(1);
        EXPECT_EQ(PP_View_DisplayDialog(model, port, nullptr), 1);
        linvhost::LocalAllocFailAfter(-1);
        EXPECT_EQ(run.Error(), std::nullopt);
    }
    // The second dialog was closed with OK, which left idRet at 1.
    EXPECT_EQ(port->idRet, 1);
    _PP_ViewClass* view = nullptr;
    // A missing port record leaves the view null.
    PP_View_Constructor(&view, model, nullptr);
    EXPECT_EQ(view, nullptr);
}

} // namespace
