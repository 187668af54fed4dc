// linvane site export / plan / apply, run as a user runs them.
#include "tool_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using linvane::testing::ReadFile;
using Result = linvane::testing::ToolResult;

class SiteTest : public linvane::testing::ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // One four-port adapter: COM5 to COM8; the machine's own COM1 and COM2.
        ASSERT_EQ(RunLinvane("install ZelkorHubZ4 --ip 10.0.0.20 --tcp-port 4001").status, 0);
    }
    // Binary mode keeps the text's bytes exactly, so positions in messages match the string;
    // returns the full path.
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream((dir_ / name).string(), std::ios::binary) << text;
        return (dir_ / name).string();
    }
    // Writes the text to site.yaml and runs `site <verb> <path>`; flags are appended as they are,
    // so they must begin with a space.
    Result Site(const std::string& verb, const std::string& text, const std::string& flags = "") {
        return RunLinvane("site " + verb + " " + Write("site.yaml", text) + flags);
    }
};

// Matches the installed adapter by address and TCP port, so the file finds it without a key.
const char kHeader[] = "adapters:\n  - model: ZelkorHubZ4\n    address: 10.0.0.20\n"
                       "    tcp-port: 4001\n";

// `site plan` exits 3 when it lists changes and 0, printing "nothing to change", when there are
// none.
TEST_F(SiteTest, PlanListsEachKindOfChangeWithStatusThree) {
    struct Row {
        const char* name;
        std::string file;
        std::string flags;
        std::string expected; // a line of the plan
    };
    // "found by key" expects nothing, because the key finds the same adapter; "install" shows the
    // default port 771 and the model name written in its listed form, though the file writes it in
    // lower case.
    const Row rows[] = {
        {"description", std::string(kHeader) + "    description: Rack 3\n", "",
         "ZelkorLinvane\\0000: description \""},
        {"found by key", std::string(kHeader) + "    key: ZelkorLinvane\\0000\n", "", ""},
        {"keep-alive", std::string(kHeader) + "    keep-alive: true\n", "",
         "ZelkorLinvane\\0000: keep-alive false -> true"},
        {"name", std::string(kHeader) + "    ports:\n      - port: 1\n        name: COM9\n", "",
         "ZelkorLinvane\\0000 port 1: name COM5 -> COM9"},
        {"forced baud",
         std::string(kHeader) + "    ports:\n      - port: 2\n        forced-baud: 57600\n", "",
         "ZelkorLinvane\\0000 port 2: forced-baud 0 -> 57600"},
        {"switch",
         std::string(kHeader) + "    ports:\n      - {port: 3, write-immediately: true}\n", "",
         "ZelkorLinvane\\0000 port 3: write-immediately false -> true"},
        {"line",
         std::string(kHeader) + "    ports:\n      - {port: 4, parity: even, stop-bits: 2}\n", "",
         "ZelkorLinvane\\0000 port 4: parity none -> even"},
        {"install", std::string(kHeader) + "  - {model: zelkorwave2, address: 10.0.0.30}\n", "",
         "install ZelkorWave2 10.0.0.30 771"},
        {"remove", "adapters: []\n", " --prune", "remove ZelkorLinvane\\0000"},
        {"nothing", kHeader, "", "nothing to change"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Result r = Site("plan", row.file, row.flags);
        // An empty expectation is checked the same way as "nothing to change".
        if (row.expected.empty() || row.expected == "nothing to change") {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, "nothing to change\n");
        } else {
            EXPECT_EQ(r.status, 3) << r.err;
            EXPECT_NE(r.out.find(row.expected), std::string::npos) << r.out;
        }
    }
}

