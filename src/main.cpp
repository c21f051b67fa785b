#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/command_line.h"
#include "interactive/interactive_program.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (tolmir::cli::selectsCommandLine(args)) return tolmir::cli::runCommandLine(args);
    return tolmir::runInteractiveProgram(args);
}
