// The registry file under adverse conditions, with the real linvane program: commands
// killed at random moments of their saves, and many commands at once on one file.
#include "linvhost/regfile.h"
#include "linvhost/regstore.h"
#include "tool_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using linvane::testing::ReadFile;
namespace regfile = linvhost::regfile;
using Clock = std::chrono::steady_clock;

namespace {

class RegistryRobustnessTest : public linvane::testing::ScratchFolderTest {
  protected:
    // Starts linvane on `registry` with `args`; its output goes to files in the folder.
    pid_t Start(const fs::path& registry, const std::vector<std::string>& args, int tag = 0) {
        std::vector<std::string> all = {std::string(LINV_BIN_DIR) + "/linvane", "--registry",
                                        registry.string()};
        all.insert(all.end(), args.begin(), args.end());
        const std::string out = (dir_ / ("out" + std::to_string(tag))).string();
        const std::string err = (dir_ / ("err" + std::to_string(tag))).string();
        pid_t pid = ::fork();
        if (pid == 0) {
            int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(o, 1);
            ::dup2(e, 2);
            std::vector<char*> argv;
            for (std::string& a : all)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    }

    // Waits for a child; its exit status, or -1 when it was killed or gone.
    static int Wait(pid_t pid) {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Waits for a child at most `limit`; false (and the child killed) when it is still
    // running then.
    static bool WaitWithin(pid_t pid, std::chrono::seconds limit, int& status) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            int raw = 0;
            if (::waitpid(pid, &raw, WNOHANG) == pid) {
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::kill(pid, SIGKILL);
        Wait(pid);
        return false;
    }

    int Run(const std::vector<std::string>& args, int tag = 0) {
        return Wait(Start(registry_, args, tag));
    }
    std::string Output(int tag = 0) { return ReadFile(dir_ / ("out" + std::to_string(tag))); }
    std::string Errors(int tag = 0) { return ReadFile(dir_ / ("err" + std::to_string(tag))); }
};

// A key of many values, so that a save of the registry takes long enough to be hit.
void WriteBulkFile(const fs::path& bulk) {
    std::ofstream out(bulk, std::ios::binary);
    out << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Bulk]\r\n";
    for (int i = 0; i < 20000; ++i)
        out << "\"value " << i << "\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f\r\n";
}

TEST_F(RegistryRobustnessTest, AKilledCommandLeavesTheOldOrTheNewFile) {
    const fs::path bulk = dir_ / "bulk.reg";
    WriteBulkFile(bulk);
    ASSERT_EQ(Run({"reg", "import", bulk.string()}), 0) << Errors();
    ASSERT_EQ(Run({"install", "ZelkorWave2", "--ip", "10.0.0.1"}), 0) << Errors();

    // The changing commands in turn: an installation, a comm configuration, an import, a
    // site file applied.
    auto command = [&](int round) -> std::vector<std::string> {
        switch (round % 4) {
        case 0:
            return {"install", "ZelkorWave2", "--ip", "10.0.1." + std::to_string(round)};
        case 1:
            return {"comm", "set", "COM5", "--baud", std::to_string(1200 * (1 + round))};
        case 3: {
            const fs::path file = dir_ / ("round" + std::to_string(round) + ".yaml");
            std::ofstream(file) << "adapters:\n  - model: ZelkorWave2\n    address: 10.0.0.1\n"
                                << "    description: Round " << round << "\n"
                                << "    ports: [{port: 2, baud: " << 1200 * (1 + round) << "}]\n";
            return {"site", "apply", file.string()};
        }
        default: {
            const fs::path file = dir_ / ("round" + std::to_string(round) + ".reg");
            std::ofstream(file) << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Round\\" << round
                                << "]\n\"v\"=dword:" << round << "\n";
            return {"reg", "import", file.string()};
        }
        }
    };
    std::mt19937 random(12);
    const fs::path reference = dir_ / "reference.reg";
    int oldStates = 0, newStates = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(90);
    for (int round = 0; round < 24 && Clock::now() < deadline; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string before = ReadFile(registry_);
        // The new state: the same command, run to its end on a copy.
        fs::copy_file(registry_, reference, fs::copy_options::overwrite_existing);
        const auto started = Clock::now();
        ASSERT_EQ(Wait(Start(reference, command(round), 1)), 0) << Errors(1);
        const auto took = Clock::now() - started;
        const std::string after = ReadFile(reference);
        ASSERT_NE(after, before);

        // The same command, killed at a random moment of its run.
        std::uniform_int_distribution<int64_t> moment(
            0, std::chrono::duration_cast<std::chrono::microseconds>(took).count());
        pid_t pid = Start(registry_, command(round), 2);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        Wait(pid);

        const std::string now = ReadFile(registry_);
        linvhost::reg::Reset();
        auto loaded = regfile::ImportBytes(now, registry_.string(), {.exact = true});
        ASSERT_TRUE(loaded.ok) << loaded.problems.at(0).ToString();
        ASSERT_TRUE(now == before || now == after);
        (now == before ? oldStates : newStates)++;
        if (now == before) { // bring the file to the next state for the following round
            ASSERT_EQ(Run(command(round)), 0) << Errors();
            ASSERT_EQ(ReadFile(registry_), after);
        }
    }
    linvhost::reg::Reset();
    // Kills landed before and after the rename (both outcomes happen in practice; the
    // test does not require it, as timing is the machine's).
    std::cout << "killed commands left the old file " << oldStates << " times, the new one "
              << newStates << " times\n";
    // Nothing left behind disturbs the next command, and a command clears the leftovers.
    ASSERT_EQ(Run({"comm", "set", "COM5", "--baud", "9600"}), 0) << Errors();
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir_))
        if (entry.path().filename().string().rfind("registry.reg", 0) == 0)
            files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
}

