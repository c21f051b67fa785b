#pragma once
// The system's own text files (TOLMIR.DCT, TOLMIR.PFX): lines end in CR LF, and a bare
// LF is accepted too. Lines are bytes; no character set conversion.

#include <string>
#include <vector>

#include "util/file_system.h"

namespace tolmir {

// Every line of the file, the line ends removed (LF and one CR before it); a last line
// without an end counts as a line. A missing file gives *found false and no lines;
// one that cannot be examined or read is a failure naming it.
Status readTextFileLines(FileSystem& fs, const std::string& path, std::vector<std::string>* lines,
                         bool* found);

}  // namespace tolmir
