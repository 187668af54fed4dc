/*
 * Handles SIGINT and SIGTERM so an interrupted session says what was kept and exits with status
 * 128 plus the signal. The handler records the first signal. When a person works the dialogs, it
 * only points standard input at /dev/null so a waiting read ends. Otherwise it writes a prepared
 * line and exits at once, unless a SaveUnderway is alive, whose destructor then ends the program.
 */
#include "interrupt.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace linvane {

namespace {

// Only the first signal is kept; a later one leaves it as it is.
volatile std::sig_atomic_t gSignal = 0;
volatile std::sig_atomic_t gTerminal = 0;
volatile std::sig_atomic_t gSaving = 0;
volatile std::sig_atomic_t gSavedSome = 0;
bool gCaught = false;
// The two lines the handler may write, made before it can run.
std::string gNothingSaved, gAppliedSaved;

const std::string& Line() {
    return gSavedSome ? gAppliedSaved : gNothingSaved;
}

// Uses only write and _exit, so it may run inside the handler; a failed write is ignored.
[[noreturn]] void SayAndEnd() {
    const std::string& line = Line();
    ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    (void)written;
    ::_exit(128 + gSignal);
}

void OnSignal(int sig) {
    if (gSignal == 0)
        gSignal = sig;
    if (gTerminal) {
        // The person's input ends here: the waiting dialog reads the end of it.
        int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::dup2(fd, STDIN_FILENO);
            ::close(fd);
        }
        return;
    }
    if (!gSaving)
        SayAndEnd();
}

} // namespace

// Builds both lines before the handlers exist, so the handler never allocates. A second call
// refreshes the lines and the terminal flag but installs nothing again.
void CatchInterrupts(bool terminal, const std::string& registryPath) {
    gNothingSaved = "linvane: interrupted: nothing was saved; " + registryPath + " is as it was\n";
    gAppliedSaved = "linvane: interrupted: what was applied is saved in " + registryPath +
                    "; the rest is discarded\n";
    gTerminal = terminal;
    if (gCaught)
        return;
    gCaught = true;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no restart: a read that waits for the person ends
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

int InterruptSignal() {
    return gSignal;
}

std::string InterruptedLine() {
    return Line();
}

int InterruptedStatus() {
    return 128 + gSignal;
}

SaveUnderway::SaveUnderway() {
    gSaving = 1;
}

void SaveUnderway::Done(bool saved) {
    if (saved)
        gSavedSome = 1;
}

SaveUnderway::~SaveUnderway() {
    gSaving = 0;
    // A signal that came during the save ends the program here, with the line chosen after any
    // Done(true).
    if (gSignal != 0 && !gTerminal && gCaught)
        SayAndEnd();
}

} // namespace linvane
