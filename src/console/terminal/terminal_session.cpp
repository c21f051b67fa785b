// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/terminal/terminal_session.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "console/terminal/terminal_palette.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

// Drag reports and bracketed paste off: modes curses does not know, that the shell after
// the program must not get.
constexpr char modesOff[] = "\033[?1002l\033[?2004l";

volatile std::sig_atomic_t gResumed = 0;
int gWakePipe[2] = {-1, -1};

SCREEN* gScreen = nullptr;
bool gActive = false;
bool gAtExitRegistered = false;
std::terminate_handler gPreviousTerminate = nullptr;
struct sigaction gSavedContinue;  // SIGCONT before we started
// The ending signals' handlers: they note the signal and wake the input loop.
std::optional<StopSignals> gStopSignals;

// What a crash handler needs, prepared while it is safe to do so: the terminal's modes
// before we started and the bytes that leave the alternate screen.
struct termios gSavedModes;
bool gHaveSavedModes = false;
char gResetBytes[2048] = {};
std::size_t gResetLength = 0;
volatile std::sig_atomic_t gCrashRestoreArmed = 0;

constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void poke() {
    if (gWakePipe[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = write(gWakePipe[1], &byte, 1);
    }
}

// The PC's palette while the program runs, and the terminal's own put back; both empty
// where the terminal's colours are left alone.
std::string gPaletteSet;
std::string gPaletteRestore;
// How long the terminal may take to tell its colours.
constexpr int paletteAnswerMs = 300;

struct sigaction gCursesStop;  // curses' SIGTSTP handler, which ours passes on to

// Before the stop: the modes curses does not know go off, so that the shell gets none of
// them (curses' handler then ends its screen, and puts it back on resume).
extern "C" void onStop(int sig) {
    int savedErrno = errno;
    [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, modesOff, sizeof modesOff - 1);
    if (!gPaletteRestore.empty())
        n = write(STDOUT_FILENO, gPaletteRestore.data(), gPaletteRestore.size());
    if ((gCursesStop.sa_flags & SA_SIGINFO) == 0 && gCursesStop.sa_handler != SIG_DFL &&
        gCursesStop.sa_handler != SIG_IGN) {
        gCursesStop.sa_handler(sig);
    } else {
        // No handler of curses' own: stop as the default action would, and come back here.
        struct sigaction ours;
        sigaction(SIGTSTP, &gCursesStop, &ours);
        sigset_t stop;
        sigset_t before;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &stop, &before);
        raise(SIGTSTP);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        sigaction(SIGTSTP, &ours, nullptr);
    }
    errno = savedErrno;
}

extern "C" void onContinue(int) {
    int savedErrno = errno;
    gResumed = 1;
    poke();
    errno = savedErrno;
}

