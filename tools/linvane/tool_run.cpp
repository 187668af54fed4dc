/*
 * Gives the program's tests a scratch folder of their own and a way to run the built program
 * through the shell. SetUp names the folder after the process id and the test's name, clears it,
 * and copies the default registry into it. TearDown removes the folder. RunLinvane feeds standard
 * input and collects standard error through files in that folder, and gets standard output and the
 * exit status from CommandOutput.
 */
#include "tool_run.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace linvane::testing {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string CommandOutput(const std::string& cmd, int* status) {
    std::string out;
    if (status)
        *status = -1;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    int raw = pclose(pipe);
    // pclose yields a wait status, and only a normal exit replaces the -1. A run killed by a
    // signal therefore reports -1.
    if (status && raw != -1 && WIFEXITED(raw))
        *status = WEXITSTATUS(raw);
    return out;
}

void ScratchFolderTest::SetUp() {
    dir_ = fs::temp_directory_path() /
           ("linvane-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing first removes what a crashed earlier run left before its TearDown.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    registry_ = dir_ / "registry.reg";
    // The program refuses a registry file it is pointed at that does not exist: each test
    // starts from the built-in default, as `linvane reg init` writes it.
    fs::copy_file(fs::path(LINV_SOURCE_DIR) / "tools/linvane/default.reg", registry_);
}

void ScratchFolderTest::TearDown() {
    fs::remove_all(dir_);
}

ToolResult ScratchFolderTest::RunLinvane(const std::string& args, bool registryFirst,
                                         const std::string& input) const {
    fs::path errFile = dir_ / "stderr.txt";
    fs::path inFile = dir_ / "stdin.txt";
    std::ofstream(inFile, std::ios::binary) << input;
    // `args` goes into the command unquoted, so callers quote their own paths.
    std::string cmd = std::string(LINV_BIN_DIR) + "/linvane " +
                      (registryFirst ? "--registry '" + registry_.string() + "' " : "") + args +
                      " <'" + inFile.string() + "' 2>'" + errFile.string() + "'";
    ToolResult r;
    r.out = CommandOutput(cmd, &r.status);
    // popen reads only standard output, so standard error goes through a file.
    r.err = ReadFile(errFile);
    return r;
}

} // namespace linvane::testing
