// The registry checks of `linvane doctor`: one small registry per kind of damage (and a
// healthy one), what is found in it, what --fix changes, and what a second run still finds.
#include "doctor.h"

#include "linvhost/regfile.h"
#include "linvhost/regstore.h"
#include "linvhost/types.h"

#include "tool_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// The shared code refers to the library's instance handle; this test is its library.
HINSTANCE gHInstance = nullptr;

namespace fs = std::filesystem;
namespace reg = linvhost::reg;

namespace {

// LINV_SOURCE_DIR comes from the build. Each fixture is a .reg file named after its case in
// testdata/doctor.
std::string Fixture(const std::string& name) {
    return std::string(LINV_SOURCE_DIR) + "/tools/linvane/testdata/doctor/" + name + ".reg";
}

// "kind subject" of each finding, with the command it names ("linvane doctor --fix" for the
// ones --fix mends).
struct Expected {
    std::string id;
    std::string mend;
    bool operator==(const Expected&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Expected& e) {
    return out << "{" << e.id << " | " << e.mend << "}";
}

// A finding is identified as "kind subject" together with MendCommand's result. A finding mended
// in the same report therefore carries an empty command.
std::vector<Expected> Found(const linvane::DoctorReport& report) {
    std::vector<Expected> out;
    for (const auto& f : report.findings)
        out.push_back({std::string(f.kind) + " " + f.subject, linvane::MendCommand(f)});
    return out;
}

// A value as it must read after --fix; nullopt: the value must be gone.
struct After {
    // bytes holds the value's raw data. "COM6\0\0"s needs the s suffix so that its embedded NULs
    // are kept: the name plus two NULs, as SetLayoutString writes it.
    std::string key, name;
    std::optional<std::string> bytes;
};

struct Case {
    const char* fixture;
    std::vector<Expected> found;
    std::vector<After> after;
};

const std::string kFix = "linvane doctor --fix";
const std::string kMap = "Hardware\\DeviceMap\\SerialComm";
const std::string kPort1 = "Enum\\MF\\CHILD0000\\Root&ZelkorLinvane&0000";
const std::string kPort2 = "Enum\\MF\\CHILD0001\\Root&ZelkorLinvane&0000";
const std::string kAdapter = "Enum\\Root\\ZelkorLinvane\\0000";
const std::string kReinstall =
    "linvane remove ZelkorLinvane\\0000, then linvane install ZelkorWave2";
const std::string kDrivers = "System\\CurrentControlSet\\Services\\Class\\";
using namespace std::string_literals;

// Each case gives its fixture, the findings in report order with their commands, and the values to
// check after --fix. An empty after list means no value is checked.
const std::vector<Case> kCases = {
    {"healthy", {}, {}},
    {"com-shared",
     {{"com-shared COM5", "linvane props ZelkorLinvane\\0000"},
      {"map-missing Enum\\BIOS\\*PNP0501\\0D", "give COM5 to one port only, then " + kFix},
      {"map-missing " + kPort1, "give COM5 to one port only, then " + kFix}},
     {}},
    {"map-stale", {{"map-stale COM9", kFix}}, {{kMap, "COM9", std::nullopt}}},
    {"map-missing", {{"map-missing " + kPort2, kFix}}, {{kMap, "COM6", "COM6\0\0"s}}},
    {"serialcomm-mismatch",
     {{"serialcomm-mismatch " + kAdapter + "\\Parameters\\1", kFix}},
     {{kAdapter + "\\Parameters\\1", "SerialComm", "COM6\0\0"s}}},
    {"friendlyname-mismatch",
     {{"friendlyname-mismatch " + kPort2,
       "linvane props COM6 (renaming the port rewrites its names)"}},
     {{kPort2, "FRIENDLYNAME", "Zelkor Wave 2 Port 2 (COM7)\0"s}}},
    {"adapter-ports-mismatch", {{"adapter-ports-mismatch ZelkorLinvane\\0000", kReinstall}}, {}},
    {"no-driver-key",
     {{"map-missing " + kPort2,
       "give the port its driver key first (see no-driver-key), then linvane doctor --fix"},
      {"no-driver-key " + kAdapter, kReinstall},
      {"no-driver-key " + kPort2, kReinstall}},
     {}},
    {"driver-orphaned", {{"driver-orphaned " + kDrivers + "Ports\\0007", ""}}, {}},
    {"dcb-invalid",
     {{"dcb-invalid " + kDrivers + "Ports\\0000",
       "linvane comm set COM1 --dcb-hex HEX (all 28 bytes)"},
      {"dcb-invalid " + kDrivers + "Ports\\0003",
       "linvane comm set COM6 --dcb-hex HEX (all 28 bytes)"}},
     {}},
    {"com-above-256",
     {{"com-above-256 " + kPort2, "linvane props COM300 (give it a number of 256 or less)"}},
     {}},
    {"dcb-fields",
     {{"dcb-invalid " + kDrivers + "Ports\\0002",
       "linvane comm set COM5 --data-bits 8 --parity none --stop-bits 1 (or the values the "
       "device needs)"},
      {"dcb-invalid " + kDrivers + "Ports\\0003",
       "linvane comm set COM6 --data-bits 8 --parity none --stop-bits 1 (or the values the "
       "device needs)"}},
     {}},
    {"tcpport-invalid",
     {{"tcpport-invalid " + kAdapter,
       "linvane props ZelkorLinvane\\0000 (Device Properties: the TCP port)"}},
     {}},
    {"forcebaud-too-high",
     {{"forcebaud-too-high " + kPort2,
       "linvane props COM6 (Advanced Settings: OK lowers the forced rate to the model's "
       "maximum)"}},
     {}},
    {"several",
     {{"map-stale COM9", kFix},
      {"map-missing " + kPort2, kFix},
      {"serialcomm-mismatch " + kAdapter + "\\Parameters\\0", kFix},
      {"dcb-invalid " + kDrivers + "Ports\\0003",
       "linvane comm set COM6 --dcb-hex HEX (all 28 bytes)"}},
     {{kMap, "COM9", std::nullopt},
      {kMap, "COM6", "COM6\0\0"s},
      {kAdapter + "\\Parameters\\0", "SerialComm", "COM5\0\0"s}}},
};

class DoctorTest : public ::testing::Test {
  protected:
    // Every test must close each registry handle it opened before the in-memory registry is reset
    // for the next test.
    void TearDown() override {
        EXPECT_EQ(reg::OpenHandleCount(), 0u);
        reg::Reset();
    }
    void Load(const std::string& fixture) {
        linvhost::regfile::ImportOptions options;
        // The cases load one after another within a single test, so each import is made with
        // replace set.
        options.replace = true;
        auto result = linvhost::regfile::ImportFile(Fixture(fixture), options);
        ASSERT_TRUE(result.ok) << (result.problems.empty() ? "" : result.problems[0].ToString());
    }
};

// For each case, the findings must match in order. MendRegistry must mend exactly those whose
// command is kFix. A case with nothing to mend must leave ChangeCount unchanged. The listed values
// must read as given. Finally, a new examination must find exactly the findings that were not
// mended.
TEST_F(DoctorTest, EachKindOfDamageIsFoundMendedWhereSafeAndOnlyTheRestFoundAgain) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fixture);
        Load(c.fixture);
        linvane::DoctorReport report = linvane::ExamineRegistry();
        EXPECT_EQ(Found(report), c.found);

