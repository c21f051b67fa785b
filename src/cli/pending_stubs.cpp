#include "cli/apply_command.h"
#include "cli/list_command.h"
namespace tolmir::cli {
int runList(FileSystem&, const CliOptions&, RunView&, std::FILE*) {
    return 1;
}
int runApply(FileSystem&, const CliOptions&, RunView&) {
    return 1;
}
}  // namespace tolmir::cli
