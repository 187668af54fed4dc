/*
 * Tests for the port and adapter records. Each test rebuilds an in-memory registry from a .reg
 * file in the source tree, then builds records with the constructors, sets fields and dirty flags,
 * saves, and checks the stored values down to their byte sizes. TearDown requires that every
 * registry handle was closed and every LocalAlloc block freed, so a path that leaks fails the test
 * that took it. The Model_FillPortName tests run a real modal dialog driven by a scripted user and
 * read the drop-down list back inside its initialise handler. The last test renames ports of a
 * four-port adapter over several applies and compares the serial device map with the numbers the
 * ports hold.
 */
#include "model.h"

#include "comm.h"
#include "linvhost/loader.h"
#include "linvhost/regfile.h"
#include "linvhost/regstore.h"
#include "linvhost/resources.h"
#include "linvhost/resourceset.h"
#include "linvhost/testhooks/loader.h"
#include "linvhost/testhooks/resources.h"
#include "linvhost/ui.h"
#include "linvhost/window.h"
#include "linvprop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace reg = linvhost::reg;

// Keys of the imported data: the adapter, its ports with child numbers 0 and 1, the driver key
// that the first port's DCB is read from and written to, and the serial device map.
constexpr char kAdapter[] = "Enum\\Root\\ZelkorLinvane\\0000";
constexpr char kPort0[] = "Enum\\MF\\CHILD0000\\Root&ZelkorLinvane&0000";
constexpr char kPort1[] = "Enum\\MF\\CHILD0001\\Root&ZelkorLinvane&0000";
constexpr char kDriver0[] = "System\\CurrentControlSet\\Services\\Class\\Ports\\0002";
constexpr char kMap[] = "Hardware\\DeviceMap\\SerialComm";

// Stores exactly n raw bytes under the key that reg::Create returns, so a value can be given a
// wrong length on purpose.
void SetBytes(const char* path, const char* name, uint32_t type, const void* data, size_t n) {
    auto* bytes = static_cast<const uint8_t*>(data);
    reg::SetValue(*reg::Create(path), name, type, std::vector<uint8_t>(bytes, bytes + n));
}
void SetText(const char* path, const char* name, const std::string& text) {
    reg::WriteString(path, name, text);
}
// Dereferences the result of reg::Find, so the key must exist in the imported data.
void Remove(const char* path, const char* name) {
    reg::DeleteValue(*reg::Find(path), name);
}
// An absent value reads as std::nullopt, which the map checks compare against to prove an entry
// was removed.
std::optional<std::string> Text(const char* path, const char* name) {
    return reg::ReadString(path, name);
}

// The default DCB with only the rate changed; its full 28-byte form is the one the loader accepts.
_WIN32DCB DcbAt(uint32_t baud) {
    _WIN32DCB dcb;
    SetDefaultDCB(&dcb);
    dcb.BaudRate = baud;
    return dcb;
}

class RecordTest : public ::testing::Test {
  protected:
    // The table-driven test calls SetUp again for each case, so every case starts from the
    // imported data and not from the previous case's edits.
    void SetUp() override {
        reg::Reset();
        auto result = linvhost::regfile::ImportFile(
            std::string(LINV_SOURCE_DIR) + "/linvprop/src/testdata/records.reg", {});
        ASSERT_TRUE(result.ok) << (result.problems.empty() ? "" : result.problems[0].ToString());
    }
    // Runs after every test, including failed ones, so a leaked key handle or record block is
    // reported where it happened.
    void TearDown() override {
        EXPECT_EQ(reg::OpenHandleCount(), 0u);
        EXPECT_EQ(linvhost::LocalAllocLiveBlocks(), 0u);
    }
};

// One load scenario: a registry edit to apply before construction, the caller's comm record to
// pass, and the values the record must hold afterwards.
struct LoadCase {
    const char* what;
    std::function<void()> setup;
    _COMM_CONFIG* lpCc;
    uint32_t comnum;
    const char* portName;
    const char* deviceDesc;
    const char* friendlyName;
    uint32_t baud;
};

