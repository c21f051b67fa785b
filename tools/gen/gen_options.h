// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of tolmir-gen.

#include <cstdint>
#include <string>
#include <vector>

#include "util/status.h"

namespace tolmir::gen {

struct GenOptions {
    std::uint64_t seed = 1;
    long names = 1000;
    long individuals = 5000;
    long marriages = 1500;
    long prefixLines = -1;      // -1: no TOLMIR.PFX
    long dictionaryLines = -1;  // -1: no TOLMIR.DCT
    std::string editsPath;      // empty: no EDITS file
    long editsCount = 0;
    std::string plantedPath;  // --plant-variants FILE; empty: none planted
    bool lowercaseNames = false;
    bool realSurnames = false;  // --real-surnames: none invented (tools/gen/surnames.txt)
    bool zeroCount = false;     // leave some names unused
    bool aboveCount = false;    // let ordinary records name numbers above the name count
    bool help = false;
    std::string directory;  // ends in "/"
};

constexpr long defaultPrefixLines = 20;
constexpr long defaultDictionaryLines = 100;

// Fills *options from the arguments after the program name; an `invalid` Status says what
// is wrong with them.
Status parseGenOptions(const std::vector<std::string>& args, GenOptions* options);

const char* genUsageText();

}  // namespace tolmir::gen
