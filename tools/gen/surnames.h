// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Surnames as family historians really typed them: all capitals, careless capitals,
// particles, Mc and Mac, hyphens, apostrophes, " of " phrases, separators, names of 16 and
// 17 characters, code page 437 letters, and the same name twice in different capitals.

#include <string>
#include <vector>

#include "random.h"

namespace tolmir::gen {

struct GeneratedName {
    std::string text;       // the bytes of the name field up to its first 0, 1 to 17 bytes
    std::string preferred;  // the spelling a careful user wants, as a dictionary line holds it
};

// The spelling of the root name, "NAME" in one of its usual capitalisations.
GeneratedName makeRootName(Random& rng);

// What the surnames are made of, for a database that will hold about `total` names: with
// `realOnly`, only real surnames (tools/gen/surnames.txt) are used, never invented ones.
struct SurnameMix {
    long total = 0;
    bool realOnly = false;
};

// One more name; `earlier` are the names made so far, from which duplicates are taken.
// Never the root name in any capitals.
GeneratedName makeSurname(Random& rng, const std::vector<GeneratedName>& earlier,
                          const SurnameMix& mix);

// Name particles in the spelling a prefix list holds them ("van der", "de la", ...).
const std::vector<std::string>& nameParticles();

// A plausible surname in its preferred spelling, such as "Haldorsen" or "MacKenzie".
std::string plainSurname(Random& rng, long total);
std::string plainSurname(Random& rng, const SurnameMix& mix);

// Upper-case letters a to z only, as every comparison without regard to case does.
std::string capitalized(std::string text);

}  // namespace tolmir::gen