        std::vector<Expected> left;
        for (const Expected& e : c.found)
            if (e.mend != kFix)
                left.push_back(e);
        const uint64_t changes = reg::ChangeCount();
        // In "several", 4 findings include 3 with kFix, so 3 are mended and 1 is left.
        EXPECT_EQ(linvane::MendRegistry(report), c.found.size() - left.size());
        EXPECT_EQ(linvane::Unmended(report), left.size());
        if (left.size() == c.found.size()) {
            EXPECT_EQ(reg::ChangeCount(), changes) << "nothing to mend, yet the registry changed";
        }
        for (const After& a : c.after) {
            SCOPED_TRACE(a.key + " " + a.name);
            const reg::Key* key = reg::Find(a.key);
            ASSERT_NE(key, nullptr);
            const reg::Value* v = reg::FindValue(*key, a.name);
            if (!a.bytes) {
                EXPECT_EQ(v, nullptr);
                continue;
            }
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->type, REG_SZ);
            EXPECT_EQ(std::string(v->data.begin(), v->data.end()), *a.bytes);
        }
        // A new ExamineRegistry is needed here because the first report's survey was taken before
        // the fix.
        EXPECT_EQ(Found(linvane::ExamineRegistry()), left);
    }
}

TEST_F(DoctorTest, FindingsNameTheKeysAndNumbersInvolved) {
    Load("com-shared");
    auto report = linvane::ExamineRegistry();
    ASSERT_FALSE(report.findings.empty());
    const auto& shared = report.findings[0];
    EXPECT_EQ(shared.summary, "COM5 is held by 2 ports: Enum\\BIOS\\*PNP0501\\0D, " + kPort1);
    EXPECT_EQ(shared.comNumbers, std::vector<uint32_t>{5});
    EXPECT_EQ(shared.keys, (std::vector<std::string>{"Enum\\BIOS\\*PNP0501\\0D", kPort1}));

    Load("adapter-ports-mismatch");
    report = linvane::ExamineRegistry();
    ASSERT_EQ(report.findings.size(), 1u);
    // The 2-port model has devices for children 0, 1 and 2 but no key for child 1. The problems
    // are therefore listed in child order.
    EXPECT_EQ(report.findings[0].summary, "ZelkorLinvane\\0000 (Zelkor Wave 2, 2 ports): no key " +
                                              kAdapter +
                                              "\\Parameters\\1 for port 2; extra port device "
                                              "Enum\\MF\\CHILD0002\\Root&ZelkorLinvane&0000");

    Load("serialcomm-mismatch");
    report = linvane::ExamineRegistry();
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].summary, kAdapter +
                                              "\\Parameters\\1 \"SerialComm\" is \"COM9\" but "
                                              "port 2 of ZelkorLinvane\\0000 is COM6");
    EXPECT_NE(report.findings[0].meaning.find("takes out COM9"), std::string::npos);

    // Out-of-range values name the value, what it holds and the range.
    const struct {
        const char* fixture;
        std::vector<std::string> summaries;
    } ranges[] = {
        {"dcb-fields",
         {kDrivers + "Ports\\0002 \"DCB\" has ByteSize 15 (not 5-8), StopBits 9 (not 0-2) (port "
                     "COM5)",
          kDrivers + "Ports\\0003 \"DCB\" has Parity 7 (not 0-4) (port COM6)"}},
        {"tcpport-invalid", {kAdapter + " \"TcpPort\" is 99999, not 1-65535"}},
        {"forcebaud-too-high",
         {kPort2 + " \"ForceBaud\" is 1843200, above the Zelkor Wave 2's 921600"}},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.fixture);
        Load(r.fixture);
        report = linvane::ExamineRegistry();
        std::vector<std::string> summaries;
        for (const auto& f : report.findings)
            summaries.push_back(f.summary);
        EXPECT_EQ(summaries, r.summaries);
    }
}