// Only async-signal-safe calls: raw bytes, tcsetattr, then the signal's default action.
extern "C" void onCrashSignal(int sig) {
    if (gCrashRestoreArmed) {
        gCrashRestoreArmed = 0;
        [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, gResetBytes, gResetLength);
        if (gHaveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedModes);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void onTerminate() {
    stopTerminalSession();
    if (gPreviousTerminate != nullptr) gPreviousTerminate();
    std::abort();
}

void install(int sig, void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

bool disposition(int sig, void (*handler)(int)) {
    struct sigaction current;
    sigaction(sig, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == handler;
}

void appendResetBytes(const char* value, std::size_t length) {
    if (gResetLength + length >= sizeof gResetBytes) return;
    std::memcpy(gResetBytes + gResetLength, value, length);
    gResetLength += length;
}

const char* capabilityText(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    // NOLINTNEXTLINE(performance-no-int-to-ptr): curses' own answer for "not a string"
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
    return value;
}

void appendCapability(const char* name) {
    const char* value = capabilityText(name);
    if (value != nullptr) appendResetBytes(value, std::strlen(value));
}

void prepareCrashRestore() {
    gResetLength = 0;
    std::memcpy(gResetBytes, modesOff, sizeof modesOff - 1);
    gResetLength = sizeof modesOff - 1;
    appendCapability("sgr0");
    appendCapability("cnorm");
    appendCapability("rmkx");
    appendResetBytes(gPaletteRestore.data(), gPaletteRestore.size());
    appendCapability("rmcup");
}

// Keys raw, except that the suspend character still stops the program: curses' raw() turns
// off all signal keys, so Ctrl+C and Ctrl+\ are taken out of the set and signals put back.
void keepSuspendKey() {
    struct termios modes;
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
    modes.c_lflag |= ISIG;
    modes.c_cc[VINTR] = _POSIX_VDISABLE;
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
}

// The terminal's own colours, where it tells them (xterm-like terminals answer OSC 4
// queries): read straight from the terminal before curses reads anything.
std::optional<TerminalPalette> askPalette() {
    writeTerminalBytes(paletteQueries().c_str());
    std::string answers;
    int waited = 0;
    while (waited < paletteAnswerMs && !paletteQueriesAnswered(answers) && answers.size() < 8192) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        constexpr int pollStepMs = 20;
        const int ready = poll(&fd, 1, pollStepMs);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) {
            waited += pollStepMs;
            continue;
        }
        char buffer[512];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) break;
        answers.append(buffer, static_cast<std::size_t>(n));
    }
    return parsePaletteAnswers(answers);
}

// Where the terminal description says the terminal changes its colours: the PC's palette,
// and how to put the terminal's own back (its own answers, else its reset of them).
void preparePalette() {
    gPaletteSet.clear();
    gPaletteRestore.clear();
    const char* initc = capabilityText("initc");
    if (tigetflag(const_cast<char*>("ccc")) <= 0 || initc == nullptr) return;
    // Only the OSC 4 form is asked: other terminals (the Linux console) do not know it.
    if (std::strncmp(initc, "\033]4;", 4) == 0) {
        if (auto own = askPalette()) {
            gPaletteSet = pcPaletteBytes();
            gPaletteRestore = paletteRestoreBytes(*own);
            return;
        }
    }
    const char* reset = capabilityText("oc");
    if (reset == nullptr) return;  // they could not be put back
    gPaletteSet = pcPaletteBytesByInitc(initc);
    if (!gPaletteSet.empty()) gPaletteRestore = reset;
}

bool openWakePipe() {
    if (gWakePipe[0] >= 0) return true;
    if (pipe(gWakePipe) != 0) return false;
    for (int fd : gWakePipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

}  // namespace

bool stdioIsTerminal() {
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

Status startTerminalSession() {
    if (gActive) return Status::refused("the terminal is already in use");
    if (!stdioIsTerminal()) {
        return Status::refused("standard input and output must be a terminal");
    }
    if (!openWakePipe()) return Status::ioError("cannot create a pipe for signals");
    std::setlocale(LC_ALL, "");
    gHaveSavedModes = tcgetattr(STDIN_FILENO, &gSavedModes) == 0;

    // Before newterm: curses puts in handlers of its own for SIGINT and SIGTERM that end
    // the process from inside the handler, but only where it finds none.
    gStopSignals.emplace(poke);
    sigaction(SIGCONT, nullptr, &gSavedContinue);

    gScreen = newterm(nullptr, stdout, stdin);
    if (gScreen == nullptr) {
        gStopSignals.reset();
        const char* term = std::getenv("TERM");
        return Status::ioError(std::string("cannot use the terminal type \"") + (term ? term : "") +
                               "\"");
    }
    gActive = true;
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(25);
    keepSuspendKey();
    preparePalette();
    if (!gPaletteSet.empty()) writeTerminalBytes(gPaletteSet.c_str());

    gResumed = 0;
    install(SIGCONT, onContinue);
    // A stop ignored (a shell without job control) stays ignored.
    sigaction(SIGTSTP, nullptr, &gCursesStop);
    if (gCursesStop.sa_handler != SIG_IGN) install(SIGTSTP, onStop);
    prepareCrashRestore();
    for (int sig : crashSignals) {
        if (disposition(sig, SIG_DFL)) install(sig, onCrashSignal);
    }
    gCrashRestoreArmed = 1;
    if (gPreviousTerminate == nullptr) gPreviousTerminate = std::set_terminate(onTerminate);
    if (!gAtExitRegistered) {
        gAtExitRegistered = true;
        std::atexit(stopTerminalSession);
    }
    return Status::ok();
}

void stopTerminalSession() {
    if (!gActive) return;
    gActive = false;
    gCrashRestoreArmed = 0;
    writeTerminalBytes(modesOff);
    if (!gPaletteRestore.empty()) writeTerminalBytes(gPaletteRestore.c_str());
    endwin();
    delscreen(gScreen);
    gScreen = nullptr;
    std::fflush(stdout);
    // What arrives from now on gets the action it had before; a request already seen stays.
    gStopSignals.reset();
    sigaction(SIGCONT, &gSavedContinue, nullptr);
    if (gCursesStop.sa_handler != SIG_IGN) sigaction(SIGTSTP, &gCursesStop, nullptr);
}

bool terminalSessionActive() {
    return gActive;
}

int terminalWakeFd() {
    return gWakePipe[0];
}

void clearTerminalWakeups() {
    char buffer[64];
    while (gWakePipe[0] >= 0 && read(gWakePipe[0], buffer, sizeof buffer) > 0) {
    }
}

bool takeTerminalResumed() {
    if (gResumed == 0) return false;
    gResumed = 0;
    // The stop put the terminal's own colours back.
    if (gActive && !gPaletteSet.empty()) writeTerminalBytes(gPaletteSet.c_str());
    return true;
}

void writeTerminalBytes(const char* bytes) {
    std::fflush(stdout);
    std::size_t length = std::strlen(bytes);
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

}  // namespace tolmir
