// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's own text files (TOLMIR.DCT, TOLMIR.PFX): lines end in CR LF, and a bare
// LF is accepted too. Lines are bytes; no character set conversion.

#include <string>
#include <string_view>
#include <vector>

#include "util/file_system.h"

namespace tolmir {

// Every line of the file, the line ends removed (LF and one CR before it); a last line
// without an end counts as a line. A missing file gives *found false and no lines;
// one that cannot be examined or read is a failure naming it.
Status readTextFileLines(FileSystem& fs, const std::string& path, std::vector<std::string>* lines,
                         bool* found);

// Appends `line` and CR LF to the file, made when missing; a last line left without its end
// by some other editor is ended first, so that the two do not run into one.
Status appendTextFileLine(FileSystem& fs, const std::string& path, std::string_view line,
                          const FileAccess& like = FileAccess());

// The same for several lines, in one write: the file grows by all of them or fails.
Status appendTextFileLines(FileSystem& fs, const std::string& path,
                           const std::vector<std::string_view>& lines,
                           const FileAccess& like = FileAccess());

}  // namespace tolmir
