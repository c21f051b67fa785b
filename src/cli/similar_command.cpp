// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/similar_command.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>

#include "cli/list_command.h"
#include "cli/name_index.h"
#include "cli/text_encoding.h"
#include "db/data_directory.h"
#include "db/file_names.h"
#include "phonetic/likeness.h"
#include "pipeline/similar_names.h"
#include "support/control_block.h"
#include "util/letter_case.h"
#include "util/path_text.h"
#include "util/standard_text.h"
#include "util/synced_file.h"

namespace tolmir::cli {
namespace {

// A variant is proposed for merging only into a name at least this alike; below it the
// names of its group are listed as "also similar" for the user to judge.
constexpr double mergeLikeness = 0.85;

// A clerk's slip is rarer than the name it misspells: a spelling used a quarter as often as
// the other or more is taken for a surname of its own, left for the user to judge.
constexpr std::int32_t usedTimesMore = 4;

// Of a large group, the most used names that a variant may be merged into: its original
// is used more than it, and a group of thousands would cost a comparison of each pair.
constexpr std::size_t targetsPerGroup = 64;

constexpr std::size_t shownNames = 12;

bool moreUsed(const SimilarName& a, const SimilarName& b) {
    return a.count != b.count ? a.count > b.count : a.position < b.position;
}

// "# group 2, D-M 463000: Smith 40 (most used), Smyth 12 0.933, Smithe 3 0.911", the first
// names only of a large group.
std::string groupHeading(std::size_t number, const SimilarGroup& group, phonetic::CodeKind kind,
                         TextEncoding encoding) {
    std::string text =
        "# group " + std::to_string(number) + ", " +
        (group.spelledAlike ? "spelled alike" : phonetic::codeLabel(kind, group.code)) + ":";
    for (std::size_t i = 0; i < group.names.size() && i < shownNames; ++i) {
        const SimilarName& name = group.names[i];
        text += std::string(i == 0 ? " " : ", ") + outwardText(name.name, encoding) + " " +
                std::to_string(name.count) +
                (i == 0 ? " (most used)" : " " + phonetic::likenessText(name.likeness));
    }
    if (group.names.size() > shownNames)
        text += " and " + std::to_string(group.names.size() - shownNames) + " more";
    return text + "\n";
}

// One proposed merge: the variant into the target, both list positions.
struct Merge {
    const SimilarName* variant = nullptr;
    const SimilarName* target = nullptr;
    double likeness = 0;
};

// Which merges to propose, by group: every name spelled alike into its most used spelling;
// then, from the most used name down, each name into the name most like it among the names
// it shares a code with, of as many words, used usedTimesMore times as often or more and
// kept, when that is alike enough. A name is merged once at most and never into a name
// merged itself, so every line can be applied after the lines before it.
std::vector<std::vector<Merge>> proposedMerges(const std::vector<SimilarGroup>& groups,
                                               const DistinctPairs& distinct) {
    std::vector<std::vector<Merge>> merges(groups.size());
    std::vector<std::int32_t> positions;
    for (const SimilarGroup& group : groups)
        for (const SimilarName& name : group.names) positions.push_back(name.position);
    const std::int32_t last =
        positions.empty() ? 0 : *std::max_element(positions.begin(), positions.end());
    std::vector<bool> merged(static_cast<std::size_t>(last) + 1, false);
    // The groups of each position, and the most used names of each group.
    std::vector<std::vector<std::size_t>> groupsOf(static_cast<std::size_t>(last) + 1);
    std::vector<std::vector<const SimilarName*>> targets(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const SimilarGroup& group = groups[g];
        if (group.spelledAlike) {
            for (std::size_t i = 1; i < group.names.size(); ++i) {
                if (group.names[i].count <= 0) continue;  // unused or slated: nothing to merge
                if (distinct.keepsApart(group.names[i].name, group.names[0].name)) continue;
                merges[g].push_back(Merge{&group.names[i], &group.names[0], 1.0});
                merged[static_cast<std::size_t>(group.names[i].position)] = true;
            }
            continue;
        }
        for (const SimilarName& name : group.names) {
            groupsOf[static_cast<std::size_t>(name.position)].push_back(g);
            targets[g].push_back(&name);
        }
        std::sort(targets[g].begin(), targets[g].end(),
                  [](const SimilarName* a, const SimilarName* b) { return moreUsed(*a, *b); });
        if (targets[g].size() > targetsPerGroup) targets[g].resize(targetsPerGroup);
    }
    std::vector<const SimilarName*> variants;
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (!groups[g].spelledAlike)
            for (const SimilarName& name : groups[g].names)
                if (groupsOf[static_cast<std::size_t>(name.position)].front() == g)
                    variants.push_back(&name);
    std::sort(variants.begin(), variants.end(),
              [](const SimilarName* a, const SimilarName* b) { return moreUsed(*a, *b); });
    for (const SimilarName* variant : variants) {
        if (variant->count <= 0) continue;
        Merge best;
        std::size_t bestGroup = 0;
        for (std::size_t g : groupsOf[static_cast<std::size_t>(variant->position)]) {
            for (const SimilarName* target : targets[g]) {
                if (!moreUsed(*target, *variant)) break;
                // A name of two words is not a slip of a name of one.
                if (merged[static_cast<std::size_t>(target->position)] ||
                    target->words != variant->words ||
                    distinct.keepsApart(variant->name, target->name) ||
                    target->count < std::int64_t{usedTimesMore} * variant->count)
                    continue;
                const double alike = nameLikeness(*variant, *target);
                if (alike > best.likeness) {
                    best = Merge{variant, target, alike};
                    bestGroup = g;
                }
            }
        }
        if (best.target == nullptr || best.likeness < mergeLikeness) continue;
        merges[bestGroup].push_back(best);
        merged[static_cast<std::size_t>(variant->position)] = true;
    }
    return merges;
}

// A group's heading, its merge lines and the names it leaves for the user to judge;
// nothing when it has neither.
std::string suggestedGroup(std::size_t number, const SimilarGroup& group,
                           const std::vector<Merge>& merges, const std::vector<bool>& merged,
                           phonetic::CodeKind kind, TextEncoding encoding,
                           const std::function<std::string(const SimilarName&)>& reference) {
    std::string lines;
    for (const Merge& merge : merges) {
        // Into a name spelled alike by its position: its text would read as a change of
        // capitals, not as a merge.
        const std::string target = group.spelledAlike ? "#" + std::to_string(merge.target->position)
                                                      : reference(*merge.target);
        lines += "# edit\t" + reference(*merge.variant) + '\t' + target + '\n';
        // Names spelled alike are one name to the rules: nothing to keep apart.
        if (!group.spelledAlike)
            lines += "# distinct\t" + outwardText(merge.variant->name, encoding) + '\t' +
                     outwardText(merge.target->name, encoding) + '\n';
    }
    std::string also;
    std::size_t shown = 0, more = 0;
    for (std::size_t i = 1; i < group.names.size(); ++i) {
        const SimilarName& name = group.names[i];
        if (name.count <= 0 || merged[static_cast<std::size_t>(name.position)]) continue;
        if (shown == shownNames) {
            ++more;
            continue;
        }
        also += std::string(shown++ == 0 ? "" : ", ") + outwardText(name.name, encoding) + " " +
                std::to_string(name.count) + " " + phonetic::likenessText(name.likeness);
    }
    if (more > 0) also += " and " + std::to_string(more) + " more";
    if (!also.empty()) lines += "# also similar: " + also + "\n";
    return lines.empty() ? "" : groupHeading(number, group, kind, encoding) + lines;
}

// The last part of a path, as any of the platforms splits and trims it.
std::string lastPart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Windows drops trailing dots and blanks: "NAME2.DAT." is NAME2.DAT there.
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    return capitals(name);
}

// Whether `path` is, by its name or by being the same file, one of the files of the
// database in `directory` or of the program's own there: a suggestion never takes one,
// --force or not.
Status checkNotSystemFile(FileSystem& fs, const std::string& path, const std::string& directory) {
    const std::string refusal =
        path + " is a file of the database or of tolmir's own; give another name";
    if (isSystemFileName(lastPart(path))) return Status::invalid(refusal);
    // The earlier generations of the database are kept in a folder of tolmir's own.
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos && lastPart(path.substr(0, slash)) == generationsFolderName)
        return Status::invalid(refusal);
    if (fs.kindOf(path) == FileKind::missing) return Status::ok();
    FileIdentity target;
    if (Status s = fs.identify(path, &target); !s) return s;
    std::vector<DirectoryEntry> entries;
    if (Status s = fs.listDirectory(directory.empty() ? "." : directory, &entries); !s) return s;
    for (const DirectoryEntry& entry : entries) {
        if (entry.isDirectory || !isSystemFileName(capitals(entry.name))) continue;
        FileIdentity file;
        if (!fs.identify(directory + entry.name, &file)) continue;  // gone or no file
        if (file.device == target.device && file.inode == target.inode)
            return Status::invalid(path + " is " + directory + entry.name +
                                   " under another name; give another name");
    }
    return Status::ok();
}

