/*
 * Drives ClassInstall against an in-memory registry that each test rebuilds from
 * testdata/install.reg, with the built library loaded once so the message boxes and address prompt
 * find their strings and dialog through gHInstance. Install runs the install request with an
 * optional address record, then the request that frees it, so each test can read the registry the
 * installer left behind. The prompt cases run a scripted user over the wizard request and compare
 * its transcript. After each test no registry handle, local block or window may remain open.
 */
#include "linvinst.h"

#include "libinit.h"
#include "linvhost/loader.h"
#include "linvhost/regfile.h"
#include "linvhost/regstore.h"
#include "linvhost/resources.h"
#include "linvhost/resourceset.h"
#include "linvhost/testhooks/loader.h"
#include "linvhost/testhooks/resources.h"
#include "linvhost/testhooks/window.h"
#include "linvhost/ui.h"
#include "linvhost/window.h"
#include "model.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace {

namespace reg = linvhost::reg;

constexpr char kAdapter[] = "Enum\\Root\\ZelkorLinvane\\0000";
constexpr char kMap[] = "Hardware\\DeviceMap\\SerialComm";

// Path of port c's device key under the adapter: Child(2) is
// Enum\MF\CHILD0002\Root&ZelkorLinvane&0000. The single digit after CHILD000 holds only for c
// below 10.
std::string Child(int c) {
    return "Enum\\MF\\CHILD000" + std::to_string(c) + "\\Root&ZelkorLinvane&0000";
}

std::optional<std::string> Text(const std::string& path, const char* name) {
    return reg::ReadString(path, name);
}

// Raw stored bytes of a value, or nullopt when the key or the value is missing, so that a string's
// terminator bytes can be counted.
std::optional<std::vector<uint8_t>> Bytes(const std::string& path, const char* name) {
    const reg::Key* key = reg::Find(path);
    const reg::Value* v = key ? reg::FindValue(*key, name) : nullptr;
    if (!v)
        return std::nullopt;
    return std::vector<uint8_t>(v->data.begin(), v->data.end());
}

void SetText(const std::string& path, const char* name, const std::string& text) {
    reg::WriteString(path, name, text);
}

// The device installer's record of the adapter, with its driver chosen.
_DEVICE_INFO* AdapterRecord(const char* className = "ZelkorLinvane") {
    _DEVICE_INFO* lpdi = nullptr;
    // The class name given here is the one the installer compares. The first compatible driver is
    // selected, as an installed adapter would have it.
    CreateDeviceRecord(&lpdi, nullptr, 0, HKEY_LOCAL_MACHINE, kAdapter, className, nullptr);
    BuildCompatibleDrivers(lpdi);
    lpdi->lpSelectedDriver = lpdi->lpCompatDrvList;
    return lpdi;
}

class InstallerTest : public ::testing::Test {
  protected:
    // LibMain stores the instance handle in gHInstance; the prompt cases replace that handle and
    // then restore it.
    static void SetUpTestSuite() {
        // The installer's resources (its dialog and strings) come from the built library.
        module_ = LoadLibrary(LINV_BIN_DIR "/liblinvinst.so");
        ASSERT_NE(module_, nullptr);
        LibMain(module_, 0, 0);
    }
    static void TearDownTestSuite() { FreeLibrary(module_); }

    // Every test starts from the imported registry; a failed import stops the test before it reads
    // a partial state.
    void SetUp() override {
        reg::Reset();
        auto r =
            linvhost::regfile::ImportFile(LINV_SOURCE_DIR "/linvinst/src/testdata/install.reg", {});
        ASSERT_TRUE(r.ok);
    }
    // Checks after each test that the installer closed its keys, freed its local blocks and
    // destroyed its windows.
    void TearDown() override {
        EXPECT_EQ(reg::OpenHandleCount(), 0u);
        EXPECT_EQ(linvhost::LocalAllocLiveBlocks(), 0u);
        EXPECT_EQ(linvhost::win::LiveWindows(), 0u);
    }

