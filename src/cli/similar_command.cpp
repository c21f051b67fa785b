#include "cli/similar_command.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "cli/list_command.h"
#include "cli/name_index.h"
#include "cli/text_encoding.h"
#include "rotation/rotation_journal.h"
#include "support/control_block.h"
#include "util/letter_case.h"

namespace tolmir::cli {
namespace {

std::string joinedCodes(const SimilarName& name) {
    std::string text;
    for (const std::string& code : name.codes) text += (text.empty() ? "" : ",") + code;
    return text;
}

// "# group 2, D-M 463000: Smith 40 (kept), Smyth 12, Smithe 3", the first names only of a
// large group.
std::string groupHeading(std::size_t number, const SimilarGroup& group, phonetic::CodeKind kind,
                         TextEncoding encoding) {
    constexpr std::size_t shownNames = 12;
    std::string text = "# group " + std::to_string(number) + ", ";
    if (group.spelledAlike) {
        text += "spelled alike:";
    } else {
        const std::vector<std::string>& codes = group.names.front().codes;
        text += phonetic::codeLabel(kind, codes.front());
        for (std::size_t i = 1; i < codes.size(); ++i) text += ", " + codes[i];
        text += ":";
    }
    for (std::size_t i = 0; i < group.names.size() && i < shownNames; ++i)
        text += std::string(i == 0 ? " " : ", ") + outwardText(group.names[i].name, encoding) +
                " " + std::to_string(group.names[i].count) + (i == 0 ? " (kept)" : "");
    if (group.names.size() > shownNames)
        text += " and " + std::to_string(group.names.size() - shownNames) + " more";
    return text + "\n";
}

// A group's heading and its merge lines; nothing when it has no name to merge.
std::string suggestedGroup(std::size_t number, const SimilarGroup& group, phonetic::CodeKind kind,
                           TextEncoding encoding,
                           const std::function<std::string(const SimilarName&)>& reference) {
    const SimilarName& survivor = group.names.front();
    std::string lines;
    for (std::size_t i = 1; i < group.names.size(); ++i) {
        const SimilarName& variant = group.names[i];
        if (variant.count <= 0) continue;  // unused or slated: nothing to merge
        lines += "# edit\t" + reference(variant) + '\t' + reference(survivor) + '\n';
    }
    return lines.empty() ? "" : groupHeading(number, group, kind, encoding) + lines;
}

// The names the database and the runs use in a data directory, which a suggestion must
// never take, --force or not.
bool isDatabaseFileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = capitals(slash == std::string::npos ? path : path.substr(slash + 1));
    for (const char* base : rotatedBases)
        for (const char* extension : {".DAT", ".NEW", ".OLD"})
            if (name == std::string(base) + extension) return true;
    return name == "CHANGES.LST" || name == "TOLMIR.DCT" || name == "TOLMIR.PFX" ||
           name == journalName;
}

// Whether the suggestion may be written at `path`.
Status checkTarget(FileSystem& fs, const std::string& path, bool force) {
    const FileKind kind = fs.kindOf(path);
    if (kind == FileKind::directory) return Status::invalid(path + " is a directory");
    if (isDatabaseFileName(path))
        return Status::invalid(path + " is the name of a database file; give another name");
    if (kind != FileKind::missing && !force)
        return Status::refused(path + " already exists; give --force to replace it");
    return Status::ok();
}

// Writes `text` to `path` through a temporary file beside it, synced before it takes the
// name, so that the file is either whole or not there. An existing file is replaced only
// with `force`.
Status writeWhole(FileSystem& fs, const std::string& path, const std::string& text, bool force) {
    if (Status s = checkTarget(fs, path, force); !s) return s;
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    if (fs.kindOf(temporary) != FileKind::missing)
        return Status::refused(temporary + " is in the way of writing " + path +
                               " (tolmir writes the file there first, then renames it)");
    std::unique_ptr<File> file;
    Status s = fs.create(temporary, &file);
    if (s) s = file->append(text.data(), text.size());
    if (s) s = file->sync();
    if (file) {
        Status closed = file->close();
        if (s) s = closed;
    }
    if (s) s = fs.rename(temporary, path);
    if (!s) {
        if (fs.kindOf(temporary) != FileKind::missing) (void)fs.remove(temporary);
        // The user asked for `path`; the temporary name means nothing to them unexplained.
        const std::string message = "cannot write " + path + ": " + s.message() + " (" + temporary +
                                    " is the copy written first, which then takes "
                                    "the name " +
                                    path + ")";
        return s.code() == Status::Code::refused ? Status::refused(message)
                                                 : Status::ioError(message);
    }
    const std::size_t slash = path.rfind('/');
    return fs.syncDirectory(slash == std::string::npos ? "." : path.substr(0, slash + 1));
}

}  // namespace

