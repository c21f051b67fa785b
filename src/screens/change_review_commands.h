// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The change review's Delete Change: the withdrawal of a recorded change, as the list
// screen reacts to it.

#include <cstdint>

#include "pipeline/name_list_actions.h"
#include "screens/name_list_commands.h"
#include "util/status.h"

namespace tolmir {

// Withdraws change record `record`: redrawMarked when it was withdrawn now, errorSignal
// when it already was.
Status withdrawCommand(ListContext& context, std::int32_t record, PickReaction* reaction);

}  // namespace tolmir