    // Runs request 2 (with an address record when given) and request 12.
    uint16_t Install(std::optional<std::pair<uint32_t, uint32_t>> address = std::nullopt) {
        // The model record is handed to the device record's reserved field. Request 12 frees it
        // before the device record is destroyed, so the leak check in TearDown holds.
        _DEVICE_INFO* lpdi = AdapterRecord();
        if (address) {
            _ModelClass* model = nullptr;
            Model_Constructor(&model, address->first, address->second);
            lpdi->dwClassInstallReserved = reinterpret_cast<uintptr_t>(model);
        }
        uint16_t result = ClassInstall(DIF_INSTALLDEVICE, lpdi);
        ClassInstall(DIF_DESTROYPRIVATEDATA, lpdi);
        DestroyDeviceRecord(lpdi);
        return result;
    }

    static HINSTANCE module_;
};
HINSTANCE InstallerTest::module_ = nullptr;

TEST_F(InstallerTest, PortsGetFreeComNumbersFromCom5Upward) {
    // The expected names skip 5 and 7, which the imported registry must already hold, so the first
    // four free numbers from 5 upward are 6, 8, 9 and 10.
    ASSERT_EQ(Install(std::make_pair(0x0A000001u, 4001u)), 0);
    const char* names[] = {"COM6", "COM8", "COM9", "COM10"};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        std::string desc = "Zelkor Hub Z 4 Port " + std::to_string(c + 1);
        EXPECT_EQ(Text(Child(c), "HardwareID"), "ZelkorHubZ4Port0" + std::to_string(c));
        EXPECT_EQ(Text(Child(c), "Class"), "Ports");
        EXPECT_EQ(Text(Child(c), "PortName"), names[c]);
        EXPECT_EQ(Text(Child(c), "DeviceDesc"), desc);
        EXPECT_EQ(Text(Child(c), "FRIENDLYNAME"), desc + " (" + names[c] + ")");
        EXPECT_EQ(Text(kMap, names[c]), names[c]);
        EXPECT_EQ(Text(std::string(kAdapter) + "\\Parameters\\" + std::to_string(c), "SerialComm"),
                  names[c]);
        // Strings have the layout's size: length plus 2.
        EXPECT_EQ(Bytes(Child(c), "PortName")->size(), std::string(names[c]).size() + 2);
    }
    EXPECT_EQ(reg::Find(Child(4)), nullptr);
    // The address 0x0A000001 is stored lowest byte first as 1, 0, 0, 10; the port 4001 (0x0FA1) is
    // stored as A1 0F 00 00.
    EXPECT_EQ(Bytes(kAdapter, "IpAddress"), (std::vector<uint8_t>{1, 0, 0, 10}));
    EXPECT_EQ(Bytes(kAdapter, "TcpPort"), (std::vector<uint8_t>{0xA1, 0x0F, 0, 0}));
    EXPECT_EQ(Text(kAdapter, "Class"), "ZelkorLinvane");

    // Installing again keeps every name and hands out nothing new; it writes the map and
    // "SerialComm" values again where they were deleted.
    SetText(Child(1), "DeviceDesc", "renamed by the property page");
    // These deletions, the map entry COM8 and port 2's SerialComm value, are what the second
    // install must restore.
    reg::DeleteValue(*reg::Find(kMap), "COM8");
    reg::DeleteValue(*reg::Find(std::string(kAdapter) + "\\Parameters\\2"), "SerialComm");
    ASSERT_EQ(Install(), 0);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(Text(Child(c), "PortName"), names[c]);
        EXPECT_EQ(Text(kMap, names[c]), names[c]);
        EXPECT_EQ(Text(std::string(kAdapter) + "\\Parameters\\" + std::to_string(c), "SerialComm"),
                  names[c]);
    }
    EXPECT_EQ(Text(Child(1), "DeviceDesc"), "renamed by the property page");
    EXPECT_EQ(Text(kMap, "COM11"), std::nullopt);
    // Without an address record the stored address stays.
    EXPECT_EQ(Bytes(kAdapter, "IpAddress"), (std::vector<uint8_t>{1, 0, 0, 10}));
}

