// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three database files of a synthetic database.

#include <cstdint>
#include <string>
#include <vector>

#include "gen_options.h"
#include "surnames.h"
#include "util/file_system.h"

namespace tolmir::gen {

// Stream numbers of Random::stream, one per part of the output.
enum Stream : std::uint64_t {
    namesStream = 1,
    nameFileStream,
    recordsStream,
    prefixStream,
    dictionaryStream,
    editsStream
};

// names[k] is name number k; names[0] is empty. With `realSurnames` none is invented.
std::vector<GeneratedName> makeNames(std::uint64_t seed, long count, bool realSurnames = false);

Status writeNameFile(FileSystem& fs, const std::string& path,
                     const std::vector<GeneratedName>& names, std::uint64_t seed);

// Writes INDIV2.DAT and MARR2.DAT; *usage gets, per name number, how many name fields of
// records not marked "D" hold it, as the usage count of the run will find.
Status writeRecordFiles(FileSystem& fs, const std::string& individualPath,
                        const std::string& marriagePath, const GenOptions& options,
                        std::size_t nameCount, std::vector<std::uint32_t>* usage);

}  // namespace tolmir::gen
