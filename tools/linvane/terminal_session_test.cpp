// Runs linvane as a person at a terminal does: in a terminal multiplexer (tmux, on a
// private server the test starts and kills), reading the screen and pressing keys.
#include "tool_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using linvane::testing::CommandOutput;
using linvane::testing::ReadFile;

namespace {

// One tmux server of the test's own, killed when the test ends, and its socket removed
// (tmux leaves it behind: a run of the tests would leave a socket for each).
class Terminal {
  public:
    explicit Terminal(const std::string& name)
        : socket_("linvane-" + name + "-" + std::to_string(::getpid())),
          tmux_("env -u TMUX tmux -f /dev/null -L " + socket_) {}
    ~Terminal() {
        CommandOutput(tmux_ + " kill-server 2>/dev/null");
        const char* tmpdir = std::getenv("TMUX_TMPDIR");
        std::error_code ignored;
        fs::remove(fs::path(tmpdir && *tmpdir ? tmpdir : "/tmp") /
                       ("tmux-" + std::to_string(::getuid())) / socket_,
                   ignored);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Runs `command` in a `cols` x `lines` terminal of type `term`; "EXIT n" shows when it
    // ends.
    void Start(const std::string& command, const std::string& term = "screen", int cols = 100,
               int lines = 36) {
        std::string inner =
            "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=" + term + " " + command +
            "; echo EXIT \\$?; sleep 120"; // $? of the command, not of the shell that starts tmux
        CommandOutput(tmux_ + " new-session -d -x " + std::to_string(cols) + " -y " +
                      std::to_string(lines) + " \"" + inner + "\"");
    }
    std::string Screen() { return CommandOutput(tmux_ + " capture-pane -p"); }
    // The screen with the lines that wrapped joined again.
    std::string Joined() { return CommandOutput(tmux_ + " capture-pane -p -J"); }
    // The screen with its attributes as escape sequences (reverse video is "\033[7m").
    std::string ScreenWithAttributes() { return CommandOutput(tmux_ + " capture-pane -p -e"); }
    // Waits until the screen shows `text`; false after 30 seconds without it.
    bool WaitFor(const std::string& text) {
        for (int i = 0; i < 300; ++i) {
            if (Screen().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Waits until `text` first shows on row `row`, or with -1 until it is gone; false after
    // 30 seconds.
    bool WaitForRow(const std::string& text, int row) {
        for (int i = 0; i < 300; ++i) {
            if (Find(text).first == row)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    void Keys(const std::string& keys) { CommandOutput(tmux_ + " send-keys " + keys); }
    // The cell (0-based row and column, in characters) where `text` first shows on the
    // screen, or {-1, -1}.
    std::pair<int, int> Find(const std::string& text) {
        std::istringstream lines(Screen());
        std::string line;
        for (int row = 0; std::getline(lines, line); ++row)
            if (size_t at = line.find(text); at != std::string::npos) {
                int col = 0;
                for (size_t i = 0; i < at; ++i)
                    col += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
                return {row, col};
            }
        return {-1, -1};
    }
    // Clicks the mouse's first button on a cell as an xterm reports it in its SGR mode
    // (1-based column and row); tmux hands the typed report to the program as it is.
    void Click(std::pair<int, int> cell) {
        std::string at = std::to_string(cell.second + 1) + ";" + std::to_string(cell.first + 1);
        CommandOutput(tmux_ + " send-keys -l \"$(printf '\\033[<0;" + at + "M\\033[<0;" + at +
                      "m')\"");
    }

  private:
    std::string socket_;
    std::string tmux_;
};

class TerminalSessionTest : public linvane::testing::ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        if (CommandOutput("command -v tmux").empty())
            GTEST_SKIP() << "tmux is not installed (scripts/bootstrap.sh installs it)";
        ASSERT_EQ(std::system((Linvane() + " reg import '" + std::string(LINV_SOURCE_DIR) +
                               "/examples/zelkor-wave2.reg' >/dev/null")
                                  .c_str()),
                  0);
        original_ = ReadFile(registry_);
    }

    std::string Linvane() const {
        return std::string(LINV_BIN_DIR) + "/linvane --registry '" + registry_.string() + "'";
    }

    // Replays a recorded session on COM5's sheet as a script, from the original registry:
    // the file must end as `saved`, as the session left it.
    void ExpectReplayLeaves(const fs::path& recording, const std::string& saved) {
        std::ofstream(registry_, std::ios::binary) << original_;
        EXPECT_EQ(
            std::system((Linvane() + " props COM5 --script '" + recording.string() + "' >/dev/null")
                            .c_str()),
            0);
        EXPECT_EQ(ReadFile(registry_), saved);
    }

    std::string original_;
};

constexpr char kPortSheet[] = "Zelkor Wave 2 Port 1 (COM5) Properties";

TEST_F(TerminalSessionTest, TheBitRateChangedWithTheKeyboardIsSavedAndTheRecordingReplays) {
    const fs::path recording = dir_ / "session.ui";
    {
        Terminal t("rate");
        t.Start(Linvane() + " props COM5 --record '" + recording.string() + "'");
        ASSERT_TRUE(t.WaitFor(kPortSheet)) << t.Screen();
        EXPECT_NE(t.Screen().find("< OK > [ Cancel ] [ Apply ]"), std::string::npos) << t.Screen();
        t.Keys("Down"); // the bit rate box has the focus: the next rate
        ASSERT_TRUE(t.WaitFor("14400")) << t.Screen();
        t.Keys("Enter");
        ASSERT_TRUE(t.WaitFor("EXIT 0")) << t.Screen();
    }
    EXPECT_NE(CommandOutput(Linvane() + " comm get COM5").find("BaudRate: 14400"),
              std::string::npos);
    const std::string saved = ReadFile(registry_);
    EXPECT_EQ(ReadFile(recording), "select 1301 #12\nok\n");

    ExpectReplayLeaves(recording, saved);
}

TEST_F(TerminalSessionTest, EscCancelsAndLeavesTheFileUnchanged) {
    Terminal t("esc");
    t.Start(Linvane() + " props COM5");
    ASSERT_TRUE(t.WaitFor(kPortSheet)) << t.Screen();
    t.Keys("Down");
    ASSERT_TRUE(t.WaitFor("14400")) << t.Screen();
    t.Keys("Escape");
    ASSERT_TRUE(t.WaitFor("EXIT 0")) << t.Screen();
    EXPECT_EQ(ReadFile(registry_), original_);
}

TEST_F(TerminalSessionTest, AMessageBoxIsAnsweredAndTheSheetGoesOn) {
    const fs::path recording = dir_ / "session.ui";
    Terminal t("box");
    t.Start(Linvane() + " props COM5 --record '" + recording.string() + "'");
    ASSERT_TRUE(t.WaitFor(kPortSheet)) << t.Screen();
    // Letters in the bit rate box are refused when OK checks it: a warning box.
    t.Keys("BSpace BSpace BSpace BSpace x");
    ASSERT_TRUE(t.WaitFor("x ")) << t.Screen();
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Warning:")) << t.Screen();
    EXPECT_NE(t.Screen().find("< OK >"), std::string::npos) << t.Screen();
    t.Keys("Enter"); // answers the box; the sheet is still open
    ASSERT_TRUE(t.WaitFor("Flow control")) << t.Screen();
    t.Keys("Escape");
    ASSERT_TRUE(t.WaitFor("EXIT 0")) << t.Screen();
    EXPECT_EQ(ReadFile(registry_), original_);
    EXPECT_EQ(ReadFile(recording), "type 1301 \"x\"\nok\nanswer ok\ncancel\n");
}

// A UTF-8 terminal sends "é" as two bytes; the adapter's description stores it as the
// one Windows-1252 byte E9, a character outside Windows-1252 is not typed, and the
// recording (UTF-8 text) replays to the same bytes.
TEST_F(TerminalSessionTest, TypedTextIsStoredInWindows1252AndTheRecordingReplays) {
    const fs::path recording = dir_ / "session.ui";
    {
        Terminal t("typed");
        t.Start(Linvane() + " props 0000 --record '" + recording.string() + "'", "xterm-256color");
        ASSERT_TRUE(t.WaitFor("Device Configuration")) << t.Screen();
        t.Keys("M-p"); // Properties... of the adapter row: the description has the focus
        ASSERT_TRUE(t.WaitFor("Description:")) << t.Screen();
        t.Keys("-l 'é'");
        t.Keys("-l 'ő'");
        ASSERT_TRUE(t.WaitFor("ő cannot be typed here")) << t.Screen();
        t.Keys("Enter"); // OK of Device Properties
        ASSERT_TRUE(t.WaitForRow("Description:", -1)) << t.Screen();
        auto ok = t.Find("< OK >");
        t.Click({ok.first, ok.second + 2});
        ASSERT_TRUE(t.WaitFor("Your device configuration has changed")) << t.Screen();
        t.Keys("Enter");
        ASSERT_TRUE(t.WaitFor("EXIT 0")) << t.Screen();
    }
    const std::string line = "\"Screenname\"=hex(1):e9,00,00\r\n";
    EXPECT_NE(CommandOutput(Linvane() + " reg export").find(line), std::string::npos)
        << CommandOutput(Linvane() + " reg export | grep -a Screenname");
    const std::string saved = ReadFile(registry_);
    EXPECT_EQ(ReadFile(recording), "click 1103\ntype 1201 \"é\"\nok\nok\nanswer ok\n");

    std::ofstream(registry_, std::ios::binary) << original_;
    EXPECT_EQ(
        std::system(
            (Linvane() + " props 0000 --script '" + recording.string() + "' >/dev/null").c_str()),
        0);
    EXPECT_EQ(ReadFile(registry_), saved);
}

// A description holding the Windows-1252 bytes E9 and 80 shows as "é" and "€", one cell
// each: the field's row is as wide as the rows around it, and the caret's cell after End is
// the one after "€".
TEST_F(TerminalSessionTest, StoredWindows1252TextShowsOneCellACharacter) {
    const fs::path script = dir_ / "describe.ui";
    std::ofstream(script) << "click 1103\ntype 1201 \"Café €\"\nok\nok\nanswer ok\n";
    ASSERT_EQ(
        std::system(
            (Linvane() + " props 0000 --script '" + script.string() + "' >/dev/null").c_str()),
        0);
    ASSERT_NE(CommandOutput(Linvane() + " reg export")
                  .find("\"Screenname\"=hex(1):43,61,66,e9,20,80,00,00"),
              std::string::npos);
    Terminal t("shown");
    t.Start(Linvane() + " props 0000");
    ASSERT_TRUE(t.WaitFor("Device Configuration")) << t.Screen();
    t.Keys("M-p End");
    ASSERT_TRUE(t.WaitFor("Description:   Café € ")) << t.Screen();
    auto field = t.Find("Café €");
    std::istringstream rows(t.Screen());
    std::vector<size_t> widths; // in characters
    for (std::string row; std::getline(rows, row);) {
        size_t chars = 0;
        for (char ch : row)
            chars += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
        widths.push_back(chars);
    }
    ASSERT_GT(field.first, 0);
    EXPECT_EQ(widths[size_t(field.first)], widths[size_t(field.first) - 1]) << t.Screen();
    EXPECT_NE(t.ScreenWithAttributes().find("Café €\033[7m "), std::string::npos)
        << t.ScreenWithAttributes();
    t.Keys("Escape Escape");
    ASSERT_TRUE(t.WaitFor("EXIT 0")) << t.Screen();
}

TEST_F(TerminalSessionTest, TheMouseChoosesFromADropDownListAndPressesOk) {
    const fs::path recording = dir_ / "session.ui";
    {
        // A terminal type whose mouse reports ncurses reads in the SGR form.
        Terminal t("mouse");
        t.Start(Linvane() + " props COM5 --record '" + recording.string() + "'", "xterm-256color");
        ASSERT_TRUE(t.WaitFor(kPortSheet)) << t.Screen();
        auto parity = t.Find("Parity:");
        auto none = t.Find("None"); // the parity box, on the row of its label
        ASSERT_EQ(none.first, parity.first) << t.Screen();
        t.Click(none);
        ASSERT_TRUE(t.WaitFor("Even")) << t.Screen(); // the list opened below the box
        auto even = t.Find("Even");
        EXPECT_GT(even.first, none.first);
        t.Click(even);
        // The list closes and its box shows the choice.
        ASSERT_TRUE(t.WaitForRow("Odd", -1)) << t.Screen();
        EXPECT_EQ(t.Find("Even").first, none.first) << t.Screen();
        auto ok = t.Find("< OK >");
        t.Click({ok.first, ok.second + 2});
        ASSERT_TRUE(t.WaitFor("EXIT 0")) << t.Screen();
    }
    EXPECT_NE(CommandOutput(Linvane() + " comm get COM5").find("Parity: 2"), std::string::npos)
        << CommandOutput(Linvane() + " comm get COM5");
    const std::string saved = ReadFile(registry_);
    EXPECT_EQ(ReadFile(recording), "focus 1303\nselect 1303 #0\nok\n");

    ExpectReplayLeaves(recording, saved);
}

TEST_F(TerminalSessionTest, TheAdaptersSheetShowsItsTreeRows) {
    Terminal t("tree");
    t.Start(Linvane() + " props 0000");
    ASSERT_TRUE(t.WaitFor("Device Configuration")) << t.Screen();
    const std::string screen = t.Screen();
    EXPECT_NE(screen.find("├─  Zelkor Wave 2 Port 1 (COM5)"), std::string::npos) << screen;
    EXPECT_NE(screen.find("└─  Zelkor Wave 2 Port 2 (COM6)"), std::string::npos) << screen;
    t.Keys("Escape");
    ASSERT_TRUE(t.WaitFor("EXIT 0")) << t.Screen();
    EXPECT_EQ(ReadFile(registry_), original_);
}

TEST_F(TerminalSessionTest, TheAddressPromptOfAnInstallationIsWorkedAtTheTerminal) {
    Terminal t("install");
    t.Start(Linvane() + " install ZelkorHubZ4");
    ASSERT_TRUE(t.WaitFor("Add New Zelkor Hardware")) << t.Screen();
    t.Keys("Enter"); // the address as offered
    ASSERT_TRUE(t.WaitFor("EXIT 0")) << t.Screen();
    EXPECT_NE(t.Screen().find("COM7"), std::string::npos) << t.Screen();
}

// Apply saves at once. Whatever then ends the session (Ctrl-C, SIGTERM, a kill), what was
// applied is in the file, whole; Ctrl-C and SIGTERM give the terminal back, say what was
// kept and exit 130 and 143, discarding the change not applied.
TEST_F(TerminalSessionTest, WhatWasAppliedIsKeptWhateverEndsTheSession) {
    struct Case {
        const char* name;
        int signal; // 0: Ctrl-C typed at the terminal
        const char* exit;
    };
    const std::vector<Case> cases = {
        {"ctrl-c", 0, "EXIT 130"},
        {"sigterm", SIGTERM, "EXIT 143"},
        {"sigkill", SIGKILL, "EXIT 137"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(registry_, std::ios::binary) << original_;
        Terminal t(c.name);
        t.Start(Linvane() + " props COM5");
        ASSERT_TRUE(t.WaitFor(kPortSheet)) << t.Screen();
        t.Keys("Down");
        ASSERT_TRUE(t.WaitFor("14400")) << t.Screen();
        t.Keys("BTab Space"); // Apply (the last control before the bit rate box): saved at once
        bool saved = false;
        for (int i = 0; i < 300 && !saved; ++i) {
            saved = ReadFile(registry_) != original_;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(saved) << t.Screen();
        t.Keys("Tab Down"); // back to the bit rate box: a change that is not applied
        ASSERT_TRUE(t.WaitFor("19200")) << t.Screen();
        if (c.signal == 0) {
            t.Keys("C-c");
        } else {
            // The session wrote its process id into the lock file when it saved.
            const pid_t pid = std::stoi(ReadFile(registry_.string() + ".lock"));
            ASSERT_EQ(::kill(pid, c.signal), 0);
        }
        ASSERT_TRUE(t.WaitFor(c.exit)) << t.Screen();
        const std::string screen = t.Joined();
        if (c.signal != SIGKILL) {
            EXPECT_EQ(screen.find(kPortSheet), std::string::npos) << screen; // given back
            EXPECT_NE(screen.find("linvane: interrupted: what was applied is saved in " +
                                  registry_.string() + "; the rest is discarded"),
                      std::string::npos)
                << screen;
        }
        const std::string rate = CommandOutput(Linvane() + " comm get COM5");
        EXPECT_NE(rate.find("BaudRate: 14400"), std::string::npos) << rate;
    }
}

// A session that loaded the file before another command changed it refuses to overwrite
// it: a message box says so, nothing is saved, and the command ends with status 1. The
// box names the file as its path reads (a folder named "Café", in UTF-8, is not shown as
// "CafÃ©").
TEST_F(TerminalSessionTest, ASessionDoesNotOverwriteAFileChangedMeanwhile) {
    const fs::path folder = dir_ / "Caf\xC3\xA9";
    fs::create_directories(folder);
    fs::copy_file(registry_, folder / "registry.reg");
    registry_ = folder / "registry.reg";
    Terminal t("conflict");
    t.Start(Linvane() + " props COM5");
    ASSERT_TRUE(t.WaitFor(kPortSheet)) << t.Screen();
    t.Keys("Down");
    ASSERT_TRUE(t.WaitFor("14400")) << t.Screen();
    int status = -1;
    CommandOutput(Linvane() + " comm set COM6 --baud 300", &status);
    ASSERT_EQ(status, 0);
    const std::string changed = ReadFile(registry_);
    t.Keys("BTab Space"); // Apply
    ASSERT_TRUE(t.WaitFor("Not Saved")) << t.Screen();
    const std::string box = t.Screen();
    EXPECT_NE(box.find("was changed by another command"), std::string::npos) << box;
    EXPECT_NE(box.find("\xC3\xA9"), std::string::npos) << box;         // é
    EXPECT_EQ(box.find("\xC3\x83\xC2\xA9"), std::string::npos) << box; // Ã©
    t.Keys("Enter");                                                   // answers the box
    ASSERT_TRUE(t.WaitForRow("Not Saved", -1)) << t.Screen();
    t.Keys("Escape");
    ASSERT_TRUE(t.WaitFor("EXIT 1")) << t.Screen();
    EXPECT_NE(t.Joined().find("linvane: registry not saved: " + registry_.string() +
                              " was changed by another command"),
              std::string::npos)
        << t.Joined();
    EXPECT_EQ(ReadFile(registry_), changed);
}

// The size most terminals and SSH sessions open with.
constexpr int kCols = 80, kLines = 24;

// Every text of the screen in `texts` shows whole, on the screen's rows.
void ExpectWhole(Terminal& t, const std::vector<std::string>& texts) {
    const std::string screen = t.Screen();
    for (const std::string& text : texts)
        EXPECT_NE(screen.find(text), std::string::npos) << "\"" << text << "\" in\n" << screen;
}

TEST_F(TerminalSessionTest, TheAdaptersSheetAndRenumberPortsShowWholeAt80x24) {
    Terminal t("adapter80");
    t.Start(Linvane() + " props 0000", "screen", kCols, kLines);
    ASSERT_TRUE(t.WaitFor("Device Configuration")) << t.Screen();
    ExpectWhole(t, {"< OK >", "[ Cancel ]", "[ Apply ]", "Properties...", "Copy Port Settings...",
                    "Renumber Ports...", "Help", "Zelkor Wave 2 Port 1 (COM5)"});
    t.Keys("M-r"); // the button's mnemonic opens its dialog
    ASSERT_TRUE(t.WaitFor("Renumber Ports ")) << t.Screen();
    ASSERT_TRUE(t.WaitFor("De-Select All")) << t.Screen();
    ExpectWhole(t, {"Select All", "De-Select All", "Select Ports to Renumber", "OK", "Cancel",
                    "skip renumbering a port", "NOTE: You may need"});
    t.Keys("Escape");
    ASSERT_TRUE(t.WaitForRow("De-Select All", -1)) << t.Screen();
    // The focus is back on the button that opened it, and the key line says so.
    ASSERT_TRUE(t.WaitFor("Enter Renumber Ports ")) << t.Screen();
    t.Keys("Escape");
    ASSERT_TRUE(t.WaitFor("EXIT 0")) << t.Screen();
    EXPECT_EQ(ReadFile(registry_), original_);
}

TEST_F(TerminalSessionTest, APortsSheetAt80x24ShowsItsTextsAndTypingReplacesTheRate) {
    const fs::path recording = dir_ / "session.ui";
    {
        Terminal t("port80");
        t.Start(Linvane() + " props COM5 --record '" + recording.string() + "'", "screen", kCols,
                kLines);
        ASSERT_TRUE(t.WaitFor(kPortSheet)) << t.Screen();
        ExpectWhole(t, {"Bits per second:", "Restore Defaults", "Advanced...", "< OK >",
                        "[ Cancel ]", "[ Apply ]"});
        // Round the tab stops and back into the rate field: its text is selected, and
        // typing replaces it.
        t.Keys("Tab BTab 3 8 4 0 0");
        ASSERT_TRUE(t.WaitFor("38400 ")) << t.Screen();
        EXPECT_EQ(t.Screen().find("1920038400"), std::string::npos) << t.Screen();
        t.Keys("Enter");
        ASSERT_TRUE(t.WaitFor("EXIT 0")) << t.Screen();
    }
    EXPECT_NE(CommandOutput(Linvane() + " comm get COM5").find("BaudRate: 38400"),
              std::string::npos)
        << CommandOutput(Linvane() + " comm get COM5");
    EXPECT_EQ(ReadFile(recording), "focus 1302\nfocus 1301\ntype 1301 \"38400\"\nok\n");
}

TEST_F(TerminalSessionTest, F1ShowsTheTopicsTextAndEscReturnsToTheSheet) {
    Terminal t("help80");
    t.Start(Linvane() + " props COM5", "screen", kCols, kLines);
    ASSERT_TRUE(t.WaitFor(kPortSheet)) << t.Screen();
    t.Keys("F1");
    ASSERT_TRUE(t.WaitFor("This page sets how the serial port")) << t.Screen();
    EXPECT_NE(t.Find(" Port Settings ").first, -1) << t.Screen(); // titled with the topic
    t.Keys("Escape");
    ASSERT_TRUE(t.WaitForRow("This page sets how the serial port", -1)) << t.Screen();
    ASSERT_TRUE(t.WaitFor(kPortSheet)) << t.Screen();
    t.Keys("Escape");
    ASSERT_TRUE(t.WaitFor("EXIT 0")) << t.Screen();
    EXPECT_EQ(ReadFile(registry_), original_);
}

TEST_F(TerminalSessionTest, SpaceTogglesTheRowTheCaretMarksInCopyPortSettings) {
    Terminal t("copy80");
    t.Start(Linvane() + " props 0000", "screen", kCols, kLines);
    ASSERT_TRUE(t.WaitFor("Device Configuration")) << t.Screen();
    t.Keys("M-c");
    ASSERT_TRUE(t.WaitFor("De-Select All")) << t.Screen();
    // Tab to the list of target ports: the caret mark is on its first row (the adapter),
    // Down moves it to the first port, and Space toggles that row.
    t.Keys("Tab");
    ASSERT_TRUE(t.WaitFor("◂")) << t.Screen();
    EXPECT_EQ(t.Find("◂").first, t.Find("Zelkor Wave 2 ").first) << t.Screen();
    const int port = t.Find("Zelkor Wave 2 Port 1").first;
    t.Keys("Down");
    ASSERT_TRUE(t.WaitForRow("◂", port)) << t.Screen();
    auto reversed = [&] {
        std::istringstream lines(t.ScreenWithAttributes());
        std::string line;
        for (int row = 0; std::getline(lines, line); ++row)
            if (row == port)
                return line.find("\033[7m") != std::string::npos ||
                       line.find(";7m") != std::string::npos;
        return false;
    };
    EXPECT_FALSE(reversed()) << t.ScreenWithAttributes();
    t.Keys("Space");
    bool shown = false;
    for (int i = 0; i < 100 && !(shown = reversed()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(shown) << t.ScreenWithAttributes();
    EXPECT_EQ(t.Find("◂").first, port);
    t.Keys("Escape");
    ASSERT_TRUE(t.WaitForRow("De-Select All", -1)) << t.Screen();
    t.Keys("Escape");
    ASSERT_TRUE(t.WaitFor("EXIT 0")) << t.Screen();
    EXPECT_EQ(ReadFile(registry_), original_);
}

TEST_F(TerminalSessionTest, LinvaneAloneOpensTheHomeScreenAt80By24) {
    const fs::path recording = dir_ / "manager.ui";
    Terminal t("manager");
    t.Start(Linvane() + " manager --record '" + recording.string() + "'", "screen", kCols, kLines);
    ASSERT_TRUE(t.WaitFor("Zelkor Linvane Devices")) << t.Screen();
    ASSERT_TRUE(t.WaitFor("Other ports")) << t.Screen();
    for (const char* text : {"Zelkor Wave 2", "Port 1 (COM5)", "(COM1)", "Properties...",
                             "Add Adapter...", "Check...", "Close"})
        EXPECT_NE(t.Find(text).first, -1) << text << "\n" << t.Screen();
    t.Keys("Down"); // the adapter's first port
    t.Keys("Escape");
    ASSERT_TRUE(t.WaitFor("EXIT 0")) << t.Screen();
    EXPECT_EQ(ReadFile(registry_), original_);
    EXPECT_NE(ReadFile(recording).find("key 1001 down"), std::string::npos) << ReadFile(recording);

    // No command: a person is at the terminal, so the home screen opens.
    Terminal bare("bare");
    bare.Start(Linvane(), "screen", kCols, kLines);
    ASSERT_TRUE(bare.WaitFor("Zelkor Linvane Devices")) << bare.Screen();
    bare.Keys("Escape");
    EXPECT_TRUE(bare.WaitFor("EXIT 0")) << bare.Screen();
}

} // namespace

// The home screen saves each completed action at once: Ctrl-C after a Remove keeps the
// removal. A file another command changed meanwhile is not overwritten: a message box
// says so and the command ends with status 1.
TEST_F(TerminalSessionTest, TheHomeScreenSavesEachActionAtOnceUnlessTheFileChangedMeanwhile) {
    struct Case {
        const char* name;
        bool changedMeanwhile;
        const char* exit;
    };
    for (const Case& c : {Case{"removed", false, "EXIT 130"}, Case{"refused", true, "EXIT 1"}}) {
        SCOPED_TRACE(c.name);
        std::ofstream(registry_, std::ios::binary) << original_;
        Terminal t(c.name);
        t.Start(Linvane() + " manager", "screen", kCols, kLines);
        ASSERT_TRUE(t.WaitFor("Other ports")) << t.Screen();
        std::string expected;
        if (c.changedMeanwhile) {
            int status = -1;
            CommandOutput(Linvane() + " comm set COM6 --baud 300", &status);
            ASSERT_EQ(status, 0);
            expected = ReadFile(registry_);
        }
        t.Keys("M-r"); // Remove, on the adapter's row that is selected first
        ASSERT_TRUE(t.WaitFor("and its 2 ports?")) << t.Screen();
        t.Keys("Enter"); // Yes
        if (c.changedMeanwhile) {
            ASSERT_TRUE(t.WaitFor("Not Saved")) << t.Screen();
            EXPECT_NE(t.Screen().find("another command since it was loaded"), std::string::npos)
                << t.Screen();
            t.Keys("Enter"); // answers the box
            ASSERT_TRUE(t.WaitForRow("Not Saved", -1)) << t.Screen();
            t.Keys("Escape");
        } else {
            ASSERT_TRUE(t.WaitForRow("Zelkor Wave 2", -1)) << t.Screen();
            EXPECT_EQ(ReadFile(registry_).find("ZelkorLinvane\\0000]"), std::string::npos);
            t.Keys("C-c");
        }
        ASSERT_TRUE(t.WaitFor(c.exit)) << t.Screen();
        if (c.changedMeanwhile) {
            EXPECT_NE(t.Joined().find("linvane: registry not saved: " + registry_.string() +
                                      " was changed by another command"),
                      std::string::npos)
                << t.Joined();
            EXPECT_EQ(ReadFile(registry_), expected);
        } else {
            const std::string list = CommandOutput(Linvane() + " list");
            EXPECT_EQ(list.find("Zelkor Wave 2"), std::string::npos) << list;
            EXPECT_NE(list.find("COM1"), std::string::npos) << list;
        }
    }
}