TEST_F(InstallerTest, OnePortAdapterHasOneChild) {
    // With these two values the adapter is expected to get exactly one child, named from the
    // prefix.
    SetText(kAdapter, "HardwareID", "ZelkorSoloK");
    SetText(kAdapter, "PortHdIdPrefix", "ZelkorSoloK");
    ASSERT_EQ(Install(), 0);
    EXPECT_NE(reg::Find("Enum\\MF\\CHILD0000\\Root&ZelkorLinvane&0000"), nullptr);
    EXPECT_EQ(Text(Child(0), "HardwareID"), "ZelkorSoloKPort00");
    EXPECT_EQ(Text(Child(0), "PortName"), "COM6");
    EXPECT_EQ(Text(Child(0), "DeviceDesc"), "Zelkor Solo K Port 1");
    EXPECT_EQ(Text(Child(0), "FRIENDLYNAME"), "Zelkor Solo K Port 1 (COM6)");
    EXPECT_EQ(reg::Find(Child(1)), nullptr);
    EXPECT_EQ(Text(std::string(kAdapter) + "\\Parameters\\0", "SerialComm"), "COM6");
}

TEST_F(InstallerTest, HeldNumbersAreSkippedAboveCom256Too) {
    // COM257 and COM259 are held above 256, and so is every number from 5 to 256. The free numbers
    // handed out are therefore 258, 260, 261 and 262.
    for (int n : {257, 259}) {
        std::string path = "Enum\\Other\\Port\\" + std::to_string(n);
        SetText(path, "Class", "Ports");
        SetText(path, "Driver", "Ports\\0000");
        SetText(path, "PortName", "COM" + std::to_string(n));
    }
    for (int n = 5; n <= 256; ++n) {
        std::string path = "Enum\\Other\\Port\\" + std::to_string(n);
        SetText(path, "Class", "Ports");
        SetText(path, "Driver", "Ports\\0000");
        SetText(path, "PortName", "COM" + std::to_string(n));
    }
    ASSERT_EQ(Install(), 0);
    EXPECT_EQ(Text(Child(0), "PortName"), "COM258");
    EXPECT_EQ(Text(Child(1), "PortName"), "COM260");
    EXPECT_EQ(Text(Child(3), "PortName"), "COM262");
}

TEST_F(InstallerTest, UnidentifiedModelIsLeftToTheDeviceInstaller) {
    // A prefix the installer does not identify makes the install answer ERR_DI_DO_DEFAULT without
    // creating any child key.
    SetText(kAdapter, "PortHdIdPrefix", "ZelkorWav");
    EXPECT_EQ(Install(), ERR_DI_DO_DEFAULT);
    EXPECT_EQ(reg::Find("Enum\\MF"), nullptr);
}

TEST_F(InstallerTest, RemovalClearsExactlyTheMapEntriesOfItsPorts) {
    ASSERT_EQ(Install(), 0);
    // Port 1's SerialComm value is deleted, so removal cannot find COM8 and must leave it in the
    // map.
    reg::DeleteValue(*reg::Find(std::string(kAdapter) + "\\Parameters\\1"), "SerialComm");
    _DEVICE_INFO* lpdi = AdapterRecord();
    // The remove request clears only the restart and reboot flags, so the bit 0x40 must survive.
    lpdi->Flags = 0x1C0;
    EXPECT_EQ(ClassInstall(DIF_REMOVE, lpdi), ERR_DI_DO_DEFAULT);
    EXPECT_EQ(lpdi->Flags, 0x40u);
    DestroyDeviceRecord(lpdi);
    const reg::Key* map = reg::Find(kMap);
    std::vector<std::string> left;
    for (const auto& v : map->values)
        left.push_back(v.name);
    // COM6, COM9 and COM10 are removed. COM8 stays for the reason above, and COM5 and COM7 never
    // belonged to the adapter.
    EXPECT_EQ(left, (std::vector<std::string>{"COM5", "COM7", "COM8"}));
    EXPECT_NE(reg::Find(Child(0)), nullptr); // the keys stay for the device installer
}

