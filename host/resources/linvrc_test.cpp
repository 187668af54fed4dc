// The linvrc program as the build runs it.
#include "blob.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Holds the tool's exit status, or -1 when it did not exit normally, together with everything it
// wrote to standard error.
struct ToolRun {
    int status;
    std::string err;
};

// Runs the tool through the shell with standard error redirected to a file in dir. That file is
// then read back as the error text.
ToolRun Linvrc(const std::string& args, const fs::path& dir) {
    fs::path errFile = dir / "stderr.txt";
    std::string cmd = LINV_BIN_DIR "/linvrc " + args + " 2>" + errFile.string();
    int raw = std::system(cmd.c_str());
    std::ifstream in(errFile);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets a directory named with the process id, created in SetUp and removed with all its
// contents in TearDown.
class LinvrcTool : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("linvrc_tool_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Writes text to a file in the test directory and returns its full path.
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }
    fs::path dir_;
};

TEST_F(LinvrcTool, WritesTheBlobAndItsDependencies) {
    fs::path script = Write("ok.rc", "strings\n  3 \"three\"\nend\n");
    fs::path out = dir_ / "ok.res";
    ToolRun r = Linvrc(
        script.string() + " " + out.string() + " --depfile " + (dir_ / "ok.d").string(), dir_);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string blob = Slurp(out);
    auto set = linvhost::res::DecodeBlob(reinterpret_cast<const uint8_t*>(blob.data()), blob.size(),
                                         nullptr);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->strings.size(), 1u);
    EXPECT_EQ(set->strings[0].text, "three");
    // The depfile lists the output, then the absolute script path. A script with only strings
    // reads no other inputs.
    EXPECT_EQ(Slurp(dir_ / "ok.d"), out.string() + ": " + script.string() + "\n");
}

TEST_F(LinvrcTool, RefusesAMalformedScriptAndLeavesNoBlob) {
    fs::path out = dir_ / "bad.res";
    // A stale blob already sits at the output path. The test then checks that a failed compile
    // removes it, not merely that no new one is written.
    Write("bad.res", "stale");
    fs::path script = Write("bad.rc", "strings\n  3 \"three\"\n  4 four\nend\n");
    ToolRun r = Linvrc(script.string() + " " + out.string(), dir_);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, script.string() + ":3: the string must be quoted, found 'four'\n");
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(LinvrcTool, RefusesWrongArguments) {
    // One argument, and a fourth argument other than "--depfile", are both usage errors with
    // status 2. A missing script is instead a compile failure with status 1.
    EXPECT_EQ(Linvrc("only-one", dir_).status, 2);
    EXPECT_EQ(Linvrc("a b --deps c", dir_).status, 2);
    ToolRun missing = Linvrc((dir_ / "none.rc").string() + " " + (dir_ / "x.res").string(), dir_);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, (dir_ / "none.rc").string() + ": cannot read the script\n");
}

} // namespace
