/*
 * Drives the Device Properties dialog through scripted runs. Each case loads a fresh adapter
 * record and opens the dialog on it with a script of expectations, typing, clicks and a closing ok
 * or cancel. It then compares the record's description, address, port, keep-alive flag and save
 * mark with the case's values. Open builds the view with DP_View_Constructor and gives Run the
 * template, dialog procedure and destructor, so each run frees its own view. Two further tests
 * cover a stored description longer than the typing limit and a constructor whose allocation
 * fails.
 */
#include "vc_dp.h"

#include "adapter_test.h"
#include "linvhost/testhooks/loader.h"

#include <cstring>

namespace {

using linvtest::DialogRun;

// Script lines that expect the refusal box; the scripts follow each with "answer ok" to dismiss
// it, and the dialog is still open afterwards.
constexpr char kOctetRefused[] = "expect message \"Each part of the I.P. address must be a number "
                                 "from 0 to 255.  Please enter a new I.P. address.\"";
constexpr char kPortRefused[] = "expect message \"The TCP port must be a number from 1 to 65535. "
                                " Please enter a new TCP port.\"";

// One scripted run: the script, the value the dialog ends with, and the record fields expected
// afterwards. doUpdateSettings is 1 only when an OK got past verification.
struct DeviceCase {
    const char* what;
    std::string script;
    INT_PTR end;
    // The record afterwards.
    const char* screenname;
    uint32_t ipAddress, tcpPort;
    int16_t sendKeepAlive, doUpdateSettings;
};

class DeviceProperties : public linvtest::DialogTest {
  protected:
    DialogRun Open(const std::string& script) {
        _DP_ViewClass* view = nullptr;
        DP_View_Constructor(&view, model);
        EXPECT_NE(view, nullptr);
        return Run(view, kDP_Template, DP_Ctrl_DialogProc, DP_View_Destructor, script);
    }
};

TEST_F(DeviceProperties, BoxesShowTheRecordAndOkWritesThemBack) {
    const std::string shown = "expect title \"Zelkor Hub Z 8 Properties\"\n"
                              "expect text 1201 \"Lab rack\"\n"
                              "expect text 1211 \"10\"\nexpect text 1208 \"0\"\n"
                              "expect text 1209 \"0\"\nexpect text 1210 \"20\"\n"
                              "expect text 1203 \"4001\"\n";
    // In the refusal case, the first OK stops at octet 256 before the port is looked at. The
    // second stops at port 99999 and the third at port 0. Port 1 then passes, and the description
    // typed before the first refusal is kept. In the empty-octet case, "17x" is read as 17 and the
    // untouched fourth box keeps its shown value.
    const DeviceCase cases[] = {
        {"OK without a change still marks the record", shown + "ok\n", IDOK, "Lab rack", 0x0A000014,
         4001, 1, 1},
        {"Cancel leaves the record untouched",
         "type 1201 \"Other\"\ntype 1211 \"192\"\nuncheck 1205\ncancel\n", IDCANCEL, "Lab rack",
         0x0A000014, 4001, 1, 0},
        {"Restore Defaults keeps the shown address",
         "type 1210 \"99\"\nclick 1206\nexpect text 1201 \"My Zelkor Hub Z 8\"\n"
         "expect text 1203 \"771\"\nexpect text 1210 \"99\"\nok\n",
         IDOK, "My Zelkor Hub Z 8", 0x0A000063, 771, 0, 1},
        {"an empty description or port box keeps the stored value",
         "type 1201 \"\"\ntype 1203 \"\"\nok\n", IDOK, "Lab rack", 0x0A000014, 4001, 1, 1},
        {"an empty octet is 0, digits are read up to a non-digit",
         "type 1211 \"0\"\ntype 1208 \"\"\ntype 1209 \"17x\"\ntype 1203 \"65535\"\ncheck "
         "1205\nok\n",
         IDOK, "Lab rack", 0x00001114, 65535, 1, 1},
        {"octet 256, then ports 99999 and 0 are refused at OK with the box's range",
         "type 1201 \"Other\"\ntype 1211 \"256\"\ntype 1203 \"99999\"\nok\n" +
             std::string(kOctetRefused) + "\nanswer ok\ntype 1211 \"255\"\nok\n" + kPortRefused +
             "\nanswer ok\ntype 1203 \"0\"\nok\n" + kPortRefused +
             "\nanswer ok\ntype 1203 \"1\"\nok\n",
         IDOK, "Other", 0xFF000014, 1, 1, 1},
        {"a refused box keeps the dialog open; Cancel then changes nothing",
         "type 1210 \"999\"\nok\n" + std::string(kOctetRefused) + "\nanswer ok\ncancel\n", IDCANCEL,
         "Lab rack", 0x0A000014, 4001, 1, 0},
        {"typing is cut at 32 characters",
         "type 1201 \"A description of more than thirty-two characters\"\n"
         "expect text 1201 \"A description of more than thirt\"\nok\n",
         IDOK, "A description of more than thirt", 0x0A000014, 4001, 1, 1},
    };
    // Load resets the record before each case, so the ASSERT proves that no save mark carries over
    // from the previous case.
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Load();
        ASSERT_EQ(model->doUpdateSettings, 0);
        DialogRun run = Open(c.script);
        EXPECT_EQ(run.error, "");
        EXPECT_EQ(run.end, c.end);
        EXPECT_STREQ(model->settings.screenname, c.screenname);
        EXPECT_EQ(model->settings.ipAddress, c.ipAddress);
        EXPECT_EQ(model->settings.tcpPort, c.tcpPort);
        EXPECT_EQ(model->settings.sendKeepAlive, c.sendKeepAlive);
        EXPECT_EQ(model->doUpdateSettings, c.doUpdateSettings);
        EXPECT_STREQ(model->settings.hostname, ""); // never shown nor changed
    }
    EXPECT_TRUE(Open("click 1207\ncancel\n").Has("help \"zelnet.hlp\" 2055 \"Device Properties\""))
        << "the dialog's help topic";
}

// EM_LIMITTEXT limits only typing, so SetDlgItemText shows the full stored text. BoxHasText
// accepts up to 255 characters, so OK reads it back whole, and the registry then holds it whole.
TEST_F(DeviceProperties, LongStoredDescriptionIsShownAndSavedWhole) {
    Load();
    const char* longText = "A stored description longer than the thirty-two characters";
    std::strcpy(model->settings.screenname, longText);
    DialogRun run = Open(std::string("expect text 1201 \"") + longText + "\"\nok\n");
    EXPECT_EQ(run.error, "");
    EXPECT_STREQ(model->settings.screenname, longText);
    ASSERT_EQ(Model_SaveToRegistry(model), 1);
    EXPECT_EQ(linvhost::reg::ReadString(linvtest::kAdapterKey, "Screenname"), longText);
}

TEST_F(DeviceProperties, NoViewWithoutMemory) {
    Load();
    // A non-null start value shows that the constructor itself writes null when the allocation
    // fails.
    _DP_ViewClass* view = reinterpret_cast<_DP_ViewClass*>(1);
    linvhost::LocalAllocFailAfter(0);
    DP_View_Constructor(&view, model);
    linvhost::LocalAllocFailAfter(-1);
    EXPECT_EQ(view, nullptr);
    // The destructor must accept a null view.
    DP_View_Destructor(&view); // nothing to free
}

} // namespace
