// Runs the linvane program as a user would and checks what it prints, its exit status and
// the registry file it leaves behind.
#include "tool_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using linvane::testing::ReadFile;
using Result = linvane::testing::ToolResult;

// Sets (or, with nullopt, unsets) an environment variable of the programs the test runs,
// for its lifetime.
class ScopedEnv {
  public:
    // Keeps the variable's earlier value, if any, before setting the new one, so the destructor
    // can put it back; a variable that was unset is unset again.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    ~ScopedEnv() { Set(old_); }
    // Copying is refused, since two copies would each restore the variable.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void Set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Not owned: every caller in these tests passes a string literal, which outlives the object.
    const char* name_;
    std::optional<std::string> old_;
};

class LinvaneTest : public linvane::testing::ScratchFolderTest {
  protected:
    // Tests pass false for registryFirst when their own arguments or environment name the
    // registry. input goes to standard input, which the "--script -" runs read.
    Result Run(const std::string& args, bool registryFirst = true, const std::string& input = "") {
        return RunLinvane(args, registryFirst, input);
    }

    std::string Example(const char* name) {
        return std::string(LINV_SOURCE_DIR) + "/examples/" + name;
    }
};

// Besides checking the port settings, checks where the default registry file goes and when it is
// created.
TEST_F(LinvaneTest, FirstUseCreatesTheDefaultRegistryWithTwoSerialPorts) {
    Result r = Run("comm get COM1 --json");
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["result"], 0);
    EXPECT_EQ(j["dwSize"], 52);
    EXPECT_EQ(j["wVersion"], 0x100);
    EXPECT_EQ(j["dwProviderSubType"], 1);
    EXPECT_EQ(j["dcb"]["DCBLength"], 28);
    EXPECT_EQ(j["dcb"]["BaudRate"], 9600);
    EXPECT_EQ(j["dcb"]["fDtrControl"], 1);
    EXPECT_EQ(j["dcb"]["XonChar"], 0x11);

    // At the default place, a reader sees the built-in default and creates nothing; the
    // first changing command writes it there.
    const fs::path state = dir_ / "state";
    // XDG_STATE_HOME points into the scratch folder and LINVANE_REGISTRY is unset, so the default
    // place is under dir_.
    const fs::path atDefault = state / "linvane" / "registry.reg";
    ScopedEnv xdg("XDG_STATE_HOME", state.string());
    ScopedEnv none("LINVANE_REGISTRY", std::nullopt);
    Result list = Run("list", false);
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("COM2"), std::string::npos) << list.out;
    // Listing created neither the file nor any folder on the way to it.
    EXPECT_FALSE(fs::exists(state));
    Result set = Run("comm set COM1 --baud 19200", false);
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_NE(ReadFile(atDefault).find("[HKEY_LOCAL_MACHINE\\Hardware\\DeviceMap\\SerialComm]"),
              std::string::npos);
    // reg init refuses a file that is already there, with status 1 and an exact message.
    Result init = Run("reg init", false);
    EXPECT_EQ(init.status, 1);
    EXPECT_EQ(init.err, "linvane: " + atDefault.string() +
                            ": a registry file is already there; nothing was "
                            "changed\n");
}

