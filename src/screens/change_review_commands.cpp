// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/change_review_commands.h"

namespace tolmir {

Status withdrawCommand(ListContext& context, std::int32_t record, PickReaction* reaction) {
    *reaction = PickReaction::none;
    Withdrawal outcome = Withdrawal::alreadyWithdrawn;
    Status s = withdrawChange(context, record, &outcome);
    if (!s) return s;
    *reaction =
        outcome == Withdrawal::withdrawn ? PickReaction::redrawMarked : PickReaction::errorSignal;
    return Status::ok();
}

}  // namespace tolmir
