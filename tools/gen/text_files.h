// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TOLMIR.PFX and TOLMIR.DCT of a synthetic database: text lines ending in CR LF.

#include <cstdint>
#include <string>
#include <vector>

#include "surnames.h"
#include "util/file_system.h"

namespace tolmir::gen {

// `lines` name beginnings: the common particles first, then particles with a surname
// ("de Souza"), as the lines of a prefix list hold them.
Status writePrefixList(FileSystem& fs, const std::string& path, long lines, std::uint64_t seed);

// `lines` spellings, most of them the preferred spelling of a name of the database; some
// match no name, some are longer than 16 characters, a few are empty, and some names come
// again later in other capitals (the later line wins).
Status writeDictionary(FileSystem& fs, const std::string& path, long lines,
                       const std::vector<GeneratedName>& names, std::uint64_t seed);

}  // namespace tolmir::gen