// A registry file the user names (--registry, LINVANE_REGISTRY) that does not exist is
// refused by readers and writers alike, and nothing is created: no folder, no file, no lock.
TEST_F(LinvaneTest, AMissingRegistryFileThatWasNamedIsRefusedAndNothingIsCreated) {
    // typo lies in folders that do not exist; inFolder lies in a folder that does, but the file
    // itself is missing.
    const std::string typo = (dir_ / "typo" / "dir" / "r.reg").string();
    const std::string inFolder = (dir_ / "r2.reg").string();
    struct Case {
        const char* name;
        std::string args;
        std::optional<std::string> env;
        std::string path;
    };
    // Readers, writers and a dialog command, with the file named by --registry or by the
    // environment, must all give the same refusal.
    const std::vector<Case> cases = {
        {"reader, missing folder", "--registry '" + typo + "' list", std::nullopt, typo},
        {"writer, missing folder", "--registry '" + typo + "' comm set COM1 --baud 9600",
         std::nullopt, typo},
        {"reader, missing file", "--registry '" + inFolder + "' reg show", std::nullopt, inFolder},
        {"writer, missing file", "--registry '" + inFolder + "' comm set COM1 --baud 9600",
         std::nullopt, inFolder},
        {"writer named by the environment", "install ZelkorHubZ4 --ip 10.0.0.2", inFolder,
         inFolder},
        {"dialog named by the environment", "props COM1 --script /dev/null", typo, typo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env("LINVANE_REGISTRY", c.env);
        Result r = Run(c.args, false);
        EXPECT_EQ(r.status, 1);
        // rfind at position 0 checks that the message starts with this text.
        EXPECT_EQ(r.err.rfind("linvane: " + c.path + ": no registry file there", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("reg init"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "typo"));
        EXPECT_FALSE(fs::exists(inFolder));
        EXPECT_FALSE(fs::exists(inFolder + ".lock"));
    }
    // reg init, unlike the refused commands, makes the missing folders as well as the file.
    Result init = Run("--registry '" + typo + "' reg init", false);
    EXPECT_EQ(init.status, 0) << init.err;
    EXPECT_EQ(ReadFile(typo), ReadFile(registry_)); // the built-in default
}

TEST_F(LinvaneTest, ExampleImportsAndExportsBackIdentically) {
    // Imports a registry file from the examples folder into the registry, exports it, and keeps a
    // copy of the export to import again.
    ASSERT_EQ(Run("reg import '" + Example("zelkor-wave2.reg") + "'").status, 0);
    Result first = Run("reg export");
    ASSERT_EQ(first.status, 0) << first.err;
    fs::path copy = dir_ / "copy.reg";
    std::ofstream(copy, std::ios::binary) << first.out;

    // Later Runs use a second, fresh registry, so the second export starts from the copy alone.
    registry_ = dir_ / "second.reg";
    ASSERT_EQ(Run("reg init").status, 0);
    ASSERT_EQ(Run("reg import '" + copy.string() + "'").status, 0);
    Result second = Run("reg export");
    EXPECT_EQ(second.out, first.out);
    // The stored file itself matches the export byte for byte.
    EXPECT_EQ(ReadFile(registry_), first.out);
}

TEST_F(LinvaneTest, CommGetAndSetWorkByPortAndFriendlyName) {
    ASSERT_EQ(Run("reg import '" + Example("zelkor-wave2.reg") + "'").status, 0);
    auto get = [&](const std::string& name) {
        Result r = Run("comm get '" + name + "' --json");
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(r.out)["dcb"];
    };
    EXPECT_EQ(get("COM6")["BaudRate"], 115200);
    EXPECT_EQ(get("COM6")["fRtsControl"], 2);

    // The port is named by its friendly name here, not by its COM name.
    Result set = Run("comm set 'Zelkor Wave 2 Port 1 (COM5)' --baud 57600 --data-bits 7 "
                     "--parity even --stop-bits 2 --flow xonxoff");
    ASSERT_EQ(set.status, 0) << set.err;
    auto dcb = get("COM5");
    EXPECT_EQ(dcb["BaudRate"], 57600);
    EXPECT_EQ(dcb["ByteSize"], 7);
    EXPECT_EQ(dcb["Parity"], 2);
    EXPECT_EQ(dcb["fParity"], 1);
    EXPECT_EQ(dcb["StopBits"], 2);
    EXPECT_EQ(dcb["fOutX"], 1);
    EXPECT_EQ(dcb["fInX"], 1);
    EXPECT_EQ(dcb["fOutxCtsFlow"], 0);
    // Only the fields the options name change; the other fields keep their stored values.
    EXPECT_EQ(dcb["fDtrControl"], 1); // untouched
}

TEST_F(LinvaneTest, ErrorsSayWhatAndLeaveTheRegistryAlone) {
    ASSERT_EQ(Run("reg show").status, 0);
    const std::string before = ReadFile(registry_);

    // An unknown port fails with status 1 and result 1010.
    Result unknown = Run("comm get COM9");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("1010: no port of that name"), std::string::npos) << unknown.err;
    // A 300-character port name is refused with status 1, not taken as a usage error.
    EXPECT_EQ(Run("comm get " + std::string(300, 'C')).status, 1);
    EXPECT_EQ(Run("comm set COM9 --baud 9600").status, 1);

    Result broken =
        Run("reg import '" + std::string(LINV_SOURCE_DIR) + "/tools/linvane/testdata/broken.reg'");
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("broken.reg:5:"), std::string::npos) << broken.err;

    // Each of these is refused as a usage error with status 2, before the registry is touched.
    for (const char* usage : {"", "comm", "comm set COM1", "comm set COM1 --data-bits 9",
                              "comm set COM1 --parity odd --dcb-hex 00", "reg frobnicate"})
        EXPECT_EQ(Run(usage).status, 2) << usage;
    // A DCB given as two bytes is also a usage error.
    EXPECT_EQ(Run("comm set COM1 --dcb-hex 1c00").status, 2);
    // None of the failures above changed the file.
    EXPECT_EQ(ReadFile(registry_), before);
}

TEST_F(LinvaneTest, ProgramOptionsAreAlsoTakenAfterTheCommand) {
    // Starts with a space so it can be appended; the options come after the command, and in one
    // case between its arguments.
    const std::string file = " --registry '" + registry_.string() + "'";
    for (const std::string& args : {"list" + file, "comm get COM1 --json" + file,
                                    "comm set COM1" + file + " --baud 2400", "reg show" + file}) {
        SCOPED_TRACE(args);
        Result r = Run(args, false);
        EXPECT_EQ(r.status, 0) << r.err;
    }
    // The set whose --registry stood between the port and --baud took effect.
    EXPECT_EQ(nlohmann::json::parse(Run("comm get COM1 --json").out)["dcb"]["BaudRate"], 2400);
}

TEST_F(LinvaneTest, UnparsableRegistryFileIsRefusedAndNeverOverwritten) {
    const std::string garbage = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=hex:zz\n";
    std::ofstream(registry_, std::ios::binary) << garbage;
    for (const char* cmd : {"reg show", "comm get COM1", "comm set COM1 --baud 9600"}) {
        Result r = Run(cmd);
        EXPECT_EQ(r.status, 1) << cmd;
        EXPECT_NE(r.err.find("registry.reg:4"), std::string::npos) << r.err;
    }
    // Even the changing command left the unreadable file untouched.
    EXPECT_EQ(ReadFile(registry_), garbage);
}

