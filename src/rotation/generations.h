// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The earlier generations of backups: before a rotation replaces an .OLD set, the set (and
// its record, TOLMIR.FPR) is moved into TOLMIR.BAK beside the database as generation N,
// the next number after the newest there (rotation_journal.h, "keep"). A move is a rename
// on one disk: nothing is copied, and a generation takes no room the .OLD set did not
// take already. The newest `generationsKept` stay; older ones are removed once a rotation
// has committed.

#include <array>
#include <string>
#include <vector>

#include "db/data_directory.h"
#include "util/status.h"

namespace tolmir {

inline constexpr int generationsKept = 5;

struct Generation {
    int number = 0;
    // The plain names in the folder of NAME2, INDIV2, MARR2 and the record, in the order of
    // rotatedBases and then the record; empty for one that is not there.
    std::array<std::string, 4> files;
};

// The generations folder of `directory`: *path its path (ending in "/"), *exists whether
// it is there. Anything but a directory of its own under that name (a link, a file) is
// refused: the .OLD sets would be moved through it.
Status findGenerationsFolder(const DataDirectory& directory, std::string* path, bool* exists);

// The generations in the folder, oldest first; none when there is no folder.
Status listGenerations(const DataDirectory& directory, std::vector<Generation>* generations);

// The folder made when it is missing (and the directory synced; *made then says so), and
// the number the next generation takes: refused once the last number is used.
Status prepareNextGeneration(const DataDirectory& directory, std::string* folder, int* number,
                             bool* made);

// Removes every generation but the newest `generationsKept`, by their files. What cannot
// be removed stays for a later run to try again.
void removeOldGenerations(const DataDirectory& directory);

}  // namespace tolmir
