// The tool's text both ways: what it prints and writes (text, JSON, the site file) is
// UTF-8 made from the registry's Windows-1252, and the text of a site file and the
// arguments that name keys, ports and devices are read as Windows-1252, or refused where
// they cannot be.
#include "tool_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

using linvane::testing::ReadFile;
using Result = linvane::testing::ToolResult;

// "Café €": 43 61 66 E9 20 80 in the registry.
const char kCafe[] = "Caf\xC3\xA9 \xE2\x82\xAC";

bool IsUtf8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump(); // refuses text that is no UTF-8
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

class Utf8TextTest : public linvane::testing::ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_EQ(RunLinvane("install ZelkorHubZ4 --ip 10.0.0.20").status, 0);
        const Result imported = RunLinvane("reg import '" + std::string(LINV_SOURCE_DIR) +
                                           "/tools/linvane/testdata/cafe.reg'");
        ASSERT_EQ(imported.status, 0) << imported.err;
    }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream((dir_ / name).string(), std::ios::binary) << text;
        return (dir_ / name).string();
    }
};

TEST_F(Utf8TextTest, EveryOutputShowsTheRegistrysTextAsUtf8) {
    struct Row {
        std::string args;
        int status;
        const char* pointer; // of a JSON output: where the text is ("" for a text output)
    };
    const std::string rename =
        Write("rename.yaml", "adapters:\n  - model: ZelkorHubZ4\n    address: 10.0.0.20\n"
                             "    description: Rack\n");
    const Row rows[] = {
        {"list", 0, ""},
        {"list --json", 0, "/adapters/0/displayName"},
        {"doctor", 1, ""},
        {"doctor --json", 1, "/0/summary"},
        {"site export", 0, ""},
        {"site plan '" + rename + "'", 3, ""},
        {"site plan --json '" + rename + "'", 3, "/changes/0/from"},
        {"reg show 'Enum\\Root\\ZelkorLinvane\\0000'", 0, ""},
        {"reg show 'Enum\\BIOS'", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args);
        const Result r = RunLinvane(row.args);
        EXPECT_EQ(r.status, row.status) << r.err;
        EXPECT_TRUE(IsUtf8(r.out)) << r.out;
        EXPECT_NE(r.out.find(kCafe), std::string::npos) << r.out;
        if (*row.pointer) {
            const auto doc = nlohmann::json::parse(r.out, nullptr, false);
            ASSERT_FALSE(doc.is_discarded()) << r.out;
            const auto at = nlohmann::json::json_pointer(row.pointer);
            ASSERT_TRUE(doc.contains(at) && doc[at].is_string()) << r.out;
            EXPECT_NE(doc[at].get<std::string>().find(kCafe), std::string::npos) << r.out;
        }
    }
    // Raw data stays raw: the hex of a value that is not text.
    const Result shown = RunLinvane("reg show 'Enum\\Root\\ZelkorLinvane\\0000'");
    EXPECT_NE(shown.out.find("Screenname (string, 7 bytes) = \"" + std::string(kCafe) + "\""),
              std::string::npos)
        << shown.out;
}

TEST_F(Utf8TextTest, AnExportedSiteFilePlansNothingOnTheSameRegistry) {
    const Result exported = RunLinvane("site export -o '" + (dir_ / "site.yaml").string() + "'");
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string file = ReadFile(dir_ / "site.yaml");
    EXPECT_NE(file.find(std::string("description: ") + kCafe + "\n"), std::string::npos) << file;

    const Result plan = RunLinvane("site plan '" + (dir_ / "site.yaml").string() + "'");
    EXPECT_EQ(plan.status, 0) << plan.err;
    EXPECT_EQ(plan.out, "nothing to change\n");
}

TEST_F(Utf8TextTest, ASiteFilesTextIsStoredAsWindows1252) {
    const std::string head = "adapters:\n  - model: ZelkorHubZ4\n    address: 10.0.0.20\n";
    const Result applied =
        RunLinvane("site apply " + Write("site.yaml", head + "    description: Caf\xC3\xA9\n"));
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(applied.out, std::string("ZelkorLinvane\\0000: description \"") + kCafe +
                               "\" -> \"Caf\xC3\xA9\"\n");
    // "Café", its terminator, and the byte after it of the page's buffer (here the old
    // text's "€"): E9 is "é" of Windows-1252; C3 A9 would be "Ã©".
    const Result exported = RunLinvane("reg export 'Enum\\Root\\ZelkorLinvane\\0000'");
    EXPECT_NE(exported.out.find("\"Screenname\"=hex(1):43,61,66,e9,00,80\r\n"), std::string::npos)
        << exported.out;
}

