// SPDX-License-Identifier: GPL-3.0-or-later
#include "edit_model.h"

#include <sstream>

namespace tolmir::testing {
namespace {

struct ModelName {
    std::string text;  // held name: 16 characters at most, trailing blanks removed
    long count = 0;
    bool slated = false;
    bool deleted = false;
    std::size_t replacedBy = 0;
};

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) out.push_back(field);
    if (!line.empty() && line.back() == '\t') out.emplace_back();
    return out;
}

// All entries whose text equals `text` without regard to case.
std::vector<std::size_t> matches(const std::vector<ModelName>& names, const std::string& text) {
    std::vector<std::size_t> found;
    std::string key = folded(text);
    for (std::size_t i = 1; i < names.size(); ++i)
        if (folded(names[i].text) == key) found.push_back(i);
    return found;
}

}  // namespace

EditModel modelEdits(const TestDatabase& db, const std::string& edits) {
    EditModel model;
    std::vector<long> counts = usageCounts(db);
    std::vector<ModelName> names(db.names.size());
    for (std::size_t i = 1; i < names.size(); ++i) {
        names[i].text = heldName(db.names[i]);
        names[i].count = counts[i];
    }
    std::stringstream in(edits);
    std::string line;
    long number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = fields(line);
        std::string where = "line " + std::to_string(number) + ": ";
        std::vector<std::size_t> subjects =
            f.size() >= 2 ? matches(names, f[1]) : std::vector<std::size_t>{};
        if (subjects.size() != 1) {
            model.error = where + "the name is not found exactly once";
            return model;
        }
        ModelName& subject = names[subjects[0]];
        bool root = folded(subject.text) == "NAME";
        if (f[0] == "delete" && f.size() == 2) {
            if (root || (subject.slated && subject.count != 0)) {
                model.error = where + "refused";
                return model;
            }
            subject.slated = true;
            subject.deleted = subject.count != 0;
        } else if (f[0] == "edit" && f.size() == 3) {
            if (root || subject.slated) {
                model.error = where + "refused";
                return model;
            }
            std::string text = heldName(f[2]);
            if (text.empty()) continue;
            if (folded(text) == folded(subject.text)) {
                subject.text = text;
                continue;
            }
            std::vector<std::size_t> targets = matches(names, text);
            if (targets.empty()) {
                subject.text = text;
                continue;
            }
            // Duplicates all serve alike only when they agree on being usable.
            bool usable = names[targets[0]].count > 0 && !names[targets[0]].slated;
            for (std::size_t t : targets)
                if ((names[t].count > 0 && !names[t].slated) != usable) {
                    model.error = where + "the replacement is ambiguous";
                    return model;
                }
            if (!usable) {
                model.error = where + "refused";
                return model;
            }
            subject.slated = true;
            subject.replacedBy = targets[0];
        } else {
            model.error = where + "not an action";
            return model;
        }
    }
    model.expected.assign(names.size(), "");
    for (std::size_t i = 1; i < names.size(); ++i) {
        std::size_t at = i;
        for (std::size_t steps = 0; names[at].replacedBy != 0 && steps < names.size(); ++steps)
            at = names[at].replacedBy;
        if (!names[at].deleted) model.expected[i] = folded(names[at].text);
    }
    return model;
}

}  // namespace tolmir::testing