TEST_F(RecordTest, PortLoadsNamesSettingsAndDcb) {
    _COMM_CONFIG caller{};
    // The caller's record asks for 38400, which is distinct from the stored 57600 and the default
    // 9600, so the test can see which source won.
    caller.dcb = DcbAt(38400);
    const LoadCase cases[] = {
        {"stored PortName: names rebuilt from the model", [] {}, nullptr, 5, "COM5",
         "Zelkor Wave 2 Port 1", "Zelkor Wave 2 Port 1 (COM5)", 9600},
        {"no PortName: stored names taken as they are", [] { Remove(kPort0, "PortName"); }, nullptr,
         kNoComnum, "", "stale description", "stale friendly name", 9600},
        {"non-COM name", [] { SetText(kPort0, "PortName", "LPT3"); }, nullptr, kNoComnum,
         "COM4294967295", "Zelkor Wave 2 Port 1", "Zelkor Wave 2 Port 1 (COM4294967295)", 9600},
        {"stored DCB",
         [] {
             auto d = DcbAt(57600);
             // A whole 28-byte DCB, the only length that the other cases show being accepted.
             SetBytes(kDriver0, "DCB", REG_BINARY, &d, 28);
         },
         nullptr, 5, "COM5", "Zelkor Wave 2 Port 1", "Zelkor Wave 2 Port 1 (COM5)", 57600},
        {"ForceBaud overrides the stored rate",
         [] {
             auto d = DcbAt(9600);
             SetBytes(kDriver0, "DCB", REG_BINARY, &d, 28);
             uint32_t force = 115200;
             // A four-byte ForceBaud that is not zero replaces the DCB's rate when the port is
             // loaded.
             SetBytes(kPort0, "ForceBaud", REG_BINARY, &force, 4);
         },
         nullptr, 5, "COM5", "Zelkor Wave 2 Port 1", "Zelkor Wave 2 Port 1 (COM5)", 115200},
        {"caller's record wins over the driver key",
         [] {
             auto d = DcbAt(57600);
             SetBytes(kDriver0, "DCB", REG_BINARY, &d, 28);
         },
         &caller, 5, "COM5", "Zelkor Wave 2 Port 1", "Zelkor Wave 2 Port 1 (COM5)", 38400},
        {"30-byte DCB falls back to the default",
         [] {
             // The first 28 bytes are a valid DCB; the two extra bytes alone make the loader
             // reject the value.
             uint8_t big[30] = {};
             auto d = DcbAt(57600);
             std::memcpy(big, &d, 28);
             SetBytes(kDriver0, "DCB", REG_BINARY, big, 30);
         },
         nullptr, 5, "COM5", "Zelkor Wave 2 Port 1", "Zelkor Wave 2 Port 1 (COM5)", 9600},
        {"12-byte DCB falls back to the default",
         [] {
             auto d = DcbAt(57600);
             SetBytes(kDriver0, "DCB", REG_BINARY, &d, 12);
         },
         nullptr, 5, "COM5", "Zelkor Wave 2 Port 1", "Zelkor Wave 2 Port 1 (COM5)", 9600},
        {"DCB whose length field is wrong falls back to the default",
         [] {
             auto d = DcbAt(57600);
             // The stored size is right, but a length field that disagrees with it is still
             // refused.
             d.DCBLength = 20;
             SetBytes(kDriver0, "DCB", REG_BINARY, &d, 28);
         },
         nullptr, 5, "COM5", "Zelkor Wave 2 Port 1", "Zelkor Wave 2 Port 1 (COM5)", 9600},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.setup();
        _PortClass* port = nullptr;
        // The adapter type chooses the model name "Zelkor Wave 2" that the description and
        // friendly name are built from.
        Port_Constructor(&port, kPort0, c.lpCc, ZelkorWave2Adapter);
        ASSERT_NE(port, nullptr);
        // portnum is taken from the key path: CHILD0000 gives 0 + 1 = 1.
        EXPECT_EQ(port->portnum, 1u);
        EXPECT_EQ(port->comnum, c.comnum);
        EXPECT_EQ(port->origComnum, c.comnum);
        EXPECT_STREQ(port->szPortName, c.portName);
        EXPECT_STREQ(port->szDeviceDesc, c.deviceDesc);
        EXPECT_STREQ(port->szFriendlyName, c.friendlyName);
        EXPECT_EQ(port->dcb.BaudRate, c.baud);
        EXPECT_EQ(port->dcb.DCBLength, 28u);
        // Loading leaves every dirty flag clear, so saving straight after a load writes nothing.
        EXPECT_EQ(port->doUpdateDCB + port->doUpdateSettings + port->doUpdatePortName, 0);
        Port_Destructor(&port);
        // The destructor also sets the caller's pointer to null.
        EXPECT_EQ(port, nullptr);
    }
}

