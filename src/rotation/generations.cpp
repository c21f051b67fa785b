// SPDX-License-Identifier: GPL-3.0-or-later
#include "rotation/generations.h"

#include <algorithm>
#include <map>

#include "util/letter_case.h"

namespace tolmir {
namespace {

// 7 for "NAME2.007" (slot 0), "TOLMIR.007" (slot 3); 0 for any other name.
int generationOf(const std::string& name, std::size_t* slot) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() != dot + 4) return 0;
    const std::string digits = name.substr(dot + 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    const std::string base = capitals(name.substr(0, dot));
    for (std::size_t i = 0; i < rotatedBases.size(); ++i)
        if (base == rotatedBases[i]) *slot = i;
    if (base == generationRecordBase) *slot = 3;
    if (*slot > 3) return 0;
    return std::stoi(digits);
}

}  // namespace

Status findGenerationsFolder(const DataDirectory& directory, std::string* path, bool* exists) {
    std::vector<DirectoryEntry> entries;
    Status s = directory.fs().listDirectory(directory.path(), &entries);
    if (!s) return s;
    std::string name = generationsFolderName;
    for (const DirectoryEntry& entry : entries)
        if (capitals(entry.name) == generationsFolderName) name = entry.name;
    *path = directory.path() + name + "/";
    int error = 0;
    const FileKind kind = directory.fs().entryKindOf(directory.path() + name, &error);
    if (error != 0) return fileFailure("examine", directory.path() + name, error);
    *exists = kind == FileKind::directory;
    if (kind != FileKind::directory && kind != FileKind::missing)
        return Status::refused(
            directory.path() + name + " is not a folder of its own (" +
            (kind == FileKind::link ? "a symbolic link" : "a file") +
            "): tolmir keeps the earlier generations of the database there. Move it away");
    return Status::ok();
}

Status listGenerations(const DataDirectory& directory, std::vector<Generation>* generations) {
    generations->clear();
    std::string folder;
    bool exists = false;
    Status s = findGenerationsFolder(directory, &folder, &exists);
    if (!s || !exists) return s;
    std::vector<DirectoryEntry> entries;
    s = directory.fs().listDirectory(folder, &entries);
    if (!s) return s;
    std::map<int, Generation> found;
    for (const DirectoryEntry& entry : entries) {
        std::size_t slot = 4;
        const int number = entry.isDirectory ? 0 : generationOf(entry.name, &slot);
        if (number <= 0) continue;
        found[number].number = number;
        found[number].files[slot] = entry.name;
    }
    for (auto& [number, generation] : found) generations->push_back(generation);
    return Status::ok();
}

Status prepareNextGeneration(const DataDirectory& directory, std::string* folder, int* number,
                             bool* made) {
    FileSystem& fs = directory.fs();
    bool exists = false;
    *made = false;
    Status s = findGenerationsFolder(directory, folder, &exists);
    if (s && !exists) {
        s = fs.createDirectory(*folder);
        *made = s.isOk();
        if (s) s = fs.syncDirectory(directory.path());
    }
    std::vector<Generation> generations;
    if (s) s = listGenerations(directory, &generations);
    if (!s) return s;
    *number = generations.empty() ? 1 : generations.back().number + 1;
    if (*number > lastGenerationNumber)
        return Status::refused(*folder + " holds generation " +
                               std::to_string(lastGenerationNumber) +
                               ", the last number there is: move its generations elsewhere "
                               "before the next run");
    return Status::ok();
}

void removeOldGenerations(const DataDirectory& directory) {
    std::vector<Generation> generations;
    std::string folder;
    bool exists = false;
    if (!listGenerations(directory, &generations) || generations.size() <= generationsKept ||
        !findGenerationsFolder(directory, &folder, &exists))
        return;
    for (std::size_t i = 0; i + generationsKept < generations.size(); ++i)
        for (const std::string& name : generations[i].files)
            if (!name.empty()) directory.fs().remove(folder + name).ignoreFailure();
    // After a rotation that succeeded: a generation too many is removed by the next one.
    directory.fs().syncDirectory(folder).ignoreFailure();
}

}  // namespace tolmir