// Each refusal must give status 1 from both plan and apply, with file, line and column, and leave
// the registry untouched.
TEST_F(SiteTest, RefusalsSayWhereAndWhat) {
    struct Row {
        std::string file;
        std::string message;
    };
    // COM1 is held by a built-in port and COM6 by port 2, which the file does not rename away;
    // COM300 is refused even when allowed above COM256; the unclosed flow sequence is checked only
    // for the file name prefix.
    const Row rows[] = {
        {"adapters:\n  - model: Nope\n    address: 10.0.0.1\n",
         "site.yaml:2:12: unknown model 'Nope'"},
        {std::string(kHeader) + "    ports:\n      - port: 5\n",
         "site.yaml:6:15: 'port' must be a number 1..4, not '5'"},
        {std::string(kHeader) + "    adress: 10.0.0.1\n",
         "site.yaml:5:5: unknown key 'adress' in an adapter"},
        {std::string(kHeader) + "    ports:\n      - port: 1\n        parity: sometimes\n",
         "site.yaml:7:17: 'parity' must be one of none, odd, even, mark, space, not 'sometimes'"},
        {std::string(kHeader) + "    tcp-port: 4002\n", "site.yaml:5:5: 'tcp-port' is given twice"},
        {std::string(kHeader) + "    ports:\n      - port: 1\n        name: COM1\n",
         "site.yaml:7:15: COM1 is held by "},
        {std::string(kHeader) + "    ports:\n      - port: 1\n        name: COM6\n",
         "site.yaml:7:15: COM6 is held by Zelkor Hub Z 4 Port 2 (COM6)"},
        {std::string(kHeader) + "    ports:\n      - {port: 1, name: COM300}\n",
         "site.yaml:6:25: COM300 is above COM256"},
        {std::string(kHeader) +
             "    ports:\n      - {port: 1, name: COM300, allow-above-com256: true}\n",
         "site.yaml:6:25: COM300 cannot be given"},
        {std::string(kHeader) + "    ports:\n      - {port: 1, name: COM9}\n      - {port: 2, "
                                "name: COM9}\n",
         "site.yaml:7:25: COM9 is given to two ports"},
        {"adapters:\n  - model: ZelkorHubZ4\n    key: ZelkorLinvane\\0000\n    ports: [port: 1\n",
         "site.yaml:"},
        {"adapters:\n  - model: ZelkorWave2\n    key: ZelkorLinvane\\0000\n",
         "site.yaml:3:10: ZelkorLinvane\\0000 is a "},
    };
    // Read once; after every row has been run with both verbs, the registry bytes must be the
    // same.
    const std::string before = ReadFile(registry_);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        for (const char* verb : {"plan", "apply"}) {
            const Result r = Site(verb, row.file);
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(ReadFile(registry_), before);
}

// Round trip: apply an edited export, export again to get the same text, then a second apply must
// write nothing.
TEST_F(SiteTest, ApplyThenExportGivesTheFileAndASecondApplyLeavesTheBytes) {
    Result exported = RunLinvane("site export");
    ASSERT_EQ(exported.status, 0) << exported.err;
    std::string want = exported.out;
    // Change something of every kind the sheet and the comm API make.
    auto replace = [&](const std::string& from, const std::string& to, size_t nth = 0) {
        size_t at = 0;
        for (size_t i = 0; i <= nth; ++i) {
            at = want.find(from, i ? at + 1 : 0);
            ASSERT_NE(at, std::string::npos) << from;
        }
        want.replace(at, from.size(), to);
    };
    replace("address: 10.0.0.20", "address: 10.0.0.21");
    replace("keep-alive: false", "keep-alive: true");
    replace("name: COM5", "name: COM9");
    replace("forced-baud: 0", "forced-baud: 57600", 1);
    replace("write-immediately: false", "write-immediately: true", 2);
    replace("parity: none", "parity: odd", 3);
    // Exercises the one-and-a-half stop-bits word, which has no entry in the page's list.
    replace("stop-bits: \"1\"", "stop-bits: \"1.5\"", 3);
    const std::string file = Write("want.yaml", want);
    Result applied = RunLinvane("site apply " + file);
    ASSERT_EQ(applied.status, 0) << applied.err << applied.out;
    EXPECT_EQ(RunLinvane("site export").out, want);
    EXPECT_EQ(RunLinvane("doctor").status, 0);

    // Compared byte for byte, so the second apply must not even rewrite equal values.
    const std::string bytes = ReadFile(registry_);
    Result again = RunLinvane("site apply " + file);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "nothing to change\n");
    EXPECT_EQ(ReadFile(registry_), bytes);
    EXPECT_EQ(RunLinvane("site plan " + file).status, 0);
}