TEST_F(RecordTest, PortWithoutDeviceKeyKeepsDefaults) {
    _PortClass* port = nullptr;
    Port_Constructor(&port, "Enum\\MF\\CHILD0003\\Root&Nothing&0000", nullptr, ZelkorWave2Adapter);
    ASSERT_NE(port, nullptr);
    // Without a device key the number still comes from the path: CHILD0003 gives 4. The DCB keeps
    // its default rate of 9600.
    EXPECT_EQ(port->portnum, 4u);
    EXPECT_EQ(port->comnum, kNoComnum);
    EXPECT_STREQ(port->szPortName, "");
    EXPECT_EQ(port->dcb.BaudRate, 9600u);
    Port_Destructor(&port);
}

TEST_F(RecordTest, RenameSavesNamesMapAndAdapterEntry) {
    _PortClass* port = nullptr;
    Port_Constructor(&port, kPort0, nullptr, ZelkorWave2Adapter);
    // Renaming sets comnum to 7 and marks the name dirty; nothing is written until the save.
    Port_SetNewPortName(port, 7, ZelkorWave2Adapter);
    // 1 is kSaveWritten.
    EXPECT_EQ(Port_SaveToRegistry(port), 1);
    EXPECT_EQ(Text(kPort0, "PortName"), "COM7");
    EXPECT_EQ(Text(kPort0, "DeviceDesc"), "Zelkor Wave 2 Port 1 (COM7)");
    EXPECT_EQ(Text(kPort0, "FRIENDLYNAME"), "Zelkor Wave 2 Port 1 (COM7)");
    // The entry of the loaded number, COM5, leaves the serial device map when COM7 is written.
    EXPECT_EQ(Text(kMap, "COM5"), std::nullopt);
    EXPECT_EQ(Text(kMap, "COM7"), "COM7");
    // The adapter's per-port entry under Parameters\0 follows the new name as well.
    EXPECT_EQ(Text("Enum\\Root\\ZelkorLinvane\\0000\\Parameters\\0", "SerialComm"), "COM7");
    // Strings keep the layout's size: length plus 2.
    EXPECT_EQ(reg::FindValue(*reg::Find(kPort0), "PortName")->data.size(), 6u);
    // A save that succeeds clears the flag it acted on.
    EXPECT_EQ(port->doUpdatePortName, 0);

    // A second rename and save removes the intermediate name, not only the loaded one.
    Port_SetNewPortName(port, 12, ZelkorWave2Adapter);
    EXPECT_EQ(Port_SaveToRegistry(port), 1);
    // After the first save origComnum became 7, so the second save removes COM7 and not COM5.
    EXPECT_EQ(Text(kMap, "COM7"), std::nullopt);
    EXPECT_EQ(Text(kMap, "COM12"), "COM12");
    // COM6 is not this port's entry and survives; a save removes only the number held in
    // origComnum.
    EXPECT_EQ(Text(kMap, "COM6"), "COM6");
    EXPECT_EQ(port->loadComnum, 5u); // still the number held when the record was loaded
    Port_Destructor(&port);
}

