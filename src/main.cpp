// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/command_line.h"
#include "interactive/interactive_program.h"
#include "util/standard_streams.h"
#include "util/standard_text.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "util/windows_text.h"

namespace {

// The arguments as UTF-8, the program's own text, whatever the console's code page; and
// standard input and output in binary mode, so that a listing's lines end in LF there too.
std::vector<std::string> programArguments(int, char**) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i) args.push_back(tolmir::wideToUtf8(wide[i]));
    if (wide) LocalFree(wide);
    return args;
}

}  // namespace
#else
namespace {

std::vector<std::string> programArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace
#endif

namespace {

// What the command line and the run did not catch: out of memory outside any run, said
// without asking for more memory.
void reportUncaught() {
    std::fputs("tolmir: out of memory, or an internal failure: the run ended there\n", stderr);
}

}  // namespace

int main(int argc, char** argv) try {
    // Before any file is opened, so that none of them can become descriptor 0, 1 or 2.
    if (!tolmir::openClosedStandardDescriptors()) {
        std::fputs("tolmir: cannot open /dev/null for a closed standard descriptor\n", stderr);
        return 1;
    }
    tolmir::ignoreBrokenPipes();
    const std::vector<std::string> args = programArguments(argc, argv);
    if (tolmir::cli::selectsCommandLine(args)) return tolmir::cli::runCommandLine(args);
    tolmir::SpellingRules rules;
    std::vector<std::string> directoryWords;
    if (tolmir::Status s = tolmir::cli::parseInteractiveOptions(args, &rules, &directoryWords);
        !s) {
        tolmir::writeText(stderr, tolmir::cli::usageError(s.message()));
        return 2;
    }
    return tolmir::runInteractiveProgram(directoryWords, rules);
} catch (...) {
    reportUncaught();
    return 1;
}