// Whether the suggestion may be written at `path`.
Status checkTarget(FileSystem& fs, const std::string& path, const std::string& directory,
                   bool force) {
    const FileKind kind = fs.kindOf(path);
    if (kind == FileKind::directory) return Status::invalid(path + " is a directory");
    if (Status s = checkNotSystemFile(fs, path, directory); !s) return s;
    if (kind != FileKind::missing && !force)
        return Status::refused(path + " already exists; give --force to replace it");
    return Status::ok();
}

// A failure while writing the suggestion, in the one wording the user hears of it: the
// refusal of a temporary's name that is taken comes as it is.
Status writingFailure(const std::string& path, const Status& s) {
    if (s || s.code() == Status::Code::refused) return s;
    if (s.systemError() != 0) return fileFailure("write", path, s.systemError());
    return Status::ioError("cannot write " + path + ": " + s.message());
}

}  // namespace

namespace {

// The lines of group `number` appended to `lines`.
void appendGroupLines(std::string& lines, std::size_t number, const SimilarGroup& group,
                      TextEncoding encoding) {
    const std::string prefix = std::to_string(number) + '\t';
    for (const SimilarName& name : group.names) {
        lines += prefix;
        if (group.spelledAlike) {
            lines += "alike";
        } else {
            lines += group.code;
            if (name.wordLength > 0) lines += " (" + outwardText(name.word(), encoding) + ")";
        }
        lines += '\t';
        lines += std::to_string(name.count);
        lines += '\t';
        lines += encoding == TextEncoding::cp437 ? std::string(name.name)
                                                 : outwardText(name.name, encoding);
        lines += '\t';
        lines += phonetic::likenessText(name.likeness);
        lines += '\n';
    }
}

}  // namespace

