// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/data_directory.h"

#include <algorithm>
#include <vector>

#include "util/letter_case.h"
#include "util/path_text.h"

namespace tolmir {
namespace {

const DirectoryEntry* findEntry(const std::vector<DirectoryEntry>& entries, std::string_view name) {
    // The result points into `entries`, so it holds only while that vector lives unchanged.
    const std::vector<const DirectoryEntry*> matches = matchingEntries(entries, name);
    return matches.empty() ? nullptr : matches.front();
}

}  // namespace

std::vector<const DirectoryEntry*> matchingEntries(const std::vector<DirectoryEntry>& entries,
                                                   std::string_view plainName) {
    std::vector<const DirectoryEntry*> matches;
    for (const DirectoryEntry& entry : entries)
        if (!entry.isDirectory && equalIgnoringCase(entry.name, plainName))
            matches.push_back(&entry);
    std::sort(matches.begin(), matches.end(),
              [&](const DirectoryEntry* a, const DirectoryEntry* b) {
                  // For NAME2.DAT, the entries name2.dat, Name2.dat and NAME2.DAT come out as
                  // NAME2.DAT, Name2.dat, name2.dat, since capitals sort before small letters in
                  // bytes.
                  const bool aExact = a->name == plainName, bExact = b->name == plainName;
                  return aExact != bExact ? aExact : a->name < b->name;
              });
    return matches;
}

// Only the address of `fs` is kept, so the file system must outlive this object.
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
    // On failure *path keeps what it held.
    if (s) *path = pathIn(entries, plainName);
    return s;
}

std::string DataDirectory::pathIn(const std::vector<DirectoryEntry>& entries,
                                  std::string_view plainName) const {
    if (const DirectoryEntry* found = findEntry(entries, plainName)) return path_ + found->name;

    // Created files follow NAME2.DAT: all small when it is all small, else capital.
    const DirectoryEntry* nameFile = findEntry(entries, nameFileName);
    // With name2.dat present, CHANGES.LST is created as changes.lst; with Name2.dat, or no such
    // file, it stays CHANGES.LST.
    const bool lowerCase = nameFile && isAllSmall(nameFile->name);
    return path_ + (lowerCase ? smalls(plainName) : capitals(plainName));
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
        // Sorted so that the message is the same whatever order the directory lists in; three
        // spellings a, b, c read "a, b and c".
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
    const std::size_t slash = lastPathSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace tolmir