// Ports 1 and 2 trade COM5 and COM6; each name is held only by a port the file renames away, so it
// is not refused, and doctor checks that the serial device map came out right.
TEST_F(SiteTest, SwappedNamesKeepTheSerialDeviceMapExact) {
    const Result r =
        Site("apply", std::string(kHeader) + "    ports:\n      - {port: 1, name: COM6}\n"
                                             "      - {port: 2, name: COM5}\n");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const Result doctor = RunLinvane("doctor");
    EXPECT_EQ(doctor.status, 0) << doctor.out;
    const std::string list = RunLinvane("list").out;
    EXPECT_NE(list.find("Port 1 (COM6)"), std::string::npos) << list;
    EXPECT_NE(list.find("Port 2 (COM5)"), std::string::npos) << list;
}

// A second adapter is installed and then given its description, TCP port and port settings in the
// same apply.
TEST_F(SiteTest, AnAdapterNotInstalledIsInstalledAndGivenTheRest) {
    const Result r = Site("apply", std::string(kHeader) +
                                       "  - model: ZelkorWave2\n    address: 10.0.0.30\n"
                                       "    tcp-port: 4002\n    description: Bench\n"
                                       "    ports:\n      - {port: 2, name: COM12, baud: 19200}\n");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const std::string exported = RunLinvane("site export").out;
    for (const char* line : {"address: 10.0.0.30", "tcp-port: 4002", "description: Bench",
                             "name: COM12", "baud: 19200"})
        EXPECT_NE(exported.find(line), std::string::npos) << line << "\n" << exported;
    EXPECT_EQ(RunLinvane("doctor").status, 0);
    // The same file again: found by address, nothing to change.
    EXPECT_EQ(RunLinvane("site plan " + (dir_ / "site.yaml").string()).status, 0);
}

// With --dry-run the remove is printed but the registry bytes stay the same; the real prune leaves
// an export with an empty adapter list.
TEST_F(SiteTest, PruneRemovesWhatTheFileDoesNotListAndDryRunChangesNothing) {
    const std::string before = ReadFile(registry_);
    Result dry = Site("apply", "adapters: []\n", " --prune --dry-run");
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.out.find("remove ZelkorLinvane\\0000"), std::string::npos);
    EXPECT_EQ(ReadFile(registry_), before);
    ASSERT_EQ(Site("apply", "adapters: []\n", " --prune").status, 0);
    EXPECT_EQ(RunLinvane("site export").out, "adapters:\n  []\n");
    EXPECT_EQ(RunLinvane("doctor").status, 0);
}

// The example playbook on this machine: "changed" only when the plan said something would
// change. Needs ansible-playbook (Debian's ansible-core).
TEST_F(SiteTest, ExamplePlaybookReportsChangedOnlyWhenSomethingChanged) {
    // Starts at -1 so a command that never reports a status counts as not found.
    int found = -1;
    linvane::testing::CommandOutput("command -v ansible-playbook >/dev/null", &found);
    if (found != 0)
        GTEST_SKIP() << "ansible-playbook is not installed";
    const std::string site = Write("site.yaml", std::string(kHeader) + "    keep-alive: true\n");
    // LINV_BIN_DIR and LINV_SOURCE_DIR are string literals joined at compile time; 2>&1 brings
    // ansible's errors into the captured output.
    const std::string run =
        "cd " + dir_.string() + " && LINVANE_REGISTRY=" + registry_.string() +
        " ANSIBLE_LOCAL_TEMP=" + (dir_ / "ansible").string() +
        " ANSIBLE_NOCOLOR=1 ansible-playbook -i localhost, -c local -e linvane=" LINV_BIN_DIR
        "/linvane -e site_file=" +
        site + " -e remote_site_file=" + (dir_ / "copied.yaml").string() +
        " " LINV_SOURCE_DIR "/examples/site-playbook.yml 2>&1";
    int status = -1;
    const std::string first = linvane::testing::CommandOutput(run, &status);
    ASSERT_EQ(status, 0) << first;
    // The second run copies an identical file and the plan changes nothing, so it must report
    // changed=0.
    EXPECT_NE(first.find("changed=2"), std::string::npos) << first; // the copy and the apply
    EXPECT_NE(RunLinvane("list").out.find("keep-alive on"), std::string::npos);
    const std::string second = linvane::testing::CommandOutput(run, &status);
    ASSERT_EQ(status, 0) << second;
    EXPECT_NE(second.find("changed=0"), std::string::npos) << second;
}

} // namespace