TEST_F(RecordTest, SaveWritesOnlyDirtyPartsAndNeedsBothKeys) {
    _PortClass* port = nullptr;
    Port_Constructor(&port, kPort0, nullptr, ZelkorWave2Adapter);
    // ChangeCount shows that a save with no dirty flags touches the registry not at all.
    uint64_t before = reg::ChangeCount();
    EXPECT_EQ(Port_SaveToRegistry(port), 0);
    EXPECT_EQ(reg::ChangeCount(), before);

    port->dcb.BaudRate = 19200;
    port->doUpdateDCB = 1;
    port->settings.forceBaud = 19200;
    port->settings.doWriteImmed = 1;
    port->doUpdateSettings = 1;
    EXPECT_EQ(Port_SaveToRegistry(port), 1);
    const auto* dcb = reg::FindValue(*reg::Find(kDriver0), "DCB");
    ASSERT_NE(dcb, nullptr);
    ASSERT_EQ(dcb->data.size(), 28u);
    // DCBLength fills bytes 0–3, so BaudRate starts at byte 4, little-endian: 19200 = 0x4B00 gives
    // bytes 00 4B 00.
    EXPECT_EQ(dcb->data[4] | dcb->data[5] << 8 | dcb->data[6] << 16, 19200);
    EXPECT_EQ(reg::FindValue(*reg::Find(kPort0), "ForceBaud")->data.size(), 4u);
    // The int16_t flag is stored as two little-endian bytes: 1 becomes {1, 0}.
    EXPECT_EQ(reg::FindValue(*reg::Find(kPort0), "DoWriteImmed")->data,
              (std::vector<uint8_t>{1, 0}));
    // Only doWriteImmed was changed, yet NoNetwDoAllowOpens is written too: the settings flag
    // writes every field.
    EXPECT_EQ(reg::FindValue(*reg::Find(kPort0), "NoNetwDoAllowOpens")->data.size(), 2u);
    EXPECT_EQ(Port_SaveToRegistry(port), 0); // flags cleared

    // Without its driver key the port writes nothing and keeps its flags.
    reg::DeleteTree(kDriver0);
    Port_SetNewPortName(port, 9, ZelkorWave2Adapter);
    before = reg::ChangeCount();
    // The device key exists but the driver key does not, and that alone is enough to make the
    // whole save fail before any write.
    EXPECT_EQ(Port_SaveToRegistry(port), kSaveFailed);
    EXPECT_EQ(reg::ChangeCount(), before);
    // The flag stays set, so a later save with both keys in place still writes the rename.
    EXPECT_EQ(port->doUpdatePortName, 1);
    Port_Destructor(&port);
}

TEST_F(RecordTest, AdapterMapsEveryPortInUseAndLoadsItsProperties) {
    _ModelClass* model = nullptr;
    // Built from the adapter's own key; the 1 is stored unchanged in calledFromDevMgr.
    Model_Constructor(&model, kAdapter, 1);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->adaptDevType, ZelkorWave2Adapter);
    EXPECT_EQ(model->numPorts, 2u);
    EXPECT_EQ(model->maxBaud, 921600u);
    EXPECT_STREQ(model->adapterText, "Zelkor Wave 2");
    std::vector<int> used;
    for (int n = 0; n <= 256; ++n)
        if (model->portsInUse[n])
            used.push_back(n);
    // The scan covers COM0 to COM256 and finds exactly the numbers that the imported data gives to
    // "Ports" devices.
    EXPECT_EQ(used, (std::vector<int>{1, 2, 5, 6}));
    EXPECT_STREQ(model->settings.screenname, "Lab rack");
    // The first octet is in the most significant byte, so 0x0A000014 reads as 10.0.0.20.
    EXPECT_EQ(model->settings.ipAddress, 0x0A000014u);
    EXPECT_EQ(model->settings.tcpPort, 771u); // no "TcpPort" stored
    EXPECT_EQ(model->calledFromDevMgr, 1);
    Model_Destructor(&model);
    EXPECT_EQ(model, nullptr);
}