std::string similarLines(const std::vector<SimilarGroup>& groups, TextEncoding encoding) {
    std::string lines;
    for (std::size_t g = 0; g < groups.size(); ++g)
        appendGroupLines(lines, g + 1, groups[g], encoding);
    return lines;
}

bool writeSimilarLines(std::FILE* out, const std::vector<SimilarGroup>& groups,
                       TextEncoding encoding) {
    // In pieces: the whole text of 65,535 names would take megabytes more than the groups.
    constexpr std::size_t piece = 64 * 1024;
    std::string lines;
    lines.reserve(piece + 4096);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        appendGroupLines(lines, g + 1, groups[g], encoding);
        if (lines.size() >= piece || g + 1 == groups.size()) {
            if (!writeText(out, lines)) return false;
            lines.clear();
        }
    }
    return true;
}

std::string suggestionText(const NameTable& table, const std::vector<SimilarGroup>& groups,
                           phonetic::CodeKind kind, TextEncoding encoding, CaseLetters letters,
                           const DistinctPairs& distinct) {
    const NameIndex index(table, letters);
    // A name stands for itself only when the editor's search by name finds it; names
    // spelled alike, and names an EDITS line cannot hold, go by position.
    auto reference = [&index, encoding](const SimilarName& name) {
        const bool plain = !name.name.empty() && name.name[0] != '#' &&
                           name.name.find_first_of("\t\r\n") == std::string::npos &&
                           index.find(name.name) == name.position;
        if (plain) return outwardText(name.name, encoding);
        std::string byPosition = "#";
        byPosition += std::to_string(name.position);
        return byPosition;
    };
    std::string text =
        "# Merges proposed by tolmir --similar: each name into the name most like it among\n"
        "# the names that share a code with it, are used four times as often or more and\n"
        "# are alike enough (0.850 or more); \"also similar\" lists the other names of a\n"
        "# group, left for you to judge. Remove the \"# \" before \"distinct\" instead to\n"
        "# keep two names apart: --apply records them in TOLMIR.DST, and no later\n"
        "# suggestion or F3 proposes them again.\n"
        "# Every merge line is commented out, so nothing is merged as the file stands:\n"
        "# remove the \"# \" before \"edit\" on each line you agree with, then give the file\n"
        "# to tolmir --apply or tolmir --edits. \"#POS\" names the name at that position of\n"
        "# tolmir --list. Groups of names spelled alike come first; the numbers are those\n"
        "# of tolmir --similar, the figures how alike a name is to the group's most used one.\n";
    const std::vector<std::vector<Merge>> merges = proposedMerges(groups, distinct);
    std::int32_t last = 0;
    for (const SimilarGroup& group : groups)
        for (const SimilarName& name : group.names) last = std::max(last, name.position);
    std::vector<bool> merged(static_cast<std::size_t>(last) + 1, false);
    for (const std::vector<Merge>& ofGroup : merges)
        for (const Merge& m : ofGroup) merged[static_cast<std::size_t>(m.variant->position)] = true;
    // Names spelled alike are merged first, into the one of them that takes part in the
    // groups of their codes: their lines come first, so that no line names a name that an
    // earlier line slated.
    for (bool alike : {true, false}) {
        for (std::size_t number = 1; number <= groups.size(); ++number) {
            const SimilarGroup& group = groups[number - 1];
            if (group.spelledAlike != alike) continue;
            text += suggestedGroup(number, group, merges[number - 1], merged, kind, encoding,
                                   reference);
        }
    }
    return text;
}