std::string similarLines(const std::vector<SimilarGroup>& groups, TextEncoding encoding) {
    std::string lines;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (const SimilarName& name : groups[g].names)
            lines += std::to_string(g + 1) + '\t' +
                     (groups[g].spelledAlike ? std::string("alike") : joinedCodes(name)) + '\t' +
                     std::to_string(name.count) + '\t' + outwardText(name.name, encoding) + '\n';
    return lines;
}

std::string suggestionText(const std::vector<SimilarGroup>& groups, phonetic::CodeKind kind,
                           TextEncoding encoding,
                           const std::function<std::string(const SimilarName&)>& reference) {
    std::string text =
        "# Merges proposed by tolmir --similar: each group's names into its most used one.\n"
        "# Every merge line is commented out, so nothing is merged as the file stands:\n"
        "# remove the \"# \" before \"edit\" on each line you agree with, then give the file\n"
        "# to tolmir --apply or tolmir --edits. \"#POS\" names the name at that position of\n"
        "# tolmir --list. Groups of names spelled alike come first; the numbers are those\n"
        "# of tolmir --similar.\n";
    // Names spelled alike are merged first, into the one of them that the group of their
    // codes then merges on: their lines come first, so that no line names a name that an
    // earlier line slated.
    for (bool alike : {true, false}) {
        for (std::size_t number = 1; number <= groups.size(); ++number) {
            const SimilarGroup& group = groups[number - 1];
            if (group.spelledAlike != alike) continue;
            text += suggestedGroup(number, group, kind, encoding, reference);
        }
    }
    return text;
}

int runSimilar(FileSystem& fs, const CliOptions& options, RunView& view, std::FILE* out,
               int* outputError) {
    // A file that may not be written is refused before the long work, and checked again
    // when it is written.
    if (!options.suggestPath.empty()) {
        if (Status s = checkTarget(fs, options.suggestPath, options.force); !s) {
            view.reportFailure(s);
            return 1;
        }
    }
    ControlBlock cb;
    HeldNameTable held;
    PrefixList prefixes;
    if (!alphabetisedNames(fs, options, cb, view, &held, &prefixes)) return 1;
    const NameTable& table = *held;
    const std::vector<SimilarGroup> groups = similarGroups(table, options.code, prefixes);
    if (!options.suggestPath.empty()) {
        const NameIndex index(table);
        // A name stands for itself only when the editor's search by name finds it; names
        // spelled alike, and names an EDITS line cannot hold, go by position.
        auto reference = [&index, &options](const SimilarName& name) {
            const bool plain = !name.name.empty() && name.name[0] != '#' &&
                               name.name.find_first_of("\t\r\n") == std::string::npos &&
                               index.find(name.name) == name.position;
            if (plain) return outwardText(name.name, options.encoding);
            std::string byPosition = "#";
            byPosition += std::to_string(name.position);
            return byPosition;
        };
        Status s = writeWhole(fs, options.suggestPath,
                              suggestionText(groups, options.code, options.encoding, reference),
                              options.force);
        if (!s) {
            view.reportFailure(s);
            return 1;
        }
    }
    const std::string lines = similarLines(groups, options.encoding);
    // One write, as --list's: the first failure ends it.
    errno = 0;
    if (std::fwrite(lines.data(), 1, lines.size(), out) != lines.size()) {
        *outputError = errno != 0 ? errno : EIO;
        return 1;
    }
    return 0;
}

}  // namespace tolmir::cli
