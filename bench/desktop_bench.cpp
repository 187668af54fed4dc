// The Device Configuration page of a 32-port adapter in a window, timed from outside the
// program as a person at the desktop sees it: on an X server of the benchmark's own (Xvfb,
// black root), `linvane props` is started and the clock runs until the window's pixels on
// the server show the page (the first frame); then Tab is pressed in the window and the
// clock runs until its pixels change (the key's redraw). The pixels are read back from the
// server (XGetImage) in a loop, so each figure includes up to one read-back's time.
// `linvane --version`, started and ended the same way, is the baseline.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path& Dir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "linvane-desktop-bench";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::string Registry() {
    return (Dir() / "registry.reg").string();
}

// A registry with one ZelkorWave32 adapter, installed once.
bool Installed() {
    static const bool ok = [] {
        fs::remove(Registry());
        std::string linvane =
            std::string(LINV_BIN_DIR) + "/linvane --registry '" + Registry() + "' ";
        return std::system((linvane + "reg init > /dev/null && " + linvane +
                            "install ZelkorWave32 --ip 10.1.2.3 > /dev/null")
                               .c_str()) == 0;
    }();
    return ok;
}

// A read-back of a window that is not (yet) wholly on the screen fails: it is read again.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// The X server of the benchmark, started once and stopped at exit.
class Server {
  public:
    Server() : name_(":" + std::to_string(500 + ::getpid() % 400)) {
        std::vector<std::string> args{"Xvfb",         name_, "-screen",   "0",
                                      "1600x1200x24", "-br", "-nolisten", "tcp"};
        pid_ = Spawn(args, {});
        for (int i = 0; i < 200 && !display_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            display_ = XOpenDisplay(name_.c_str());
        }
        XSetErrorHandler(IgnoreError);
        if (display_)
            XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    }
    ~Server() {
        if (display_)
            XCloseDisplay(display_);
        Stop(pid_);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

    // Starts a program with `env` added to the environment; its process id, -1 if it did not.
    static pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        std::vector<char*> argv, envp;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        for (char** e = environ; *e; ++e)
            envp.push_back(*e);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&quiet);
        return pid;
    }

    // Ends a program this benchmark started: SIGTERM, then SIGKILL if it does not go.
    static void Stop(pid_t pid) {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

  private:
    std::string name_;
    pid_t pid_ = -1;
    Display* display_ = nullptr;
};

Server& TheServer() {
    static Server server;
    return server;
}

// The window's pixels as the server holds them, 32 bits each; empty when it is not shown.
std::vector<uint32_t> Pixels(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable)
        return {};
    XImage* image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<uint32_t> out;
    if (image->bits_per_pixel == 32) {
        out.resize(size_t(a.width) * size_t(a.height));
        for (int y = 0; y < a.height; ++y)
            std::memcpy(&out[size_t(y) * size_t(a.width)], image->data + y * image->bytes_per_line,
                        size_t(a.width) * 4);
    }
    XDestroyImage(image);
    return out;
}

// Whether the window shows a dialog: most of it is no longer the black it opened with.
bool Drawn(const std::vector<uint32_t>& pixels) {
    size_t lit = 0;
    for (uint32_t p : pixels)
        lit += (p & 0xFFFFFFu) != 0;
    return !pixels.empty() && lit * 2 > pixels.size();
}

// The top-level window mapped last on the server that shows a dialog, once it does (the
// program may map and take down a window before its page's); None if none within 10 s.
Window FirstFrame(Display* d) {
    Window w = None;
    Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify)
                w = e.xmap.window;
            else if (e.type == UnmapNotify && e.xunmap.window == w)
                w = None;
        }
        if (w != None && Drawn(Pixels(d, w)))
            return w;
        if (w == None)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return None;
}

// Waits until `done` holds of the window's pixels; false after 10 seconds.
template <typename Done> bool WaitFor(Display* d, Window w, Done done) {
    Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end)
        if (done(Pixels(d, w)))
            return true;
    return false;
}

// The page in a window, started: its process and its window (None when it did not show).
struct Shown {
    pid_t pid = -1;
    Window window = None;
    ~Shown() { Server::Stop(pid); }
};

void Show(Shown& s) {
    Server& server = TheServer();
    s.pid = Server::Spawn({std::string(LINV_BIN_DIR) + "/linvane", "--registry", Registry(),
                           "props", "ZelkorLinvane\\0000", "--ui", "window"},
                          {"DISPLAY=" + server.name()});
    if (s.pid > 0)
        s.window = FirstFrame(server.display());
}

// The baseline: the same program started and ended with nothing shown (`linvane --version`).
void BM_VersionCommand(benchmark::State& state) {
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        pid_t pid = Server::Spawn({std::string(LINV_BIN_DIR) + "/linvane", "--version"}, {});
        int status = -1;
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || status != 0) {
            state.SkipWithError("linvane --version failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_VersionCommand)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_FirstFrame32Ports(benchmark::State& state) {
    if (!TheServer().display() || !Installed()) {
        state.SkipWithError("no X server (Xvfb) or linvane install failed");
        return;
    }
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        Shown s;
        Show(s);
        if (s.window == None) {
            state.SkipWithError("the page's window did not show");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_FirstFrame32Ports)->Unit(benchmark::kMillisecond)->UseManualTime();

// Presses and releases a key as the keyboard does, to the window with the input focus,
// through the X server's test extension (libXtst, loaded as xdotool has it installed).
bool PressKey(Display* d, KeySym sym) {
    using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);
    static FakeKey fake = [] {
        void* lib = dlopen("libXtst.so.6", RTLD_NOW);
        return lib ? reinterpret_cast<FakeKey>(dlsym(lib, "XTestFakeKeyEvent")) : nullptr;
    }();
    if (!fake)
        return false;
    unsigned int code = XKeysymToKeycode(d, sym);
    fake(d, code, True, CurrentTime);
    fake(d, code, False, CurrentTime);
    XFlush(d);
    return true;
}

void BM_KeyRedraw32Ports(benchmark::State& state) {
    if (!TheServer().display() || !Installed()) {
        state.SkipWithError("no X server (Xvfb) or linvane install failed");
        return;
    }
    Display* d = TheServer().display();
    Shown s;
    Show(s);
    if (s.window == None) {
        state.SkipWithError("the page's window did not show");
        return;
    }
    XSetInputFocus(d, s.window, RevertToParent, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the focus taken
    for (auto _ : state) {
        std::vector<uint32_t> before = Pixels(d, s.window);
        Clock::time_point start = Clock::now();
        if (!PressKey(d, XK_Tab)) { // the focus moves: its dotted rectangle is redrawn
            state.SkipWithError("no X test extension (libXtst) to press keys with");
            break;
        }
        if (!WaitFor(d, s.window, [&](const auto& now) { return !now.empty() && now != before; })) {
            state.SkipWithError("the window did not change after Tab");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_KeyRedraw32Ports)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
