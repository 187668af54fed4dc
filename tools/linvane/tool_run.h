// What the tests of the linvane program share: a scratch folder per test with its registry
// file, and running the program as a user would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace linvane::testing {

struct ToolResult {
    int status = -1; // the exit status; -1 when the program did not exit normally
    std::string out; // standard output
    std::string err; // standard error
};

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::filesystem::path& path);

// Runs a shell command and returns its standard output; its exit status goes to *status
// when given (-1 when it did not exit normally or could not be started).
std::string CommandOutput(const std::string& cmd, int* status = nullptr);

// A test with a scratch folder of its own, removed afterwards, and a registry file in it
// that holds the built-in default.
class ScratchFolderTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `linvane ARGS` (ARGS as a shell would split it) with `input` as its standard
    // input, after `--registry` with the test's registry file when `registryFirst`.
    ToolResult RunLinvane(const std::string& args, bool registryFirst = true,
                          const std::string& input = "") const;

    std::filesystem::path dir_, registry_;
};

} // namespace linvane::testing