// The command as a user runs it: exit status, JSON, and the registry file it leaves.
class DoctorCommandTest : public linvane::testing::ScratchFolderTest {
  protected:
    using Result = linvane::testing::ToolResult;

    void Use(const std::string& fixture) {
        // The fixture overwrites the scratch registry file that each run uses, and File() reads
        // that file back to compare before and after.
        fs::copy_file(Fixture(fixture), registry_, fs::copy_options::overwrite_existing);
    }
    std::string File() const { return linvane::testing::ReadFile(registry_); }
    Result Run(const std::string& args) const { return RunLinvane("doctor " + args); }
    static std::vector<std::string> Kinds(const std::string& json) {
        std::vector<std::string> kinds;
        for (const auto& f : nlohmann::json::parse(json))
            kinds.push_back(f["kind"]);
        return kinds;
    }
};

// The exit statuses checked here are 0 when nothing is found, 1 when findings are left, and 2 for
// an unknown option. A run without --fix must leave the registry file byte for byte the same.
TEST_F(DoctorCommandTest, ExitStatusSaysWhetherAnythingIsLeft) {
    Use("healthy");
    Result r = Run("");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "No problems found.\n");

    Use("several");
    const std::string before = File();
    r = Run("--json");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Kinds(r.out), (std::vector<std::string>{"map-stale", "map-missing",
                                                      "serialcomm-mismatch", "dcb-invalid"}));
    EXPECT_EQ(File(), before) << "a run without --fix changed the registry";

    EXPECT_EQ(Run("--bogus").status, 2);
}

// After --fix, "several" still exits 1 because its dcb-invalid finding has no fix. A fixture whose
// only finding is mended exits 0, both on the fixing run and on a later plain run.
TEST_F(DoctorCommandTest, FixSavesTheMendedPartAndReportsWhatIsLeft) {
    Use("several");
    Result r = Run("--fix");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("fixed map-stale: removed \"COM9\" from " + kMap), std::string::npos);
    EXPECT_NE(r.out.find("fixed map-missing: added \"COM6\"=\"COM6\" to " + kMap),
              std::string::npos);
    EXPECT_NE(r.out.find("4 findings: 3 mended, 1 left."), std::string::npos) << r.out;
    const std::string file = File();
    EXPECT_NE(file.find("\"COM6\"=\"COM6\""), std::string::npos);
    EXPECT_EQ(file.find("\"COM9\""), std::string::npos);

    r = Run("--json");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Kinds(r.out), std::vector<std::string>{"dcb-invalid"});

    Use("map-missing");
    EXPECT_EQ(Run("--fix").status, 0);
    EXPECT_EQ(Run("").status, 0);
}

} // namespace
