#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/command_line.h"
#include "interactive/interactive_program.h"
#include "util/standard_streams.h"

int main(int argc, char** argv) {
    // Before any file is opened, so that none of them can become descriptor 0, 1 or 2.
    if (!tolmir::openClosedStandardDescriptors()) {
        std::fputs("tolmir: cannot open /dev/null for a closed standard descriptor\n", stderr);
        return 1;
    }
    tolmir::ignoreBrokenPipes();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (tolmir::cli::selectsCommandLine(args)) return tolmir::cli::runCommandLine(args);
    tolmir::SpellingRules rules;
    std::vector<std::string> directoryWords;
    if (tolmir::Status s = tolmir::cli::parseInteractiveOptions(args, &rules, &directoryWords);
        !s) {
        std::fprintf(stderr, "tolmir: %s\n%s", s.message().c_str(), tolmir::cli::usageLine());
        return 2;
    }
    return tolmir::runInteractiveProgram(directoryWords, rules);
}
