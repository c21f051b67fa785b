#include "cli/command_line.h"

#include <cstdio>

#include "cli/apply_command.h"
#include "cli/check_command.h"
#include "cli/cli_options.h"
#include "cli/list_command.h"
#include "cli/stderr_run_view.h"
#include "support/file_system.h"

namespace tolmir::cli {

int runCommandLine(const std::vector<std::string>& args) {
    CliOptions options;
    Status s = parseCliOptions(args, &options);
    if (!s) {
        std::fprintf(stderr, "tolmir: %s\n%s", s.message().c_str(), usageLine());
        return 2;
    }
    FileSystem& fs = posixFileSystem();
    switch (options.command) {
        case Command::help:
            std::fputs(helpText(), stdout);
            return 0;
        case Command::version:
            std::puts("tolmir " TOLMIR_VERSION);
            return 0;
        case Command::check:
            return runCheck(fs, options.directory, stdout, stderr);
        case Command::list: {
            StderrRunView view(stderr, isTerminal(stderr));
            return runList(fs, options, view, stdout);
        }
        case Command::apply: {
            StderrRunView view(stderr, isTerminal(stderr));
            return runApply(fs, options, view);
        }
    }
    return 2;
}

}  // namespace tolmir::cli
