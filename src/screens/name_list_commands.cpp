#include "screens/name_list_commands.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/terminal/terminal_session.h"
#include "screens/line_editor.h"
#include "screens/list_cell_text.h"
#include "screens/message_area.h"

namespace tolmir {
namespace {

constexpr int messageColumn = 25;
constexpr int fieldColumn = 35;
constexpr int nameLimit = 16;

void showLines(const char* first, const char* second, const char* third) {
    writeMessage(21, messageColumn, first);
    writeMessage(22, messageColumn, second);
    writeMessage(23, messageColumn, third);
    keyPrompt();
}

void showRootRefusal() {
    showLines("Sorry", "NAME is a special case in the PAF database.",
              "Therefore, you can not change it in anyway.");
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
    std::vector<Other> others;
    for (std::int32_t member : similar.groupOf(position)) {
        if (member == position) continue;
        NameEntry entry;
        table.get(member, &entry);
        others.push_back({member, entry.usageCount, trimmedName(entry)});
    }
    if (others.empty()) return {"No similar spellings."};
    std::stable_sort(others.begin(), others.end(),
                     [](const Other& a, const Other& b) { return a.count > b.count; });
    std::vector<std::string> lines{"Similar (" + similar.codeLabel(position) + "):"};
    const std::string more = " ...";
    for (std::size_t i = 0; i < others.size(); ++i) {
        std::string item = others[i].name + " " + std::to_string(others[i].count);
        if (i + 1 < others.size()) item += ",";
        const bool lastRow = lines.size() == similarRows;
        // On the last row room is kept for the mark of names left out.
        const std::size_t room = width - (lastRow && i + 1 < others.size() ? more.size() : 0);
        if (lines.back().size() + 1 + item.size() <= room) {
            lines.back() += " " + item;
        } else if (!lastRow && item.size() <= width) {
            lines.push_back(item);
        } else {
            lines.back() += more;
            break;
        }
    }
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
            showRootRefusal();
            break;
        case NameAction::zeroCountReminder:
            showLines("Reminder", "Any name with a zero (0) count will be deleted",
                      "from NAME2.DAT without any action on your part.");
            break;
        case NameAction::alreadySlated:
            showLines("Sorry", "This name is already slated for replacement or editing.",
                      "Therefore, you can not delete it.");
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
            showRootRefusal();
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
    if (terminationRequested()) {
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
            showLines("Sorry", "The replacement name is marked for replacement or",
                      "deletion.  You can't do this because it causes errors.");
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
