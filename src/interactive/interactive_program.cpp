// SPDX-License-Identifier: GPL-3.0-or-later
#include "interactive/interactive_program.h"

#include <cstdio>
#include <string>

#include "console/platform.h"
#include "console/terminal/terminal_session.h"
#if defined(_WIN32)
#include <windows.h>

#include "console/windows/windows_console_backend.h"
#else
#include "console/terminal/terminal_backend.h"
#endif
#include "interactive/interactive_run.h"
#include "interactive/list_steps.h"
#include "screens/kept_lines.h"
#include "support/control_block.h"
#include "util/clock.h"
#include "util/standard_text.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

#if defined(_WIN32)
using NativeBackend = WindowsConsoleBackend;
#else
using NativeBackend = TerminalBackend;
#endif

void printKeptLines(std::FILE* stream) {
    for (const std::string& line : printedKeptLines()) writeLine(stream, line);
}

}  // namespace

int runInteractiveProgram(const std::vector<std::string>& directoryWords,
                          const SpellingRules& rules, const ListPreparation& prepare) {
    if (!stdioIsTerminal()) {
        writeText(stderr,
                  "tolmir: the interactive run needs a terminal on standard input and output;\n"
                  "see tolmir --help for the command-line use\n");
        return 2;
    }
    NativeBackend backend;
    if (Status started = backend.start(); !started) {
        writeLine(stderr, "tolmir: " + started.message());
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
    std::FILE* const finishing = status == 0 ? stdout : stderr;
    printKeptLines(finishing);
    if (stopSignal() != 0) {
        writeLine(stderr, "tolmir: ended by signal " + std::to_string(stopSignal()));
    }
#if defined(_WIN32)
    holdConsoleWhenOursAlone(finishing);
#endif
    return status;
}

}  // namespace tolmir