TEST_F(Utf8TextTest, TextTheRegistryCannotHoldIsRefusedWhereItIsWritten) {
    struct Row {
        const char* name;
        std::string file;
        std::string where; // the start of the message, after the file's name
    };
    const std::string head = "adapters:\n  - model: ZelkorHubZ4\n    address: 10.0.0.20\n";
    const std::string cannot = "the description of the ZelkorHubZ4 adapter at 10.0.0.20 cannot "
                               "be stored: ";
    const Row rows[] = {
        {"plain", head + "    description: Na\xC3\xAFve \xC5\x91\n",
         ":4:18: " + cannot + "character U+0151"},
        {"quoted", head + "    description: \"Na\xC3\xAFve \xC5\x91\"\n",
         ":4:18: " + cannot + "character U+0151"},
        {"flow",
         "adapters:\n  - {model: ZelkorHubZ4, address: 10.0.0.20,\n"
         "     description: Na\xC3\xAFve \xC5\x91}\n",
         ":3:19: " + cannot + "character U+0151"},
        {"by key",
         "adapters:\n  - model: ZelkorHubZ4\n    key: ZelkorLinvane\\0000\n"
         "    description: Na\xC3\xAFve \xC5\x91\n",
         ":4:18: the description of adapter ZelkorLinvane\\0000 cannot be stored: "
         "character U+0151"},
        {"not UTF-8", head + "    description: Caf\xE9\n",
         ":4:18: " + cannot + "byte 0xE9 is not UTF-8"},
    };
    const std::string before = ReadFile(registry_);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = Write("site.yaml", row.file);
        for (const char* verb : {"apply", "plan"}) {
            const Result r = RunLinvane(std::string("site ") + verb + " '" + file + "'");
            EXPECT_EQ(r.status, 1) << verb;
            EXPECT_EQ(r.err.rfind("linvane: " + file + row.where, 0), 0u) << verb << ": " << r.err;
            EXPECT_EQ(r.out, "") << verb;
        }
        EXPECT_TRUE(ReadFile(registry_) == before) << "the registry file changed";
    }
}

TEST_F(Utf8TextTest, ARefusalNamesTheRegistrysTextInUtf8) {
    const std::string file = Write("site.yaml", "adapters:\n  - model: ZelkorHubZ4\n"
                                                "    address: 10.0.0.20\n    ports:\n"
                                                "      - {port: 1, name: COM1}\n");
    const Result r = RunLinvane("site plan '" + file + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "linvane: " + file + ":5:25: COM1 is held by " + kCafe +
                         " (Enum\\BIOS\\*PNP0501\\0D), which the file does not rename away\n");
}

// Keys, ports and devices named on the command line as the terminal types them (UTF-8) are
// the registry's Windows-1252 names; a name the code page cannot hold is a usage error.
TEST_F(Utf8TextTest, ArgumentsNameTheRegistrysTextInUtf8) {
    const std::string keyFile =
        Write("key.reg", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Enum\\Root\\Caf\xE9]\n\"N\"=\"x\"\n");
    ASSERT_EQ(RunLinvane("reg import '" + keyFile + "'").status, 0);
    struct Row {
        std::string args;
        int status;
        std::string out; // what the output holds
        std::string err; // what the error output is ("" for none)
    };
    const std::string key = "Enum\\Root\\Caf\xC3\xA9";
    const Row rows[] = {
        {"reg show '" + key + "'", 0, "Caf\xC3\xA9\\\n  N (string, 2 bytes)", ""},
        {"reg export '" + key + "'", 0, "[HKEY_LOCAL_MACHINE\\Enum\\Root\\Caf\xE9]", ""},
        {"comm get '" + std::string(kCafe) + "'", 0, "result: 0 (success)", ""},
        {"comm set '" + std::string(kCafe) + "' --baud 19200", 0, "result: 0: success", ""},
        {"reg show '" + key + "x'", 1, "", "linvane: no key HKEY_LOCAL_MACHINE\\" + key + "x\n"},
        {"remove 'Caf\xC3\xA9'", 1, "", "linvane: no adapter Caf\xC3\xA9 (see linvane list)\n"},
        {"reg show 'Enum\\Root\\Caf\xC5\x91'", 2, "", "character U+0151"},
        {"comm get 'COM\xC5\x91'", 2, "", "character U+0151"},
        {"props 'Caf\xE9'", 2, "", "byte 0xE9 is not UTF-8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args);
        const Result r = RunLinvane(row.args);
        EXPECT_EQ(r.status, row.status) << r.err;
        EXPECT_NE(r.out.find(row.out), std::string::npos) << r.out;
        if (row.status == 2)
            EXPECT_NE(r.err.find(row.err), std::string::npos) << r.err;
        else
            EXPECT_EQ(r.err, row.err);
    }
}

} // namespace
