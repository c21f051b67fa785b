#include "rotation/new_set.h"

#include "rotation/rotation_journal.h"

namespace tolmir {

NewDatabaseSet::NewDatabaseSet(const DataDirectory& target) : target_(target) {}

NewDatabaseSet::NewDatabaseSet(const DataDirectory& target, bool adopted)
    : target_(target), adopted_(adopted) {}

NewDatabaseSet NewDatabaseSet::existing(const DataDirectory& target) {
    return NewDatabaseSet(target, true);
}

Status NewDatabaseSet::finish() {
    for (RecordFileWriter& writer : records_) {
        Status s = writer.finish();
        if (s) continue;
        Status removed = removeFiles();
        if (!removed) return Status::ioError(s.message() + "; " + removed.message());
        return s;
    }
    return Status::ok();
}

void NewDatabaseSet::abandon() {
    removeFiles();
}

Status NewDatabaseSet::removeFiles() {
    if (!owned_) return Status::ok();
    owned_ = false;
    FileSystem& fs = target_.fs();
    for (const OwnFile& file : ownFiles_) fs.remove(target_.path() + file.pending);
    if (adopted_) {
        for (const char* base : rotatedBases) fs.remove(pathOf(base));
        return Status::ok();
    }
    // An unfinished file goes with its writer; a finished one is removed by name, and only
    // that removal can leave a file that looks whole behind.
    Status first;
    const auto remove = [&](auto& writer) {
        if (!writer.isFinished()) {
            writer.abandon();
            return;
        }
        Status s = fs.remove(writer.path());
        if (first && !s) first = s;
    };
    remove(names_);
    for (RecordFileWriter& writer : records_) remove(writer);
    return first;
}

Status removeLeftoverNewFiles(const DataDirectory& directory, std::vector<std::string>* removed) {
    FileSystem& fs = directory.fs();
    std::vector<std::string> names;
    for (const char* base : rotatedBases) names.push_back(newNameOf(base));
    names.insert(names.end(), pendingOwnFileNames.begin(), pendingOwnFileNames.end());
    for (const std::string& name : names) {
        std::string path;
        bool exists = false;
        Status s = directory.findPath(name, &path);
        if (s) s = regularFileAt(fs, path, &exists);
        if (s && !exists) continue;
        if (s) s = fs.remove(path);
        if (!s) return s;
        removed->push_back(fileNameOf(path));
    }
    return Status::ok();
}

}  // namespace tolmir
