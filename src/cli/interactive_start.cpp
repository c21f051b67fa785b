#include "cli/interactive_start.h"

#include <cstdio>

#include "cli/stderr_run_view.h"

namespace tolmir::cli {

int startInteractiveRun(const std::vector<std::string>& /*args*/) {
    if (!isTerminal(stdin) || !isTerminal(stdout)) {
        std::fputs(
            "tolmir: the interactive run needs a terminal on standard input and output;\n"
            "see tolmir --help for the command-line use\n",
            stderr);
        return 2;
    }
    std::fputs("tolmir: the interactive run is not available in this build; see tolmir --help\n",
               stderr);
    return 2;
}

}  // namespace tolmir::cli
