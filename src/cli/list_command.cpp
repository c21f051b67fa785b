#include "cli/list_command.h"

#include <string>
#include <vector>

#include "pipeline/load_phases.h"

namespace tolmir::cli {

bool alphabetisedNames(FileSystem& fs, const CliOptions& options, ControlBlock& cb, RunView& view,
                       HeldNameTable* table, PrefixList* prefixesRead) {
    if (fs.kindOf(options.directory) != FileKind::directory) {
        view.reportFailure(Status::notFound(options.directory + " is not an existing directory"));
        return false;
    }
    const LoadResult loaded = loadAlphabetisedNames(DataDirectory(fs, options.directory),
                                                    options.rules, cb, view, table, prefixesRead);
    if (loaded.end == LoadEnd::failed) view.reportFailure(loaded.status);
    return loaded.end == LoadEnd::loaded;
}

int runList(FileSystem& fs, const CliOptions& options, RunView& view, std::FILE* out) {
    ControlBlock cb;
    HeldNameTable held;
    if (!alphabetisedNames(fs, options, cb, view, &held, nullptr)) return 1;
    const NameTable& table = *held;
    // Written only once the whole list is known: a run that fails shows no list at all.
    std::string lines;
    for (std::int32_t position = 1; position <= table.nameCount(); ++position) {
        NameEntry entry;
        table.get(position, &entry);
        lines += std::to_string(position) + '\t' + std::to_string(entry.usageCount) + '\t' +
                 outwardText(trimmedName(entry), options.encoding) + '\n';
    }
    if (std::fwrite(lines.data(), 1, lines.size(), out) != lines.size() || std::fflush(out) != 0) {
        view.reportFailure(Status::ioError("cannot write the list to standard output"));
        return 1;
    }
    return 0;
}

}  // namespace tolmir::cli