TEST_F(RecordTest, AdapterFromPortKeyKeepsDefaultProperties) {
    _ModelClass* model = nullptr;
    // A port's key still yields its adapter's record (numPorts 2), but the device properties keep
    // their defaults.
    Model_Constructor(&model, kPort1, 0);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->numPorts, 2u);
    EXPECT_STREQ(model->settings.screenname, "");
    EXPECT_EQ(model->settings.ipAddress, 0u);
    EXPECT_EQ(model->settings.tcpPort, 771u);
    Model_Destructor(&model);

    // A key that belongs to no adapter's port gives a null record, not a partly filled one.
    Model_Constructor(&model, "Enum\\BIOS\\*PNP0501\\0D", 1); // not an adapter's port
    EXPECT_EQ(model, nullptr);
}

TEST_F(RecordTest, AdapterSavesOnlyWhenChanged) {
    _ModelClass* model = nullptr;
    Model_Constructor(&model, kAdapter, 1);
    // No dirty flag set gives 0, kSaveNothing.
    EXPECT_EQ(Model_SaveToRegistry(model), 0);
    std::strcpy(model->settings.hostname, "rack-7");
    model->settings.tcpPort = 4000;
    model->settings.sendKeepAlive = 1;
    model->doUpdateSettings = 1;
    EXPECT_EQ(Model_SaveToRegistry(model), 1);
    // The first save cleared doUpdateSettings, so the second save has nothing to write.
    EXPECT_EQ(Model_SaveToRegistry(model), 0);
    EXPECT_EQ(Text(kAdapter, "Hostname"), "rack-7");
    // "rack-7" is 6 characters, stored as 6 + 2 = 8 bytes.
    EXPECT_EQ(reg::FindValue(*reg::Find(kAdapter), "Hostname")->data.size(), 8u);
    // 4000 = 0x0FA0, stored as four little-endian bytes.
    EXPECT_EQ(reg::FindValue(*reg::Find(kAdapter), "TcpPort")->data,
              (std::vector<uint8_t>{0xA0, 0x0F, 0, 0}));
    EXPECT_EQ(reg::FindValue(*reg::Find(kAdapter), "SendKeepAlive")->data.size(), 2u);

    // A four-byte "TcpPort" is read back whole.
    Model_Destructor(&model);
    Model_Constructor(&model, kAdapter, 1);
    EXPECT_EQ(model->settings.tcpPort, 4000u);
    Model_Destructor(&model);
}

TEST_F(RecordTest, OutOfMemoryGivesNullRecords) {
    linvhost::LocalAllocFailAfter(0);
    // Both pointers are set to a value that is not null, so the checks prove the constructors
    // write null instead of leaving the pointers as they were.
    _PortClass* port = reinterpret_cast<_PortClass*>(1);
    _ModelClass* model = reinterpret_cast<_ModelClass*>(1);
    Port_Constructor(&port, kPort0, nullptr, ZelkorWave2Adapter);
    Model_Constructor(&model, kAdapter, 1);
    // Allocation is restored before the checks, so TearDown and later tests allocate normally.
    linvhost::LocalAllocFailAfter(-1);
    EXPECT_EQ(port, nullptr);
    EXPECT_EQ(model, nullptr);
}

} // namespace