TEST_F(InstallerTest, OtherClassesAndRequestsAreLeftToTheDeviceInstaller) {
    // Names that are not the adapter class: another class, a name that has the adapter's as a
    // prefix, and an empty name. None of them may create a child.
    for (const char* cls : {"Ports", "ZelkorLinvaneX", ""}) {
        _DEVICE_INFO* lpdi = AdapterRecord(cls);
        EXPECT_EQ(ClassInstall(DIF_INSTALLDEVICE, lpdi), ERR_DI_DO_DEFAULT) << cls;
        DestroyDeviceRecord(lpdi);
    }
    EXPECT_EQ(reg::Find("Enum\\MF"), nullptr);

    _DEVICE_INFO* lpdi = AdapterRecord("zelkorLINVANE");
    EXPECT_EQ(ClassInstall(3, lpdi), ERR_DI_DO_DEFAULT);
    _ModelClass* model = nullptr;
    Model_Constructor(&model, 1, 2);
    lpdi->dwClassInstallReserved = reinterpret_cast<uintptr_t>(model);
    // The first request 12 frees the record and zeroes the field; the second finds zero and does
    // nothing.
    EXPECT_EQ(ClassInstall(DIF_DESTROYPRIVATEDATA, lpdi), ERR_DI_DO_DEFAULT);
    EXPECT_EQ(lpdi->dwClassInstallReserved, 0u);
    EXPECT_EQ(ClassInstall(DIF_DESTROYPRIVATEDATA, lpdi), ERR_DI_DO_DEFAULT);
    EXPECT_EQ(ClassInstall(DIF_INSTALLDEVICE, lpdi), 0); // lower case class still ours
    DestroyDeviceRecord(lpdi);
}

// How a prompt case sets the scene besides the stored values.
enum class Scene {
    Plain,
    NoDeviceKey,     // the adapter's key does not exist
    RecordStored,    // an earlier confirmed prompt left its record in the device record
    NoMemoryRecord,  // the first allocation (the address record) fails
    NoMemoryView,    // the second allocation (the view) fails
    DialogNotCreated // the library's resources lack the prompt's template
};

// One scripted run of the wizard request: the values stored before it, the user's script, the
// expected answer and record, and the texts the transcript must or must not contain.
struct PromptCase {
    const char* what;
    std::optional<std::vector<uint8_t>> storedIp, storedPort;
    std::string script;
    uint16_t result;
    uint32_t ip, port;                   // the record's values when confirmed
    std::vector<std::string> transcript; // lines the transcript must contain
    Scene scene = Scene::Plain;
    std::vector<std::string> absent = {}; // texts the transcript must not contain
};

constexpr char kCancelMessage[] = "You have chosen to cancel device installation.";
constexpr char kMemoryMessage[] = "There is not enough memory";
constexpr char kPromptOpened[] = "dialog \"Add New Zelkor Hardware\" opened";
// Transcript lines for the two refusals, quoting the message boxes as the scripted user records
// them.
constexpr char kOctetRefused[] = "message \"Invalid Settings\" \"Each part of the I.P. address "
                                 "must be a number from 0 to 255.  Please enter a new I.P. "
                                 "address.\" exclamation OK";
constexpr char kPortRefused[] = "message \"Invalid Settings\" \"The TCP port must be a number "
                                "from 1 to 65535.  Please enter a new TCP port.\" exclamation OK";