TEST_F(LinvaneTest, DamagedStoredDcbIsReportedAndCanBeReplacedWhole) {
    ASSERT_EQ(Run("reg import '" + Example("zelkor-wave2.reg") + "'").status, 0);
    // A DCB whose length field says 20.
    const std::string hex20 = "14000000"
                              "80250000"
                              "11000000"
                              "0000"
                              "0a00"
                              "0a00"
                              "080000"
                              "1113"
                              "0000000000";
    // --dcb-hex stores the bytes as given, even with a wrong length field.
    ASSERT_EQ(Run("comm set COM5 --dcb-hex " + hex20).status, 0);
    Result damaged = Run("comm get COM5 --json");
    // The damaged DCB is still printed in the JSON, with result 1009 and status 1.
    EXPECT_EQ(damaged.status, 1);
    auto j = nlohmann::json::parse(damaged.out);
    EXPECT_EQ(j["result"], 1009);
    EXPECT_EQ(j["dcb"]["DCBLength"], 20);
    // A field change is refused while the stored DCB is damaged.
    EXPECT_EQ(Run("comm set COM5 --baud 9600").status, 1);
    // The same bytes with only the first byte changed to 1c may replace the stored DCB whole,
    // after which reading works again.
    EXPECT_EQ(Run("comm set COM5 --dcb-hex " + std::string("1c") + hex20.substr(2, 54)).status, 0);
    EXPECT_EQ(Run("comm get COM5").status, 0);
}

// Quoted, for the shell command line Run builds from its arguments.
std::string Testdata(const char* name) {
    return std::string("'") + LINV_SOURCE_DIR + "/tools/linvane/testdata/" + name + "'";
}

TEST_F(LinvaneTest, InstallListAndRemoveAdapters) {
    // The model is given in lower case; the JSON names it as the database writes it, and the first
    // adapter is instance 0000.
    Result hub = Run("install zelkorhubz4 --ip 10.0.0.20 --tcp-port 4001 --json");
    ASSERT_EQ(hub.status, 0) << hub.err;
    auto a = nlohmann::json::parse(hub.out);
    EXPECT_EQ(a["instance"], "ZelkorLinvane\\0000");
    EXPECT_EQ(a["model"], "ZelkorHubZ4");
    EXPECT_EQ(a["ipAddress"], "10.0.0.20");
    EXPECT_EQ(a["tcpPort"], 4001);
    ASSERT_EQ(a["ports"].size(), 4u);
    // Index 3 is the fourth port, which the JSON numbers port 4.
    EXPECT_EQ(a["ports"][3]["comName"], "COM8");
    EXPECT_EQ(a["ports"][3]["friendlyName"], "Zelkor Hub Z 4 Port 4 (COM8)");

    // The script answers the address prompt, and the printed summary shows the address and the new
    // ports.
    Result wave = Run("install ZelkorWave2 --script " + Testdata("address-prompt.ui"));
    ASSERT_EQ(wave.status, 0) << wave.err;
    EXPECT_NE(wave.out.find("dialog \"Add New Zelkor Hardware\" ended 1"), std::string::npos);
    EXPECT_NE(wave.out.find("192.168.1.20 port 950"), std::string::npos) << wave.out;
    EXPECT_NE(wave.out.find("COM10"), std::string::npos) << wave.out;

    // Another device holding COM9 as well is flagged.
    std::ofstream(dir_ / "dup.reg") << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Enum\\Root\\Modem\\0000]\n"
                                       "\"Class\"=\"Ports\"\n\"PortName\"=\"COM9\"\n";
    ASSERT_EQ(Run("reg import '" + (dir_ / "dup.reg").string() + "'").status, 0);
    auto list = nlohmann::json::parse(Run("list --json").out);
    ASSERT_EQ(list["adapters"].size(), 2u);
    // COM1, COM2 and the added device are the three ports outside adapters.
    EXPECT_EQ(list["otherPorts"].size(), 3u);
    EXPECT_EQ(list["sharedComNumbers"]["COM9"].size(), 2u);
    EXPECT_NE(Run("list").out.find("warning: COM9 is held by 2 devices"), std::string::npos);

    Result removed = Run("remove 'ZelkorLinvane\\0000'");
    ASSERT_EQ(removed.status, 0) << removed.err;
    list = nlohmann::json::parse(Run("list --json").out);
    ASSERT_EQ(list["adapters"].size(), 1u);
    // The remaining adapter keeps its instance number 0001; it is not renumbered.
    EXPECT_EQ(list["adapters"][0]["instance"], "ZelkorLinvane\\0001");
    const std::string text = ReadFile(registry_);
    // The removed adapter's port, child key and device key are all gone from the file.
    for (const char* gone : {"COM5", "CHILD0002\\Root&ZelkorLinvane&0000", "ZelkorLinvane\\0000]"})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;
    // Removing the same instance again fails, since "0000" no longer names an installed adapter.
    EXPECT_EQ(Run("remove 0000").status, 1);
}

TEST_F(LinvaneTest, RefusedOrCancelledInstallLeavesTheRegistryAsItWas) {
    ASSERT_EQ(Run("list").status, 0);
    const std::string before = ReadFile(registry_);
    // A partial model name, malformed or out-of-range addresses, and TCP ports 0 and 65536 are
    // usage errors.
    for (const char* usage :
         {"install ZelkorWav", "install ZelkorWave2 --ip 10.0.0",
          "install ZelkorWave2 --ip 10.0.0.256", "install ZelkorWave2 --ip 10.0.0.1.2",
          "install ZelkorWave2 --ip a.b.c.d", "install ZelkorWave2 --tcp-port 0",
          "install ZelkorWave2 --tcp-port 65536"})
        EXPECT_EQ(Run(usage).status, 2) << usage;

    // A cancelled prompt fails with status 1, after the script's message is shown.
    Result cancelled = Run("install ZelkorWave2 --script " + Testdata("cancel-prompt.ui"));
    EXPECT_EQ(cancelled.status, 1);
    EXPECT_NE(cancelled.out.find("message"), std::string::npos) << cancelled.out;
    EXPECT_NE(cancelled.err.find("cancelled"), std::string::npos) << cancelled.err;

    // A script that leaves the prompt open is an error at its last line.
    std::ofstream(dir_ / "short.ui") << "type 1105 \"10\"\n";
    Result unfinished = Run("install ZelkorWave2 --script '" + (dir_ / "short.ui").string() + "'");
    EXPECT_EQ(unfinished.status, 1);
    EXPECT_NE(unfinished.err.find("short.ui:"), std::string::npos) << unfinished.err;
    // No refused, cancelled or unfinished install changed the file.
    EXPECT_EQ(ReadFile(registry_), before);
}