namespace {

// A dialog with one drop-down list, filled by Model_FillPortName when it opens.
struct FillResult {
    std::vector<std::string> texts;
    std::vector<uint32_t> data;
    // -2 differs from CB_ERR (-1), so a handler that never ran can be told apart from a list with
    // nothing selected.
    int32_t selected = -2;
    uint32_t portnameIndex = 0;
};
// The dialog is opened with an lParam of 0, so FillProc reaches the records and its result through
// these globals.
_ModelClass* gFillModel = nullptr;
_PortClass* gFillPort = nullptr;
FillResult gFill;

int16_t FillProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        // The list runs up to COM256 and is control 1001 of the template that Fill builds.
        Model_FillPortName(gFillModel, gFillPort, 256, hwnd, 1001, &gFill.portnameIndex);
        auto count = SendDlgItemMessage(hwnd, 1001, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[64] = "";
            SendDlgItemMessage(hwnd, 1001, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            gFill.texts.push_back(text);
            gFill.data.push_back(
                static_cast<uint32_t>(SendDlgItemMessage(hwnd, 1001, CB_GETITEMDATA, i, 0)));
        }
        gFill.selected = static_cast<int32_t>(SendDlgItemMessage(hwnd, 1001, CB_GETCURSEL, 0, 0));
        return 1;
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
        // The scripted user's OK press goes through here, so the transcript records the help
        // request that Model_DisplayHelp makes.
        Model_DisplayHelp(gFillModel, hwnd, 2005);
        EndDialog(hwnd, IDOK);
        return 1;
    }
    return 0;
}

FillResult Fill(_ModelClass* model, _PortClass* port, std::string* transcript = nullptr) {
    linvhost::res::ResourceSet resources;
    linvhost::res::DialogTemplate dlg;
    dlg.id = 100;
    dlg.caption = "Fill";
    dlg.cx = 100;
    dlg.cy = 100;
    dlg.controls.push_back({1001, "COMBOBOX", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST,
                            "", 5, 5, 60, 80});
    dlg.controls.push_back({IDOK, "BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                            "OK", 5, 30, 40, 14});
    resources.dialogs.push_back(dlg);
    // The template lives in a test module built for this call, and the module is destroyed once
    // the dialog returns.
    HINSTANCE module = linvhost::res::CreateTestModule(resources);
    gFillModel = model;
    gFillPort = port;
    // The result is reset on each call, so a second Fill never sees the entries of the first.
    gFill = {};
    std::ostringstream out;
    {
        // The script presses OK once; the scope ends the scripted session before the module is
        // destroyed.
        linvhost::ui::ScriptedUser user("fill.ui", "ok\n", out);
        EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(100), nullptr, FillProc, 0), IDOK);
        EXPECT_FALSE(user.Finish());
    }
    linvhost::res::DestroyTestModule(module);
    if (transcript)
        *transcript = out.str();
    return gFill;
}

TEST_F(RecordTest, ComNumberListMarksThisPortAndPortsInUse) {
    _ModelClass* model = nullptr;
    Model_Constructor(&model, kAdapter, 1);
    _PortClass* port = nullptr;
    Port_Constructor(&port, kPort0, nullptr, ZelkorWave2Adapter);

    std::string transcript;
    FillResult r = Fill(model, port, &transcript);
    ASSERT_EQ(r.texts.size(), 256u);
    EXPECT_EQ(std::vector<std::string>(r.texts.begin(), r.texts.begin() + 7),
              (std::vector<std::string>{"COM1 (in use)", "COM2 (in use)", "COM3", "COM4",
                                        "COM5 (this port)", "COM6 (in use)", "COM7"}));
    EXPECT_EQ(r.texts.back(), "COM256");
    EXPECT_EQ(r.data[0], 1u);
    EXPECT_EQ(r.data[255], 256u);
    // Index = comnum − 1: COM5 is entry 4.
    EXPECT_EQ(r.selected, 4);
    EXPECT_EQ(r.portnameIndex, 4u);
    EXPECT_NE(transcript.find("help \"zelnet.hlp\" 2005"), std::string::npos) << transcript;

    // A port without a COM number gets its own name first, with item data kNoComnum.
    port->comnum = kNoComnum;
    std::strcpy(port->szPortName, "");
    r = Fill(model, port);
    // The port's empty name adds one entry before COM1 to COM256, giving 257 entries, and that
    // first entry is the one selected.
    ASSERT_EQ(r.texts.size(), 257u);
    EXPECT_EQ(r.texts[0], "");
    EXPECT_EQ(r.data[0], kNoComnum);
    EXPECT_EQ(r.selected, 0);
    EXPECT_EQ(r.texts[5], "COM5 (in use)"); // the map is as the registry was at construction
    // Without a port nothing is selected and no entry says "this port".
    r = Fill(model, nullptr);
    EXPECT_EQ(r.selected, -1);
    EXPECT_EQ(r.portnameIndex, kNoComnum);
    EXPECT_EQ(r.texts[4], "COM5 (in use)");

    Port_Destructor(&port);
    Model_Destructor(&model);
}

} // namespace

