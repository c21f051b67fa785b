// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/name_list_editor_commands.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "screens/line_editor.h"
#include "screens/message_area.h"
#include "screens/name_list_editor.h"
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

constexpr std::size_t similarWidth = 80 - messageColumn;
constexpr std::size_t similarRows = 3;

}  // namespace

std::vector<std::string> similarText(const NameTable& table, const SimilarSpellings& similar,
                                     std::int32_t position, std::size_t width) {
    struct Other {
        std::int32_t position;
        std::int32_t count;
        std::string name;
    };
    // The names most like the current one first; only as many are read as can be shown:
    // a group may hold thousands. Slated names (the editor negates their counts) go last.
    const std::vector<std::int32_t>& ranked = similar.rankedOthers(position);
    std::vector<Other> others, slated;
    std::size_t length = 0;
    bool leftOut = false;
    for (const std::int32_t number : ranked) {
        if (length > similarRows * width) {
            leftOut = true;
            break;
        }
        NameEntry entry;
        table.get(number, &entry);
        Other other{number, entry.usageCount, trimmedName(entry)};
        length += other.name.size() + 8;
        (other.count < 0 ? slated : others).push_back(std::move(other));
    }
    if (!leftOut) {
        others.insert(others.end(), slated.begin(), slated.end());
    }
    if (others.empty()) return {"No similar spellings."};
    std::vector<std::string> lines{"Similar (" + similar.codeLabel(position) + "):"};
    const std::string more = " ...";
    for (std::size_t i = 0; i < others.size(); ++i) {
        const bool last = i + 1 == others.size() && !leftOut;
        std::string item = others[i].name + " " + std::to_string(others[i].count);
        if (!last) item += ",";
        const bool lastRow = lines.size() == similarRows;
        // On the last row room is kept for the mark of names left out.
        const std::size_t room = width - (lastRow && !last ? more.size() : 0);
        if (lines.back().size() + 1 + item.size() <= room) {
            lines.back() += " " + item;
        } else if (!lastRow && item.size() <= width) {
            lines.push_back(item);
        } else {
            lines.back() += more;
            return lines;
        }
    }
    if (leftOut) lines.back() += more;
    return lines;
}

void similarCommand(const NameTable& table, const SimilarSpellings& similar,
                    std::int32_t position) {
    const std::vector<std::string> lines = similarText(table, similar, position, similarWidth);
    for (std::size_t i = 0; i < lines.size(); ++i)
        writeMessage(21 + static_cast<int>(i), messageColumn, lines[i]);
    keyPrompt();
}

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