int runSimilar(FileSystem& fs, const CliOptions& options, RunView& view, std::FILE* out,
               int* outputError) {
    // A file that may not be written is refused before the long work, and checked again
    // when it is written.
    if (!options.suggestPath.empty()) {
        if (Status s = checkTarget(fs, options.suggestPath, options.directory, options.force); !s) {
            view.reportFailure(s);
            return 1;
        }
    }
    ControlBlock cb;
    HeldNameTable held;
    PrefixList prefixes;
    if (!alphabetisedNames(fs, options, cb, view, &held, &prefixes)) return 1;
    const NameTable& table = *held;
    const CaseLetters letters = options.rules.letters();
    const std::vector<SimilarGroup> groups = similarGroups(table, options.code, prefixes, letters);
    std::unique_ptr<PendingWholeFile> pending;
    if (!options.suggestPath.empty()) {
        pending = std::make_unique<PendingWholeFile>(fs, options.suggestPath);
        DistinctPairs distinct(letters);
        Status s = readDistinctPairs(DataDirectory(fs, options.directory), letters, &distinct);
        std::string text;
        if (s)
            text = suggestionText(table, groups, options.code, options.encoding, letters, distinct);
        if (s) s = table.failure();
        if (s) s = writingFailure(options.suggestPath, pending->write(text));
        if (!s) {
            view.reportFailure(s);
            return 1;
        }
    }
    if (Status failed = table.failure(); !failed) {
        view.reportFailure(failed);
        return 1;
    }
    // The first failure ends the output, as --list's. With a suggestion the output must
    // have got there before the file takes its name.
    errno = 0;
    if (!writeSimilarLines(out, groups, options.encoding) || (pending && std::fflush(out) != 0)) {
        *outputError = errno != 0 ? errno : EIO;
        return 1;
    }
    if (pending) {
        Status s = checkTarget(fs, options.suggestPath, options.directory, options.force);
        if (s) s = writingFailure(options.suggestPath, pending->commit());
        if (!s) {
            view.reportFailure(s);
            return 1;
        }
    }
    return 0;
}

}  // namespace tolmir::cli