// The serial device map after ports of one adapter are renamed and saved, one Apply
// after another; within an Apply the ports save in port order, as the pages save them.
// The map must end holding exactly the numbers that ports hold.
struct MapCase {
    const char* what;
    std::vector<std::vector<std::pair<int, uint32_t>>> applies; // (port index, new COM)
    std::set<std::string> map;
};

TEST(SerialDeviceMap, HoldsExactlyTheNumbersPortsHold) {
    // The expected maps show ports 0–3 starting at COM5–COM8 beside COM1. In "shared number", port
    // 1 moves to 5 and its COM6 entry goes; when port 0 then leaves 5 for 9, COM5 must stay
    // because port 1 still holds it.
    const MapCase cases[] = {
        {"single rename", {{{0, 9}}}, {"COM1", "COM6", "COM7", "COM8", "COM9"}},
        {"swap two ports", {{{0, 6}, {1, 5}}}, {"COM1", "COM5", "COM6", "COM7", "COM8"}},
        {"shift up by one",
         {{{0, 6}, {1, 7}, {2, 8}, {3, 9}}},
         {"COM1", "COM6", "COM7", "COM8", "COM9"}},
        {"shift down by one",
         {{{0, 4}, {1, 5}, {2, 6}, {3, 7}}},
         {"COM1", "COM4", "COM5", "COM6", "COM7"}},
        {"shared number, then one moves on",
         {{{1, 5}}, {{0, 9}}},
         {"COM1", "COM5", "COM7", "COM8", "COM9"}},
        {"onto a built-in port's number, then away",
         {{{2, 1}}, {{2, 12}}},
         {"COM1", "COM5", "COM6", "COM8", "COM12"}},
    };
    const char* ports[] = {"Enum\\MF\\CHILD0000\\Root&ZelkorLinvane&0000",
                           "Enum\\MF\\CHILD0001\\Root&ZelkorLinvane&0000",
                           "Enum\\MF\\CHILD0002\\Root&ZelkorLinvane&0000",
                           "Enum\\MF\\CHILD0003\\Root&ZelkorLinvane&0000"};
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh import, because earlier cases rewrite the map.
        reg::Reset();
        auto result = linvhost::regfile::ImportFile(
            std::string(LINV_SOURCE_DIR) + "/linvprop/src/testdata/four-ports.reg", {});
        ASSERT_TRUE(result.ok);
        std::vector<_PortClass*> records(4, nullptr);
        for (int i = 0; i < 4; ++i) {
            Port_Constructor(&records[i], ports[i], nullptr, ZelkorHubZ4Adapter);
            ASSERT_NE(records[i], nullptr);
        }
        for (const auto& apply : c.applies) {
            for (auto [index, comnum] : apply)
                Port_SetNewPortName(records[index], comnum, ZelkorHubZ4Adapter);
            // Every record is saved after each apply, as the pages save them; a port that was not
            // renamed writes nothing.
            for (_PortClass* record : records)
                Port_SaveToRegistry(record);
        }
        std::set<std::string> map;
        for (const reg::Value& value : reg::Find(kMap)->values)
            map.insert(value.name);
        EXPECT_EQ(map, c.map);
        for (_PortClass*& record : records)
            Port_Destructor(&record);
        EXPECT_EQ(reg::OpenHandleCount(), 0u);
        EXPECT_EQ(linvhost::LocalAllocLiveBlocks(), 0u);
    }
}