TEST_F(InstallerTest, AddressPromptThroughScripts) {
    const PromptCase cases[] = {
        {"stored values are offered",
         std::vector<uint8_t>{1, 0, 0, 10},
         std::vector<uint8_t>{0xA1, 0x0F, 0, 0},
         "expect text 1105 \"10\"\nexpect text 1101 \"0\"\nexpect text 1104 \"1\"\n"
         "expect text 1087 \"4001\"\nok\n",
         ERR_DI_DO_DEFAULT,
         0x0A000001,
         4001,
         {}},
        {"nothing stored: 0.0.0.0 and 771",
         std::nullopt,
         std::nullopt,
         "expect text 1105 \"0\"\nexpect text 1087 \"771\"\nok\n",
         ERR_DI_DO_DEFAULT,
         0,
         771,
         {}},
        {"an octet above 255 and a TCP port of 0 or above 65535 are refused, box by box; "
         "text after the digits is ignored",
         std::nullopt,
         std::nullopt,
         "type 1105 \"300\"\ntype 1101 \"256\"\ntype 1103 \"7x\"\ntype 1104 \"192\"\n"
         "type 1087 \"99999\"\nok\nanswer ok\ntype 1105 \"10\"\nok\nanswer ok\n"
         "type 1101 \"255\"\nok\nanswer ok\ntype 1087 \"0\"\nok\nanswer ok\n"
         "type 1087 \"65535\"\nok\n",
         ERR_DI_DO_DEFAULT,
         0x0AFF07C0,
         65535,
         {kOctetRefused, kPortRefused}},
        {"a refused octet keeps the prompt open; cancel then changes nothing",
         std::nullopt,
         std::vector<uint8_t>{0xA1, 0x0F, 0, 0},
         "type 1104 \"999\"\ntype 1087 \"70000\"\nok\nanswer ok\ncancel\nanswer ok\n",
         ERR_DI_USER_CANCEL,
         0,
         0,
         {kOctetRefused, kCancelMessage},
         Scene::Plain,
         {kPortRefused}},
        {"empty boxes: octet 0, port kept",
         std::nullopt,
         std::vector<uint8_t>{0x50, 0, 0, 0},
         "type 1105 \"\"\ntype 1101 \"8\"\ntype 1087 \"\"\nok\n",
         ERR_DI_DO_DEFAULT,
         0x00080000,
         80,
         {}},
        {"cancel",
         std::nullopt,
         std::nullopt,
         "cancel\nexpect message \"You have chosen to cancel device installation.\"\nanswer ok\n",
         ERR_DI_USER_CANCEL,
         0,
         0,
         {"message"}},
        {"help",
         std::nullopt,
         std::nullopt,
         "click 1093\nok\n",
         ERR_DI_DO_DEFAULT,
         0,
         771,
         {"help \"zelnet.hlp\" 2060"}},
        {"no device key: 0.0.0.0 and 771",
         std::nullopt,
         std::nullopt,
         "expect text 1105 \"0\"\nexpect text 1101 \"0\"\nexpect text 1103 \"0\"\n"
         "expect text 1104 \"0\"\nexpect text 1087 \"771\"\nok\n",
         ERR_DI_DO_DEFAULT,
         0,
         771,
         {},
         Scene::NoDeviceKey},
        {"cancel keeps the record already stored",
         std::nullopt,
         std::nullopt,
         "cancel\nanswer ok\n",
         ERR_DI_USER_CANCEL,
         0,
         0,
         {kCancelMessage},
         Scene::RecordStored},
        {"a second confirmed prompt replaces the stored record",
         std::nullopt,
         std::nullopt,
         "type 1105 \"9\"\nok\n",
         ERR_DI_DO_DEFAULT,
         0x09000000,
         771,
         {},
         Scene::RecordStored},
        {"no memory for the record: only the cancel message",
         std::nullopt,
         std::nullopt,
         "expect message \"You have chosen\"\nanswer ok\n",
         ERR_DI_USER_CANCEL,
         0,
         0,
         {kCancelMessage},
         Scene::NoMemoryRecord,
         {kMemoryMessage, kPromptOpened}},
        {"no memory for the view: memory message, then the cancel message",
         std::nullopt,
         std::nullopt,
         "expect message \"There is not enough memory\"\nanswer ok\n"
         "expect message \"You have chosen\"\nanswer ok\n",
         ERR_DI_USER_CANCEL,
         0,
         0,
         {kMemoryMessage, kCancelMessage},
         Scene::NoMemoryView,
         {kPromptOpened}},
        {"a dialog that cannot be created",
         std::nullopt,
         std::nullopt,
         "answer ok\n",
         ERR_DI_USER_CANCEL,
         0,
         0,
         {kCancelMessage},
         Scene::DialogNotCreated,
         {kMemoryMessage}},
    };
    // Each case runs in a fresh scene: SetUp is called again to reimport the registry, and the
    // case's stored values and scene are laid over it.
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.storedIp)
            reg::SetValue(*reg::Find(kAdapter), "IpAddress", REG_BINARY, *c.storedIp);
        if (c.storedPort)
            reg::SetValue(*reg::Find(kAdapter), "TcpPort", REG_BINARY, *c.storedPort);
        // Deleting the whole adapter key leaves the prompt with nothing to read.
        if (c.scene == Scene::NoDeviceKey)
            reg::DeleteTree(kAdapter);
        std::ostringstream transcript;
        uint16_t result;
        _DEVICE_INFO* lpdi = AdapterRecord();
        _ModelClass* stored = nullptr;
        if (c.scene == Scene::RecordStored) {
            Model_Constructor(&stored, 0x01020304, 5);
            lpdi->dwClassInstallReserved = reinterpret_cast<uintptr_t>(stored);
        }
        // The installer's strings without its dialogs, for a prompt that cannot be created.
        HINSTANCE withoutDialogs = nullptr;
        // A test module with the same strings but no dialogs is put into gHInstance, so that only
        // the dialog's creation fails.
        if (c.scene == Scene::DialogNotCreated) {
            linvhost::res::ResourceSet r = *linvhost::res::Resources(module_);
            r.dialogs.clear();
            withoutDialogs = linvhost::res::CreateTestModule(std::move(r));
            gHInstance = withoutDialogs;
        }
        {
            // The scripted user plays the script against the message boxes and dialog the request
            // opens and writes the transcript. Its scope ends before the checks.
            linvhost::ui::ScriptedUser user("prompt.ui", c.script, transcript);
            if (c.scene == Scene::NoMemoryRecord)
                linvhost::LocalAllocFailAfter(0);
            if (c.scene == Scene::NoMemoryView)
                linvhost::LocalAllocFailAfter(1);
            result = ClassInstall(DIF_NEWDEVICEWIZARD_FINISHINSTALL, lpdi);
            // The failure injection is turned off right after the request, so request 12 and the
            // checks allocate normally.
            linvhost::LocalAllocFailAfter(-1);
            auto error = user.Finish();
            // Finish returns an error when the run did not match the script. gtest builds the
            // streamed message only on failure, so error is dereferenced only when it is set.
            EXPECT_FALSE(error) << error->Message();
        }
        // The real module is put back before the test module is destroyed, so gHInstance never
        // names a freed module.
        if (withoutDialogs) {
            gHInstance = module_;
            linvhost::res::DestroyTestModule(withoutDialogs);
        }
        EXPECT_EQ(result, c.result);
        // A confirmed prompt leaves a record holding the typed values. An unconfirmed one leaves
        // either the stored record, unchanged and at the same address, or no record at all.
        auto* model = reinterpret_cast<_ModelClass*>(lpdi->dwClassInstallReserved);
        if (c.result == ERR_DI_DO_DEFAULT) {
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->ipAddress, c.ip);
            EXPECT_EQ(model->tcpPort, c.port);
        } else if (stored) {
            EXPECT_EQ(model, stored); // untouched by a prompt not confirmed
            EXPECT_EQ(model->ipAddress, 0x01020304u);
        } else {
            EXPECT_EQ(model, nullptr);
        }
        // Every expected line must appear somewhere in the transcript, and no absent text may
        // appear anywhere in it.
        for (const std::string& line : c.transcript)
            EXPECT_NE(transcript.str().find(line), std::string::npos) << transcript.str();
        for (const std::string& text : c.absent)
            EXPECT_EQ(transcript.str().find(text), std::string::npos) << transcript.str();
        // Nothing but the record hanging in the device record is left allocated, and
        // request 12 frees that: a replaced record was freed when it was replaced.
        EXPECT_EQ(linvhost::LocalAllocLiveBlocks(), model ? 1u : 0u);
        // Request 12 frees the record, after which no block may remain live.
        ClassInstall(DIF_DESTROYPRIVATEDATA, lpdi);
        EXPECT_EQ(linvhost::LocalAllocLiveBlocks(), 0u);
        DestroyDeviceRecord(lpdi);
    }
}

} // namespace
