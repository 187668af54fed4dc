// The survey of the installation: what one walk gathers from a small registry, the COM
// holders it counts (the same for `list` and `doctor`), and the survey of one adapter.
#include "survey.h"

#include "doctor.h"
#include "inventory.h"
#include "regtable_test.h"

#include "linvhost/regfile.h"
#include "linvhost/regstore.h"

#include "tool_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The shared code refers to the library's instance handle; this test is its library.
HINSTANCE gHInstance = nullptr;

namespace {

namespace reg = linvhost::reg;
using linvtest::BuildRegistry;
using linvtest::Device;
using linvtest::RegRow;
using linvtest::Sz;

const std::string kFixture = std::string(LINV_SOURCE_DIR) + "/tools/linvane/testdata/survey.reg";
const std::string kAdapter = "Enum\\Root\\ZelkorLinvane\\0000";
const std::string kChild0 = "Enum\\MF\\CHILD0000\\Root&ZelkorLinvane&0000";
const std::string kChild1 = "Enum\\MF\\CHILD0001\\Root&ZelkorLinvane&0000";
const std::string kChildAgain = "Enum\\MF\\CHILD1\\Root&ZelkorLinvane&0000";
const std::string kCom1 = "Enum\\BIOS\\*PNP0501\\0D";
const std::string kCom0 = "Enum\\BIOS\\*PNP0501\\0E";
const std::string kModem = "Enum\\Root\\Modem\\0000";

class SurveyTest : public linvtest::RegistryTest {
  protected:
    void TearDown() override {
        RegistryTest::TearDown();
        reg::Reset();
    }
    void LoadFixture() {
        linvhost::regfile::ImportOptions options;
        options.replace = true;
        auto result = linvhost::regfile::ImportFile(kFixture, options);
        ASSERT_TRUE(result.ok) << (result.problems.empty() ? "" : result.problems[0].ToString());
    }
};

std::vector<std::string> Paths(const linvane::Survey& s, const std::vector<size_t>& indices) {
    std::vector<std::string> paths;
    for (size_t i : indices)
        paths.push_back(s.ports[i].path);
    return paths;
}

TEST_F(SurveyTest, OneWalkGathersAdaptersTheirPortsOtherPortsHoldersAndDriverKeys) {
    LoadFixture();
    const linvane::Survey s = linvane::TakeSurvey();

    std::vector<std::string> ports, others;
    for (const auto& p : s.ports) {
        ports.push_back(p.path);
        if (!s.AdapterOf(p))
            others.push_back(p.path);
    }
    EXPECT_EQ(ports,
              (std::vector<std::string>{kCom1, kCom0, kChild0, kChild1, kChildAgain, kModem}));
    // "CHILD1" is a second key for child 1: no port of the adapter.
    EXPECT_EQ(others, (std::vector<std::string>{kCom1, kCom0, kChildAgain, kModem}));

    ASSERT_EQ(s.adapters.size(), 1u);
    const linvane::SurveyAdapter& a = s.adapters[0];
    EXPECT_EQ(a.path, kAdapter);
    EXPECT_EQ(a.instance, "ZelkorLinvane\\0000");
    EXPECT_EQ(a.hdIdPrefix, "ZelkorWave2");
    EXPECT_EQ(a.model, ZelkorWave2Adapter);
    EXPECT_EQ(a.numPorts, 2u);
    EXPECT_STREQ(a.modelName, "Zelkor Wave 2");
    EXPECT_EQ(a.displayName, "Lab rack");
    EXPECT_EQ(a.ipAddress, 0x0A000014u);
    EXPECT_EQ(a.tcpPort, kDefaultTcpPort);
    ASSERT_NE(a.driverKey, nullptr);
    std::map<uint32_t, std::string> children;
    for (const auto& [child, index] : a.ports)
        children[child] = s.ports[index].path;
    EXPECT_EQ(children, (std::map<uint32_t, std::string>{{0, kChild0}, {1, kChild1}}));

    // "COM0" and "com0" hold nothing; "com05" holds 5 beside the adapter's first port.
    std::map<uint32_t, std::vector<std::string>> holders;
    for (const auto& [com, indices] : s.holders)
        holders[com] = Paths(s, indices);
    EXPECT_EQ(holders, (std::map<uint32_t, std::vector<std::string>>{
                           {1, {kCom1}}, {5, {kChild0, kChildAgain}}, {6, {kChild1}}}));
    EXPECT_EQ(s.ports[2].holders, 2u);
    EXPECT_EQ(s.ports[1].holders, 0u);
    EXPECT_EQ(s.ports[1].com, kNoComnum);
    EXPECT_EQ(s.ports[1].driverKey, nullptr);

    std::vector<std::string> orphans;
    for (const auto& d : s.drivers)
        if (!d.named)
            orphans.push_back(reg::PathOf(*d.key));
    EXPECT_EQ(s.drivers.size(), 5u);
    EXPECT_EQ(orphans,
              std::vector<std::string>{"System\\CurrentControlSet\\Services\\Class\\Ports\\0007"});

    // One adapter alone: the same adapter and ports, without the rest of the tree.
    auto one = linvane::SurveyAdapterAt("enum\\root\\zelkorlinvane\\0000");
    ASSERT_TRUE(one.has_value());
    ASSERT_EQ(one->adapters.size(), 1u);
    EXPECT_EQ(one->adapters[0].path, kAdapter);
    EXPECT_EQ(linvane::ToJson(*one, one->adapters[0]), linvane::ToJson(s, a));
    // Its driver keys are those its devices name, in the order they are met; not the other
    // driver keys of the classes ("Ports\0000" of another port, "Ports\0007" of none).
    std::vector<std::string> drivers;
    for (const auto& d : one->drivers) {
        EXPECT_TRUE(d.named);
        drivers.push_back(reg::PathOf(*d.key));
    }
    EXPECT_EQ(drivers, (std::vector<std::string>{
                           "System\\CurrentControlSet\\Services\\Class\\ZelkorLinvane\\0000",
                           "System\\CurrentControlSet\\Services\\Class\\Ports\\0002",
                           "System\\CurrentControlSet\\Services\\Class\\Ports\\0003"}));
    for (const std::string& notAnAdapter : {kCom1, kModem, std::string("Enum\\Root\\ZelkorLinvane"),
                                            std::string("Enum\\Root\\ZelkorLinvane\\0009")})
        EXPECT_FALSE(linvane::SurveyAdapterAt(notAnAdapter).has_value()) << notAnAdapter;
}

// Ports named as given, each an installed "Ports" device of its own.
std::vector<RegRow> PortsNamed(const std::vector<std::string>& names) {
    std::vector<RegRow> rows;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = "Enum\\Root\\Port\\" + std::to_string(i);
        rows = rows + Device(path, kClassPorts, "Ports\\" + std::to_string(i));
        rows.push_back({path, kValPortName, Sz(names[i])});
    }
    return rows;
}

