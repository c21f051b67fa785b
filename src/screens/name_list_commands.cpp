#include "screens/name_list_commands.h"

#include <string>

#include "console/console.h"
#include "screens/line_editor.h"
#include "screens/list_cell_text.h"
#include "screens/message_area.h"
#include "util/stop_signals.h"

namespace tolmir {
namespace {

constexpr int messageColumn = 25;
constexpr int fieldColumn = 35;
constexpr int nameLimit = 16;

// The outcome's heading and lines, one under the other, then the key prompt.
void showMessageOf(NameAction outcome) {
    const ActionMessage message = actionMessage(outcome);
    writeMessage(21, messageColumn, message.heading);
    writeMessage(22, messageColumn, message.lines[0]);
    writeMessage(23, messageColumn, message.lines[1]);
    keyPrompt();
}

std::string rightAligned(std::int32_t value, std::size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

}  // namespace

Status deleteCommand(ListContext& context, std::int32_t position, PickReaction* reaction) {
    *reaction = PickReaction::none;
    NameAction outcome = NameAction::nothingChanged;
    Status s = deleteName(context, position, &outcome);
    if (!s) return s;
    switch (outcome) {
        case NameAction::rootRefused:
        case NameAction::zeroCountReminder:
        case NameAction::alreadySlated:
            showMessageOf(outcome);
            break;
        case NameAction::deletionRecorded:
            *reaction = PickReaction::redrawMarked;
            break;
        default:
            break;
    }
    return Status::ok();
}

Status editCommand(ListContext& context, std::int32_t position, PickReaction* reaction) {
    *reaction = PickReaction::none;
    switch (checkEditable(context.table, position)) {
        case NameAction::rootRefused:
            showMessageOf(NameAction::rootRefused);
            return Status::ok();
        case NameAction::slatedSignal:
            *reaction = PickReaction::errorSignal;
            return Status::ok();
        default:
            break;
    }

    NameEntry entry;
    context.table.get(position, &entry);
    writeMessage(21, fieldColumn, "Old Name: " + fullName(entry));
    writeMessage(22, fieldColumn, "Number: " + rightAligned(entry.usageCount, 6));
    writeMessage(24, fieldColumn, "New Name: ");
    const std::string typed = editLine("", nameLimit);
    if (stopSignal() != 0) {
        // The run is ending: what was typed is not applied.
        clearMessageArea();
        return Status::ok();
    }

    NameAction outcome = NameAction::nothingChanged;
    Status s = editName(context, position, typed, &outcome);
    if (!s) return s;
    switch (outcome) {
        case NameAction::replacementRefused:
            // Under "Sorry" like every other message: from the column of the fields these
            // lines would run past the edge of the screen and wrap.
            showMessageOf(outcome);
            break;
        case NameAction::replacementRecorded:
            *reaction = PickReaction::redrawMarked;
            break;
        default:
            break;
    }
    clearMessageArea();
    return Status::ok();
}

}  // namespace tolmir
