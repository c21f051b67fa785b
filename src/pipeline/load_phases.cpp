// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline/load_phases.h"

#include <string>
#include <vector>

#include "db/name_file_reader.h"
#include "pipeline/dictionary.h"
#include "pipeline/prefix_list.h"
#include "pipeline/sort_failure.h"
#include "pipeline/usage_counting.h"

namespace tolmir {
namespace {

LoadResult ended(LoadEnd end, Status status = Status::ok()) {
    LoadResult result;
    result.end = end;
    result.status = std::move(status);
    return result;
}

LoadResult loadNames(const DataDirectory& data, const SpellingRules& rules, ControlBlock& cb,
                     RunView& view, HeldNameTable* table, PrefixList& prefixes) {
    view.announcePhase("Gathering information");
    Status s = PrefixList::read(data, &prefixes, rules.letters());
    if (!s) return ended(LoadEnd::failed, s);
    NameFileReader reader;
    s = reader.open(data.fs(), data.pathOf(nameFileName));
    if (!s) return ended(LoadEnd::failed, s);

    std::vector<std::string> failureLines;
    if (!table->create(cb, reader.count(), &failureLines)) {
        reader.close().ignoreFailure();  // only read; the table's failure is the one shown
        view.clearScreen();
        view.showMessage(failureLines);
        return ended(LoadEnd::tableFailed);
    }

    view.startProgress();
    const std::int32_t count = reader.count();
    std::string name;
    // The entries go to the table a few hundred at a time; a load that fails gives the
    // table up, so those not yet stored are not missed.
    constexpr std::size_t storedTogether = 512;
    std::vector<NameEntry> loaded;
    loaded.reserve(storedTogether);
    for (std::int32_t i = 1; i <= count; ++i) {
        view.showProgress(i, count);
        s = reader.next(&name);
        if (!s) return ended(LoadEnd::failed, s);
        NameEntry& entry = loaded.emplace_back();
        entry.oldNumber = i;
        entry.name = paddedName(applySpellingRules(name, rules, prefixes));
        if (loaded.size() == storedTogether || i == count) {
            (*table)->putRun(i - static_cast<std::int32_t>(loaded.size()) + 1, loaded);
            loaded.clear();
        }
    }
    s = reader.close();
    if (!s) return ended(LoadEnd::failed, s);
    return ended(LoadEnd::loaded);
}

}  // namespace

LoadResult loadAlphabetisedNames(const DataDirectory& data, const SpellingRules& rules,
                                 ControlBlock& cb, RunView& view, HeldNameTable* table,
                                 PrefixList* prefixesRead) {
    // The record files are counted on a second thread while the names are loaded and
    // sorted; the sort, which shows nothing, runs while the count is shown. A load that
    // ends early stops the count when `counting` goes.
    BackgroundCount counting;
    counting.start(data);
    PrefixList prefixes;
    LoadResult result = loadNames(data, rules, cb, view, table, prefixes);
    if (result.end != LoadEnd::loaded) return result;
    NameTable& names = **table;
    std::int16_t sorted = 0;
    if (counting.showFirstPass(view)) sorted = names.sortByName(cb, 1, names.nameCount());
    Status s = counting.finish(names, view);
    if (!s) return ended(LoadEnd::failed, s);

    view.announcePhase("Alphabetizing the names");
    if (sorted < 0) {
        view.clearScreen();
        view.showMessage(sortFailureLines(sorted));
        view.waitForKey();
        return ended(LoadEnd::sortFailed);
    }
    Dictionary dictionary;
    s = Dictionary::read(data, &dictionary, rules.letters());
    if (!s) return ended(LoadEnd::failed, s);
    applyDictionary(dictionary, names);
    if (prefixesRead != nullptr) *prefixesRead = std::move(prefixes);
    return ended(LoadEnd::loaded);
}

}  // namespace tolmir