// The numbers `list` warns of and `doctor` reports as held twice are the same: a name
// that holds no number ("COM0", "COM") is never counted, however often it stands.
TEST_F(SurveyTest, ListAndDoctorAgreeOnTheNumbersHeldTwice) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> shared; // "COMn" held by two or more ports
    } cases[] = {
        {{"COM0", "COM0"}, {}},
        {{"COM", "com", "COM00"}, {}},
        {{"COM9", "com09"}, {"COM9"}},
        {{"COM300", "COM0", "COM300"}, {"COM300"}},
        {{"COM9", "LPT1", "COM10", "COM9", "COM10"}, {"COM9", "COM10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.names));
        reg::Reset();
        BuildRegistry(PortsNamed(c.names));
        std::vector<std::string> listed, doctored;
        const nlohmann::ordered_json list = linvane::ToJson(linvane::TakeSurvey());
        for (const auto& [name, paths] : list["sharedComNumbers"].items())
            listed.push_back(name);
        const linvane::DoctorReport report = linvane::ExamineRegistry();
        for (const auto& f : report.findings)
            if (std::string(f.kind) == "com-shared")
                doctored.push_back(f.subject);
        EXPECT_EQ(listed, c.shared);
        EXPECT_EQ(doctored, c.shared);
    }
}

// `linvane list` as a person runs it on the fixture.
class SurveyCommandTest : public linvane::testing::ScratchFolderTest {};

TEST_F(SurveyCommandTest, ListWarnsOnlyOfNumbersReallyHeldTwice) {
    std::filesystem::copy_file(kFixture, registry_,
                               std::filesystem::copy_options::overwrite_existing);
    const auto r = RunLinvane("list");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ZelkorLinvane\\0000  Zelkor Wave 2  \"Lab rack\"  10.0.0.20 port 771  "
                     "keep-alive off\n"
                     "  port 1  COM5  Zelkor Wave 2 Port 1 (COM5)\n"
                     "  port 2  COM6  Zelkor Wave 2 Port 2 (COM6)\n"
                     "Other ports:\n"
                     "  COM1  Communications Port (COM1)  (" +
                         kCom1 + ")\n  COM0  Communications Port  (" + kCom0 + ")\n  com05    (" +
                         kChildAgain + ")\n  com0    (" + kModem +
                         ")\n"
                         "warning: COM5 is held by 2 devices: " +
                         kChild0 + " " + kChildAgain + "\n");
}

} // namespace
