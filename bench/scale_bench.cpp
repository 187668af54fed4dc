// Whole linvane commands on generated registries of 100, 1,000 and 10,000 adapters x 16
// ports (see genregistry.h), timed side by side with `wc -l` and `awk '{print}'` reading
// the same file: export of the whole registry, show of one key, a change that loads,
// changes and saves, and the install of a 32-port adapter. Each run reports the file's
// size, the command's peak memory (the child's maximum resident set) and its processor
// time (user + system, steadier than the wall clock on a shared machine). Every output
// goes to /dev/null. Run from build/bin: ./scale_bench
#include "genregistry.h"

#include "linvhost/regfile.h"
#include "linvhost/regstore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The registry file of `adapters` adapters, generated once.
const std::string& RegistryFile(unsigned adapters) {
    static std::map<unsigned, std::string> files;
    auto it = files.find(adapters);
    if (it != files.end())
        return it->second;
    std::string path =
        linvbench::ScratchFolder("scale_bench") + "/site-" + std::to_string(adapters) + ".reg";
    // Generated in a child process: this process stays small, and the commands it starts
    // (which begin as copies of it) report their own peak memory, not the generator's.
    pid_t pid = ::fork();
    if (pid == 0) {
        linvbench::GenerateRegistry(adapters, 16);
        std::string error;
        bool ok =
            linvhost::regdisk::WriteFileAtomic(path, *linvhost::regfile::ExportText(""), error);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        std::abort();
    return files.emplace(adapters, path).first->second;
}

// Runs a program with its output to /dev/null; false when it fails. `peakKb` gets the
// child's maximum resident set, `cpuMs` its processor time.
bool Run(const std::vector<std::string>& args, long& peakKb, double& cpuMs) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
        return false;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return false;
    peakKb = usage.ru_maxrss;
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Linvane() {
    return std::string(LINV_BIN_DIR) + "/linvane";
}

enum class Each {
    same,     // every iteration runs the same arguments on the same file
    varyBaud, // the last argument alternates between two baud rates
    freshCopy // FILE is a fresh copy of the registry file, made outside the timing
};

// Times `args` (with FILE replaced by the registry file).
void RunCommand(benchmark::State& state, std::vector<std::string> args, Each each = Each::same) {
    const std::string& file = RegistryFile(static_cast<unsigned>(state.range(0)));
    const std::string copy = file + ".work";
    for (std::string& a : args)
        if (a == "FILE")
            a = each == Each::freshCopy ? copy : file;
    long peakKb = 0, maxPeakKb = 0;
    double cpuMs = 0, totalCpuMs = 0;
    unsigned round = 0;
    for (auto _ : state) {
        if (each == Each::varyBaud)
            args.back() = (++round % 2) ? "19200" : "9600";
        if (each == Each::freshCopy) {
            state.PauseTiming();
            fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
            state.ResumeTiming();
        }
        if (!Run(args, peakKb, cpuMs)) {
            state.SkipWithError("the command failed");
            break;
        }
        maxPeakKb = std::max(maxPeakKb, peakKb);
        totalCpuMs += cpuMs;
    }
    state.counters["cpu_ms"] = benchmark::Counter(totalCpuMs, benchmark::Counter::kAvgIterations);
    double fileMb = static_cast<double>(fs::file_size(file)) / 1e6;
    state.counters["file_MB"] = fileMb;
    state.counters["peak_MB"] = static_cast<double>(maxPeakKb) / 1e3;
    state.counters["peak_per_file"] = static_cast<double>(maxPeakKb) / 1e3 / fileMb;
}

void BM_WcL(benchmark::State& state) {
    RunCommand(state, {"wc", "-l", "FILE"});
}
// A program that only passes each line through, as a floor for reading and writing text.
void BM_Awk(benchmark::State& state) {
    RunCommand(state, {"awk", "{print}", "FILE"});
}
void BM_RegExport(benchmark::State& state) {
    RunCommand(state, {Linvane(), "--registry", "FILE", "reg", "export"});
}
void BM_RegShowOneKey(benchmark::State& state) {
    RunCommand(state, {Linvane(), "--registry", "FILE", "reg", "show",
                       "System\\CurrentControlSet\\Services\\Class\\Ports\\0000"});
}
// Load, change the first port's configuration, save.
void BM_CommSet(benchmark::State& state) {
    RunCommand(state, {Linvane(), "--registry", "FILE", "comm", "set", "COM5", "--baud", ""},
               Each::varyBaud);
}
// Load, the class installer's installation of a 32-port adapter and its ports, save.
void BM_Install32Ports(benchmark::State& state) {
    RunCommand(state,
               {Linvane(), "--registry", "FILE", "install", "ZelkorWave32", "--ip", "10.1.2.3"},
               Each::freshCopy);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_WcL)->Apply(Sizes);
BENCHMARK(BM_Awk)->Apply(Sizes);
BENCHMARK(BM_RegExport)->Apply(Sizes);
BENCHMARK(BM_RegShowOneKey)->Apply(Sizes);
BENCHMARK(BM_CommSet)->Apply(Sizes);
// Adapter instance numbers have four figures: 10,000 adapters leave none free.
void InstallSizes(benchmark::internal::Benchmark* b) {
    b->Arg(100)->Arg(1000)->Arg(9999)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_Install32Ports)->Apply(InstallSizes);

} // namespace

BENCHMARK_MAIN();
