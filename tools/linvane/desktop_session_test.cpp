// Runs linvane as a person at a desktop does: on an X server of the test's own (Xvfb),
// finding the windows by their captions, pressing keys and clicking with xdotool (real
// input events), and taking screenshots with ImageMagick's import.
#include "tool_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using linvane::testing::CommandOutput;
using linvane::testing::ReadFile;

namespace {

bool Have(const std::string& program) {
    int status = -1;
    CommandOutput("command -v " + program + " >/dev/null", &status);
    return status == 0;
}

// An X server of the test's own, killed when the test ends. The server picks a display
// number no other server holds (tests run in parallel, and other servers may run on the
// machine) and says which once it takes connections.
class Desktop {
  public:
    Desktop() {
        char dir[] = "/tmp/linvane-xvfb-XXXXXX";
        if (!::mkdtemp(dir))
            return;
        dir_ = dir;
        CommandOutput("Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >'" +
                      (dir_ / "display").string() + "' 2>/dev/null & echo $! >'" +
                      (dir_ / "pid").string() + "'");
        for (int i = 0; i < 200 && display_.empty(); ++i) {
            std::string number = ReadFile(dir_ / "display");
            if (!number.empty() && number.back() == '\n')
                display_ = ":" + Trim(number);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        for (int i = 0; i < 100 && !display_.empty() && !Ready(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~Desktop() {
        if (dir_.empty())
            return;
        CommandOutput("kill $(cat '" + (dir_ / "pid").string() + "') 2>/dev/null");
        fs::remove_all(dir_);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    bool Ready() const {
        if (display_.empty())
            return false;
        int status = -1;
        CommandOutput(Env() + "xdotool getmouselocation >/dev/null 2>&1", &status);
        return status == 0;
    }
    std::string Env() const { return "DISPLAY=" + display_ + " "; }
    // The window of this caption once it is mapped, waiting up to 20 seconds for it; ""
    // when none shows. (A window has its caption before it is mapped, and input sent to
    // it then is lost.)
    std::string Window(const std::string& caption) const {
        return Trim(CommandOutput(Env() +
                                  "timeout 20 xdotool search --sync --onlyvisible --name '^" +
                                  caption + "$' 2>/dev/null | head -1"));
    }
    // xdotool's commands (key, click, ...) on a window that takes the keyboard's focus first.
    // Taking the focus fails while the window is not yet viewable, and then nothing is sent:
    // it is tried again for up to 20 seconds.
    void Do(const std::string& window, const std::string& commands) const {
        for (int i = 0; i < 200; ++i) {
            int status = -1;
            CommandOutput(Env() + "xdotool windowfocus --sync " + window + " " + commands +
                              " 2>/dev/null",
                          &status);
            if (status == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    // A click at (x, y) of a window's own pixels.
    void Click(const std::string& window, int x, int y) const {
        Do(window, "mousemove --window " + window + " " + std::to_string(x) + " " +
                       std::to_string(y) + " click 1");
    }

  private:
    static std::string Trim(std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
            s.pop_back();
        return s;
    }
    fs::path dir_;
    std::string display_;
};

class DesktopSessionTest : public linvane::testing::ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        for (const char* program : {"Xvfb", "xdotool", "import", "compare"})
            if (!Have(program))
                GTEST_SKIP() << program << " is missing (scripts/bootstrap.sh installs xvfb, "
                             << "xdotool and imagemagick): no X server to open windows on";
        desktop_ = std::make_unique<Desktop>();
        ASSERT_TRUE(desktop_->Ready()) << "the X server did not start";
        ASSERT_EQ(RunLinvane("install zelkorhubz4 --ip 10.0.0.20").status, 0);
    }
    void TearDown() override {
        desktop_.reset();
        ScratchFolderTest::TearDown();
    }
    // Starts `linvane ARGS` in windows; Wait() gives its exit status.
    void Start(const std::string& args) {
        fs::remove(dir_ / "rc");
        CommandOutput("(" + desktop_->Env() + "timeout 60 " + LINV_BIN_DIR +
                      "/linvane --registry '" + registry_.string() + "' " + args +
                      " </dev/null >'" + (dir_ / "out").string() + "' 2>&1; echo $? >'" +
                      (dir_ / "rc").string() + "') >/dev/null 2>&1 &");
    }
    int Wait() {
        for (int i = 0; i < 600 && ReadFile(dir_ / "rc").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::string rc = ReadFile(dir_ / "rc");
        return rc.empty() ? -1 : std::stoi(rc);
    }
    std::string Baud() {
        std::string out = RunLinvane("comm get COM5").out;
        size_t at = out.find("BaudRate: ");
        return at == std::string::npos ? "" : out.substr(at + 10, out.find('\n', at) - at - 10);
    }
    std::unique_ptr<Desktop> desktop_;
};

const char* const kSheet = "Zelkor Hub Z 4 Port 1 \\(COM5\\) Properties";

const char* const kAdvancedCaption = "Zelkor Hub Z 4 Port 1 Advanced Settings";

// Where things are in the port's sheet, in the window's own pixels.
constexpr int kDataBitsArrow[] = {274, 99};
constexpr int kOk[] = {245, 263};
constexpr int kAdvanced[] = {373, 109};

TEST_F(DesktopSessionTest, APortsSheetSavesWhatTheKeysAndTheMouseChoseAndEscLeavesTheFile) {
    const std::string before = ReadFile(registry_);
    Start("props COM5");
    std::string w = desktop_->Window(kSheet);
    ASSERT_FALSE(w.empty()) << ReadFile(dir_ / "out");
    desktop_->Do(w, "key Escape");
    ASSERT_EQ(Wait(), 0) << ReadFile(dir_ / "out");
    EXPECT_EQ(ReadFile(registry_), before); // byte for byte

    const std::string baud = Baud();
    Start("props COM5");
    w = desktop_->Window(kSheet);
    desktop_->Do(w, "key Down");
    desktop_->Do(w, "key Return");
    ASSERT_EQ(Wait(), 0) << ReadFile(dir_ / "out");
    EXPECT_NE(Baud(), baud);
    EXPECT_EQ(Baud(), "14400"); // the entry after 9600

    // The data bits' drop-down arrow opens it, its first entry (5) is chosen, OK saves.
    Start("props COM5");
    w = desktop_->Window(kSheet);
    desktop_->Click(w, kDataBitsArrow[0], kDataBitsArrow[1]);
    desktop_->Click(w, kDataBitsArrow[0] - 60, kDataBitsArrow[1] + 17);
    desktop_->Click(w, kOk[0], kOk[1]);
    ASSERT_EQ(Wait(), 0) << ReadFile(dir_ / "out");
    EXPECT_NE(RunLinvane("comm get COM5").out.find("ByteSize: 5"), std::string::npos)
        << RunLinvane("comm get COM5").out;
}

TEST_F(DesktopSessionTest, TheWindowShowsThePictureOfTheSameState) {
    fs::path picture = dir_ / "picture.png", shot = dir_ / "shot.png";
    std::ofstream(dir_ / "p.ui") << "picture \"" << picture.string() << "\"\ncancel\n";
    ASSERT_EQ(RunLinvane("props COM5 --script '" + (dir_ / "p.ui").string() + "'").status, 0);
    Start("props COM5");
    std::string w = desktop_->Window(kSheet);
    ASSERT_FALSE(w.empty());
    // The window shows the picture inside its frame (3 pixels) and caption bar (18). It is
    // mapped before its first frame is drawn, so a screenshot may come too early: it is
    // taken again until it shows the picture, for at most 20 seconds.
    std::string differing;
    for (int i = 0; i < 200 && differing != "0"; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        CommandOutput(desktop_->Env() + "import -window " + w + " '" + shot.string() + "'");
        differing = CommandOutput(
            "convert '" + picture.string() + "' -crop $(identify -format %wx%h '" + shot.string() +
            "')+3+21 +repage png:- | compare -metric AE - '" + shot.string() + "' null: 2>&1");
    }
    EXPECT_EQ(differing, "0") << "pixels differ";
    desktop_->Do(w, "key Escape");
    ASSERT_EQ(Wait(), 0);
}

TEST_F(DesktopSessionTest, AClickOnTheSheetUnderAdvancedSettingsChangesNothing) {
    const std::string before = ReadFile(registry_);
    Start("props COM5");
    std::string sheet = desktop_->Window(kSheet);
    desktop_->Click(sheet, kAdvanced[0], kAdvanced[1]);
    std::string advanced = desktop_->Window(kAdvancedCaption);
    ASSERT_FALSE(advanced.empty()) << ReadFile(dir_ / "out");
    CommandOutput(desktop_->Env() + "xdotool mousemove --window " + sheet + " " +
                  std::to_string(kOk[0]) + " " + std::to_string(kOk[1]) + " click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(ReadFile(dir_ / "rc").empty()) << "the sheet took the click";
    EXPECT_EQ(desktop_->Window(kAdvancedCaption), advanced);
    desktop_->Do(advanced, "key Escape");
    desktop_->Do(sheet, "key Escape");
    ASSERT_EQ(Wait(), 0) << ReadFile(dir_ / "out");
    EXPECT_EQ(ReadFile(registry_), before);
}

TEST_F(DesktopSessionTest, ARecordedWindowSessionReplaysToTheSameRegistryBytes) {
    fs::copy_file(registry_, dir_ / "replayed.reg");
    fs::path session = dir_ / "s.ui";
    Start("props COM5 --record '" + session.string() + "'");
    std::string w = desktop_->Window(kSheet);
    desktop_->Do(w, "key Down");
    desktop_->Do(w, "key Tab");
    desktop_->Do(w, "key Down");
    desktop_->Do(w, "key Return");
    ASSERT_EQ(Wait(), 0) << ReadFile(dir_ / "out");
    ASSERT_FALSE(ReadFile(session).empty());
    int status = -1;
    CommandOutput(std::string(LINV_BIN_DIR) + "/linvane --registry '" +
                      (dir_ / "replayed.reg").string() + "' props COM5 --script '" +
                      session.string() + "' >/dev/null",
                  &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(dir_ / "replayed.reg"), ReadFile(registry_)) << ReadFile(session);
}

// SIGTERM in a window session: what was applied is kept, the change not applied is
// discarded, the windows close and the program says what it kept, with status 143.
TEST_F(DesktopSessionTest, SigtermKeepsWhatWasAppliedAndEndsTheWindows) {
    const std::string original = ReadFile(registry_);
    Start("props COM5");
    std::string w = desktop_->Window(kSheet);
    ASSERT_FALSE(w.empty()) << ReadFile(dir_ / "out");
    desktop_->Do(w, "key Down");                // 14400 ...
    desktop_->Do(w, "key shift+Tab key space"); // ... applied: Apply is the control before
    bool saved = false;
    for (int i = 0; i < 300 && !saved; ++i) {
        saved = ReadFile(registry_) != original;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(saved) << ReadFile(dir_ / "out");
    desktop_->Do(w, "key Tab key Down"); // 19200, not applied
    // The session wrote its process id into the lock file when it saved.
    const pid_t pid = std::stoi(ReadFile(registry_.string() + ".lock"));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(Wait(), 143) << ReadFile(dir_ / "out");
    EXPECT_NE(ReadFile(dir_ / "out")
                  .find("linvane: interrupted: what was applied is saved in " + registry_.string() +
                        "; the rest is discarded\n"),
              std::string::npos)
        << ReadFile(dir_ / "out");
    EXPECT_EQ(Baud(), "14400");
}

// Without a display (no X server at the address, or none at all) the terminal is used as
// before: without one either, props refuses with a usage error.
using NoDisplayTest = linvane::testing::ScratchFolderTest;

TEST_F(NoDisplayTest, PropsFallsBackAsBefore) {
    ASSERT_EQ(RunLinvane("install zelkorhubz4 --ip 10.0.0.20").status, 0);
    ::setenv("DISPLAY", ":987", 1);
    linvane::testing::ToolResult r = RunLinvane("props COM5");
    ::unsetenv("DISPLAY");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot open the display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; using the terminal\n"), std::string::npos) << r.err;
    r = RunLinvane("props COM5");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.find("display:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("give --script FILE"), std::string::npos) << r.err;
}

// The desktop library (liblinvdesktop.so, and SDL2 with it) enters the program only when
// a command opens windows: the loader's own account (LD_DEBUG=files) of every file it
// maps shows which commands load it, with a display set for all of them.
class DesktopLibraryTest : public linvane::testing::ScratchFolderTest {
  protected:
    // `linvane ARGS` run by `program` with DISPLAY set to an address where no X server
    // answers: its standard error, the loader's lines included, and its exit status.
    std::string Run(const std::string& args, int& status,
                    const std::string& program = std::string(LINV_BIN_DIR) + "/linvane") {
        fs::path err = dir_ / "stderr.txt";
        CommandOutput("DISPLAY=:987 LD_DEBUG=files '" + program + "' --registry '" +
                          registry_.string() + "' " + args + " </dev/null 2>'" + err.string() +
                          "' >/dev/null",
                      &status);
        return ReadFile(err);
    }
};

TEST_F(DesktopLibraryTest, OnlyACommandThatOpensWindowsLoadsIt) {
    int status = -1;
    ASSERT_EQ(RunLinvane("install zelkorhubz4 --ip 10.0.0.20").status, 0);
    const std::string script = (dir_ / "cancel.ui").string();
    std::ofstream(script) << "cancel\n";
    struct Case {
        const char* args;
        bool loads;
    } cases[] = {
        {"--version", false},
        {"reg export", false},
        {"list", false},
        {"comm set COM5 --baud 19200", false},
        {"props COM5 --ui terminal", false},
        {"props COM5 --script ", false},
        {"props COM5", true},
        {"props COM5 --ui window", true},
    };
    for (const Case& c : cases) {
        std::string args = c.args;
        if (args.ends_with("--script "))
            args += "'" + script + "'";
        SCOPED_TRACE(args);
        std::string err = Run(args, status);
        ASSERT_NE(err.find("file="), std::string::npos) << "no loader lines: " << err;
        EXPECT_EQ(err.find("liblinvdesktop.so") != std::string::npos, c.loads) << err;
        EXPECT_EQ(err.find("libSDL2") != std::string::npos, c.loads) << err;
        if (c.loads) { // the library loaded, and the display it was given did not open
            EXPECT_NE(err.find("linvane: cannot open the display :987"), std::string::npos) << err;
        }
    }
}

// A program whose desktop library is missing says so and goes on as for a display that
// does not open: the terminal, else (none here) the usage error asking for a script.
TEST_F(DesktopLibraryTest, AMissingLibraryFallsBackAsADisplayThatDoesNotOpen) {
    ASSERT_EQ(RunLinvane("install zelkorhubz4 --ip 10.0.0.20").status, 0);
    // The program with its system libraries beside it, and no desktop library anywhere.
    fs::create_directory(dir_ / "bin");
    fs::copy_file(fs::path(LINV_BIN_DIR) / "linvane", dir_ / "bin" / "linvane");
    for (const char* file : {"liblinvprop.so", "liblinvinst.so"})
        fs::create_symlink(fs::path(LINV_BIN_DIR) / file, dir_ / "bin" / file);
    int status = -1;
    std::string err = Run("props COM5", status, (dir_ / "bin" / "linvane").string());
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("linvane: cannot load the desktop library: "), std::string::npos) << err;
    EXPECT_NE(err.find("lib/linvane/liblinvdesktop.so"), std::string::npos) << err;
    EXPECT_NE(err.find("; using the terminal\n"), std::string::npos) << err;
    EXPECT_NE(err.find("give --script FILE"), std::string::npos) << err;
    EXPECT_EQ(err.find("libSDL2"), std::string::npos) << err;
}

} // namespace
