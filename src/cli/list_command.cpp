// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/list_command.h"

#include <cerrno>
#include <string>
#include <vector>

#include "cli/nameless_file.h"
#include "pipeline/load_phases.h"
#include "util/standard_text.h"

namespace tolmir::cli {

bool alphabetisedNames(FileSystem& fs, const CliOptions& options, ControlBlock& cb, RunView& view,
                       HeldNameTable* table, PrefixList* prefixesRead) {
    if (fs.kindOf(options.directory) != FileKind::directory) {
        view.reportFailure(Status::notFound(options.directory + " is not an existing directory"));
        return false;
    }
    const DataDirectory data(fs, options.directory);
    // A name file that counts no name is refused before the run, as --apply refuses it.
    if (Status s = refuseNamelessFile(fs, data.pathOf(nameFileName)); !s) {
        view.reportFailure(s);
        return false;
    }
    const LoadResult loaded =
        loadAlphabetisedNames(data, options.rules, cb, view, table, prefixesRead);
    if (loaded.end == LoadEnd::failed) view.reportFailure(loaded.status);
    return loaded.end == LoadEnd::loaded;
}

int runList(FileSystem& fs, const CliOptions& options, RunView& view, std::FILE* out,
            int* outputError) {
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
    if (Status failed = table.failure(); !failed) {
        view.reportFailure(failed);
        return 1;
    }
    // One write: the first failure, a closed pipe say, ends it.
    errno = 0;
    if (!writeText(out, lines)) {
        *outputError = errno != 0 ? errno : EIO;
        return 1;
    }
    return 0;
}

}  // namespace tolmir::cli