TEST_F(RegistryRobustnessTest, SixteenInstallationsAtOnceLoseNothing) {
    std::vector<pid_t> pids;
    for (int i = 0; i < 16; ++i)
        pids.push_back(Start(
            registry_, {"install", "ZelkorWave2", "--ip", "10.0.2." + std::to_string(i + 1)}, i));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Wait(pids[i]), 0) << Errors(i);

    ASSERT_EQ(Run({"list", "--json"}), 0) << Errors();
    auto list = nlohmann::json::parse(Output());
    ASSERT_EQ(list["adapters"].size(), 16u);
    std::set<std::string> addresses, comNames;
    size_t ports = 0;
    for (const auto& adapter : list["adapters"]) {
        addresses.insert(adapter["ipAddress"].get<std::string>());
        for (const auto& port : adapter["ports"]) {
            comNames.insert(port["comName"].get<std::string>());
            ++ports;
        }
    }
    EXPECT_EQ(addresses.size(), 16u);
    EXPECT_EQ(ports, 32u);
    EXPECT_EQ(comNames.size(), ports); // every COM number once
    EXPECT_EQ(comNames.count("COM1") + comNames.count("COM2"), 0u);
    EXPECT_TRUE(list["sharedComNumbers"].empty());
}

// While a writer holds the lock, readers return at once with the file as it is; a changing
// command waits, says after a second for whom (the holder's process id and command line,
// from the lock file), gives up when --wait runs out, and goes on when the lock is let go.
TEST_F(RegistryRobustnessTest, ReadersNeverWaitAndWaitingWritersSayForWhom) {
    // This process holds the lock as a writer does, and says so in the lock file.
    int fd = ::open((registry_.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const std::string holder = std::to_string(::getpid()) + " linvane props COM5\n";
    ASSERT_EQ(::write(fd, holder.data(), holder.size()), ssize_t(holder.size()));
    const std::string before = ReadFile(registry_);
    const std::string site = (dir_ / "site.yaml").string();
    std::ofstream(site) << "adapters:\n  - {model: ZelkorWave2, address: 10.0.0.9}\n";
    int status = -1;
    for (std::vector<std::string> read : {std::vector<std::string>{"reg", "show", "Hardware"},
                                          {"reg", "export"},
                                          {"list"},
                                          {"comm", "get", "COM1"},
                                          {"doctor"},
                                          {"site", "export"},
                                          {"site", "apply", "--dry-run", site}}) {
        SCOPED_TRACE(read.front() + " " + read.back());
        EXPECT_TRUE(WaitWithin(Start(registry_, read), std::chrono::seconds(5), status));
        EXPECT_EQ(status, 0) << Errors();
    }
    const std::string waiting = "linvane: waiting for " + registry_.string() +
                                ": it is in use by process " + std::to_string(::getpid()) +
                                " (linvane props COM5)";
    EXPECT_EQ(Run({"--wait", "1.5", "comm", "set", "COM1", "--baud", "300"}), 1);
    EXPECT_EQ(Errors(), waiting + "\nlinvane: " + registry_.string() +
                            ": the registry is still in use by process " +
                            std::to_string(::getpid()) +
                            " (linvane props COM5); gave up waiting after 1.5 s\n");
    EXPECT_EQ(Output(), "");
    // A site plan reads too (its status 3: the file's adapter would be installed); a site
    // apply changes the file, so it waits like any writer.
    EXPECT_TRUE(
        WaitWithin(Start(registry_, {"site", "plan", site}), std::chrono::seconds(5), status));
    EXPECT_EQ(status, 3) << Errors();
    EXPECT_EQ(Run({"--wait", "0.5", "site", "apply", site}), 1);
    EXPECT_NE(Errors().find("gave up waiting after 0.5 s"), std::string::npos) << Errors();
    EXPECT_EQ(ReadFile(registry_), before);

    pid_t writer = Start(registry_, {"comm", "set", "COM1", "--baud", "19200"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    int raw = 0;
    EXPECT_EQ(::waitpid(writer, &raw, WNOHANG), 0); // still waiting
    EXPECT_EQ(ReadFile(registry_), before);
    ::close(fd);
    EXPECT_TRUE(WaitWithin(writer, std::chrono::seconds(60), status));
    EXPECT_EQ(status, 0) << Errors();
    EXPECT_EQ(Errors(), waiting + " (--wait SECONDS bounds the wait)\n");
    EXPECT_EQ(Output(), "result: 0: success\n");
    ASSERT_EQ(Run({"comm", "get", "COM1", "--json"}), 0);
    EXPECT_EQ(nlohmann::json::parse(Output())["dcb"]["BaudRate"], 19200);
}

} // namespace
