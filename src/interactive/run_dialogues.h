// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two dialogues before the phases: where the database is, and which capitalisation
// rules to follow.

#include <string>

#include "pipeline/spelling_rules.h"
#include "screens/window.h"
#include "support/control_block.h"
#include "util/file_system.h"

namespace tolmir {

struct DialogueWindows {
    WindowSpec& menu;
    const std::string& footer;
    ControlBlock& cb;
};

// Asks until a directory passes both checks (it exists, it holds NAME2.DAT). Between the
// two, a rotation an earlier run left half done there is finished (start_recovery.h); a
// directory where that cannot be done is not taken. A non-empty
// `commandLine` is taken instead of the menu on the first pass only. A typed directory has
// every "\" made "/", and every directory gets a final "/". False when the user leaves
// ("0.  Return to System", Esc, or a termination signal); *directory is then what was
// last chosen, empty when nothing was.
bool chooseDirectory(FileSystem& fs, const std::string& commandLine, DialogueWindows windows,
                     std::string* directory);

enum class RulesAnswer { proceed, changeDirectory };

// Shows the rules and their menu until the user proceeds (Esc proceeds too) or asks to
// change the directory; each choice of 1 to 3 toggles its rule. The accents rule is shown
// (row 24) when it is on and kept as it is.
RulesAnswer chooseRules(DialogueWindows windows, SpellingRules* rules);

}  // namespace tolmir
