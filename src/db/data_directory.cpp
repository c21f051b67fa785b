#include "db/data_directory.h"

#include <algorithm>
#include <vector>

namespace tolmir {
namespace {

char capital(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char small(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return capital(x) == capital(y);
           });
}

bool hasCapital(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool hasSmall(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The entry matching `name` without regard to case. An exact match wins, then the
// smallest of the others by byte order, so that the choice does not depend on the order
// the system lists a directory in when a case-sensitive disk holds two spellings.
const DirectoryEntry* findEntry(const std::vector<DirectoryEntry>& entries, std::string_view name) {
    const DirectoryEntry* best = nullptr;
    for (const DirectoryEntry& entry : entries) {
        if (entry.isDirectory || !equalIgnoringCase(entry.name, name)) continue;
        if (entry.name == name) return &entry;
        if (!best || entry.name < best->name) best = &entry;
    }
    return best;
}

}  // namespace

DataDirectory::DataDirectory(FileSystem& fs, std::string path) : fs_(&fs), path_(std::move(path)) {}

std::string DataDirectory::pathOf(std::string_view plainName) const {
    std::vector<DirectoryEntry> entries;
    // A directory that cannot be listed has no entries to match; the name then takes
    // the case of creation, and opening it reports the real failure.
    if (!fs_->listDirectory(path_, &entries)) entries.clear();
    return pathIn(entries, plainName);
}

Status DataDirectory::findPath(std::string_view plainName, std::string* path) const {
    std::vector<DirectoryEntry> entries;
    Status s = fs_->listDirectory(path_, &entries);
    if (s) *path = pathIn(entries, plainName);
    return s;
}

std::string DataDirectory::pathIn(const std::vector<DirectoryEntry>& entries,
                                  std::string_view plainName) const {
    if (const DirectoryEntry* found = findEntry(entries, plainName)) return path_ + found->name;

    // Created files follow NAME2.DAT: all small when it is all small, else capital.
    const DirectoryEntry* nameFile = findEntry(entries, "NAME2.DAT");
    bool lowerCase = nameFile && hasSmall(nameFile->name) && !hasCapital(nameFile->name);
    std::string name(plainName);
    for (char& c : name) c = lowerCase ? small(c) : capital(c);
    return path_ + name;
}

Status refuseSecondSpellings(const DataDirectory& directory) {
    std::vector<DirectoryEntry> entries;
    Status s = directory.fs().listDirectory(directory.path(), &entries);
    if (!s) return s;
    for (const char* plain : systemFileNames) {
        std::vector<std::string> spellings;
        for (const DirectoryEntry& entry : entries)
            if (!entry.isDirectory && equalIgnoringCase(entry.name, plain))
                spellings.push_back(entry.name);
        if (spellings.size() < 2) continue;
        std::sort(spellings.begin(), spellings.end());
        std::string names;
        for (std::size_t i = 0; i < spellings.size(); ++i)
            names += (i == 0 ? "" : i + 1 == spellings.size() ? " and " : ", ") + spellings[i];
        return Status::refused(names + (spellings.size() == 2 ? " are both in " : " are all in ") +
                               directory.path() + ": two spellings of " + plain +
                               ", and tolmir cannot tell which one is meant, so nothing was "
                               "read or written. Rename or remove the one that does not "
                               "belong, then start tolmir again");
    }
    return Status::ok();
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace tolmir
