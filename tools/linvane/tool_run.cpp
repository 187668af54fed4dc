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

void ScratchFolderTest::SetUp() {
    dir_ = fs::temp_directory_path() /
           ("linvane-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    registry_ = dir_ / "registry.reg";
}

void ScratchFolderTest::TearDown() {
    fs::remove_all(dir_);
}

ToolResult ScratchFolderTest::RunLinvane(const std::string& args, bool registryFirst,
                                         const std::string& input) const {
    fs::path errFile = dir_ / "stderr.txt";
    fs::path inFile = dir_ / "stdin.txt";
    std::ofstream(inFile, std::ios::binary) << input;
    std::string cmd = std::string(LINV_BIN_DIR) + "/linvane " +
                      (registryFirst ? "--registry '" + registry_.string() + "' " : "") + args +
                      " <'" + inFile.string() + "' 2>'" + errFile.string() + "'";
    ToolResult r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        r.out.append(buf, n);
    int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = ReadFile(errFile);
    return r;
}

} // namespace linvane::testing
