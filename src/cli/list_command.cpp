#include "cli/list_command.h"

#include <cerrno>
#include <string>
#include <vector>

#include "cli/nameless_file.h"
#include "db/data_directory.h"
#include "db/name_file_reader.h"
#include "pipeline/dictionary.h"
#include "pipeline/name_table.h"
#include "pipeline/prefix_list.h"
#include "pipeline/sort_failure.h"
#include "pipeline/usage_counting.h"
#include "support/control_block.h"

namespace tolmir::cli {

bool alphabetisedNames(FileSystem& fs, const CliOptions& options, ControlBlock& cb, RunView& view,
                       NameTable* table, PrefixList* prefixesRead) {
    DataDirectory data(fs, options.directory);
    if (fs.kindOf(options.directory) != FileKind::directory) {
        view.reportFailure(Status::notFound(options.directory + " is not an existing directory"));
        return false;
    }
    PrefixList prefixes;
    Status s = PrefixList::read(data, &prefixes, options.rules.letters());
    view.announcePhase("Gathering information");
    NameFileReader reader;
    if (s) s = reader.open(fs, data.pathOf("NAME2.DAT"));
    if (s) s = refuseNamelessFile(data.pathOf("NAME2.DAT"), reader.count());
    if (!s) {
        view.reportFailure(s);
        return false;
    }
    std::int32_t count = reader.count();
    std::vector<std::string> failureLines;
    if (!NameTable::create(cb, count, table, &failureLines)) {
        view.showMessage(failureLines);
        return false;
    }
    view.startProgress();
    for (std::int32_t i = 1; i <= count && s; ++i) {
        view.showProgress(i, count);
        std::string name;
        s = reader.next(&name);
        NameEntry entry;
        entry.oldNumber = i;
        entry.name = paddedName(applySpellingRules(name, options.rules, prefixes));
        table->put(i, entry);
    }
    if (s) s = countNameUses(data, *table, view);
    if (!s) {
        view.reportFailure(s);
        return false;
    }
    view.announcePhase("Alphabetizing the names");
    std::int16_t code = table->sortByName(cb, 1, count);
    if (code < 0) {
        view.showMessage({sortFailureText(code)});
        return false;
    }
    Dictionary dictionary;
    s = Dictionary::read(data, &dictionary, options.rules.letters());
    if (!s) {
        view.reportFailure(s);
        return false;
    }
    applyDictionary(dictionary, *table);
    if (prefixesRead) *prefixesRead = std::move(prefixes);
    return true;
}

int runList(FileSystem& fs, const CliOptions& options, RunView& view, std::FILE* out,
            int* outputError) {
    ControlBlock cb;
    NameTable table;
    if (!alphabetisedNames(fs, options, cb, view, &table, nullptr)) return 1;
    // Written only once the whole list is known: a run that fails shows no list at all.
    std::string lines;
    for (std::int32_t position = 1; position <= table.nameCount(); ++position) {
        NameEntry entry;
        table.get(position, &entry);
        lines += std::to_string(position) + '\t' + std::to_string(entry.usageCount) + '\t' +
                 outwardText(trimmedName(entry), options.encoding) + '\n';
    }
    // One write: the first failure, a closed pipe say, ends it.
    errno = 0;
    if (std::fwrite(lines.data(), 1, lines.size(), out) != lines.size()) {
        *outputError = errno != 0 ? errno : EIO;
        return 1;
    }
    return 0;
}

}  // namespace tolmir::cli
