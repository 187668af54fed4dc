// Drawing and writing a picture of the Device Configuration page of a 32-port adapter,
// timed as whole `linvane` commands: the page shown and cancelled, with and without a
// `picture` action before the cancel. The difference is the time to draw the sheet (the
// adapter tree drawn by its owner, 33 rows) and write the PNG.
//
// The page of a real adapter comes through `linvane props`; the template alone (156,
// empty list) through `linvane resources`, for a comparison with no rows to draw.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path& Dir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "linvane-picture-bench";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::string Linvane() {
    return std::string(LINV_BIN_DIR) + "/linvane --registry '" + (Dir() / "registry.reg").string() +
           "' ";
}

// A registry with one ZelkorWave32 adapter, installed once.
bool Installed() {
    static const bool ok = [] {
        fs::remove(Dir() / "registry.reg");
        return std::system((Linvane() + "reg init > /dev/null && " + Linvane() +
                            "install ZelkorWave32 --ip 10.1.2.3 > /dev/null")
                               .c_str()) == 0;
    }();
    return ok;
}

std::string Script(bool picture) {
    fs::path ui = Dir() / (picture ? "picture.ui" : "plain.ui");
    std::ofstream(ui) << (picture ? "picture \"" + (Dir() / "page.png").string() + "\"\n" : "")
                      << "cancel\n";
    return ui.string();
}

void Run(benchmark::State& state, const std::string& what) {
    bool picture = state.range(0) != 0;
    std::string command = Linvane() + what + " --script '" + Script(picture) + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            break;
        }
    state.SetLabel(picture ? "with picture" : "without picture");
}

void BM_AdapterPage32Ports(benchmark::State& state) {
    if (!Installed()) {
        state.SkipWithError("linvane install failed");
        return;
    }
    Run(state, "props 'ZelkorLinvane\\0000'");
}
BENCHMARK(BM_AdapterPage32Ports)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PageTemplate156(benchmark::State& state) {
    Run(state, "resources linvprop --dialog 156 --page");
}
BENCHMARK(BM_PageTemplate156)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
