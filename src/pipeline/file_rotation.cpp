#include "pipeline/file_rotation.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "pipeline/letter_case.h"
#include "support/held_signals.h"

namespace tolmir {
namespace {

constexpr std::array<const char*, 3> baseNames = {"NAME2", "INDIV2", "MARR2"};

// Where one file set stands while the renames go on.
enum class Stage { untouched, datMoved, rotated };

struct FileSet {
    std::string dat;
    std::string newer;
    std::string old;
    bool hadDat = false;
    Stage stage = Stage::untouched;
};

std::string plainName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isListed(const std::vector<DirectoryEntry>& entries, const std::string& plain) {
    return std::any_of(entries.begin(), entries.end(), [&](const DirectoryEntry& entry) {
        return !entry.isDirectory && capitals(entry.name) == plain;
    });
}

std::string describe(const FileSet& set) {
    const std::string dat = plainName(set.dat);
    const std::string newer = plainName(set.newer);
    const std::string old = plainName(set.old);
    switch (set.stage) {
        case Stage::untouched:
            return (set.hadDat ? dat + " is the original" : "there is no " + dat) + " and " +
                   newer + " the new file";
        case Stage::datMoved:
            return old + " is the original, " + newer + " the new file, and there is no " + dat;
        case Stage::rotated:
            return dat + " is the new file" + (set.hadDat ? " and " + old + " the original" : "");
    }
    return {};
}

std::string describeAll(const std::vector<FileSet>& sets) {
    std::string text;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        text += (i == 0 ? "" : (i + 1 == sets.size() ? "; and " : "; ")) + describe(sets[i]);
    }
    return text;
}

Status failedWith(const Status& failure, const std::string& state) {
    std::string message = failure.message() + "; " + state;
    return failure.code() == Status::Code::notFound ? Status::notFound(message)
                                                    : Status::ioError(message);
}

// Nothing renamed, or every rename undone: the database is as it was. The new files
// are removed, so that a run that did not finish leaves nothing behind.
Status failedUnchanged(FileSystem& fs, const std::vector<FileSet>& sets, const Status& failure,
                       const std::string& how) {
    for (const FileSet& set : sets) fs.remove(set.newer);
    return failedWith(failure, how +
                                   ": the database files are as they were and the new files "
                                   "have been removed");
}

// A failure before the files were even found: the .NEW files go by their usual names.
Status failedBeforeLooking(const DataDirectory& directory, const Status& failure) {
    for (const char* base : baseNames)
        directory.fs().remove(directory.pathOf(std::string(base) + ".NEW"));
    return failedWith(failure,
                      "nothing was renamed: the database files are as they were and the "
                      "new files have been removed");
}

}  // namespace

Status rotateFiles(const DataDirectory& directory) {
    FileSystem& fs = directory.fs();
    std::vector<FileSet> sets;
    // One listing tells which files are there; a name that is listed but cannot be
    // examined must not be taken for missing, or the rename of the .NEW file would
    // replace the .DAT file with no .OLD copy kept.
    std::vector<DirectoryEntry> entries;
    Status listed = fs.listDirectory(directory.path(), &entries);
    if (!listed) return failedBeforeLooking(directory, listed);
    for (const char* base : baseNames) {
        FileSet set;
        set.dat = directory.pathOf(std::string(base) + ".DAT");
        set.newer = directory.pathOf(std::string(base) + ".NEW");
        int error = 0;
        set.hadDat = fs.kindOf(set.dat, &error) == FileKind::regular;
        if (!set.hadDat && (error != 0 || isListed(entries, std::string(base) + ".DAT")))
            return failedBeforeLooking(directory, Status::ioError("cannot examine " + set.dat));
        sets.push_back(set);
    }
    for (const FileSet& set : sets) {
        if (fs.kindOf(set.newer) != FileKind::regular)
            return failedUnchanged(fs, sets,
                                   Status::notFound("cannot replace " + plainName(set.dat) + ": " +
                                                    plainName(set.newer) + " is missing"),
                                   "nothing was renamed");
    }

    Status s = fs.syncDirectory(directory.path());
    if (!s) return failedUnchanged(fs, sets, s, "nothing was renamed");

    HeldSignals held;
    // The .OLD copies of the last run go before any rename, so that a failed delete leaves
    // the database exactly as it was.
    for (const char* base : baseNames) {
        const std::string old = directory.pathOf(std::string(base) + ".OLD");
        if (fs.kindOf(old) == FileKind::regular) {
            s = fs.remove(old);
            if (!s) return failedUnchanged(fs, sets, s, "nothing was renamed");
        }
    }
    for (std::size_t i = 0; i < sets.size(); ++i)
        sets[i].old = directory.pathOf(std::string(baseNames[i]) + ".OLD");

    struct Rename {
        std::size_t set;
        std::string from;
        std::string to;
    };
    std::vector<Rename> done;
    for (std::size_t i = 0; i < sets.size() && s; ++i) {
        FileSet& set = sets[i];
        if (set.hadDat) {
            s = fs.rename(set.dat, set.old);
            if (!s) break;
            done.push_back({i, set.dat, set.old});
            set.stage = Stage::datMoved;
        }
        s = fs.rename(set.newer, set.dat);
        if (!s) break;
        done.push_back({i, set.newer, set.dat});
        set.stage = Stage::rotated;
    }

    if (!s) {
        // Undo in reverse order, so that the three .DAT files stay one set.
        const Status failure = s;
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            Status undo = fs.rename(it->to, it->from);
            if (!undo) {
                return failedWith(failure,
                                  "undoing the renames failed too (" + undo.message() +
                                      "), so the directory now holds: " + describeAll(sets));
            }
            FileSet& set = sets[it->set];
            set.stage =
                set.stage == Stage::rotated && set.hadDat ? Stage::datMoved : Stage::untouched;
        }
        fs.syncDirectory(directory.path());
        return failedUnchanged(
            fs, sets, failure,
            done.empty() ? "nothing was renamed" : "the renames already made were undone");
    }

    s = fs.syncDirectory(directory.path());
    if (!s)
        return Status::ioError(s.message() +
                               "; the new files have replaced the old ones, but the change may "
                               "not yet be safe on the disk");
    return Status::ok();
}

}  // namespace tolmir
