#include "interactive/interactive_program.h"

#include <cstdio>

#include "console/platform.h"
#include "console/terminal/terminal_session.h"
#if defined(_WIN32)
#include <windows.h>

#include "console/windows/windows_console_backend.h"
#else
#include "console/terminal/terminal_backend.h"
#endif
#include "interactive/interactive_run.h"
#include "screens/list_screens.h"
#include "screens/screen_text.h"
#include "support/control_block.h"
#include "util/clock.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

#if defined(_WIN32)
using NativeBackend = WindowsConsoleBackend;
#else
using NativeBackend = TerminalBackend;
#endif

void printKeptLines(std::FILE* stream) {
#if defined(_WIN32)
    // The console shows UTF-8 only while its output code page says so; the user's comes back.
    const UINT savedCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    struct Restore {
        UINT codePage;
        std::FILE* stream;
        ~Restore() {
            std::fflush(stream);
            if (codePage != 0) SetConsoleOutputCP(codePage);
        }
    } restore{savedCodePage, stream};
#endif
    for (const std::string& line : printedKeptLines()) std::fprintf(stream, "%s\n", line.c_str());
    std::fflush(stream);
}

}  // namespace

int runInteractiveProgram(const std::vector<std::string>& directoryWords,
                          const SpellingRules& rules, const ListPreparation& prepare) {
    if (!stdioIsTerminal()) {
        std::fputs(
            "tolmir: the interactive run needs a terminal on standard input and output;\n"
            "see tolmir --help for the command-line use\n",
            stderr);
        return 2;
    }
    NativeBackend backend;
    if (Status started = backend.start(); !started) {
        std::fprintf(stderr, "tolmir: %s\n", started.message().c_str());
        return 1;
    }
    int status = 1;
    {
        ScopedPlatform scoped(backend, monotonicClock());
        ControlBlock cb;
        InteractiveSettings settings;
        settings.fs = &systemFileSystem();
        settings.commandLineDirectory = commandLineDirectory(directoryWords);
        settings.rules = rules;
        settings.editor = nameListEditorStep(prepare);
        settings.review = changeReviewStep();
        status = runInteractive(settings, cb);
    }
    backend.stop();
    printKeptLines(status == 0 ? stdout : stderr);
    if (stopSignal() != 0) {
        std::fprintf(stderr, "tolmir: ended by signal %d\n", stopSignal());
    }
    return status;
}

}  // namespace tolmir