TEST_F(LinvaneTest, ResourcesListAndShowTemplatesUnderAScript) {
    const std::string before = ReadFile(registry_);
    auto script = [](const char* name) {
        return std::string(LINV_SOURCE_DIR) + "/tools/linvane/testdata/" + name;
    };
    struct Case {
        std::string args;
        int status;
        // Each line must appear after the end of the line before it.
        std::vector<std::string> out; // lines expected in this order
        std::string err;
    };
    const std::vector<Case> cases = {
        {"resources linvprop",
         0,
         {"library \"LINVPROP\" \"Zelkor Linvane Property Sheet Provider\" 1.0.10.0",
          "string 503 \"There is not enough memory to view the dialog.\\n\\nPlease close some "
          "windows or programs and try again.\"",
          "bitmap 171 18x30 4-bit 464 bytes", "dialog 156 \"Device Configuration\" 252x159"},
         ""},
        {"resources linvinst --dialog 121 --script '" + script("review-121.ui") + "'",
         0,
         {"dialog \"Add New Zelkor Hardware\" opened", "control 1105 edit \"192\" enabled",
          "control 1087 edit \"771\" enabled focus", "dialog \"Add New Zelkor Hardware\" ended 1"},
         ""},
        {"resources linvprop --dialog 156 --page --script '" + script("review-156.ui") + "'",
         0,
         {"sheet \"Device Configuration Properties\" opened",
          "page \"Device Configuration\" active",
          "control 1101 listbox owner-drawn \"\" enabled focus",
          "sheet \"Device Configuration Properties\" ended 0"},
         ""},
        {"resources linvprop --dialog 146 --script '" + script("review-error.ui") + "'",
         1,
         {"dialog \"Renumber Ports\" ended -1"},
         "review-error.ui:2: dialog \"Renumber Ports\" has no control 4242"},
        {"resources linvprop --dialog 999 --script '" + script("review-156.ui") + "'",
         1,
         {},
         "LINVPROP has no dialog 999"},
        {"resources linvprop --dialog 156", 2, {}, "--script"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Where the next expected line is searched from, so the order is checked and not just the
        // presence.
        size_t at = 0;
        for (const auto& line : c.out) {
            size_t found = r.out.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "\n" << r.out;
            // A missing line does not move the search point, so the lines after it are still
            // checked.
            if (found != std::string::npos)
                at = found + line.size();
        }
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // The registry is never touched.
    EXPECT_EQ(ReadFile(registry_), before);
    // These commands take no lock on the registry.
    EXPECT_FALSE(fs::exists(registry_.string() + ".lock"));
}

// The registry file with plain line feeds (it is written with CR LF, as editors expect).
std::string Lines(const fs::path& file) {
    std::string text = ReadFile(file);
    // Removing every carriage return turns the CR LF line ends into plain line feeds.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

std::string Script(const char* name) {
    return std::string(LINV_SOURCE_DIR) + "/tools/linvane/testdata/" + name;
}

TEST_F(LinvaneTest, PropsSavesWhatThePortSheetApplied) {
    ASSERT_EQ(Run("reg import '" + Example("zelkor-wave2.reg") + "'").status, 0);
    // The script renumbers the port to COM9 on the port's sheet.
    Result r = Run("props COM5 --script '" + Script("props-advanced.ui") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("sheet \"Zelkor Wave 2 Port 1 (COM5) Properties\" applied"),
              std::string::npos)
        << r.out;

    auto dcb = nlohmann::json::parse(Run("comm get COM9 --json").out)["dcb"];
    EXPECT_EQ(dcb["BaudRate"], 57600);
    EXPECT_EQ(dcb["ByteSize"], 7);
    const std::string reg = Lines(registry_);
    // The port's device key, with its new name and descriptions, the adapter's parameter for child
    // 0, and the serial device map. The map must end in a blank line, so no stale COM5 entry
    // follows COM9.
    for (const char* text :
         {"[HKEY_LOCAL_MACHINE\\Enum\\MF\\CHILD0000\\Root&ZelkorLinvane&0000]\n"
          "\"HardwareID\"=\"ZelkorWave2Port00\"\n\"Class\"=\"Ports\"\n"
          "\"Driver\"=\"Ports\\\\0002\"\n\"PortName\"=\"COM9\"\n"
          "\"DeviceDesc\"=\"Zelkor Wave 2 Port 1 (COM9)\"\n"
          "\"FRIENDLYNAME\"=\"Zelkor Wave 2 Port 1 (COM9)\"\n"
          "\"ForceBaud\"=hex:00,e1,00,00\n\"DoWriteImmed\"=hex:01,00\n"
          "\"NoNetwDoAllowOpens\"=hex:00,00\n",
          "[HKEY_LOCAL_MACHINE\\Enum\\Root\\ZelkorLinvane\\0000\\Parameters\\0]\n"
          "\"SerialComm\"=\"COM9\"\n",
          "[HKEY_LOCAL_MACHINE\\Hardware\\DeviceMap\\SerialComm]\n\"COM1\"=\"COM1\"\n"
          "\"COM2\"=\"COM2\"\n\"COM6\"=\"COM6\"\n\"COM9\"=\"COM9\"\n\n"})
        EXPECT_NE(reg.find(text), std::string::npos) << text << "\n" << reg;
}

TEST_F(LinvaneTest, PropsSwapOfTwoPortsKeepsBothNumbersInTheSerialDeviceMap) {
    ASSERT_EQ(Run("reg import '" + Example("zelkor-wave2.reg") + "'").status, 0);
    // COM5 takes COM6 (confirming the question), then the other port takes COM5.
    Result first = Run("props COM5 --script -", true,
                       "click 1308\nselect 1403 \"COM6 (in use)\"\nok\n"
                       "expect message \"The selected COM number is currently in use\"\n"
                       "answer yes\nok\n");
    ASSERT_EQ(first.status, 0) << first.err;
    Result second = Run("props 'Zelkor Wave 2 Port 2 (COM6)' --script -", true,
                        "click 1308\nselect 1403 \"COM5\"\nok\nok\n");
    ASSERT_EQ(second.status, 0) << second.err;
    // Both numbers appear once in the map, the trailing blank line shows nothing follows, and COM6
    // keeps the place it held.
    EXPECT_NE(Lines(registry_).find("[HKEY_LOCAL_MACHINE\\Hardware\\DeviceMap\\SerialComm]\n"
                                    "\"COM1\"=\"COM1\"\n\"COM2\"=\"COM2\"\n"
                                    "\"COM6\"=\"COM6\"\n\"COM5\"=\"COM5\"\n\n"),
              std::string::npos)
        << Lines(registry_);
    Result list = Run("list --json");
    EXPECT_EQ(nlohmann::json::parse(list.out)["adapters"][0]["ports"][0]["comName"], "COM6");
    EXPECT_EQ(nlohmann::json::parse(list.out)["adapters"][0]["ports"][1]["comName"], "COM5");
}

TEST_F(LinvaneTest, PropsThatStoreNothingLeaveTheFileAsItWas) {
    ASSERT_EQ(Run("reg import '" + Example("zelkor-wave2.reg") + "'").status, 0);
    const std::string before = ReadFile(registry_);
    struct Case {
        std::string args, input;
        int status;
        std::string out, err;
    };
    const std::vector<Case> cases = {
        {"props COM5 --script '" + Script("props-cancel.ui") + "'", "", 0,
         "sheet \"Zelkor Wave 2 Port 1 (COM5) Properties\" ended 0", ""},
        {"props 'Zelkor Wave 2 Port 2 (COM6)' --script -", "dump\ncancel\n", 0,
         "entry 1301 #17 \"115200\" data=115200 selected", ""},
        // Neither a script nor a terminal: nobody could work the sheet.
        {"props COM5", "", 2, "", "give --script FILE"},
        {"props COM5 --script -", "select 1301 \"19200\"\nfocus 4242\n", 1, "",
         "(standard input):2: sheet \"Zelkor Wave 2 Port 1 (COM5) Properties\" has no control 4242 "
         "(nothing was saved)"},
        {"props COM1 --script -", "", 1, "",
         "COM1 (Enum\\BIOS\\*PNP0501\\0D) gets no property page"},
        {"props COM77", "", 1, "", "no device COM77"},
        {"props COM5 --script -", "bogus\n", 1, "", "(standard input):1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args + " < " + c.input);
        Result r = Run(c.args, true, c.input);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // After each case the file is byte for byte as it was before.
        EXPECT_EQ(ReadFile(registry_), before);
    }
}

// A user other than root, for what the file's and folder's modes refuse (root passes every
// access check): the programs run as "nobody" through setpriv.
std::optional<std::string> AsNobody() {
    // A non-root user is already refused by the modes, so no prefix is needed; root without
    // setpriv has no way to drop its rights.
    if (::geteuid() != 0)
        return std::string();
    if (linvane::testing::CommandOutput("command -v setpriv").empty())
        return std::nullopt;
    return std::string("setpriv --reuid=nobody --regid=nogroup --clear-groups ");
}

// What the modes of the registry's file and folder allow: a reader works in a folder it
// may not write and creates nothing there; a changing command refuses a file it may not
// write, naming it, and changes nothing; a save that fails says only why (no outcome).
TEST_F(LinvaneTest, ReadOnlyFilesAndFolders) {
    // For a non-root user the prefix is empty and the programs run as that user.
    const std::optional<std::string> nobody = AsNobody();
    if (!nobody)
        GTEST_SKIP() << "running as root without setpriv: no user that access checks refuse";
    const std::string before = ReadFile(registry_);
    const std::string linvane =
        *nobody + LINV_BIN_DIR + "/linvane --registry '" + registry_.string() + "' ";
    struct Case {
        const char* name;
        fs::perms file, folder;
        const char* args;
        int status;
        std::string out, err;
    };
    // r, rw and x give the permission for owner, group and others together.
    const fs::perms r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms rw =
        r | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const fs::perms x = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const std::string file = registry_.string();
    // One case per rule: readers in a read-only folder, writers and dialogs on a read-only file,
    // and a writer that cannot open the lock file.
    const std::vector<Case> cases = {
        {"reader, read-only folder", r, r | x, "list", 0, "COM2", ""},
        {"reader, read-only folder", r, r | x, "reg export", 0, "REGEDIT4", ""},
        {"writer, read-only file", r, rw | x, "comm set COM1 --baud 300", 1, "",
         "linvane: " + file +
             ": this user may not change the registry file: Permission denied; nothing was "
             "changed\n"},
        {"dialog, read-only file", r, rw | x, "props COM1 --script /dev/null", 1, "",
         "linvane: " + file +
             ": this user may not change the registry file: Permission denied; nothing was "
             "changed\n"},
        {"writer, read-only folder", rw, r | x, "comm set COM1 --baud 300", 1, "",
         "linvane: " + file + ".lock: cannot open the lock file: Permission denied\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.args);
        // Removes any lock a previous case left, so each case starts without one.
        fs::remove(file + ".lock");
        fs::permissions(registry_, c.file);
        fs::permissions(dir_, c.folder);
        // Standard error goes to a file outside dir_, whose mode a case may make read-only.
        const fs::path err =
            fs::temp_directory_path() / ("linvane-nobody-" + std::to_string(::getpid()));
        int status = -1;
        std::string out = linvane::testing::CommandOutput(
            linvane + c.args + " 2>'" + err.string() + "'", &status);
        // The folder becomes writable again before the checks, so the remaining cases and the
        // cleanup can work in it.
        fs::permissions(dir_, fs::perms::owner_all | r | x);
        EXPECT_EQ(status, c.status);
        EXPECT_NE(out.find(c.out), std::string::npos) << out;
        EXPECT_EQ(ReadFile(err), c.err);
        fs::remove(err);
        EXPECT_EQ(ReadFile(registry_), before);
        // No command left a lock file behind, even the one that failed.
        EXPECT_FALSE(fs::exists(file + ".lock"));
    }
    // A save that fails (its temporary file cannot be made in the folder) prints no outcome.
    fs::permissions(registry_, rw);
    // The lock file exists and is writable beforehand, so taking the lock is not what fails.
    std::ofstream(file + ".lock").flush();
    fs::permissions(file + ".lock", rw);
    fs::permissions(dir_, r | x | fs::perms::owner_write);
    int status = -1;
    std::string out =
        linvane::testing::CommandOutput(linvane + "comm set COM1 --baud 300 2>/dev/null", &status);
    fs::permissions(dir_, fs::perms::owner_all | r | x);
    EXPECT_EQ(status, 1);
    // A failed save prints nothing on standard output.
    EXPECT_EQ(out, "");
    EXPECT_EQ(ReadFile(registry_), before);
}

// Apply saves at once: what it stored is in the file when it returns, whatever happens to
// the session next.
TEST_F(LinvaneTest, PropsSavesAtEachApply) {
    ASSERT_EQ(Run("reg import '" + Example("zelkor-wave2.reg") + "'").status, 0);
    const std::string dcb19200 = "\"DCB\"=hex:1c,00,00,00,00,4b,00,00";
    // Applies 19200, picks 300 without applying it, then fails on a control that does not exist.
    Result r = Run("props COM5 --script -", true,
                   "select 1301 \"19200\"\napply\nselect 1301 \"300\"\nfocus 4242\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("sheet \"Zelkor Wave 2 Port 1 (COM5) Properties\" applied"),
              std::string::npos)
        << r.out;
    // The message says the earlier apply is kept.
    EXPECT_EQ(r.err, "linvane: (standard input):4: sheet \"Zelkor Wave 2 Port 1 (COM5) "
                     "Properties\" has no control 4242 (what was applied before is saved)\n");
    // The searched text is the stored DCB as it reads after the applied 19200.
    EXPECT_NE(ReadFile(registry_).find(dcb19200), std::string::npos);
    // The lock was taken for the save and let go: the next writer gets in at once.
    EXPECT_EQ(Run("comm set COM6 --baud 300 --wait 0").status, 0);
}

// The values of the serial device map in the registry file, as "NAME=DATA".
std::set<std::string> SerialMap(const fs::path& file) {
    // Carriage returns are removed first, so both the section heading and the blank line that ends
    // it match.
    const std::string text = Lines(file);
    const std::string section = "[HKEY_LOCAL_MACHINE\\Hardware\\DeviceMap\\SerialComm]\n";
    std::set<std::string> values;
    size_t at = text.find(section);
    // A file without the section gives an empty set.
    if (at == std::string::npos)
        return values;
    std::istringstream lines(text.substr(at + section.size()));
    // Reading stops at the first empty line, where the section ends.
    for (std::string line; std::getline(lines, line) && !line.empty();) {
        // Quotes are removed, so a line "COM1"="COM1" becomes COM1=COM1.
        line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
        values.insert(line);
    }
    return values;
}

// An eight-port adapter's sheet: ports renumbered onto each other's numbers, or swapped
// through Port Properties and Advanced Settings, are saved by one OK, and the serial
// device map then holds exactly the numbers the ports hold.
TEST_F(LinvaneTest, PropsOfAnAdapterKeepTheSerialDeviceMapWhole) {
    // Swaps ports 1 and 2 through each port's settings, answering yes to the question about a
    // number in use, then one OK saves everything.
    const std::string swap = "select 1101 #1\nclick 1103\nclick 1308\n"
                             "select 1403 \"COM6 (in use)\"\nok\nanswer yes\nok\n"
                             "select 1101 #2\nclick 1103\nclick 1308\n"
                             "select 1403 \"COM5 (in use)\"\nok\nanswer yes\nok\n"
                             "ok\n";
    const struct {
        const char* what;
        std::string script;
        std::vector<int> coms; // of ports 1 to 8 afterwards
    } cases[] = {
        {"every port up by one",
         "click 1105\nselect 1011 \"COM6 (in use)\"\nok\nok\n",
         {6, 7, 8, 9, 10, 11, 12, 13}},
        {"every port down by one",
         "click 1105\nselect 1011 \"COM4\"\nok\nok\n",
         {4, 5, 6, 7, 8, 9, 10, 11}},
        {"ports 1 and 2 swapped", swap, {6, 5, 7, 8, 9, 10, 11, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh registry per case, so each case starts from the same eight COM numbers.
        fs::remove(registry_);
        ASSERT_EQ(Run("reg init").status, 0);
        ASSERT_EQ(Run("install zelkorhubz8 --ip 10.0.0.20").status, 0);
        Result r = Run("props 0000 --script -", true, c.script);
        ASSERT_EQ(r.status, 0) << r.err;
        // The built-in default ports, which no case changes.
        std::set<std::string> map = {"COM1=COM1", "COM2=COM2"};
        auto ports = nlohmann::json::parse(Run("list --json").out)["adapters"][0]["ports"];
        ASSERT_EQ(ports.size(), 8u);
        for (size_t i = 0; i < 8; ++i) {
            const std::string name = "COM" + std::to_string(c.coms[i]);
            EXPECT_EQ(ports[i]["comName"], name) << "port " << i + 1;
            map.insert(name + "=" + name);
        }
        // Equality, not inclusion: the map may hold no number that a port gave up.
        EXPECT_EQ(SerialMap(registry_), map);
        // The adapter's parameter for child 1, the second port, must hold that port's new number.
        EXPECT_NE(Lines(registry_).find("[HKEY_LOCAL_MACHINE\\Enum\\Root\\ZelkorLinvane\\0000\\"
                                        "Parameters\\1]\n\"SerialComm\"=\"COM" +
                                        std::to_string(c.coms[1]) + "\"\n"),
                  std::string::npos);
    }
}

TEST_F(LinvaneTest, PropsOfAnAdapterSaveOnOkAndNothingOnCancel) {
    ASSERT_EQ(Run("install zelkorhubz8 --ip 10.0.0.20").status, 0);
    const std::string before = ReadFile(registry_);
    // Renumbered, described and copied, then cancelled: the file stays as it was.
    Result cancelled = Run("props 0000 --script -", true,
                           "click 1105\nselect 1011 \"COM20\"\nok\n"
                           "click 1103\ntype 1201 \"Rack 2\"\nok\n"
                           "select 1101 #1\nclick 1104\nclick 1021\nok\ncancel\n");
    ASSERT_EQ(cancelled.status, 0) << cancelled.err;
    EXPECT_EQ(ReadFile(registry_), before);

    // A new description: saved on OK, with the alert once.
    Result applied =
        Run("props 'ZelkorLinvane\\0000' --script '" + Script("props-adapter.ui") + "'");
    ASSERT_EQ(applied.status, 0) << applied.err;
    // Counts every occurrence, moving one character past each match so the search goes on.
    size_t alerts = 0;
    for (size_t at = 0; (at = applied.out.find("message \"Alert\"", at)) != std::string::npos; ++at)
        ++alerts;
    EXPECT_EQ(alerts, 1u) << applied.out;
    EXPECT_NE(Lines(registry_).find("\"Screenname\"=\"Lab rack\"\n"), std::string::npos);
    auto list = nlohmann::json::parse(Run("list --json").out)["adapters"][0];
    // After the saved script, ports 1 and 8 hold COM20 and COM27.
    EXPECT_EQ(list["ports"][0]["comName"], "COM20");
    EXPECT_EQ(list["ports"][7]["comName"], "COM27");
}

TEST_F(LinvaneTest, CommDialogHandsBackTheDcbAndNeverWritesTheFile) {
    ASSERT_EQ(Run("reg import '" + Example("zelkor-wave2.reg") + "'").status, 0);
    const std::string before = ReadFile(registry_);
    struct Case {
        std::string args, input;
        int status;
        uint32_t result, baud;
    };
    // The result is 0 on OK, or on cancel after an apply, with the applied baud 38400. A plain
    // cancel gives 1223 with the stored DCB. A port of no known adapter gives 8, and an unknown
    // port gives 1010.
    const std::vector<Case> cases = {
        {"comm dialog COM5 --json --script -", "select 1301 \"19200\"\nok\n", 0, 0, 19200},
        {"comm dialog COM5 --json --script -",
         "select 1301 \"38400\"\napply\nselect 1301 \"300\"\ncancel\n", 0, 0, 38400},
        {"comm dialog 'Zelkor Wave 2 Port 1 (COM5)' --json --script -", "cancel\n", 0, 1223, 9600},
        {"comm dialog COM6 --json --script -", "dump\ncancel\n", 0, 1223, 115200},
        {"comm dialog COM1 --json --script -", "", 1, 8, 0}, // a port of no known adapter model
        {"comm dialog COM77 --json --script -", "", 1, 1010, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args + " < " + c.input);
        Result r = Run(c.args, true, c.input);
        EXPECT_EQ(r.status, c.status) << r.err;
        auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["result"], c.result);
        // A baud of 0 in a case means the JSON must carry no DCB at all.
        if (c.baud != 0)
            EXPECT_EQ(j["dcb"]["BaudRate"], c.baud);
        else
            EXPECT_FALSE(j.contains("dcb"));
        EXPECT_EQ(ReadFile(registry_), before);
    }
    // Without a script or a terminal, nobody could work the dialog, so this is a usage error.
    Result alone = Run("comm dialog COM6");
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.err.find("give --script FILE"), std::string::npos) << alone.err;
    Result plain = Run("comm dialog COM6 --script -", true, "dump\nok\n");
    EXPECT_EQ(plain.status, 0) << plain.err;
    // This sheet's title has no COM name, and its dump has no control 1308.
    EXPECT_NE(plain.out.find("sheet \"Zelkor Wave 2 Port 2 Properties\" opened"), std::string::npos)
        << plain.out;
    EXPECT_EQ(plain.out.find("control 1308"), std::string::npos) << plain.out;
    EXPECT_NE(plain.out.find("result: 0 (success)"), std::string::npos) << plain.out;
    // Code 8 of the dialog call says what it means here.
    Result notOurs = Run("comm dialog COM1 --script -");
    EXPECT_EQ(notOurs.status, 1);
    // Without --json, the result goes to standard output with its meaning, and the error line
    // names the port.
    EXPECT_EQ(notOurs.out, "result: 8 (COM1 is not a port of an adapter)\n");
    EXPECT_EQ(notOurs.err, "linvane: 8: COM1 is not a port of an adapter\n");
}

TEST_F(LinvaneTest, VersionNamesTheToolAndEachLibraryWhereverTheLibrariesLie) {
    // The tool's line, followed by one line per library with its file, name and description.
    const std::string tool = "linvane 1.0.10.0\n";
    const std::string libraries =
        "liblinvprop.so 1.0.10.0 LINVPROP \"Zelkor Linvane Property Sheet Provider\"\n"
        "liblinvinst.so 1.0.10.0 LINVINST \"Zelkor Linvane Class Installer\"\n";
    Result built = Run("--version", false);
    EXPECT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.out, tool + libraries);

    // A copy of the tool (with the host library it links, found beside it) whose system
    // libraries lie where an installed tree keeps them, or nowhere.
    struct Case {
        const char* layout;
        bool installed;
        int status;
        std::string out;
    };
    const Case cases[] = {{"installed tree", true, 0, tool + libraries},
                          {"no libraries", false, 1, tool}};
    const fs::path bin = fs::path(LINV_BIN_DIR);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        fs::path prefix = dir_ / c.layout;
        fs::create_directories(prefix / "bin");
        fs::create_directories(prefix / "lib" / "linvane");
        // Only the program and the host library go into bin; the two property libraries go where
        // an installed tree keeps them, or nowhere.
        for (const char* file : {"linvane", "liblinvhost.so"})
            fs::copy_file(bin / file, prefix / "bin" / file);
        if (c.installed)
            for (const char* file : {"liblinvprop.so", "liblinvinst.so"})
                fs::copy_file(bin / file, prefix / "lib" / "linvane" / file);
        int status = -1;
        std::string out = linvane::testing::CommandOutput(
            "'" + (prefix / "bin" / "linvane").string() + "' --version 2>'" +
                (dir_ / "err.txt").string() + "'",
            &status);
        std::string err = ReadFile(dir_ / "err.txt");
        EXPECT_EQ(status, c.status) << err;
        EXPECT_EQ(out, c.out);
        for (const char* file : {"liblinvprop.so", "liblinvinst.so"}) {
            // Normalized, so the comparison does not depend on how the expected path is spelled.
            std::string missing =
                "cannot load " + (prefix / "lib" / "linvane" / file).lexically_normal().string();
            // A message for each library appears exactly when the libraries are not installed.
            EXPECT_EQ(err.find(missing) != std::string::npos, !c.installed) << err;
        }
    }
}

} // namespace

TEST_F(LinvaneTest, AFileInTheWrittenFormExportsAsTheStoreWouldWriteIt) {
    // The registry the writer saved is exported from its own text; the same registry with
    // line feeds for line ends (read, but not as the writer writes it) through the store.
    // Both must give the same output, status and messages for every way of asking.
    ASSERT_EQ(Run("reg import '" + Example("zelkor-wave2.reg") + "'").status, 0);
    const fs::path written = registry_;
    const std::string text = ReadFile(written);
    std::string lf = text;
    // Every carriage return is removed, so this copy has line feeds for line ends.
    std::erase(lf, '\r');
    const fs::path other = dir_ / "lf.reg";
    std::ofstream(other, std::ios::binary) << lf;
    const fs::path out = dir_ / "out.reg";

    EXPECT_EQ(Run("reg export").out, text);
    // Whole exports, root names, case-insensitive paths with a trailing backslash, a port's child
    // key, missing keys, a doubled backslash, and output to a file.
    for (const std::string& args : std::vector<std::string>{
             "reg export", "reg export HKLM", "reg export 'HKEY_LOCAL_MACHINE\\Enum'",
             "reg export 'hklm\\enum\\root\\zelkorlinvane\\0000\\'",
             "reg export 'Enum\\MF\\CHILD0001\\Root&ZelkorLinvane&0000'",
             "reg export 'System\\CurrentControlSet'", "reg export 'Enum\\Nope'",
             "reg export 'Enum\\\\Root'", "reg export Hardware -o '" + out.string() + "'"}) {
        SCOPED_TRACE(args);
        fs::remove(out);
        // The same arguments run first on the line-feed copy, then on the written file, so each
        // pair differs only in the file's form.
        registry_ = other;
        Result fromStore = Run(args);
        // "(none)" marks a run that wrote no output file, so a file written by only one of the two
        // runs is caught.
        std::string fileFromStore = fs::exists(out) ? ReadFile(out) : "(none)";
        fs::remove(out);
        registry_ = written;
        Result fromText = Run(args);
        EXPECT_EQ(fromText.status, fromStore.status);
        EXPECT_EQ(fromText.out, fromStore.out);
        EXPECT_EQ(fromText.err, fromStore.err);
        EXPECT_EQ(fs::exists(out) ? ReadFile(out) : "(none)", fileFromStore);
    }
    // Never over the registry file, whichever way it is read.
    for (const fs::path& file : {written, other}) {
        registry_ = file;
        const std::string before = ReadFile(file);
        // -o naming the registry file itself is refused with status 1, and the file stays as it
        // was.
        Result r = Run("reg export -o '" + file.string() + "'");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("an export is never written over it"), std::string::npos);
        EXPECT_EQ(ReadFile(file), before);
    }
}
